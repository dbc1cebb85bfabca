// The weapon in hand, drawn in place of its screen tile: a steel blaster held low in the middle
// of the view with its barrel pointing ahead, three glowing blue chamber windows, a red sight,
// a blue-lit muzzle, a gloved hand on the grip and one under the fore-end.
#include <cmath>

#include "tools/gen/content/models.h"

namespace {

constexpr double PI = 3.141592653589793;

// Local +z of a cylinder becomes the barrel's direction, +x.
const Xf ALONG_X = xturny(0.25);

Paint glovepaint() {
    return [](const PaintAt& a) {
        // Finger seams across the back of the glove.
        if (a.n.z > 0.3 && std::fmod(a.p.x + 20, 2.2) < 0.45) return inkramp(R_BROWN, 4);
        return inkramp(R_BROWN, 6 + 14 * a.light);
    };
}

std::vector<Part> weaponparts(double sway) {
    std::vector<Part> parts;
    const Xf at = xmove(0, 0, 0.4 * sway) * xturnx(0.004 * sway);
    const Paint steel = lit(R_STEEL, 5, 22);
    const Paint dark = lit(R_STEEL, 3, 12);
    addcylinder(parts, 3.0, 2.7, 0, 46, 14, 32, 12, steel, dark, at * ALONG_X);
    addbox(parts, {-8, -4.5, -7}, {12, 4.5, 1}, 16, lit(R_STEEL, 4, 18), at);
    addbox(parts, {-6, -0.7, 2.5}, {36, 0.7, 3.6}, 12, lit(R_STEEL, 8, 20), at);
    addbox(parts, {33, -0.8, 3.6}, {34.6, 0.8, 5.0}, 4, lit(R_RED, 18, 30), at);
    for (int k = 0; k < 3; k++)
        addcylinder(parts, 3.4, 3.2, 14 + 7.5 * k, 17.5 + 7.5 * k, 14, 16, 4, lit(R_BLUE, 18, 31),
                    lit(R_BLUE, 12, 24), at * ALONG_X);
    // The muzzle: a darker collar with its opening lit blue.
    addcylinder(parts, 3.7, 3.7, 43, 47, 14, 16, 6, dark, lit(R_BLUE, 22, 31), at * ALONG_X);
    // Hands: the right gripping the body's right side, the left under the fore-end.
    addbox(parts, {-6, -9.5, -10}, {4, -3.5, -1}, 12, glovepaint(), at, 1);
    Part thumb;
    thumb.at = ellipsoidshape(3.2, 1.8, 1.5);
    thumb.ns = 10;
    thumb.nt = 6;
    thumb.tw = 8;
    thumb.th = 6;
    thumb.paint = lit(R_BROWN, 9, 22);
    thumb.xf = at * xmove(2, -4.2, 0.6);
    thumb.surface = 1;
    parts.push_back(thumb);
    addbox(parts, {15, 1.5, -7.5}, {27, 9, -1.5}, 12, glovepaint(), at, 1);
    return parts;
}

} // namespace

ModelBuild weaponmodel() {
    ModelBuild b;
    b.name = "weapon";
    b.frame_names = framenames("base", "idle", 8);
    b.skin_width = 128;
    b.surfaces = 2;
    b.surface_names = {"gun", "hands"};
    b.pose = [](int f) { return weaponparts(f == 0 ? 0 : std::sin(2 * PI * (f - 1) / 8)); };
    return b;
}
