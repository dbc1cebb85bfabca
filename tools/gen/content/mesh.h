// Model toolkit of the generator: parts given as parametric patches (boxes, surfaces of
// revolution, ellipsoids, discs), posed per frame, turned into triangle strips and fans, with a
// skin atlas painted in the game's palette from each patch's lit surface.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/gen/content/content.h"
#include "tools/gen/content/draw.h"
#include "tools/gen/modelwrite.h"

struct V3 {
    double x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline V3 operator-(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline V3 operator*(V3 a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}
inline double dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline V3 cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
V3 normalised(V3 a);

// A rigid placement: p' = m p + t (rows of m).
struct Xf {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    V3 t;
    V3 apply(V3 p) const;
    V3 turn(V3 v) const; // without the translation
};
Xf operator*(const Xf& a, const Xf& b); // a after b
Xf xmove(double x, double y, double z);
Xf xturnx(double turns); // about the x axis, a right-handed turn in whole turns
Xf xturny(double turns);
Xf xturnz(double turns);
Xf xscale(double k); // uniform, k > 0
// A turn about an axis through a pivot.
Xf xpivot(V3 pivot, const Xf& turn);

// What a texel of a part's skin region shows: s and t of the patch, the local point, the
// model-space normal of the base pose, its light 0..1, the texel position (for dithering).
struct PaintAt {
    double s, t;
    V3 p, n;
    double light;
    int px, py;
};
// An ink: -1 clear, 0..255 a palette index, or a smooth position on one of the palette's ramps.
using Paint = std::function<int(const PaintAt&)>;
constexpr int INK_CLEAR = -1;
// The colour `step` (0..31, fractions blend the neighbours) of the ramp starting at `ramp`.
int inkramp(int ramp, double step);
// Plain lit material: ramp steps lo..hi by the light.
Paint lit(int ramp, double lo, double hi);

// A patch: position at (s, t) in [0, 1]^2 in the part's own space, with cross(dP/ds, dP/dt)
// pointing outward. A fan patch has one centre vertex at t = 0.
struct Part {
    std::function<V3(double s, double t)> at;
    int ns = 1, nt = 1;
    bool fan = false;
    int tw = 4, th = 4; // skin region in texels
    Paint paint;
    Xf xf;           // placement in the model for the frame being built
    int surface = 0; // MD3 surface
};

// Shapes in local space.
// Quad from corner o along a (s) and b (t); cross(a, b) is its outward side.
std::function<V3(double, double)> quadshape(V3 o, V3 a, V3 b);
// Surface of revolution around +z: radius r(t) at height z(t), t from bottom to top.
std::function<V3(double, double)> latheshape(std::function<double(double)> r,
                                             std::function<double(double)> z);
// Ellipsoid centred at the origin with semi-axes rx, ry, rz (t from the bottom pole).
std::function<V3(double, double)> ellipsoidshape(double rx, double ry, double rz);
// Disc of radius r at height z facing up (+z) or down.
std::function<V3(double, double)> discshape(double r, double z, bool up);

// Appends the six faces of a box from lo to hi (one part each, sharing the paint).
void addbox(std::vector<Part>& parts, V3 lo, V3 hi, int texels, const Paint& paint, const Xf& xf,
            int surface = 0);
// A closed cylinder (or cone) along +z: side and both caps.
void addcylinder(std::vector<Part>& parts, double r0, double r1, double z0, double z1, int segments, int tw,
                 int th, const Paint& side, const Paint& caps, const Xf& xf, int surface = 0);

// A model built from the same parts posed once per frame.
struct ModelBuild {
    std::string name;
    std::vector<std::string> frame_names;
    std::function<std::vector<Part>(int frame)> pose; // frame 0 is the pose the skin is lit in
    int skin_width = 128, skin_height = 0;            // height 0: the packed height, rounded up to 2^n
    int surfaces = 1;
    std::vector<std::string> surface_names;
};

struct SkinImage {
    int width = 0, height = 0;
    bool alpha = false;        // some texels are clear
    std::vector<uint8_t> rgba; // rows top to bottom, 4 bytes per texel
};

struct BuiltModel {
    GenModel model; // without skins or tags
    SkinImage skin;
    std::vector<uint8_t> png; // the skin as a PNG file
};

// Builds the mesh of every frame and the skin atlas. The palette turns indices into colours;
// `remap` (may be null) maps each palette index first, as a player palette does.
BuiltModel buildmodel(const ModelBuild& b, const GenPalette& pal, const uint8_t* remap = nullptr);
// The skin atlas alone, painted through an index map (may be null; for per-palette skins).
SkinImage buildskin(const ModelBuild& b, const GenPalette& pal, const uint8_t* remap);
// A skin as a PNG file: RGB, or RGBA when it has clear texels.
std::vector<uint8_t> skinpng(const SkinImage& s);
