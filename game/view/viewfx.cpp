// Effects of the composed view: the slime texture of tile 34 (drops whose rings spread and
// smooth out), the water reflection's flip of the view window, and the chase camera.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/geometry/geometry.h"
#include "engine/geometry/ray.h"
#include "engine/poly/glpixels.h"
#include "engine/render/render.h"
#include "engine/resource/tiles.h"
#include "engine/world/tables.h"
#include "game/loop/input.h"
#include "game/view/view.h"
#include "platform/platform.h"

namespace {

// A power of two, so masking a coordinate with 127 wraps it round the tile's edge. A tile of
// another size is left alone by both procfxinit and procfxstep.
constexpr int SLIME_SIZE = 128;
constexpr int DROP_LIMIT = 32;
constexpr int RING_LIMIT = 23; // radii of offsets within -16..16 on both axes
constexpr int DROP_RADIUS_LIMIT = 10;

struct RingPoint {
    int8 dx, dy;
};
// The offsets sorted by their whole-number distance from the centre: ring k is
// ring_points[ring_start[k]] up to, not including, ring_points[ring_start[k + 1]].
RingPoint ring_points[33 * 33];
int16 ring_start[RING_LIMIT + 1];
int16 ring_strength[16];

struct Drop {
    uint8 x, y, radius;
};
Drop drops[DROP_LIMIT];
int32 drop_count;
// The slime's own random numbers: it is only looked at, so it must not draw from the game's.
uint32 slime_seed = 0x2545F491u;

uint32 slimerandom() {
    slime_seed = slime_seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so the upper half is handed
    // out.
    return slime_seed >> 16;
}

uint8 smoothed[SLIME_SIZE * SLIME_SIZE];

} // namespace

// Builds the rings by a counting sort: count the offsets at each radius, sum the counts into start
// positions, then place each offset. Until it has run every ring is empty, and drops leave no
// mark.
void procfxinit() {
    int16 counts[RING_LIMIT] = {};
    for (int i = -16; i <= 16; i++)
        for (int j = -16; j <= 16; j++)
            counts[std::min<uint32>(intsqrt((uint32)(i * i + j * j)), RING_LIMIT - 1)]++;
    ring_start[0] = 0;
    for (int k = 0; k < RING_LIMIT; k++) ring_start[k + 1] = (int16)(ring_start[k] + counts[k]);
    int16 fill[RING_LIMIT];
    // A second set of positions to advance while placing, so that ring_start keeps the ring
    // bounds.
    std::memcpy(fill, ring_start, sizeof fill);
    for (int i = -16; i <= 16; i++)
        for (int j = -16; j <= 16; j++) {
            const int k = (int)std::min<uint32>(intsqrt((uint32)(i * i + j * j)), RING_LIMIT - 1);
            ring_points[fill[k]++] = {(int8)i, (int8)j};
        }
    for (int k = 0; k < 16; k++) ring_strength[k] = (int16)(8 / (intsqrt((uint32)k) + 1));
    drop_count = 0;
    if (tile_pixels[SLIME_TILE] && tile_width[SLIME_TILE] == SLIME_SIZE &&
        tile_height[SLIME_TILE] == SLIME_SIZE)
        std::memset(tile_pixels[SLIME_TILE], 200, SLIME_SIZE * SLIME_SIZE);
}

void procfxstep() {
    uint8* p = tile_pixels[SLIME_TILE];
    if (!p || tile_width[SLIME_TILE] != SLIME_SIZE || tile_height[SLIME_TILE] != SLIME_SIZE) return;
    for (int n = 0; n < 4 && drop_count < DROP_LIMIT; n++)
        drops[drop_count++] = {(uint8)(slimerandom() & 127), (uint8)(slimerandom() & 127), 1};
    // Runs downward because a finished drop is replaced by the last one, which this step has
    // already handled; going upward, the moved drop would miss its turn.
    for (int d = drop_count - 1; d >= 0; d--) {
        Drop& dr = drops[d];
        // The ring weakens as it widens: 4 at radius 1, 2 at radius 3, 1 at radius 7. Even slots
        // brighten and odd ones darken.
        const int amount = 8 / (dr.radius + 1);
        const int add = (d & 1) ? -amount : amount;
        for (int k = ring_start[dr.radius]; k < ring_start[dr.radius + 1]; k++) {
            const int x = (dr.x + ring_points[k].dx) & 127, y = (dr.y + ring_points[k].dy) & 127;
            uint8& px = p[x * SLIME_SIZE + y];
            // The sum is an int and is clamped before it is narrowed, so it can't wrap. The bounds
            // are the 32 colours from 192 to 223, whose low five bits are the level the smoothing
            // reads.
            px = (uint8)std::clamp(px + add, 192, 223);
        }
        if (++dr.radius > DROP_RADIUS_LIMIT) drops[d] = drops[--drop_count];
    }
    // Each pixel becomes the mean of itself and six neighbours, on the slime's colour ramp.
    for (int x = 0; x < SLIME_SIZE; x++)
        for (int y = 0; y < SLIME_SIZE; y++) {
            auto at = [&](int dx, int dy) {
                return p[((x + dx) & 127) * SLIME_SIZE + ((y + dy) & 127)] & 31;
            };
            const int sum = at(0, 0) + at(-1, 0) + at(1, 0) + at(0, -1) + at(0, 1) + at(-1, -1) + at(1, 1);
            // Seven levels divided by 8 pull toward the middle of the ramp, and the 2 in 194 makes
            // up for part of it. An even area of colour 200 has level 8: 56 / 8 = 7, giving 201.
            // The result goes to a separate buffer because later pixels still need the old
            // neighbours.
            smoothed[x * SLIME_SIZE + y] = (uint8)(194 + sum / 8);
        }
    std::memcpy(p, smoothed, sizeof smoothed);
}

namespace {

// The same flip on the colours OpenGL drew: each row toward the water's fog colour (black
// without its table) as far as the table's shade of that row would take it.
void reflectionflipgl(int32 horizon) {
    static std::vector<uint8> rgb, top_copy, bottom_copy;
    if (!glviewread(rgb)) return;
    const int32 width = view_width, height = view_height;
    const uint8* fog = palette_lookups[18] ? palette_fog[18] : palette_fog[0];
    const int32 shades = num_shades > 0 ? num_shades : 32;
    // The horizon as a row of rgb, whose first row is view_y1. Horizon 100 is the middle of the
    // view; 140 in a view from x 0 to 639 lies 40 * 639 / 320 = 79 rows lower.
    const int32 h = (view_y1 + view_y2) / 2 + (horizon - 100) * (view_x2 - view_x1) / 320 - view_y1;
    top_copy.resize((size_t)width * 3);
    bottom_copy.resize((size_t)width * 3);
    auto shaded = [&](uint8* out, const uint8* in, int32 row, int32 shift) {
        // One shade for every four rows away from the horizon: 40 rows off gives level 10, a blend
        // of 10/32 toward the fog with 32 shades.
        const int32 level = std::min(std::abs(row - h) >> 2, std::min(31, shades - 1));
        for (int32 x = 0; x < width; x++) {
            const uint8* c = &in[std::clamp(x + shift, 0, width - 1) * 3];
            for (int k = 0; k < 3; k++) {
                // Widens a fog component from 0..63 to 0..255, the range of the pixels read back.
                const int32 f = fog[k] * 255 / 63;
                out[x * 3 + k] = (uint8)(c[k] + (f - c[k]) * level / shades);
            }
        }
    };
    // Swaps rows in pairs from the outside in; with an odd height the middle row is its own mirror
    // and is not touched.
    for (int32 t = 0, b = height - 1; t < b; t++, b--) {
        const int32 sb = b + view_y1;
        // Two waves moving in opposite directions, repeating every 32 and every 16 rows. They use
        // the screen row, not the row in rgb, so the ripple agrees with the one in reflectionflip.
        const int32 r =
            (sine_table[((clockticks + sb) * 64) & 2047] + sine_table[((sb - clockticks) * 128) & 2047]) >>
            14;
        uint8* top = &rgb[(size_t)t * width * 3];
        uint8* bottom = &rgb[(size_t)b * width * 3];
        // Both rows are saved first: each is overwritten from the other, and the sideways shift
        // reads pixels that may already have been replaced.
        std::memcpy(top_copy.data(), top, (size_t)width * 3);
        std::memcpy(bottom_copy.data(), bottom, (size_t)width * 3);
        shaded(top, bottom_copy.data(), t, r);
        shaded(bottom, top_copy.data(), b, -r);
    }
    glviewwrite(rgb.data());
}

} // namespace

void reflectionflip(int32 horizon) {
    if (openglframe()) {
        reflectionflipgl(horizon);
        return;
    }
    // One 256-byte colour table per shade, so shading a pixel is a lookup at base + 256 * shade.
    const uint8* base = palette_lookups[18] ? palette_lookups[18] : palette_lookups[0];
    if (!base) return;
    // frame_base is looked at only after the lock, and each way out from here has to unlock again.
    framelock();
    if (!frame_base) {
        frameunlock();
        return;
    }
    const int32 h = (view_y1 + view_y2) / 2 + (horizon - 100) * (view_x2 - view_x1) / 320;
    const int32 width = view_x2 - view_x1 + 1;
    static uint8 top_copy[VIEW_WIDTH_LIMIT], bottom_copy[VIEW_WIDTH_LIMIT];
    for (int32 t = view_y1, b = view_y2; t < b; t++, b--) {
        const uint8* ttable = base + 256 * std::min(std::abs(t - h) >> 2, 31);
        const uint8* btable = base + 256 * std::min(std::abs(b - h) >> 2, 31);
        const int32 r =
            (sine_table[((clockticks + b) * 64) & 2047] + sine_table[((b - clockticks) * 128) & 2047]) >> 14;
        uint8* top = frame_base + row_offset[t] + view_x1;
        uint8* bottom = frame_base + row_offset[b] + view_x1;
        std::memcpy(top_copy, top, (size_t)width);
        std::memcpy(bottom_copy, bottom, (size_t)width);
        // The bottom row is read shifted by r; the shift stays inside the window at its edges.
        for (int32 x = 0; x < width; x++) top[x] = ttable[bottom_copy[std::clamp(x + r, 0, width - 1)]];
        // Shifted the opposite way from the top row, so the two halves don't sway together.
        for (int32 x = 0; x < width; x++) bottom[x] = btable[top_copy[std::clamp(x - r, 0, width - 1)]];
    }
    frameunlock();
}

// Casts a ray backward from the view position and moves x, y and z along it by chase_distance /
// 65536 of its length, less if something is in the way. A negative chase_distance leaves
// everything as it was.
void chasecamera(int body, int32* x, int32* y, int32* z, int16* sector, int32 angle, int32 horizon) {
    int64 d = chase_distance;
    if (d < 0) return;
    // Half a turn is 1024 of the table's 2048 steps, so these are the negated cosine and sine of
    // the view angle: the direction straight back.
    const int32 nx = sine_table[(angle - 512) & 2047] >> 4, ny = sine_table[(angle - 1024) & 2047] >> 4;
    const int32 nz = (horizon - 100) * 128;
    int16 saved_flags = 0;
    const bool has_body = body >= 0 && body < SPRITE_LIMIT;
    if (has_body) {
        saved_flags = sprites[body].flags;
        // The ray starts at the body and would otherwise stop on it. The saved flags go back at
        // the end, so a return added in between must restore them too.
        sprites[body].flags &= (int16) ~(SPR_BLOCK | 0x100);
    }
    findsectorz(*x, *y, *z, sector);
    int16 hit_sector = -1, hit_wall = -1, hit_sprite = -1;
    int32 hx = *x, hy = *y, hz = *z;
    // Without a sector there is nowhere to cast from, and the camera moves the full distance
    // unchecked.
    if (*sector >= 0 && raycast(*x, *y, *z, *sector, nx, ny, nz, &hit_sector, &hit_wall, &hit_sprite, &hx,
                                &hy, &hz, 0x01000040) == 0) {
        int64 dx = (int64)hx - *x, dy = (int64)hy - *y;
        // A hit beyond the ray's full length can't shorten the move.
        if (std::llabs(dx) + std::llabs(dy) < std::abs(nx) + std::abs(ny)) {
            if (hit_sector >= 0) *sector = hit_sector;
            // The distance is worked out on the longer axis alone, which keeps the division below
            // precise and away from a zero divisor.
            const bool xmajor = std::abs(nx) > std::abs(ny);
            if (hit_wall >= 0 && hit_wall < num_walls) {
                const Wall& w = walls[hit_wall];
                const Wall& w2 =
                    walls[w.next_point >= 0 && w.next_point < num_walls ? w.next_point : hit_wall];
                const int32 wa = vecangle(w2.x - w.x, w2.y - w.y);
                // The ray's component across the wall: large when it meets the wall head on, near
                // zero when it grazes it. The gap left before the wall grows with it.
                const int64 i = (int64)ny * sine_table[(wa - 512) & 2047] + (int64)nx * sine_table[wa & 2047];
                if (xmajor)
                    dx -= ((int64)nx * i) >> 28;
                else
                    dy -= ((int64)ny * i) >> 28;
            } else if (hit_sprite < 0) {
                // A hit on neither wall nor sprite gives up 1/32 of the ray. With nx -1024 and dx
                // -512, dx becomes -480 and t 30720 instead of 32768. A sprite hit gets no such
                // gap.
                if (xmajor)
                    dx -= nx >> 5;
                else
                    dy -= ny >> 5;
            }
            const int64 t = xmajor ? (nx ? dx * 65536 / nx : 0) : (ny ? dy * 65536 / ny : 0);
            if (t < d) {
                d = t < 0 ? 0 : t;
                // Kept beyond this call: the next one starts from the shortened distance.
                chase_distance = (int32)d;
            }
        }
    }
    *x += (int32)(((int64)nx * d) >> 16);
    *y += (int32)(((int64)ny * d) >> 16);
    *z += (int32)(((int64)nz * d) >> 16);
    // The move may have crossed into another sector, so the sector is looked up again for the new
    // position.
    findsectorz(*x, *y, *z, sector);
    if (has_body) sprites[body].flags = saved_flags;
}
