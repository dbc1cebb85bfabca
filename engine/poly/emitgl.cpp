// Polygon submission through OpenGL: the texture of the surface, blending and alpha testing, the
// shade as a colour, and the vertices with their reciprocal depth in w so that OpenGL divides for
// perspective. A repeating tile whose side is not a power of two is cut into one piece per
// repetition, each drawn from the middle of its padded texture, so that no seam shows.
#include <algorithm>
#include <cmath>

#include "engine/poly/glsettings.h"
#include "engine/poly/polygl.h"
#include "engine/poly/raster.h"
#include "engine/poly/replacement/replacement.h"
#include "engine/poly/texcache.h"
#include "engine/resource/tiles.h"
#include "engine/world/tables.h"

namespace {

// A vertex in the untilted screen with its plane values (not yet divided by d).
struct Corner {
    double x, y, d, u, v;
};

// More repetitions than this across one polygon come from broken input: it is drawn uncut.
constexpr int SLAB_LIMIT = 4096;

Corner cornerat(double x, double y) {
    const PolyMapping& m = poly_mapping;
    return {x, y, m.depth_dx * x + m.depth_dy * y + m.depth_0, m.u_dx * x + m.u_dy * y + m.u_0,
            m.v_dx * x + m.v_dy * y + m.v_0};
}

// Keeps the part of the polygon where a d + b u + c v + e >= 0 (affine in the untilted screen,
// so the cut is exact in every value); returns the new count.
int cut(const Corner* in, int n, double a, double b, double c, Corner* out) {
    int m = 0;
    for (int i = 0; i < n; i++) {
        const Corner& p = in[i];
        const Corner& q = in[i + 1 < n ? i + 1 : 0];
        const double fp = a * p.d + b * p.u + c * p.v, fq = a * q.d + b * q.u + c * q.v;
        if (fp >= 0) out[m++] = p;
        if ((fp >= 0) != (fq >= 0)) {
            const double t = fp / (fp - fq);
            out[m++] = {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.d + t * (q.d - p.d),
                        p.u + t * (q.u - p.u), p.v + t * (q.v - p.v)};
        }
    }
    return m;
}

struct Submit {
    double xscale, yscale; // texel scale of a replacement image (1 for tiles)
    double pw, ph;         // the texture's padded size
    double hw, cy, xs, ys; // view centre and vertex scales
};

// One triangle fan; the texture coordinate of a corner is (u xscale - ou) / pw, (v yscale - ov)
// / ph, u and v being the corner's texel coordinates.
void fan(const Submit& s, const Corner* c, int n, double ou, double ov) {
    if (n < 3) return;
    const PolyView& v = poly_view;
    gl.glBegin(GL_TRIANGLE_FAN);
    for (int i = 0; i < n; i++) {
        const double q = 1 / c[i].d;
        gl.glTexCoord2d((c[i].u * q * s.xscale - ou) / s.pw, (c[i].v * q * s.yscale - ov) / s.ph);
        // The pitch and the roll turn the point about the eye; the eye-space point is the
        // turned screen point over d, so points the turn puts behind the eye are clipped by
        // OpenGL rather than dropped.
        const double dx = c[i].x - s.hw, dy = c[i].y - s.cy;
        const double a = v.pitch_cos * dy - v.pitch_sin * s.hw;
        const double depth = v.pitch_sin * dy + v.pitch_cos * s.hw;
        const double px = v.roll_cos * dx - v.roll_sin * a, py = v.roll_cos * a + v.roll_sin * dx;
        gl.glVertex3d(px * s.xs * q, -py * s.ys * q, depth * q / (1024 * s.hw));
    }
    gl.glEnd();
}

// The slabs of one axis: the part of the polygon where k W <= t < (k + 1) W for t the texel
// coordinate less h, drawn with the offset that brings it to [h, h + W) of the texture.
void slabs(const Submit& s, const Corner* c, int n, bool split_u, double w, double pw, bool split_v, double h,
           double ph) {
    const double hu = (pw - w) / 2, hv = (ph - h) / 2;
    double lo = INFINITY, hi = -INFINITY, vlo = INFINITY, vhi = -INFINITY;
    for (int i = 0; i < n; i++) {
        const double t = c[i].u * s.xscale / c[i].d - hu, r = c[i].v * s.yscale / c[i].d - hv;
        lo = std::min(lo, t), hi = std::max(hi, t);
        vlo = std::min(vlo, r), vhi = std::max(vhi, r);
    }
    const double k0 = split_u ? std::floor(lo / w) : 0, k1 = split_u ? std::floor(hi / w) : 0;
    const double j0 = split_v ? std::floor(vlo / h) : 0, j1 = split_v ? std::floor(vhi / h) : 0;
    if (!(k1 - k0 < SLAB_LIMIT) || !(j1 - j0 < SLAB_LIMIT) || (k1 - k0 + 1) * (j1 - j0 + 1) > SLAB_LIMIT) {
        fan(s, c, n, 0, 0);
        return;
    }
    static Corner a[POLY_CLIPPED_LIMIT + 8], b[POLY_CLIPPED_LIMIT + 8], e[POLY_CLIPPED_LIMIT + 8],
        f[POLY_CLIPPED_LIMIT + 8];
    for (double k = k0; k <= k1; k++) {
        int m = n;
        const Corner* cu = c;
        double ou = 0;
        if (split_u) {
            // u xscale - hu - k w >= 0 and (k + 1) w - (u xscale - hu) > 0, per unit of d.
            m = cut(c, n, -(hu + k * w), s.xscale, 0, a);
            m = cut(a, m, (k + 1) * w + hu, -s.xscale, 0, b);
            cu = b;
            ou = k * w;
        }
        if (m < 3) continue;
        for (double j = j0; j <= j1; j++) {
            int p = m;
            const Corner* cv = cu;
            double ov = 0;
            if (split_v) {
                p = cut(cu, m, -(hv + j * h), 0, s.yscale, e);
                p = cut(e, p, (j + 1) * h + hv, 0, -s.yscale, f);
                cv = f;
                ov = j * h;
            }
            fan(s, cv, p, ou, ov);
        }
    }
}

} // namespace

void polyglsubmit(const double* xs, const double* ys, int count, int method, int tile, bool pixels) {
    if (!polyglready() || count < 3 || count > POLY_VERTEX_LIMIT) return;
    const PolySurface& surface = poly_surface;
    const PolyView& view = poly_view;
    if (surface.force_clamp) method |= POLY_CLAMP;

    // Corners in the untilted screen, repeats dropped; every one must lie in front of the eye.
    static Corner c[POLY_VERTEX_LIMIT];
    int n = 0;
    for (int i = 0; i < count; i++) {
        if (n > 0 && xs[i] == c[n - 1].x && ys[i] == c[n - 1].y) continue;
        c[n] = cornerat(xs[i], ys[i]);
        if (!(c[n].d > 0) || !std::isfinite(c[n].u) || !std::isfinite(c[n].v) || !std::isfinite(c[n].x) ||
            !std::isfinite(c[n].y))
            return;
        n++;
    }
    while (n > 1 && c[n - 1].x == c[0].x && c[n - 1].y == c[0].y) n--;
    if (n < 3 || !(view.half_width > 0)) return;

    Submit s{};
    s.hw = view.half_width;
    s.cy = view.centre_y;
    s.xs = (poly_xscale < 0 ? -1.0 : 1.0) / (s.hw * 1024);
    s.ys = 1 / (s.hw * 1024);
    s.xscale = s.yscale = 1;

    if (!pixels) {
        // Nothing to show, but what lies behind stays hidden: the depth alone is drawn (a
        // mirror's private tile keeps the mirror's picture in front of the room behind it).
        glstatecap(GL_BLEND, false);
        glstatecap(GL_ALPHA_TEST, false);
        glstatecolourmask(false, false, false, false);
        s.pw = s.ph = 1;
        fan(s, c, n, 0, 0);
        glstateframemask();
        return;
    }

    const int blend = method & POLY_BLEND_MASK;
    const TextureEntry* e = texturefetch(tile, surface.palette, method & POLY_CLAMP, surface.sky_face);
    // Drawn opaque, a tile's see-through texels show their own colour, as in software.
    if (e && blend == POLY_OPAQUE &&
        (e->flags & (TEX_ALPHA | TEX_REPLACEMENT | TEX_PLACEHOLDER)) == TEX_ALPHA)
        e = texturefetch(tile, surface.palette, (method & POLY_CLAMP) | TEXTURE_SOLID, 0);
    glstatetexture(e ? e->gl_name : 0);
    double w = tile_width[tile], h = tile_height[tile];
    if (e && (e->flags & TEX_REPLACEMENT)) {
        w = e->image_width;
        h = e->image_height;
        s.xscale = e->scale_x;
        s.yscale = e->scale_y;
    }
    if (!(w >= 1 && h >= 1)) w = h = 1;
    s.pw = texturepow2((int32)w);
    s.ph = texturepow2((int32)h);

    if (blend == POLY_OPAQUE) {
        glstatecap(GL_BLEND, false);
        glstatecap(GL_ALPHA_TEST, false);
    } else {
        glstatecap(GL_BLEND, true);
        glstatecap(GL_ALPHA_TEST, true);
        glstatealpharef(usegoodalpha ? 0.0f : 0.32f);
    }
    const int32 shades = num_shades > 0 ? num_shades : 1;
    const int32 shade = std::clamp<int32>(surface.shade, 0, shades);
    float red, green, blue;
    red = green = blue = (float)(shades - shade) / (float)shades;
    // A replacement found only under palette 0 is tinted with the requested palette's colour.
    if (e && (e->flags & TEX_REPLACEMENT) && e->palette != surface.palette) {
        const TintEntry& t = tints[surface.palette];
        red *= t.red / 255.0f, green *= t.green / 255.0f, blue *= t.blue / 255.0f;
    }
    // The blend orders weigh the picture as the translucency table does: a third over the frame
    // (frame first), two thirds (picture first).
    static const float alphas[4] = {1.0f, 1.0f, 0.33f, 0.66f};
    gl.glColor4f(red, green, blue, alphas[blend]);

    // Repeating tiles whose side is no power of two are cut at every repetition.
    const bool split_u = surface.wrap_split && !(method & POLY_CLAMP) && s.pw != w;
    const bool split_v = surface.wrap_split && !(method & POLY_CLAMP) && s.ph != h;
    if (split_u || split_v)
        slabs(s, c, n, split_u, w, s.pw, split_v, h, s.ph);
    else
        fan(s, c, n, 0, 0);
}
