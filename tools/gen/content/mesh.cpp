// Model toolkit: placements, patch shapes, the mesh of each posed frame (grid patches as strips,
// fan patches as fans) and the skin atlas lit and painted texel by texel.
#include "tools/gen/content/mesh.h"

#include <algorithm>
#include <cmath>

#include "tools/pngwrite/pngwrite.h"

namespace {

constexpr double TAU = 6.283185307179586;

// Light of the baked skins, in model space (x forward, y left, z up): from ahead, above, a
// little from the left.
const V3 LIGHT = {0.55, 0.35, 0.76};

// One region belongs to the part with the same index in the list that pack was given. It takes tw
// + 2 by th + 2 texels, so the part's own texels begin at (x + 1, y + 1).
struct Region {
    int x, y; // top-left of the region including its one-texel border
};

// Smallest power of two that is at least n: 100 gives 128, 128 stays 128, and 0 or 1 gives 1.
int pow2up(int n) {
    int p = 1;
    while (p < n) p <<= 1;
    return p;
}

// Shelf packing in part order; returns the packed height.
int pack(const std::vector<Part>& parts, int width, std::vector<Region>& out) {
    int x = 0, y = 0, row = 0;
    for (const Part& p : parts) {
        const int w = p.tw + 2, h = p.th + 2;
        // A part that would cross the right edge opens a new shelf below the tallest part of the
        // current one. With width 16 and three parts of 4 x 4 texels (6 x 6 with border), the
        // first two land at x = 0 and 6. The third would end at 18, so it goes to (0, 6), and the
        // result is 12. A part has to meet tw + 2 <= width by itself, since the new shelf is not
        // tested again.
        if (x + w > width) {
            x = 0;
            y += row;
            row = 0;
        }
        out.push_back({x, y});
        x += w;
        row = h > row ? h : row;
    }
    return y + row;
}

// Outward normal from the cross product of small differences along s and t, turned into model
// space. The differences become one-sided at the borders of the patch, where s or t would leave
// 0..1.
V3 normalat(const Part& p, double s, double t) {
    const double e = 1e-3;
    // At a pole or the centre of a disc, all s give the same point, so the cross product vanishes.
    // The sample is then pulled inward, to 0.02 and then 0.1 from the borders, until the patch has
    // a measurable area there. A patch that stays degenerate gets the straight-up normal below.
    for (double pull : {0.0, 0.02, 0.1}) {
        const double ss = std::fmin(std::fmax(s, pull), 1 - pull),
                     tt = std::fmin(std::fmax(t, pull), 1 - pull);
        const double s0 = std::fmax(ss - e, 0), s1 = std::fmin(ss + e, 1);
        const double t0 = std::fmax(tt - e, 0), t1 = std::fmin(tt + e, 1);
        const V3 n = cross(p.at(s1, tt) - p.at(s0, tt), p.at(ss, t1) - p.at(ss, t0));
        if (dot(n, n) > 1e-18) return normalised(p.xf.turn(n));
    }
    return {0, 0, 1};
}

// Widens a palette component from 0..63 to 0..255 with rounding: 63 gives 255, and 32 gives (8160
// + 31) / 63 = 130.
uint8_t channel(uint8_t v63) {
    return (uint8_t)((v63 * 255 + 31) / 63);
}

} // namespace

// A zero vector comes back unchanged instead of being divided by its zero length.
V3 normalised(V3 a) {
    const double n = std::sqrt(dot(a, a));
    return n > 0 ? a * (1 / n) : a;
}

V3 Xf::apply(V3 p) const {
    return turn(p) + t;
}

V3 Xf::turn(V3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

// The right-hand placement acts first, so in a chain such as A * B * C a point goes through C,
// then B, then A.
Xf operator*(const Xf& a, const Xf& b) {
    Xf r;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    // The origin of b's space lands at b.t, which a then turns and moves like any other point.
    r.t = a.apply(b.t);
    return r;
}

Xf xmove(double x, double y, double z) {
    Xf r;
    r.t = {x, y, z};
    return r;
}

Xf xscale(double k) {
    Xf r;
    r.m[0][0] = r.m[1][1] = r.m[2][2] = k;
    return r;
}

// For example, xturnx(0.25) takes +y to +z. In the same way xturny(0.25) takes +z to +x, and
// xturnz(0.25) takes +x to +y.
Xf xturnx(double turns) {
    Xf r;
    const double c = std::cos(turns * TAU), s = std::sin(turns * TAU);
    r.m[1][1] = c, r.m[1][2] = -s, r.m[2][1] = s, r.m[2][2] = c;
    return r;
}

Xf xturny(double turns) {
    Xf r;
    const double c = std::cos(turns * TAU), s = std::sin(turns * TAU);
    r.m[0][0] = c, r.m[0][2] = s, r.m[2][0] = -s, r.m[2][2] = c;
    return r;
}

Xf xturnz(double turns) {
    Xf r;
    const double c = std::cos(turns * TAU), s = std::sin(turns * TAU);
    r.m[0][0] = c, r.m[0][1] = -s, r.m[1][0] = s, r.m[1][1] = c;
    return r;
}

// Brings the pivot to the origin, turns there and moves back, so the pivot itself stays where it
// was.
Xf xpivot(V3 pivot, const Xf& turn) {
    return xmove(pivot.x, pivot.y, pivot.z) * turn * xmove(-pivot.x, -pivot.y, -pivot.z);
}

// Packs ramp and level into one integer above the plain palette indices: 512 values per ramp, 16
// levels per step. Ramp 64 at step 10.5 gives 256 + 2 * 512 + 168 = 1448, which buildskin takes
// apart again. The step is clamped to 0..31, so the level ends at 496 and never runs into the next
// ramp. The ramp has to be a multiple of 32.
int inkramp(int ramp, double step) {
    const int level = (int)std::lround(std::fmin(std::fmax(step, 0.0), 31.0) * 16);
    return 256 + (ramp / 32) * 512 + level;
}

// buildskin passes light from 0.3 to 1, so the darkest step reached is lo + 0.3 * (hi - lo), not
// lo itself.
Paint lit(int ramp, double lo, double hi) {
    return [=](const PaintAt& a) { return inkramp(ramp, lo + (hi - lo) * a.light); };
}

std::function<V3(double, double)> quadshape(V3 o, V3 a, V3 b) {
    return [=](double s, double t) { return o + a * s + b * t; };
}

// s runs once round counter-clockwise seen from above, and s = 0 and s = 1 meet at the same seam.
// With t rising along z this makes the cross product of the two directions point away from the
// axis.
std::function<V3(double, double)> latheshape(std::function<double(double)> r,
                                             std::function<double(double)> z) {
    return [=](double s, double t) {
        const double rr = r(t);
        return V3{rr * std::cos(s * TAU), rr * std::sin(s * TAU), z(t)};
    };
}

std::function<V3(double, double)> ellipsoidshape(double rx, double ry, double rz) {
    return [=](double s, double t) {
        // phi falls from half a turn at t = 0, where z is -rz, to 0 at t = 1, where z is +rz. All
        // s meet in one point at either pole, a case that normalat handles.
        const double phi = TAU / 2 * (1 - t), th = s * TAU;
        return V3{rx * std::sin(phi) * std::cos(th), ry * std::sin(phi) * std::sin(th), rz * std::cos(phi)};
    };
}

std::function<V3(double, double)> discshape(double r, double z, bool up) {
    // Seen from its outside the angle must run the other way round for the top face.
    const double dir = up ? -1 : 1;
    return [=](double s, double t) {
        // t = 0 is the centre for every s, which is what lets a fan patch use a single centre
        // vertex.
        return V3{t * r * std::cos(dir * s * TAU), t * r * std::sin(dir * s * TAU), z};
    };
}

// The paint is called with each face's own s and t, so a pattern based on them repeats on all six
// faces. The order of the faces also fixes their order in the atlas.
void addbox(std::vector<Part>& parts, V3 lo, V3 hi, int texels, const Paint& paint, const Xf& xf,
            int surface) {
    const V3 d = hi - lo;
    const V3 X = {d.x, 0, 0}, Y = {0, d.y, 0}, Z = {0, 0, d.z};
    // Each face: corner and two edges whose cross product points out of the box.
    const struct {
        V3 o, a, b;
    } faces[6] = {
        {lo + X, Y, Z},            // +x (front)
        {lo + Y, V3{} - Y, Z},     // -x: from the +y edge toward -y
        {lo + X + Y, V3{} - X, Z}, // +y
        {lo, X, Z},                // -y
        {lo + Z, X, Y},            // +z (top)
        {lo + Y, X, V3{} - Y},     // -z
    };
    for (const auto& f : faces) {
        Part p;
        p.at = quadshape(f.o, f.a, f.b);
        p.tw = p.th = texels;
        p.paint = paint;
        p.xf = xf;
        p.surface = surface;
        parts.push_back(p);
    }
}

void addcylinder(std::vector<Part>& parts, double r0, double r1, double z0, double z1, int segments, int tw,
                 int th, const Paint& side, const Paint& caps, const Xf& xf, int surface) {
    Part p;
    p.at = latheshape([=](double t) { return r0 + (r1 - r0) * t; },
                      [=](double t) { return z0 + (z1 - z0) * t; });
    p.ns = segments;
    p.tw = tw;
    p.th = th;
    p.paint = side;
    p.xf = xf;
    p.surface = surface;
    parts.push_back(p);
    for (int k = 0; k < 2; k++) {
        // The bottom cap (k = 0) faces down and the top cap faces up. An end with radius 0 is the
        // tip of a cone and gets no cap.
        const double r = k ? r1 : r0;
        if (r <= 0) continue;
        Part c;
        c.at = discshape(r, k ? z1 : z0, k == 1);
        c.ns = segments;
        c.fan = true;
        // Caps get half the side's texel width but at least 2, because buildskin divides by tw - 1
        // and th - 1. A side of 12 texels gives caps of 6 x 6.
        c.tw = c.th = tw / 2 > 2 ? tw / 2 : 2;
        c.paint = caps;
        c.xf = xf;
        c.surface = surface;
        parts.push_back(c);
    }
}

// Paints the atlas as ink numbers first and turns them into RGBA afterwards. If the packed parts
// are taller than a fixed skin_height, the result is an empty image of size 0 x 0.
SkinImage buildskin(const ModelBuild& b, const GenPalette& pal, const uint8_t* remap) {
    const std::vector<Part> parts = b.pose(0);
    std::vector<Region> regions;
    const int packed = pack(parts, b.skin_width, regions);
    const int W = b.skin_width, H = b.skin_height ? b.skin_height : pow2up(packed);
    SkinImage out;
    if (packed > H) return out;
    // Texels outside every region are never seen: opaque black.
    std::vector<int> index((size_t)W * H, 0);
    const V3 light = normalised(LIGHT);
    for (size_t k = 0; k < parts.size(); k++) {
        const Part& p = parts[k];
        const Region& r = regions[k];
        for (int py = 0; py < p.th + 2; py++)
            for (int px = 0; px < p.tw + 2; px++) {
                // The border repeats the region's edge texels.
                const int ix = px < 1 ? 0 : px > p.tw ? p.tw - 1 : px - 1;
                const int iy = py < 1 ? 0 : py > p.th ? p.th - 1 : py - 1;
                PaintAt a;
                // The first and last texels lie exactly on the patch borders, so a region needs at
                // least 2 texels each way. t is flipped because image rows run downward while t
                // runs from bottom to top.
                a.s = (double)ix / (p.tw - 1);
                a.t = 1 - (double)iy / (p.th - 1);
                a.p = p.at(a.s, a.t);
                a.n = normalat(p, a.s, a.t);
                // Faces turned away from the light keep 0.3, and a face looking straight at it
                // gets 1.
                a.light = 0.3 + 0.7 * std::fmax(0.0, dot(a.n, light));
                a.px = r.x + px;
                a.py = r.y + py;
                index[(size_t)(r.y + py) * W + r.x + px] = p.paint(a);
            }
    }
    bool alpha = false;
    // Any negative ink counts as clear, and a single such texel gives the whole skin an alpha
    // channel.
    for (int i : index) alpha = alpha || i < 0;
    out.width = W;
    out.height = H;
    out.alpha = alpha;
    std::vector<uint8_t>& img = out.rgba;
    // The remap acts on the palette index before its colour is read, so both neighbours of a
    // blended ink pass through it.
    auto colour = [&](int c, int k) { return (int)channel(pal.rgb[3 * (remap ? remap[c] : c) + k]); };
    for (int i : index) {
        for (int k = 0; k < 3; k++) {
            int v = 0;
            if (i >= 256) {
                // Between two steps of a ramp, blended in full colour.
                const int ramp = (i - 256) / 512 * 32, level = (i - 256) % 512;
                // At the last step the upper neighbour is held at 31, so the blend does not reach
                // into the following ramp. A level of 168 mixes steps 10 and 11 half and half.
                const int a = ramp + (level >> 4), b = ramp + std::min((level >> 4) + 1, 31);
                v = (colour(a, k) * (16 - (level & 15)) + colour(b, k) * (level & 15) + 8) / 16;
            } else if (i >= 0) {
                v = colour(i, k);
            }
            img.push_back((uint8_t)v);
        }
        img.push_back(i < 0 ? 0 : 255);
    }
    return out;
}

std::vector<uint8_t> skinpng(const SkinImage& s) {
    // Without clear texels the fourth byte of each texel is dropped and the PNG has three
    // channels.
    if (s.alpha) return pngencode(s.rgba.data(), s.width, s.height, 4);
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i < s.rgba.size(); i += 4) rgb.insert(rgb.end(), &s.rgba[i], &s.rgba[i] + 3);
    return pngencode(rgb.data(), s.width, s.height, 3);
}

BuiltModel buildmodel(const ModelBuild& b, const GenPalette& pal, const uint8_t* remap) {
    BuiltModel out;
    GenModel& m = out.model;
    m.name = b.name;
    m.frame_names = b.frame_names;
    const std::vector<Part> base = b.pose(0);
    std::vector<Region> regions;
    const int packed = pack(base, b.skin_width, regions);
    // buildskin packs pose(0) again by itself, so pose has to return the same parts in the same
    // order on each call. Otherwise the texture coordinates and the painted regions would no
    // longer agree.
    const int W = b.skin_width, H = b.skin_height ? b.skin_height : pow2up(packed);
    m.skin_width = W;
    m.skin_height = H;
    m.surfaces.resize((size_t)b.surfaces);
    for (int s = 0; s < b.surfaces; s++) {
        m.surfaces[(size_t)s].name = s < (int)b.surface_names.size() ? b.surface_names[(size_t)s] : b.name;
        m.surfaces[(size_t)s].frames.resize(b.frame_names.size());
    }
    for (size_t f = 0; f < b.frame_names.size(); f++) {
        // Later frames add only positions. Each pose therefore needs the same parts in the same
        // order with the same ns, nt, fan and surface, as the strips, fans and texture coordinates
        // of frame 0 serve all frames.
        const std::vector<Part> parts = f ? b.pose((int)f) : base;
        for (size_t k = 0; k < parts.size(); k++) {
            const Part& p = parts[k];
            GenSurface& g = m.surfaces[(size_t)p.surface];
            std::vector<float>& xyz = g.frames[f];
            const int first = (int)xyz.size() / 3;
            auto vertex = [&](double s, double t) {
                const V3 q = p.xf.apply(p.at(s, t));
                xyz.insert(xyz.end(), {(float)q.x, (float)q.y, (float)q.z});
                if (f == 0) {
                    const Region& r = regions[k];
                    // The offset 1.5 is one border texel plus half a texel, so s = 0 and s = 1
                    // fall on the centres of the first and last painted texels. The repeated
                    // border then feeds texture filtering with the part's own colours.
                    g.uv.push_back((float)((r.x + 1.5 + s * (p.tw - 1)) / W));
                    g.uv.push_back((float)((r.y + 1.5 + (1 - t) * (p.th - 1)) / H));
                }
            };
            if (p.fan) {
                // One centre vertex, then ns + 1 on the rim. The last rim vertex repeats the
                // position of the first but has its own texture coordinate at s = 1.
                vertex(0.5, 0);
                for (int i = 0; i <= p.ns; i++) vertex((double)i / p.ns, 1);
                if (f == 0) {
                    std::vector<int> fan;
                    for (int i = 0; i <= p.ns + 1; i++) fan.push_back(first + i);
                    g.fans.push_back(fan);
                }
                continue;
            }
            for (int j = 0; j <= p.nt; j++)
                for (int i = 0; i <= p.ns; i++) vertex((double)i / p.ns, (double)j / p.nt);
            if (f == 0)
                for (int j = 0; j < p.nt; j++) {
                    std::vector<int> strip;
                    for (int i = 0; i <= p.ns; i++) {
                        // Pairs a vertex of row j with the one above it in row j + 1. With ns = 2,
                        // nt = 1 and first = 0 the strip is 0, 3, 1, 4, 2, 5.
                        strip.push_back(first + j * (p.ns + 1) + i);
                        strip.push_back(first + (j + 1) * (p.ns + 1) + i);
                    }
                    g.strips.push_back(strip);
                }
        }
    }
    out.skin = buildskin(b, pal, remap);
    out.png = skinpng(out.skin);
    return out;
}
