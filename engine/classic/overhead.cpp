// The textured overhead map: every seen sector's floor filled from above with its texture and
// shade, then the floor-aligned sprites lying in them, lowest first, all inside the view window.
#include <algorithm>
#include <iterator>

#include "engine/classic/internal.h"
#include "engine/classic/screen.h"
#include "engine/world/hooks.h"
#include "platform/platform.h"

namespace {

using int128 = __int128;

// Edges of the polygon being filled, in 1/4096 screen pixels.
struct Edge {
    int64 x1, y1, x2, y2;
};
// Scratch shared by floors and sprites: the caller fills it through toscreen, then onscreen and
// fillpolygon read it before the next polygon overwrites it.
Edge edges[WALL_LIMIT];
int64 crossings[WALL_LIMIT];
int16 map_sprites[SPRITE_LIMIT];

// Screen pixel -> world offset from the map centre, 32.32 world units, affine in the pixel.
struct PixelMap {
    int64 x0, xx, xy; // world x at pixel (0, 0), per column, per row
    int64 y0, yx, yy;
    int64 cx, cy;
};
PixelMap pm;

// One texture axis: ((X - ox) * a + (Y - oy) * b) * mul / div in 32.32 texels, X and Y in 32.32
// world units; turned into a per-pixel affine value (modulo 2^64).
struct Axis {
    int64 a, b;
    int64 ox, oy; // world units
    int64 mul, div;
};
struct Stepper {
    uint64 base, dx, dy;
};
// Reads pm, so setpixelmap must run first. The origin enters only the base, since the per-column
// and per-row steps are differences. The products need 128 bits because a world offset shifted by
// 32 and multiplied by a sine can overflow 64.
Stepper axisstepper(const Axis& ax) {
    const int128 X0 = ((int128)(pm.cx - ax.ox) << 32) + pm.x0;
    const int128 Y0 = ((int128)(pm.cy - ax.oy) << 32) + pm.y0;
    auto lin = [&](int128 X, int128 Y) { return (uint64)(((X * ax.a + Y * ax.b) * ax.mul) / ax.div); };
    return {lin(X0, Y0), lin(pm.xx, pm.yx), lin(pm.xy, pm.yy)};
}

struct Fill {
    const uint8* pixels;
    int32 w, h;
    int32 wbits, hbits; // wrap masks as powers of two, or -1 for a bounded picture
    bool flipu;
    const uint8* shades;
    int mode; // 0 opaque, 1 masked, 2 blended
    bool source_first;
    Stepper u, v;
};

// Inverts toscreen, so each filled pixel finds the world point that projects onto it; a change to
// one needs the matching change in the other. With s 0, c 16384 and zoom 65536, yx is 2^30, a
// quarter world unit per column, and toscreen moves 4 pixels per world unit.
void setpixelmap(int32 cx, int32 cy, int32 zoom, int16 angle) {
    const int64 c = sine_table[(angle + 512) & 2047], s = sine_table[angle & 2047];
    const int64 z = zoom, zy = std::max<int64>(1, (int64)zoom * y_aspect);
    pm.cx = cx;
    pm.cy = cy;
    pm.xx = (-s << 32) / z;
    pm.yx = (c << 32) / z;
    pm.xy = (int64)(-((int128)c << 48) / zy);
    pm.yy = (int64)(-((int128)s << 48) / zy);
    // mapcentrex2 and mapcentrey2 count half pixels, and the 1 moves the sample to the pixel's
    // centre. A value of 320 puts pixel 0 at (1 - 320) / 2, or 159.5 columns left of the map
    // centre.
    pm.x0 = ((1 - (int64)mapcentrex2()) * pm.xx + (1 - (int64)mapcentrey2()) * pm.xy) / 2;
    pm.y0 = ((1 - (int64)mapcentrex2()) * pm.yx + (1 - (int64)mapcentrey2()) * pm.yy) / 2;
}

// World point -> screen (1/4096 pixels), kept far inside 64 bits.
int32 map_cx, map_cy, map_zoom;
int64 map_c, map_s;
void toscreen(int64 x, int64 y, int64& sx, int64& sy) {
    const int64 dx = x - map_cx, dy = y - map_cy;
    int128 a = ((int128)map_zoom * (dy * map_c - dx * map_s)) >> 16;
    int128 b = ((int128)map_zoom * y_aspect * (dx * map_c + dy * map_s)) >> 32;
    // The clamp holds extreme points in a range where fillpolygon's edge differences cannot
    // overflow 64 bits.
    const int128 lim = (int128)1 << 40;
    a = std::clamp<int128>(a, -lim, lim);
    b = std::clamp<int128>(b, -lim, lim);
    sx = (int64)mapcentrex2() * 2048 + (int64)a;
    sy = (int64)mapcentrey2() * 2048 - (int64)b;
}

inline uint8 texel(const Fill& f, uint64 u, uint64 v, bool& inside) {
    int64 tu, tv;
    if (f.wbits >= 0) {
        tu = (int64)((u >> 32) & ((1u << f.wbits) - 1));
        tv = (int64)((v >> 32) & ((1u << f.hbits) - 1));
    } else {
        // The signed shift rounds down, so a point just before the first texel gives -1 and is
        // rejected instead of landing on texel 0.
        tu = (int64)u >> 32;
        tv = (int64)v >> 32;
        if (tu < 0 || tu >= f.w || tv < 0 || tv >= f.h) {
            inside = false;
            return 255;
        }
        if (f.flipu) tu = f.w - 1 - tu;
    }
    inside = true;
    return f.pixels[tu * f.h + tv];
}

// Even-odd fill of the edge set over the view window, pixel centres inside.
void fillpolygon(int count, const Fill& f) {
    int64 miny = INT64_MAX, maxy = INT64_MIN;
    for (int i = 0; i < count; i++) {
        miny = std::min({miny, edges[i].y1, edges[i].y2});
        maxy = std::max({maxy, edges[i].y1, edges[i].y2});
    }
    // Both bounds pick rows by their centres. For miny 5000 the first row is 7047 >> 12, or 1,
    // whose centre 6144 is inside while row 0's centre 2048 is not.
    const int32 r1 = (int32)std::max<int64>(view_y1, (miny - 2048 + 4095) >> 12);
    const int32 r2 = (int32)std::min<int64>(view_y2, (maxy - 2048) >> 12);
    for (int32 r = r1; r <= r2; r++) {
        const int64 yc = (int64)r * 4096 + 2048;
        int n = 0;
        for (int i = 0; i < count; i++) {
            const Edge& e = edges[i];
            // The upper end of an edge counts and the lower does not, so a vertex where one edge
            // continues another downward is crossed once. Level edges never pass, which also keeps
            // the division below from dividing by zero.
            if ((e.y1 <= yc && yc < e.y2) || (e.y2 <= yc && yc < e.y1))
                crossings[n++] = e.x1 + (int64)((int128)(e.x2 - e.x1) * (yc - e.y1) / (e.y2 - e.y1));
        }
        std::sort(crossings, crossings + n);
        for (int k = 0; k + 1 < n; k += 2) {
            // The left crossing is inclusive and the right exclusive, so floors that share an edge
            // neither overlap nor leave a gap. Crossings 5000 and 13000 fill columns 1 and 2, with
            // centres 6144 and 10240; column 3 at 14336 is out.
            const int32 c1 = (int32)std::max<int64>(view_x1, (crossings[k] - 2048 + 4095) >> 12);
            const int32 c2 = (int32)std::min<int64>(view_x2, ((crossings[k + 1] - 2048 + 4095) >> 12) - 1);
            if (c1 > c2) continue;
            uint64 u = f.u.base + (uint64)c1 * f.u.dx + (uint64)r * f.u.dy;
            uint64 v = f.v.base + (uint64)c1 * f.v.dx + (uint64)r * f.v.dy;
            uint8* dest = frame_base + row_offset[r];
            for (int32 c = c1; c <= c2; c++, u += f.u.dx, v += f.v.dx) {
                bool inside;
                const uint8 t = texel(f, u, v, inside);
                if (!inside) continue;
                if (f.mode == 0)
                    dest[c] = f.shades[t];
                else if (t != 255) {
                    if (f.mode == 1)
                        dest[c] = f.shades[t];
                    else
                        dest[c] = f.source_first ? translucency_table[f.shades[t] * 256 + dest[c]]
                                                 : translucency_table[dest[c] * 256 + f.shades[t]];
                }
            }
        }
    }
}

// Classifies the transformed edges against the window: false when all lie beyond one side.
bool onscreen(int count) {
    const int64 wx1 = view_bounds_fixed[0], wy1 = view_bounds_fixed[1];
    const int64 wx2 = view_bounds_fixed[2], wy2 = view_bounds_fixed[3];
    bool left = true, right = true, top = true, bottom = true;
    for (int i = 0; i < count; i++) {
        const Edge& e = edges[i];
        left &= e.x1 < wx1 && e.x2 < wx1;
        right &= e.x1 >= wx2 && e.x2 >= wx2;
        top &= e.y1 < wy1 && e.y2 < wy1;
        bottom &= e.y1 >= wy2 && e.y2 >= wy2;
    }
    return !(left || right || top || bottom);
}

void drawsectorfloor(int s) {
    const Sector& sec = sectors[s];
    if (sec.wall_count < 3 || sec.first_wall < 0 || sec.first_wall + sec.wall_count > num_walls) return;
    const int first = sec.first_wall, count = sec.wall_count;
    for (int i = 0; i < count; i++) {
        const Wall& w = walls[first + i];
        const int np = w.next_point;
        // An invalid next_point makes the edge start and end at the same wall; having no height,
        // it adds no crossing.
        const Wall& w2 = walls[(np >= 0 && np < num_walls) ? np : first + i];
        toscreen(w.x, w.y, edges[i].x1, edges[i].y1);
        toscreen(w2.x, w2.y, edges[i].x2, edges[i].y2);
    }
    if (!onscreen(count)) return;
    // Marked before the sky, tile and table exits, because classicoverheadmap collects a sector's
    // sprites only when this bit is set, even if its floor is not drawn.
    seenset(map_visited, s);
    if (sec.floor_flags & SURF_SKY) return;
    const int tile = tileshown(sec.floor_tile > 9215 ? 0 : sec.floor_tile);
    if (!tileready(tile)) return;

    Fill f{};
    f.pixels = tile_pixels[tile];
    f.w = tile_width[tile];
    f.h = tile_height[tile];
    f.wbits = floorlog2(f.w);
    f.hbits = floorlog2(f.h);
    f.shades = shadetable(sec.floor_palette) + 256 * clampshade(sec.floor_shade);
    const int16 flags = sec.floor_flags;
    const int dbl = (flags & SURF_DOUBLE) ? 1 : 0;
    // 16 world units make one texel, or 8 with SURF_DOUBLE: an offset of 160 is texel 10 or 20. v
    // runs against world y.
    Axis u{1, 0, 0, 0, (int64)1 << dbl, 16}, v{0, -1, 0, 0, (int64)1 << dbl, 16};
    if (flags & SURF_ALIGNWALL) {
        const Wall& w0 = walls[first];
        const Wall& w1 = walls[(w0.next_point >= 0 && w0.next_point < num_walls) ? w0.next_point : first];
        const int64 dx = (int64)w1.x - w0.x, dy = (int64)w1.y - w0.y;
        const int64 len =
            std::max<int64>(1, intsqrt((uint32)std::min<int64>(dx * dx + dy * dy, 0xFFFFFFFFll)));
        // Wall direction scaled to 16384, so dx 300 and dy 400 with len 500 give 9830 and 13107.
        // The lower limit on len keeps a zero-length wall from dividing by zero.
        const int64 wx = dx * 16384 / len, wy = dy * 16384 / len;
        const int64 slope = sec.floor_slope;
        // Stretches v to follow the slope: fs is 4096 when flat, cancelling the 4096 in v's
        // divisor, and 5120 for a slope of 3072, a stretch of 1.25.
        const int64 fs = intsqrt((uint32)(slope * slope + (1 << 24)));
        u = {wx, wy, w0.x, w0.y, (int64)1 << dbl, (int64)16 * 16384};
        v = {wy, -wx, w0.x, w0.y, fs << dbl, (int64)16 * 16384 * 4096};
    }
    // The swap comes first so that the flips act on the final picture axes.
    if (flags & SURF_SWAPXY) std::swap(u, v);
    if (flags & SURF_FLIPX) u.a = -u.a, u.b = -u.b;
    if (flags & SURF_FLIPY) v.a = -v.a, v.b = -v.b;
    f.u = axisstepper(u);
    f.v = axisstepper(v);
    // A pan of 256 is one full wrap: 64 on a tile with wbits 6 adds 64 << 30, which is 16 texels
    // in 32.32, a quarter of its 64.
    f.u.base += (uint64)sec.floor_panx << (24 + f.wbits);
    f.v.base += (uint64)sec.floor_pany << (24 + f.hbits);
    f.mode = 0;
    if (flags & SURF_TRANSLUCENT) {
        if (!translucency_table) return;
        f.mode = 2;
        f.source_first = flags & SURF_MASKED;
    } else if (flags & SURF_MASKED) {
        f.mode = 1;
    }
    fillpolygon(count, f);
}

void drawfloorsprite(int i) {
    const Sprite& sp = sprites[i];
    // A zero repeat would become a zero divisor in the axes below.
    if (sp.tile < 0 || sp.tile >= TILE_LIMIT || sp.repeat_x == 0 || sp.repeat_y == 0) return;
    const int tile = tileshown(sp.tile);
    const int32 w = tile_width[tile], h = tile_height[tile];
    if (w <= 0 || h <= 0) return;
    int64 xo = tilexoffset(tile) + sp.offset_x;
    int64 yo = tileyoffset(tile) + sp.offset_y;
    if (sp.flags & SPR_FLIPX) xo = -xo;
    if (sp.flags & SPR_FLIPY) yo = -yo;
    const int64 c = sine_table[(sp.angle + 512) & 2047], s = sine_table[sp.angle & 2047];
    const int64 dax = ((w >> 1) + xo) * sp.repeat_x, day = ((h >> 1) + yo) * sp.repeat_y;
    const int64 l = (int64)w * sp.repeat_x, l2 = (int64)h * sp.repeat_y;
    int64 px[4], py[4];
    // Corner 0 is texel (0, 0), corner 1 lies one width along u, corner 3 one height along v, and
    // corner 2 is opposite corner 0. The shift by 16 makes a texel 16 world units at repeat 64:
    // with s 16384, a 32-texel width gives (16384 * 2048) >> 16, or 512.
    px[0] = sp.x + ((s * dax + c * day) >> 16);
    py[0] = sp.y + ((s * day - c * dax) >> 16);
    px[1] = px[0] - ((s * l) >> 16);
    py[1] = py[0] + ((c * l) >> 16);
    px[2] = px[1] - ((c * l2) >> 16);
    py[2] = py[1] - ((s * l2) >> 16);
    px[3] = px[0] - ((c * l2) >> 16);
    py[3] = py[0] - ((s * l2) >> 16);
    for (int k = 0; k < 4; k++) {
        toscreen(px[k], py[k], edges[k].x1, edges[k].y1);
        toscreen(px[(k + 1) & 3], py[(k + 1) & 3], edges[k].x2, edges[k].y2);
    }
    if (!onscreen(4) || !tileready(tile)) return;
    Fill f{};
    f.pixels = tile_pixels[tile];
    f.w = w;
    f.h = h;
    // Negative bits select texel's bounded path, so rounding at the edges skips pixels instead of
    // wrapping to the far side.
    f.wbits = f.hbits = -1;
    f.flipu = sp.flags & SPR_FLIPX;
    f.shades = shadetable(sp.palette) + 256 * clampshade(sp.shade);
    // Texel columns run toward angle + 512, rows away from the picture's top edge.
    f.u = axisstepper({-s, c, px[0], py[0], 4, (int64)16384 * sp.repeat_x});
    f.v = axisstepper({-c, -s, px[0], py[0], 4, (int64)16384 * sp.repeat_y});
    f.mode = 1;
    if (sp.flags & SPR_TRANSLUCENT) {
        if (!translucency_table) return;
        f.mode = 2;
        f.source_first = (sp.flags & SPR_TRANSREVERSE) != 0;
    }
    fillpolygon(4, f);
}

} // namespace

void classicoverheadmap(int32 cx, int32 cy, int32 zoom, int16 angle) {
    if (openglframe()) return;
    scene_presented = 0;
    // Cleared ahead of the zoom and palette checks, so those early returns leave no sectors marked
    // from an earlier map.
    std::fill(std::begin(map_visited), std::end(map_visited), 0);
    zoom &= 0xFFFFFF;
    if (zoom <= 0 || !palette_lookups[0]) return;
    framelock();
    if (!frame_base) {
        frameunlock();
        return;
    }
    // toscreen and the texture steppers use separate copies of the view; both must come from the
    // same arguments or textures slide against their outlines.
    map_cx = cx;
    map_cy = cy;
    map_zoom = zoom;
    map_c = sine_table[(angle + 512) & 2047];
    map_s = sine_table[angle & 2047];
    setpixelmap(cx, cy, zoom, angle);

    int32 count = 0;
    for (int s = 0; s < num_sectors && s < SECTOR_LIMIT; s++) {
        if (!seenget(sector_seen, s)) continue;
        drawsectorfloor(s);
        // Sprites are gathered only from sectors whose outline passed the window test, and drawn
        // after all floors so that no later floor covers them.
        if (!seenget(map_visited, s)) continue;
        for (int i = sector_sprite_head[s]; i >= 0 && i < SPRITE_LIMIT && count < SPRITE_LIMIT;
             i = next_in_sector[i]) {
            const int16 fl = sprites[i].flags;
            if ((fl & SPR_ORIENT_MASK) != SPR_FLOOR) continue;
            if ((fl & SPR_ONESIDED) && (fl & SPR_FLIPY)) continue;
            map_sprites[count++] = (int16)i;
        }
        periodiccall();
    }
    // Shell sort by height, then the lowest (largest z) first.
    for (int32 gap = count >> 1; gap > 0; gap >>= 1)
        for (int32 i = gap; i < count; i++)
            for (int32 j = i - gap; j >= 0 && sprites[map_sprites[j]].z > sprites[map_sprites[j + gap]].z;
                 j -= gap)
                std::swap(map_sprites[j], map_sprites[j + gap]);
    // The array rises in z, so walking it from the end paints higher sprites over lower ones.
    for (int32 i = count - 1; i >= 0; i--) drawfloorsprite(map_sprites[i]);
    frameunlock();
    periodiccall();
}
