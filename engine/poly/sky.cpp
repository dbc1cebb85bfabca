// Parallax skies of the polygonal scene: the sky tile's band follows the view angle across the
// screen and the horizon down it, infinitely far away, piece by piece around the turn; beyond the
// band the tile's first (ceiling) or last (floor) row carries on to the edge of the sky.
#include <algorithm>
#include <cmath>

#include "engine/poly/glsettings.h"
#include "engine/poly/polygl.h"
#include "engine/poly/replacement/replacement.h"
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

// The sky line ahead of a face: over [a, b], along whichever of the wall's line and the face's
// edge lies further into the sky (below for a floor, above for a ceiling).
void paintfurther(bool floor, double x0, double y0, double x1, double y1, double ex0, double ey0, double ex1,
                  double ey1) {
    const double a = std::max(std::min(x0, x1), std::min(ex0, ex1));
    const double b = std::min(std::max(x0, x1), std::max(ex0, ex1));
    if (!(b > a)) return;
    auto line = [](double xa, double ya, double xb, double yb, double x) {
        return xb == xa ? ya : ya + (yb - ya) * (x - xa) / (xb - xa);
    };
    auto wall = [&](double x) { return line(x0, y0, x1, y1, x); };
    auto edge = [&](double x) { return line(ex0, ey0, ex1, ey1, x); };
    auto further = [&](double w, double e) { return floor ? std::max(w, e) : std::min(w, e); };
    auto paint = [&](double xa, double xb) {
        const double ya = further(wall(xa), edge(xa)), yb = further(wall(xb), edge(xb));
        if (floor)
            paintedge(xa, ya, xb, yb);
        else
            paintedge(xb, yb, xa, ya);
    };
    const double da = edge(a) - wall(a), db = edge(b) - wall(b);
    if ((da < 0) != (db < 0) && da != db) {
        const double xc = a + (b - a) * da / (da - db);
        if (xc > a && xc < b) {
            paint(a, xc);
            paint(xc, b);
            return;
        }
    }
    paint(a, b);
}

// Reciprocal depth and texture terms for a box 512 times larger than the one drawn, so that
// the sky lies behind everything.
void skyfar() {
    PolyMapping& m = poly_mapping;
    double* v[9] = {&m.depth_dx, &m.depth_dy, &m.depth_0, &m.u_dx, &m.u_dy, &m.u_0, &m.v_dx, &m.v_dy, &m.v_0};
    for (double* p : v) *p /= 512;
}

void capmapping(int face) {
    // Texel (32, 32) straight above or below the eye, 64 texels across the box, x to the
    // image's right and y to its top.
    const TexAxis u{1.0 / 16, 0, 0, 32}, v{0, -1.0 / 16, 0, 32};
    planemapping(0, 0, 1, face == 5 ? -8192.0 : 8192.0, u, v);
    skyfar();
    poly_surface.sky_face = face;
}

// The six faces of a skybox around the camera in place of a parallax sky: the sides between the
// corners of a 1024-unit square reaching 8192 units above and below the eye, the caps beyond.
void skyboxdraw(int which, double x0, double y0, double x1, double y1) {
    static const double corners[5][2] = {{-512, -512}, {512, -512}, {512, 512}, {-512, 512}, {-512, -512}};
    const bool floor = which != 0;
    poly_surface.force_clamp = true;
    poly_surface.wrap_split = false;
    paint_method = POLY_OPAQUE;
    polyglfogenable(false);
    for (int k = 0; k < 4; k++) {
        double ax = corners[k][0], ay = corners[k][1], bx = corners[k + 1][0], by = corners[k + 1][1];
        ViewPoint pa = polyproject(cam_x + ax, cam_y + ay), pb = polyproject(cam_x + bx, cam_y + by);
        if (pa.depth < 1 && pb.depth < 1) continue;
        // Cut at the near limit.
        if (pa.depth < 1 || pb.depth < 1) {
            const double t = (1 - pa.depth) / (pb.depth - pa.depth);
            const ViewPoint c{pa.lateral + t * (pb.lateral - pa.lateral), 1};
            (pa.depth < 1 ? pa : pb) = c;
        }
        const double sa = screenx(pa), sb = screenx(pb);
        const double cy = poly_view.centre_y, s = poly_camera.s;
        const double ua = cy - 8192 * s / pa.depth, ub = cy - 8192 * s / pb.depth; // upper edge
        const double la = cy + 8192 * s / pa.depth, lb = cy + 8192 * s / pb.depth; // lower edge
        if (std::max(sa, sb) <= std::min(x0, x1) || std::min(sa, sb) >= std::max(x0, x1)) continue;
        // Beyond the face's far edge: the cap on that side.
        capmapping(floor ? 6 : 5);
        if (floor)
            paintfurther(true, x0, y0, x1, y1, sa, la, sb, lb);
        else
            paintfurther(false, x0, y0, x1, y1, sa, ua, sb, ub);
        // The face itself up to its near edge.
        const double wx = bx - ax, wy = by - ay, len2 = wx * wx + wy * wy;
        const TexAxis u{64 * wx / len2, 64 * wy / len2, 0, -64 * (ax * wx + ay * wy) / len2};
        const TexAxis v{0, 0, 1.0 / 256, 32};
        planemapping(wy, -wx, 0, wy * ax - wx * ay, u, v);
        skyfar();
        poly_surface.sky_face = k + 1;
        if (floor)
            paintfurther(true, x0, y0, x1, y1, sa, ua, sb, ub);
        else
            paintfurther(false, x0, y0, x1, y1, sa, la, sb, lb);
    }
    // What is left: beyond the horizon the cap on this side, towards it the cap on the other
    // (each plane has a reciprocal depth above 0 only on its side of the horizon).
    const double cy = poly_view.centre_y;
    capmapping(floor ? 6 : 5);
    paintfurther(floor, x0, y0, x1, y1, x0, cy, x1, cy);
    capmapping(floor ? 5 : 6);
    if (floor)
        paintedge(x0, y0, x1, y1);
    else
        paintedge(x1, y1, x0, y0);
    poly_surface.sky_face = 0;
    poly_surface.force_clamp = false;
    polyglfogenable(true);
}

} // namespace

void polysky(int sector, int which, double x0, double y0, double x1, double y1) {
    const Sector& sec = sectors[sector];
    const int base = which ? sec.floor_tile : sec.ceil_tile;
    const int tile0 = tileanimated(validtile(base));
    const int32 tw = tile_width[tile0], th = tile_height[tile0];
    if (!(x1 > x0)) return;
    if (poly_target.mode == RENDER_POLYGL && usehightile && tile_width[tile0] > 0 &&
        replacementfind(tile0, which ? sec.floor_palette : sec.ceil_palette, 1)) {
        poly_surface.tile = (int16)tile0;
        poly_surface.palette = which ? sec.floor_palette : sec.ceil_palette;
        poly_surface.shade = which ? sec.floor_shade : sec.ceil_shade;
        skyboxdraw(which, x0, y0, x1, y1);
        return;
    }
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
