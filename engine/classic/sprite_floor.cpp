// Floor-aligned sprites: the tile laid flat at the sprite's height, its rectangle clipped to
// the view and rasterised into per-column rows, hidden by the drawn walls in front, then
// filled row by row with the texture mapped across the rectangle and shaded by distance.
#include <cmath>

#include "engine/classic/sprite_internal.h"
#include "engine/world/hooks.h"
#include "platform/platform.h"

namespace {

// Draws a flat sprite by projecting it forwards and then mapping pixels backwards. The tile's four
// corners go from texel units to world and then to view space, where clipplane trims the polygon
// against five half-planes in turn. The projected outline gives open rows per column, which
// clipbydrawnwalls narrows. Filling then goes row by row: a row has a single depth, so one shade
// table serves it and the texture coordinates change linearly along it. sprite_draw must already
// describe the sprite.
struct ViewPoint {
    double lat, dep;
};

// Keeps the part of the polygon where a * lat + b * dep + c >= 0.
int clipplane(const ViewPoint* in, int n, ViewPoint* out, double a, double b, double c) {
    int m = 0;
    for (int i = 0; i < n; i++) {
        const ViewPoint& p = in[i];
        const ViewPoint& q = in[(i + 1) % n];
        double fp = a * p.lat + b * p.dep + c, fq = a * q.lat + b * q.dep + c;
        if (fp >= 0) out[m++] = p;
        // The edge crosses the plane, so the crossing point is added. With fp = 3 and fq = -1, t
        // is 0.75. Differing signs keep fp - fq away from zero.
        if ((fp >= 0) != (fq >= 0)) {
            double t = fp / (fp - fq);
            out[m++] = {p.lat + (q.lat - p.lat) * t, p.dep + (q.dep - p.dep) * t};
        }
    }
    return m;
}

} // namespace

void drawfloorsprite(const Sprite& s) {
    const int tile = sprite_draw.tile;
    const int64 h = (int64)s.z - cam_z; // > 0: the sprite lies below the eye
    const bool flipx = s.flags & SPR_FLIPX, flipy = s.flags & SPR_FLIPY;
    // Unflipped one-sided sprites show from above and flipped ones from below.
    if ((s.flags & SPR_ONESIDED) && ((h > 0) == flipy)) return;
    // Seen nearly edge-on, the sprite has no rows to fill. With y_aspect 65536, a height
    // difference of 1 is dropped and 2 is kept.
    if (((int64)y_aspect * h) / 81920 == 0) return;

    const double tw = tile_width[tile], th = tile_height[tile];
    double xo = tilexoffset(tile) + s.offset_x, yo = tileyoffset(tile) + s.offset_y;
    if (flipx) xo = -xo;
    if (flipy) yo = -yo;
    // The texel coordinates that land on the sprite's position.
    const double u0 = tw / 2 + xo, v0 = th / 2 + yo;
    const double texu = s.repeat_x / 4.0, texv = s.repeat_y / 4.0; // world units per texel
    // The sine table has 2048 steps to a turn, so adding 512 gives the cosine; 16384 stands for 1.
    const double evx = sine_table[(s.angle + 512) & 2047] / 16384.0,
                 evy = sine_table[s.angle & 2047] / 16384.0;
    const double eux = -evy, euy = evx; // a quarter turn further
    const double cc = cam_cos, cs = cam_sin, ccr = cam_cos_range, csr = cam_sin_range;

    // A convex polygon gains at most one corner per plane, so four corners and five planes need no
    // more than 9 of the 12 places.
    ViewPoint poly[12], tmp[12];
    const double cu[4] = {0, tw, tw, 0}, cv[4] = {0, 0, th, th};
    for (int i = 0; i < 4; i++) {
        double wx = s.x + (cu[i] - u0) * texu * eux - (cv[i] - v0) * texv * evx;
        double wy = s.y + (cu[i] - u0) * texu * euy - (cv[i] - v0) * texv * evy;
        double dx = wx - cam_x, dy = wy - cam_y;
        poly[i] = {(dy * cc - dx * cs) / 64, (dx * ccr + dy * csr) / 64};
    }
    const double hs = (double)h * y_scale_by_width / 32; // row offset times depth
    int n = 4;
    // The first two planes bound the view left and right, and the third keeps depth at 1 or more,
    // which the projection divides by. Input and output arrays must differ, so the passes
    // alternate and the fifth leaves its result in tmp.
    n = clipplane(poly, n, tmp, 1, 1, 0);
    n = clipplane(tmp, n, poly, -1, 1, 0);
    n = clipplane(poly, n, tmp, 0, 1, -1);
    // These two planes keep rows between 0 and view_height. They are the row formula horizon_row +
    // hs / dep multiplied through by the positive depth.
    n = clipplane(tmp, n, poly, 0, horizon_row, hs);
    n = clipplane(poly, n, tmp, 0, view_height - horizon_row, -hs);
    if (n < 3) return;

    const double hw = view_half_width;
    double sx[12], sy[12], xmin = 1e30, xmax = -1e30;
    for (int i = 0; i < n; i++) {
        sx[i] = hw + tmp[i].lat * hw / tmp[i].dep;
        sy[i] = horizon_row + hs / tmp[i].dep;
        // Clamping removes the small overshoot that rounding can leave after clipping.
        sx[i] = sx[i] < 0 ? 0 : sx[i] > view_width ? view_width : sx[i];
        sy[i] = sy[i] < 0 ? 0 : sy[i] > view_height ? view_height : sy[i];
        xmin = sx[i] < xmin ? sx[i] : xmin;
        xmax = sx[i] > xmax ? sx[i] : xmax;
    }
    // Keeps columns whose centre lies inside the outline: xmin 2.3 and xmax 5.4 give columns 2 to
    // 4.
    int32 x1 = (int32)std::ceil(xmin - 0.5), x2 = (int32)std::floor(xmax - 0.5);
    if (x1 < 0) x1 = 0;
    if (x2 > view_width - 1) x2 = view_width - 1;
    if (x1 > x2) return;

    static int16 tops[VIEW_WIDTH_LIMIT], bottoms[VIEW_WIDTH_LIMIT];
    int32 rmin = view_height, rmax = 0;
    for (int32 x = x1; x <= x2; x++) {
        const double xc = x + 0.5;
        double lo = 1e30, hi = -1e30;
        for (int i = 0; i < n; i++) {
            int j = (i + 1) % n;
            double a = sx[i], b = sx[j];
            // Edges that do not reach this column's centre are ignored. A vertical edge
            // contributes both its ends, since interpolating along it would divide by zero.
            if ((xc < a && xc < b) || (xc > a && xc > b)) continue;
            double y = a == b ? sy[i] : sy[i] + (sy[j] - sy[i]) * (xc - a) / (b - a);
            if (a == b) {
                lo = sy[j] < lo ? sy[j] : lo;
                hi = sy[j] > hi ? sy[j] : hi;
            }
            lo = y < lo ? y : lo;
            hi = y > hi ? y : hi;
        }
        // Rows count when their centre is inside: lo 10.2 and hi 12.6 give 10 up to but not
        // including 13. If no edge was met, lo stays above hi and the range is empty.
        int32 t = lo > hi ? 0 : (int32)std::ceil(lo - 0.5), b = lo > hi ? 0 : (int32)std::floor(hi - 0.5) + 1;
        int32 st = start_top[x + view_x1] - view_y1, sb = start_bottom[x + view_x1] - view_y1;
        tops[x] = (int16)(t > st ? t : st);
        bottoms[x] = (int16)(b < sb ? b : sb);
    }
    if (!clipbydrawnwalls(x1, x2, sprite_depth[sprite_draw.index], s.x, s.y, true, tops, bottoms)) return;
    // The row loop needs just the span of columns still open after wall clipping.
    for (int32 x = x1; x <= x2; x++)
        if (tops[x] < bottoms[x]) {
            rmin = tops[x] < rmin ? tops[x] : rmin;
            rmax = bottoms[x] > rmax ? bottoms[x] : rmax;
        }

    const uint8* pixels = tile_pixels[tile];
    const int32 iw = tile_width[tile], ih = tile_height[tile];
    const double det = ccr * cc + csr * cs;
    if (det == 0) return;
    const uint8* blends = translucency_table;
    const bool srcfirst = s.flags & SPR_TRANSREVERSE;
    // Texture coordinate of the screen point at column centre xc on a row at depth dep.
    auto texat = [&](double xc, double dep, double& u, double& v) {
        double lat = (xc - hw) * dep / hw;
        double dx = (64 * dep * cc - csr * 64 * lat) / det + cam_x - s.x;
        double dy = (ccr * 64 * lat + cs * 64 * dep) / det + cam_y - s.y;
        u = u0 + (dx * eux + dy * euy) / texu;
        v = v0 - (dx * evx + dy * evy) / texv;
        if (flipx) u = tw - u;
    };
    for (int32 y = rmin; y < rmax; y++) {
        const double rel = y + 0.5 - horizon_row;
        // Skips a row centred on the horizon, where the depth would be infinite, and rows on the
        // wrong side of it, where the depth would be negative.
        if (rel == 0 || (rel > 0) != (hs > 0)) continue;
        const double dep = hs / rel;
        const int64 scale = (int64)(dep * x_scale) >> 19;
        const uint8* shade =
            sprite_draw.shades + 256 * clampshade(sprite_draw.shade + ((scale * sprite_draw.factor) >> 24));
        uint8* row = frame_base + row_offset[y + view_y1] + view_x1;
        for (int32 x = x1; x <= x2;) {
            if (!(tops[x] <= y && y < bottoms[x])) {
                x++;
                continue;
            }
            // Finds the longest run of open columns from x, so the texture mapping is worked out
            // once per run.
            int32 e = x;
            while (e + 1 <= x2 && tops[e + 1] <= y && y < bottoms[e + 1]) e++;
            double ua, va, ub, vb;
            texat(x + 0.5, dep, ua, va);
            // Sampled one column past the run so that the difference covers count whole steps: for
            // columns 10 to 13 the samples are at 10.5 and 14.5, four steps apart.
            texat(e + 1.5, dep, ub, vb);
            int64 u = (int64)(ua * 65536), v = (int64)(va * 65536);
            const int64 count = e - x + 1;
            const int64 du = ((int64)(ub * 65536) - u) / count, dv = ((int64)(vb * 65536) - v) / count;
            for (int32 k = x; k <= e; k++, u += du, v += dv) {
                int64 cu = u >> 16, cv = v >> 16;
                // Rounding at the rectangle's border can step just outside the tile, so the texel
                // is held to its edge.
                cu = cu < 0 ? 0 : cu >= iw ? iw - 1 : cu;
                cv = cv < 0 ? 0 : cv >= ih ? ih - 1 : cv;
                const uint8 texel = pixels[cu * ih + cv];
                // Texel 255 is transparent and leaves the frame as it was.
                if (texel == 255) continue;
                const uint8 c = shade[texel];
                if (sprite_draw.blend)
                    row[k] = srcfirst ? blends[c * 256 + row[k]] : blends[row[k] * 256 + c];
                else
                    row[k] = c;
            }
            x = e + 1;
        }
    }
    periodiccall();
}
