// Polygon submission: the orientation test, the surface's tile and shade table, then either the
// OpenGL form's submission or, in software, the tilt of the vertices by the view's pitch and
// roll, the planes every pixel samples and the rasterisation (textured or flat-shaded, with the
// depth buffer). Polygons that cannot be drawn safely (non-finite or absurd coordinates, too many
// points) are dropped.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/poly/lines.h"
#include "engine/poly/polygl.h"
#include "engine/poly/raster.h"
#include "engine/render/render.h"
#include "engine/resource/tiles.h"
#include "engine/world/tables.h"

namespace {

// Beyond this a coordinate can only come from broken input.
constexpr double COORD_LIMIT = 1e18;

bool clockwise(const double* x, const double* y, int n) {
    if (n == 3) return (x[2] - x[1]) * (y[0] - y[1]) > (x[0] - x[1]) * (y[2] - y[1]);
    double s = 0;
    for (int k = 0; k < n; k++) {
        const int p = k ? k - 1 : n - 1, q = k + 1 < n ? k + 1 : 0;
        s += (x[p] - x[q]) * y[k];
    }
    return s > 0;
}

inline bool pow2(int32 v) {
    return v > 0 && (v & (v - 1)) == 0;
}

inline int32 log2of(int32 v) {
    int32 k = 0;
    while ((1 << (k + 1)) <= v && k < 30) k++;
    return k;
}

inline bool finite(const Plane& p) {
    return std::isfinite(p.a) && std::isfinite(p.b) && std::isfinite(p.c);
}

// An untilted plane f = a x + b y + c, times the tilt's r, as a plane of the tilted screen.
Plane tiltplane(double a, double b, double c) {
    const PolyView& v = poly_view;
    const double hw = v.half_width, cy = v.centre_y, pc = v.pitch_cos, ps = v.pitch_sin, rc = v.roll_cos,
                 rs = v.roll_sin;
    const double k = a * hw + b * cy + c;
    const double gp = a * rc - b * pc * rs + k * ps * rs / hw;
    const double gq = a * rs + b * pc * rc - k * ps * rc / hw;
    const double g0 = b * ps * hw + k * pc;
    return {gp, gq, g0 - gp * hw - gq * cy};
}

} // namespace

void emitpolygon(const double* xs, const double* ys, int count, int method) {
    if (!xs || !ys || count < 3 || count > POLY_VERTEX_LIMIT) return;
    if (!clockwise(xs, ys, count)) return;

    int tile = poly_surface.tile;
    if (tile < 0 || tile >= TILE_LIMIT) tile = 0;
    if (tile_lock[tile] < 200) tile_lock[tile] = 199;
    seenset(tile_drawn, tile);
    const uint8* shades = palette_lookups[poly_surface.palette];
    if (!shades) shades = palette_lookups[0];
    if (!tile_pixels[tile]) loadtile(tile);
    const int32 tw = tile_width[tile], th = tile_height[tile];
    if (poly_target.mode == RENDER_POLYGL) {
        polyglsubmit(xs, ys, count, method, tile, tile_pixels[tile] && tw > 0 && th > 0);
        return;
    }
    const PolyTarget& t = poly_target;
    if (t.mode != 1 && t.mode != 2) return;
    if (!t.frame || t.width <= 0 || t.height <= 0) return;
    // A surface with nothing to show still hides what lies behind it (a mirror's empty tile).
    const bool drawable = tile_pixels[tile] && tw > 0 && th > 0 && shades;

    // Vertices in the tilted screen, and the planes of d, u and v there.
    double vx[POLY_VERTEX_LIMIT], vy[POLY_VERTEX_LIMIT];
    int n = 0;
    const PolyView& v = poly_view;
    const PolyMapping& m = poly_mapping;
    Plane pd, pu, pv;
    const bool level = v.pitch_cos == 1.0 && v.roll_cos == 1.0;
    if (level) {
        for (int i = 0; i < count; i++) {
            if (n > 0 && xs[i] == vx[n - 1] && ys[i] == vy[n - 1]) continue;
            vx[n] = xs[i];
            vy[n] = ys[i];
            n++;
        }
        pd = {m.depth_dx, m.depth_dy, m.depth_0};
        pu = {m.u_dx, m.u_dy, m.u_0};
        pv = {m.v_dx, m.v_dy, m.v_0};
    } else {
        const double hw = v.half_width, cy = v.centre_y;
        if (!(hw > 0)) return;
        for (int i = 0; i < count; i++) {
            const double dy = ys[i] - cy, dx = xs[i] - hw;
            const double a = v.pitch_cos * dy - v.pitch_sin * hw;
            const double depth = v.pitch_sin * dy + v.pitch_cos * hw;
            if (!(depth >= 1)) return;
            const double r = hw / depth;
            const double px = v.roll_cos * dx - v.roll_sin * a, py = v.roll_cos * a + v.roll_sin * dx;
            const double x = px * r + hw, y = py * r + cy;
            if (n > 0 && x == vx[n - 1] && y == vy[n - 1]) continue;
            vx[n] = x;
            vy[n] = y;
            n++;
        }
        pd = tiltplane(m.depth_dx, m.depth_dy, m.depth_0);
        pu = tiltplane(m.u_dx, m.u_dy, m.u_0);
        pv = tiltplane(m.v_dx, m.v_dy, m.v_0);
    }
    while (n > 1 && vx[n - 1] == vx[0] && vy[n - 1] == vy[0]) n--;
    if (n < 3) return;
    for (int i = 0; i < n; i++)
        if (!(std::fabs(vx[i]) <= COORD_LIMIT && std::fabs(vy[i]) <= COORD_LIMIT)) return;

    // A mirrored view is drawn flipped about the view's width.
    if (poly_xscale < 0) {
        const double w = t.width;
        for (int i = 0; i < n; i++) vx[i] = w - vx[i];
        for (int i = 0, j = n - 1; i < j; i++, j--) {
            std::swap(vx[i], vx[j]);
            std::swap(vy[i], vy[j]);
        }
        for (Plane* p : {&pd, &pu, &pv}) {
            p->c += p->a * w;
            p->a = -p->a;
        }
    }
    // Pixels sample the mapping at their centres.
    for (Plane* p : {&pd, &pu, &pv}) p->c += 0.5 * (p->a + p->b);

    const bool textured = t.mode == 2 || t.flat2d;
    if (!finite(pd) || (drawable && textured && (!finite(pu) || !finite(pv)))) return;
    if (!t.flat2d && !depthbufferensure()) return;
    double cx[POLY_CLIPPED_LIMIT], cy[POLY_CLIPPED_LIMIT];
    const int nc = cliprect(vx, vy, n, t.width, t.height, cx, cy);
    if (nc < 3) return;

    int blend = method & POLY_BLEND_MASK;
    if (blend >= 2 && !translucency_table) blend = 1;
    const int32 bias = blend == 0 && pow2(tw) && pow2(th) ? DEPTH_BIAS : 0;
    // Opaque world depths are only recorded: they are stored where something reads them.
    const bool deferred = t.world && blend == 0 && !t.flat2d && depthdefer(cx, cy, nc, pd, bias);
    if (!drawable) return;

    SpanJob job{};
    job.d = pd;
    job.u = pu;
    job.v = pv;
    job.pixels = tile_pixels[tile];
    job.width = tw;
    job.height = th;
    const bool clamp = method & POLY_CLAMP;
    if (pow2(tw)) {
        job.width_mask = tw - 1;
    } else if (clamp) {
        job.width_mask = (1 << (log2of(tw) + 1)) - 1;
        job.clamp_width = true;
    } else {
        job.width_mask = -1;
    }
    job.height_mask = pow2(th) ? th - 1 : -1;
    job.height_shift = log2of(th);
    const int32 shade_count = num_shades > 0 ? num_shades : 1;
    int32 shade = poly_surface.shade < 0 ? 0 : poly_surface.shade;
    if (shade > shade_count - 1) shade = shade_count - 1;
    job.shades = shades + 256 * shade;
    job.blend = blend;
    job.write = !t.flat2d && !deferred;
    job.test = blend != 0 && !t.world && !t.flat2d;
    job.bias = bias;
    job.frame_row0 = t.frame + (intptr_t)t.y1 * t.pitch + t.x1;
    job.depth_row0 = job.write || job.test ? depth_buffer + (intptr_t)t.y1 * t.pitch + t.x1 : nullptr;
    job.pitch = t.pitch;
    if (!textured) {
        if (!palette_lookups[0]) return;
        // The tile's first texel; a masked one's first that shows (its corner is nearly always
        // the see-through colour, which would fill a sprite with it).
        uint8 texel = job.pixels[0];
        if (blend != 0)
            for (int32 i = 0, all = tw * th; i < all && texel == 255; i++) texel = job.pixels[i];
        job.flat_colour = palette_lookups[0][256 * shade + texel];
    }
    // What this polygon reads or writes of the depths outside the world pass must be there first.
    if (job.depth_row0 && !t.world) {
        double x0 = cx[0], x1 = cx[0], y0 = cy[0], y1 = cy[0];
        for (int i = 1; i < nc; i++) {
            x0 = std::min(x0, cx[i]), x1 = std::max(x1, cx[i]);
            y0 = std::min(y0, cy[i]), y1 = std::max(y1, cy[i]);
        }
        depthensure(x0, y0, x1, y1);
    }
    const ColumnFn columns = columnfiller(job, textured);
    static std::vector<int32> column_depth;
    if (columns && job.blend == 0 && job.write && !job.test) {
        if ((int32)column_depth.size() < t.width) column_depth.resize(t.width);
        job.column_depth = column_depth.data();
    }
    scanpolygon(cx, cy, nc, t.width, t.height, spanfiller(job, textured), columns, job);
    if (!textured && job.blend != 0)
        for (int i = 0; i < n; i++) {
            const int j = i ? i - 1 : n - 1;
            linedraw(vx[i], vy[i], vx[j], vy[j], 31, job.depth_row0 && !t.world ? &job.d : nullptr);
        }
}
