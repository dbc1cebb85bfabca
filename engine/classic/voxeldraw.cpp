// Voxel objects in the classic renderer: the mip level chosen by distance, the grid placed at
// the sprite with its pivot, cells visited back to front around the camera's cell, and each
// visible slab drawn as a block of screen columns in one colour per row.
#include "engine/classic/kernels.h"
#include "engine/classic/sprite_internal.h"
#include "engine/resource/voxel.h"
#include "platform/platform.h"

namespace {

using i128 = __int128;

// Rounds down where C++ division truncates toward zero: -7 / 2 truncates to -3 and is corrected to
// -4. b must not be zero. The clamp to 2^40 either way lets the 128-bit quotient be narrowed to
// int64.
inline int64 floordiv128(i128 a, i128 b) {
    i128 q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0))) q--;
    const i128 lim = (i128)1 << 40;
    return (int64)(q < -lim ? -lim : q > lim ? lim : q);
}

inline int64 clampz(int64 z) {
    const int64 lim = (int64)1 << 30;
    return z < -lim ? -lim : z > lim ? lim : z;
}

} // namespace

// Seeds the open rows from the view window, narrows them by the drawn walls, finds the z of the
// model's pivot and leaves the drawing to voxelmodeldraw. The row buffers are static, so calls
// must not overlap.
void drawvoxelsprite(const Sprite& s, int slot) {
    if (slot < 0 || slot >= VOXEL_LIMIT || !voxel_data[slot][0]) return;
    static int16 tops[VIEW_WIDTH_LIMIT], bottoms[VIEW_WIDTH_LIMIT];
    for (int32 x = 0; x < view_width; x++) {
        tops[x] = (int16)(start_top[x + view_x1] - view_y1);
        bottoms[x] = (int16)(start_bottom[x + view_x1] - view_y1);
    }
    if (!clipbydrawnwalls(0, view_width - 1, sprite_depth[sprite_draw.index], s.x, s.y, false, tops, bottoms))
        return;
    const VoxelMip base = voxelmip(voxel_data[slot][0]);
    const int64 scale = voxel_scale[slot];
    int64 z = s.z;
    // pivot_z counts 1/256 of a cell, and a cell is 4 * repeat_y z units high at a scale of 65536:
    // 16 cells (4096) at repeat 64 lift the pivot by 4096. Level 0 supplies the pivot, whatever
    // level is drawn later.
    if (!(s.flags & SPR_CENTERED)) z -= ((int64)base.pivot_z * s.repeat_y * scale) >> 22;
    const int owner = s.owner;
    const int worldtile = owner < SPRITE_LIMIT ? sprites[owner].tile : s.tile;
    const int64 yoff = (worldtile >= 0 && worldtile < TILE_LIMIT ? tileyoffset(worldtile) : 0) + s.offset_y;
    z -= (yoff * s.repeat_y * scale) >> 14;
    const int32 angle = s.angle + 1536 + (owner < SPRITEEXTRA_LIMIT ? sprite_extra[owner].angle_offset : 0);
    voxelmodeldraw(s.x, s.y, (int32)clampz(z), angle, s.repeat_x, s.repeat_y, slot, s.shade, s.palette, tops,
                   bottoms);
}

void voxelmodeldraw(int32 x, int32 y, int32 z, int32 angle, int32 repeat_x, int32 repeat_y, int slot,
                    int32 shade, int palette, const int16* tops, const int16* bottoms) {
    if (slot < 0 || slot >= VOXEL_LIMIT || !voxel_data[slot][0] || !frame_base) return;
    const int64 dist = ((int64)x - cam_x) * cam_cos + ((int64)y - cam_y) * cam_sin;
    const int64 d = (dist < 0 ? -dist : dist) >> 6;
    const int32 sh = clampshade(shade + ((d * sprite_draw.factor) >> 29));

    int level = 0;
    if (!novoxmips) {
        // With a repeat of 64 the first threshold is 1310720: a smaller d keeps level 0, level 1
        // starts there, and each further level starts at twice the distance.
        int64 threshold = (int64)(repeat_x < repeat_y ? repeat_x : repeat_y) * 0x140000 >> 6;
        while (threshold <= d && level < VOXEL_MIP_LIMIT - 1) {
            threshold <<= 1;
            level++;
        }
    }
    // A level without data falls back to 0 before the repeats are shifted by level, so the model
    // keeps its size.
    if (!voxel_data[slot][level]) level = 0;
    const VoxelMip m = voxelmip(voxel_data[slot][level]);
    const int64 scale = voxel_scale[slot];
    int64 r = (((int64)repeat_x << level) * scale) >> 16, q = (((int64)repeat_y << level) * scale) >> 16;
    if (r <= 0 || q <= 0) return;
    // Keeps the grid arithmetic inside 64 bits for any scale.
    r = r > 65536 ? 65536 : r;
    q = q > 65536 ? 65536 : q;
    if ((((int64)cam_z - z) < 0 ? -((int64)cam_z - z) : ((int64)cam_z - z)) >> 10 >= 256 * q) return;

    // One cell step along the grid's x and y axes, in 1/65536 world units (cell = r / 5 units).
    const int64 ca = sine_table[(angle + 512) & 2047], sa = sine_table[angle & 2047];
    // A repeat r of 64 along a full cosine of 16384 gives 838860, about 12.8 world units per cell.
    // The y axis is the x axis turned a quarter, so both share the squared length g2.
    const int64 gxx = r * ca * 4 / 5, gxy = r * sa * 4 / 5;
    const int64 gyx = -gxy, gyy = gxx;
    // Grid corner (0, 0) relative to the camera.
    const int64 ox = ((int64)x - cam_x) * 65536 - (m.pivot_x * gxx + m.pivot_y * gyx) / 256;
    const int64 oy = ((int64)y - cam_y) * 65536 - (m.pivot_x * gxy + m.pivot_y * gyy) / 256;
    // The camera in grid cells.
    const i128 g2 = (i128)gxx * gxx + (i128)gxy * gxy;
    if (g2 == 0) return;
    const int64 F = floordiv128(-(i128)ox * gxx - (i128)oy * gxy, g2);
    const int64 H = floordiv128(-(i128)ox * gyx - (i128)oy * gyy, g2);
    const int64 G = F < 0 ? 0 : F > m.size_x - 1 ? m.size_x - 1 : F;
    const int64 I = H < 0 ? 0 : H > m.size_y - 1 ? m.size_y - 1 : H;

    // View space (lateral, depth) in 1/65536 of the wall units, per corner and per cell step.
    auto vlat = [](int64 wx, int64 wy) { return (int64)(((i128)wy * cam_cos - (i128)wx * cam_sin) >> 6); };
    auto vdep = [](int64 wx, int64 wy) {
        return (int64)(((i128)wx * cam_cos_range + (i128)wy * cam_sin_range) >> 6);
    };
    const int64 L0 = vlat(ox, oy), D0 = vdep(ox, oy);
    const int64 LX = vlat(gxx, gxy), DX = vdep(gxx, gxy), LY = vlat(gyx, gyy), DY = vdep(gyx, gyy);
    const int64 spread = ((DX < 0 ? -DX : DX) + (DY < 0 ? -DY : DY)) / 2;
    const int64 nearest = (int64)256 << 16, farthest = (int64)voxel_far_bound << 16;
    const int64 hw = view_half_width;
    const int64 zbase = (int64)z - cam_z;

    slabsetup(bytes_per_line, shadetable(palette) + 256 * sh);
    framelock();
    auto cell = [&](int64 cx, int64 cy, int faces_seen) {
        const uint8 *p, *end;
        voxelcell(m, (int32)cx, (int32)cy, &p, &end);
        if (p == end) return;
        int64 lo = 0x7fffffff, hi = -0x7fffffff;
        for (int k = 0; k < 4; k++) {
            const int64 i = cx + (k & 1), j = cy + (k >> 1);
            const int64 dep = D0 + i * DX + j * DY;
            // One corner at or within the near depth drops the whole cell, which also keeps the
            // divisor dep positive.
            if (dep <= nearest) return;
            const int64 col = hw + (int64)((i128)(L0 + i * LX + j * LY) * hw / dep);
            lo = col < lo ? col : lo;
            hi = col > hi ? col : hi;
        }
        const int64 c1 = lo < 0 ? 0 : lo, c2 = hi > view_width ? view_width : hi;
        if (c2 <= c1) return;
        const int64 centre = D0 + (2 * cx + 1) * DX / 2 + (2 * cy + 1) * DY / 2;
        if (centre >= farthest) return;
        const int64 dnear = centre - spread > nearest ? centre - spread : nearest, dfar = centre + spread;
        for (; p < end; p += 3 + p[1]) {
            const int64 t = p[0], n = p[1];
            const int64 ztop = clampz(zbase + ((t * 256 - m.pivot_z) * q) / 64);
            const int64 zbot = clampz(ztop + n * 4 * q);
            int seen = faces_seen | (ztop >= 0 ? 16 : 0) | (zbot < 0 ? 32 : 0);
            if (!(p[2] & seen)) continue;
            // Above the camera (negative z) a nearer depth moves a row up, below it a farther one
            // does. Picking the depth by sign gives the highest top and the lowest bottom, so the
            // block covers the slab over the cell's full depth.
            const int64 rt = horizon_row + floordiv(ztop * y_scale_by_width * 2048, ztop < 0 ? dnear : dfar);
            const int64 rb = horizon_row + floordiv(zbot * y_scale_by_width * 2048, zbot < 0 ? dfar : dnear);
            const int64 k = rb - rt;
            if (k <= 0) continue;
            // Slab rows per screen row in 1/65536: 4 colours over 1024 rows give 256. One colour
            // needs no stepping, and the table is read only for k from 1 to 1023.
            const uint32 step = n == 1      ? 0
                                : k >= 1024 ? (uint32)(n * 65536 / k)
                                            : (uint32)((n * voxel_reciprocal[k]) >> 8);
            // Columns with the same open rows share one block.
            for (int64 a = c1; a < c2;) {
                int64 b = a + 1;
                while (b < c2 && tops[b] == tops[a] && bottoms[b] == bottoms[a]) b++;
                const int64 top = rt > tops[a] ? rt : tops[a], bottom = rb < bottoms[a] ? rb : bottoms[a];
                if (top < bottom) {
                    // Skips the colours hidden above the clip: 3 rows cut at a step of 32768 start
                    // at 98304, slab row 1.5.
                    const uint32 coord = top > rt ? (uint32)((top - rt) * step) : 0;
                    slabdraw((int32)(b - a), coord, (int32)(bottom - top), step, p + 3,
                             frame_base + row_offset[top + view_y1] + a + view_x1);
                }
                a = b;
            }
        }
    };
    struct Pass {
        int64 x0, x1, xs, y0, y1, ys;
    };
    const int64 sx = m.size_x, sy = m.size_y;
    // Four quadrants first, then the camera's row from both ends, then its column from both ends.
    // Each pass runs toward cell (G, I), so nearer cells overwrite farther ones. The end cells x1
    // and y1 are inclusive.
    const Pass passes[8] = {
        {0, G - 1, 1, 0, I - 1, 1},
        {sx - 1, G + 1, -1, 0, I - 1, 1},
        {0, G - 1, 1, sy - 1, I + 1, -1},
        {sx - 1, G + 1, -1, sy - 1, I + 1, -1},
        {0, G, 1, I, I, 1},
        {sx - 1, G, -1, I, I, 1},
        {G, G, 1, 0, I, 1},
        {G, G, 1, sy - 1, I, -1},
    };
    for (const Pass& ps : passes) {
        // A quadrant can be empty: G = 0 makes the first range 0 to -1. It must be skipped,
        // because the loops stop only on reaching the end cell exactly and would run on past it.
        if ((ps.x1 - ps.x0) * ps.xs < 0 || (ps.y1 - ps.y0) * ps.ys < 0) continue;
        const int seen = (ps.x0 < F ? 2 : 1) | (ps.y0 < H ? 8 : 4);
        for (int64 cx = ps.x0;; cx += ps.xs) {
            for (int64 cy = ps.y0;; cy += ps.ys) {
                cell(cx, cy, seen);
                if (cy == ps.y1) break;
            }
            if (cx == ps.x1) break;
        }
    }
    frameunlock();
}
