// Parallax skies of the polygonal scene: the sky tile's band follows the view angle across the
// screen and the horizon down it, infinitely far away, piece by piece around the turn; beyond the
// band the tile's first (ceiling) or last (floor) row carries on to the edge of the sky.
#include <algorithm>
#include <cmath>

#include "engine/poly/polygl.h"
#include "engine/poly/scene.h"
#include "engine/poly/visible.h"
#include "engine/resource/tiles.h"

namespace {

inline int32 sideexponent(int32 side) {
    int32 k = 1;
    while (k < 15 && (1 << (k + 1)) <= side) k++;
    return k;
}

// Paints along the line (x0, y0)-(x1, y1), or along the horizontal line at y where that lies
// further into the sky (below for a floor, above for a ceiling).
void paintbeyond(bool floor, double x0, double y0, double x1, double y1, double y) {
    auto edge = [&](double a, double ya, double b, double yb) {
        if (floor)
            paintedge(a, ya, b, yb);
        else
            paintedge(b, yb, a, ya);
    };
    auto further = [&](double ly) { return floor ? y > ly : y < ly; };
    const bool f0 = further(y0), f1 = further(y1);
    if (f0 == f1) {
        if (f0)
            edge(x0, y, x1, y);
        else
            edge(x0, y0, x1, y1);
        return;
    }
    const double xc = x0 + (x1 - x0) * (y - y0) / (y1 - y0);
    if (f0) {
        edge(x0, y, xc, y);
        edge(xc, y, x1, y1);
    } else {
        edge(x0, y0, xc, y);
        edge(xc, y, x1, y);
    }
}

} // namespace

void polysky(int sector, int which, double x0, double y0, double x1, double y1) {
    const Sector& sec = sectors[sector];
    const int base = which ? sec.floor_tile : sec.ceil_tile;
    const int tile0 = tileanimated(validtile(base));
    const int32 tw = tile_width[tile0], th = tile_height[tile0];
    if (!(x1 > x0)) return;
    if (tw < 1 || th < 1) {
        // Nothing to show (a mirror's back room), but what lies beyond stays hidden.
        poly_surface.tile = (int16)tile0;
        paint_method = POLY_OPAQUE;
        if (which)
            paintedge(x0, y0, x1, y1);
        else
            paintedge(x1, y1, x0, y0);
        return;
    }
    const int bits = std::clamp<int>(sky_tile_bits, 0, 8);
    // Pieces of differing tiles must not wrap into each other when filtered.
    bool differing = false;
    for (int i = 1; i < (1 << bits); i++) differing |= sky_tile_offsets[i] != sky_tile_offsets[0];
    const double pw = (double)(1 << sideexponent(tw)) * (1 << bits);
    int32 ph = 1 << sideexponent(th);
    if (ph != th) ph *= 2;
    const double hw = poly_view.half_width, cy = poly_view.centre_y;
    const double q = x_scale, vr = view_range;
    const double pan_x = which ? sec.floor_panx : sec.ceil_panx,
                 pan_y = which ? sec.floor_pany : sec.ceil_pany;
    // v down the screen, u and the view angle across it.
    const double kv = q * vr / 4294967296.0;
    const double vbase = (th >> 1) + sky_y_offset + pan_y * ph / 256;
    const double ku = q * y_aspect * pw * vr / 288230376151711744.0; // 2^58
    const double ka = ku * 2048 / pw;
    const double k = view_width * 1e-7;
    if (!(kv > 0) || !(ka > 0)) return;
    poly_surface.palette = which ? sec.floor_palette : sec.ceil_palette;
    poly_surface.shade = which ? sec.floor_shade : sec.ceil_shade;
    poly_surface.wrap_split = false;
    poly_surface.force_clamp = differing;
    poly_surface.sky_face = 0;
    paint_method = POLY_OPAQUE;
    // The sky is infinitely far: no fog.
    polyglfogenable(false);

    // Beyond the band: one texel row, reciprocal depth growing away from the horizon.
    const double rr = view_range * (double)y_aspect_recip * 2.9103830456733704e-10 / 262144.0; // R / 2^18
    poly_surface.tile = (int16)tile0;
    if (which) {
        poly_mapping = PolyMapping{0, rr, -rr * cy, 0, 0, 0, 0, (th - 1) * rr, -(th - 1) * rr * cy};
        paintbeyond(true, x0, y0, x1, y1, cy + (th - vbase) / kv);
    } else {
        poly_mapping = PolyMapping{0, -rr, rr * cy, 0, 0, 0, 0, 0, 0};
        paintbeyond(false, x0, y0, x1, y1, cy - vbase / kv);
    }

    // The band, one piece of the turn at a time.
    const double span = 2048.0 / (1 << bits); // angle units per piece
    const double a0 = cam_angle + (x0 - hw) * ka;
    double p = std::floor(a0 / span);
    double xs = x0;
    for (int guard = 0; xs < x1 && guard < 4096; guard++, p += 1) {
        double xe = hw + ((p + 1) * span - cam_angle) / ka;
        if (!(xe > xs)) xe = std::nextafter(xs, INFINITY);
        if (xe > x1) xe = x1;
        const int slot = (int)((int64)p & ((1 << bits) - 1));
        poly_surface.tile = (int16)tileanimated(validtile(base + sky_tile_offsets[slot]));
        const double ubase = pan_x + (cam_angle - p * span) * pw / 2048;
        poly_mapping =
            PolyMapping{0, 0, k, k * ku, 0, k * (ubase - hw * ku), 0, k * kv, k * (vbase - cy * kv)};
        const double ys = y0 + (y1 - y0) * (xs - x0) / (x1 - x0), ye = y0 + (y1 - y0) * (xe - x0) / (x1 - x0);
        if (which)
            paintedge(xs, ys, xe, ye);
        else
            paintedge(xe, ye, xs, ys);
        xs = xe;
    }
    polyglfogenable(true);
}
