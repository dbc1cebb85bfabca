// Sloped floors and ceilings: drawn column by column with the perspective-correct sloped
// kernel, one reciprocal per 8 pixels; the plane is hinged on the sector's first wall.
#include <cstring>
#include <utility>

#include "engine/classic/internal.h"
#include "engine/classic/kernels.h"
#include "engine/world/hooks.h"
#include "platform/platform.h"

namespace {

// About 2^30 / v through the reciprocal table.
int32 tablerecip(int64 v) {
    if (v == 0) return 0x7fffffff;
    float f = (float)v;
    uint32 bits;
    std::memcpy(&bits, &f, 4);
    uint32 m = (bits >> 12) & 2047;
    int32 k = (int32)((bits >> 23) & 255) - 127;
    int32 r = k > 31 ? 0 : reciprocal_table[m] >> (k < 0 ? 0 : k);
    return v < 0 ? ~r : r;
}

const uint8* shade_rows[4096];

// Fills shade_rows[f..m] with shades + 256 * at(y). Along a column whose depth keeps one sign the
// shade only ever grows or only shrinks (depth, the table reciprocal and the clamp are all
// monotonic), so each run of equal shades is found by galloping and halving: a few reciprocals
// a run instead of one a pixel, with exactly the shades one a pixel gives.
template <typename Shade> void shaderuns(int32 f, int32 m, bool monotonic, const uint8* shades, Shade at) {
    if (!monotonic) {
        for (int32 y = f; y <= m; y++) shade_rows[y] = shades + 256 * at(y);
        return;
    }
    int32 y = f, s = at(f);
    while (y <= m) {
        // Rows y..lo have shade s; hi is the first row known to differ (or m + 1).
        int32 lo = y, hi = m + 1, hs = 0;
        for (int32 step = 1; lo < m; step *= 2) {
            const int32 t = lo + step < m ? lo + step : m;
            const int32 ts = at(t);
            if (ts != s) {
                hi = t, hs = ts;
                break;
            }
            lo = t;
        }
        while (hi - lo > 1) {
            const int32 mid = lo + (hi - lo) / 2, ms = at(mid);
            if (ms == s)
                lo = mid;
            else
                hi = mid, hs = ms;
        }
        const uint8* row = shades + 256 * s;
        for (int32 r = y; r <= lo; r++) shade_rows[r] = row;
        y = lo + 1;
        s = hs;
    }
}

} // namespace

void drawsloped(int sector, int32 x1, int32 x2, int which) {
    const Sector& sec = sectors[sector];
    const int32 zcam = surfacezat(sector, cam_x, cam_y, which);
    if (which ? zcam <= cam_z : zcam >= cam_z) return;
    if (!palette_lookups[0]) return;
    const int tile = tileshown(which ? sec.floor_tile : sec.ceil_tile);
    if (!tileready(tile)) return;
    const int16 flags = which ? sec.floor_flags : sec.ceil_flags;
    const int32 panx = which ? sec.floor_panx : sec.ceil_panx;
    const int32 pany = which ? sec.floor_pany : sec.ceil_pany;
    const int32 shade = which ? sec.floor_shade : sec.ceil_shade;
    const int16 slope = which ? sec.floor_slope : sec.ceil_slope;
    const int32 z = which ? sec.floor_z : sec.ceil_z;
    const uint8* shades = shadetable(which ? sec.floor_palette : sec.ceil_palette);

    const Wall& w0 = walls[sec.first_wall];
    const Wall& w1 = walls[w0.next_point];
    const int64 wx = (int64)w1.x - w0.x, wy = (int64)w1.y - w0.y;
    const uint32 len = intsqrt((uint32)(wx * wx + wy * wy));
    const int32 rl = tablerecip(len);
    const int64 wsl = ((int64)slope * rl) >> 21;
    const int64 hx = (int32)((uint32)wsl * (uint32)wx), hy = (int32)((uint32)wsl * (uint32)wy);
    const int64 H =
        ((int64)z - cam_z) * 256 + ((hx * ((int64)cam_y - w0.y) - hy * ((int64)cam_x - w0.x)) >> 9);

    const int lw = floorlog2(tile_width[tile]), lh = floorlog2(tile_height[tile]);
    const int sx = 8 - lw + ((flags & SURF_DOUBLE) ? 1 : 0);
    const int sy = 8 - lh + ((flags & SURF_DOUBLE) ? 1 : 0);
    const int64 hw = view_half_width, vrr = view_range_recip, vwr = view_width_recip;
    const int64 DZ = (int64)x_scale << 9;

    // The hinge frame, and how much longer the surface is across the hinge than its plan.
    const int64 ux = (wx * rl) >> 14, uy = (wy * rl) >> 14;
    const int64 stretch = intsqrt((uint32)((int64)slope * slope + (1 << 24)));
    int64 uo, vo;
    if (flags & SURF_ALIGNWALL) {
        int64 dx = (int64)cam_x - w0.x, dy = (int64)cam_y - w0.y;
        uo = ((dx * ux + dy * uy) * 256) >> 16;
        vo = ((((-dx * uy + dy * ux) * 256) >> 16) * stretch) >> 12;
    } else {
        uo = (int64)cam_x * 256;
        vo = -(int64)cam_y * 256;
    }
    // The ray of a column in the view's frame (q along the view, s across it) and the texture
    // gradients along it.
    auto ray = [&](int32 x, int64& q, int64& s) {
        int32 frac = (int32)((uint32)(x - hw) * (uint32)vwr);
        q = ((16 * (int64)cam_cos * vrr) >> 16) - (((int64)cam_sin * frac) >> 27);
        s = ((16 * (int64)cam_sin * vrr) >> 16) + (((int64)cam_cos * frac) >> 27);
    };
    auto gradients = [&](int64 q, int64 s, int64& gu, int64& gv) {
        int64 u = q, v = s;
        if (flags & SURF_ALIGNWALL) {
            u = (q * ux + s * uy) >> 16;
            v = ((((-s) * ux + q * uy) >> 16) * stretch) >> 12;
        }
        gu = (u * H) >> 20;
        gv = (v * -H) >> 20;
    };
    int64 ou = uo, ov = vo;
    bool swap = flags & SURF_SWAPXY;
    if (swap) std::swap(ou, ov);
    if (flags & SURF_FLIPX) ou = -ou;
    if (flags & SURF_FLIPY) ov = -ov;
    const uint32 origin_u = (uint32)shl(ou, sx + 12) + ((uint32)panx << 24);
    const uint32 origin_v = (uint32)shl(ov, sy + 12) + ((uint32)pany << 24);

    int64 F = sectorfactor(frame_wall_factor, sec.vis_factor);
    F = (F * H) >> 13;
    F = (F * x_scale) >> 16;

    kernel_reg_a = (uintptr_t)(uint32)(int32) - (DZ >> 13);
    slopedcolumnsetup(lw | (lh << 8), tile_pixels[tile], -bytes_per_line);

    for (int32 x = x1; x <= x2; x++) {
        int32 f, m;
        if (which) {
            f = floor_line[x] > col_top[x] ? floor_line[x] : col_top[x];
            m = col_bottom[x] - 1;
        } else {
            f = col_top[x];
            m = (ceiling_line[x] < col_bottom[x] ? ceiling_line[x] : col_bottom[x]) - 1;
        }
        if ((x & 15) == 0) periodiccall();
        if (f > m) continue;
        int64 q, s, gu, gv;
        ray(x, q, s);
        gradients(q, s, gu, gv);
        if (swap) std::swap(gu, gv);
        if (flags & SURF_FLIPX) gu = -gu;
        if (flags & SURF_FLIPY) gv = -gv;
        int64 D = (((1 - horizon_row) * DZ) >> 10) - ((hx * s - hy * q) >> 17);
        auto depth = [&](int32 y) { return (D >> 6) + ((y * DZ) >> 16); };
        const int64 df = depth(f), dm = depth(m);
        shaderuns(f, m, (df > 0 && dm > 0) || (df < 0 && dm < 0), shades,
                  [&](int32 y) { return clampshade(shade + (((int64)tablerecip(depth(y)) * F) >> 32)); });
        kernel_reg_c = (uintptr_t)(uint32)(int32)dm;
        slope_gx = (int32)(shl(gu, sx) >> 10);
        slope_gy = (int32)(shl(gv, sy) >> 10);
        slopedcolumn(frame_base + row_offset[m + view_y1] + x + view_x1, tablerecip(dm >> 3), &shade_rows[m],
                     m - f + 1, origin_u, origin_v);
    }
}
