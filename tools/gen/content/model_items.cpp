// The pick-ups, turning where they lie: the white health kit with its red cross and handle,
// the steel ammunition boxes with their lettered plates and what they hold, and the winged
// boot of flight with feathers cut out of its skin.
#include <cmath>

#include "tools/gen/content/models.h"

namespace {

constexpr double PI = 3.141592653589793;

// The two coordinates across a box face, from the face's dominant normal axis (base pose).
void facecoords(const PaintAt& a, double cz, double* u, double* v) {
    const double nx = std::fabs(a.n.x), ny = std::fabs(a.n.y), nz = std::fabs(a.n.z);
    if (nz >= nx && nz >= ny)
        *u = a.p.y, *v = a.p.x;
    else if (nx >= ny)
        *u = a.p.y, *v = a.p.z - cz;
    else
        *u = a.p.x, *v = a.p.z - cz;
}

Paint medkitpaint() {
    return [](const PaintAt& a) {
        double u, v;
        facecoords(a, 4.5, &u, &v);
        const bool cross =
            (std::fabs(u) < 0.95 && std::fabs(v) < 3.0) || (std::fabs(v) < 0.95 && std::fabs(u) < 3.0);
        if (cross && a.n.z > -0.5) return inkramp(R_RED, 13 + 10 * a.light);
        if (a.n.z > 0.5 && (std::fabs(a.p.x) > 3.6 || std::fabs(a.p.y) > 6.6))
            return inkramp(R_GREY, 31); // rim
        return inkramp(R_GREY, 17 + 12 * a.light);
    };
}

// A letter of the font on a plate, read from the front (+x) or the back.
Paint platepaint(int ramp, char letter) {
    const Paint steel = lit(R_STEEL, 4, 15);
    return [=](const PaintAt& a) {
        const double nx = a.n.x;
        if (std::fabs(nx) < 0.7 || std::fabs(a.p.y) > 3.2 || a.p.z < 1.0 || a.p.z > 6.2) return steel(a);
        const double across = nx > 0 ? a.p.y + 3.2 : 3.2 - a.p.y; // from the viewer's left
        const int gx = (int)(across / 6.4 * 8), gy = (int)((6.2 - a.p.z) / 5.2 * 8);
        const uint8_t* glyph = fontglyph(letter);
        if (gx >= 0 && gx < 8 && gy >= 0 && gy < 8 && (glyph[gy] >> (7 - gx) & 1)) return inkramp(ramp, 31);
        return inkramp(ramp, 8 + 6 * a.light);
    };
}

Paint featherpaint(V3 o, V3 along, V3 up) {
    return [=](const PaintAt& a) {
        const V3 d = a.p - o;
        const double s = dot(d, along) / dot(along, along), t = dot(d, up) / dot(up, up);
        // Three feathers, the top one longest, each rounded at its tip and parted from the next
        // only toward the tip.
        const int k = std::min(2, std::max(0, (int)(t * 3)));
        const double u = t * 3 - k, len = 0.62 + 0.19 * k;
        const double edge = len * std::sqrt(std::fmax(0.0, 1 - (2 * u - 1) * (2 * u - 1) * 0.8));
        if (s > edge || (u < 0.1 && s > 0.35 * len)) return INK_CLEAR;
        return inkramp(R_GREY, 21 + 9 * a.light - 7 * s);
    };
}

} // namespace

Xf pickupspin(int f, int n, double bob) {
    if (f == 0) return Xf{};
    const double k = (double)(f - 1) / n;
    return xmove(0, 0, bob * 0.5 * (1 - std::cos(2 * PI * k))) * xturnz(k);
}

ModelBuild medkitmodel() {
    ModelBuild b;
    b.name = "medkit";
    b.frame_names = framenames("base", "spin", 16);
    b.skin_width = 64;
    b.pose = [](int f) {
        std::vector<Part> parts;
        const Xf at = pickupspin(f, 16, 1.5);
        addbox(parts, {-4, -7, 0}, {4, 7, 9}, 16, medkitpaint(), at);
        const Paint grey = lit(R_GREY, 5, 14);
        addbox(parts, {-0.8, -3.6, 10.2}, {0.8, 3.6, 11.4}, 6, grey, at);
        for (int side = -1; side <= 1; side += 2)
            addbox(parts, {-0.7, side * 3.6 - 0.7, 9}, {0.7, side * 3.6 + 0.7, 10.4}, 4, grey, at);
        return parts;
    };
    return b;
}

ModelBuild ammomodel(int kind) {
    static const int ramps[3] = {R_GOLD, R_RED, R_GREEN};
    static const char letters[3] = {'B', 'M', 'G'};
    static const char* const names[3] = {"ammob", "ammom", "ammog"};
    const int ramp = ramps[kind];
    ModelBuild b;
    b.name = names[kind];
    b.frame_names = framenames("base", "spin", 16);
    b.skin_width = 64;
    b.surfaces = 2;
    b.surface_names = {"box", "contents"};
    b.pose = [=](int f) {
        std::vector<Part> parts;
        // Sized like the tile: 24 texels across and 20 high with what it holds.
        const Xf at = pickupspin(f, 16, 2.0) * xscale(1.8);
        addbox(parts, {-4, -6.5, 0}, {4, 6.5, 7}, 16, platepaint(ramp, letters[kind]), at);
        addbox(parts, {-4.3, -6.8, 6.6}, {4.3, 6.8, 7.4}, 8, lit(R_STEEL, 10, 22), at); // the rim
        for (int k = 0; k < 4; k++) {
            const Xf slot = at * xmove(0, -4.8 + 3.2 * k, 7.4);
            if (kind == 0) {
                Part bomb;
                bomb.at = ellipsoidshape(1.5, 1.5, 1.5);
                bomb.ns = 10;
                bomb.nt = 6;
                bomb.tw = bomb.th = 6;
                bomb.paint = lit(R_GREY, 2, 13);
                bomb.xf = slot * xmove(0, 0, 0.9);
                bomb.surface = 1;
                parts.push_back(bomb);
            } else if (kind == 1) {
                addcylinder(parts, 1.0, 1.0, -1.5, 3.2, 8, 8, 6, lit(ramp, 12 + 4 * (k & 1), 26),
                            lit(ramp, 14, 24), slot, 1);
                addcylinder(parts, 1.0, 0.2, 3.2, 4.4, 8, 6, 4, lit(R_GOLD, 18, 30), lit(R_GOLD, 20, 30),
                            slot, 1);
            } else {
                Part cell;
                cell.at = ellipsoidshape(1.3, 1.3, 2.3);
                cell.ns = 10;
                cell.nt = 6;
                cell.tw = cell.th = 6;
                cell.paint = lit(ramp, 14, 31);
                cell.xf = slot * xmove(0, 0, 1.0);
                cell.surface = 1;
                parts.push_back(cell);
            }
        }
        return parts;
    };
    return b;
}

ModelBuild flightmodel() {
    ModelBuild b;
    b.name = "flight";
    b.frame_names = framenames("base", "fly", 16);
    b.skin_width = 128;
    b.pose = [](int f) {
        std::vector<Part> parts;
        const Xf at = pickupspin(f, 16, 3.0) * xscale(1.6) * xmove(-2.5, 0, 1);
        const Paint blue = lit(R_BLUE, 8, 28);
        const Paint shaft = [blue](const PaintAt& a) {
            if (a.p.z > 8.2 && a.p.z < 9.6) return inkramp(R_GOLD, 18 + 11 * a.light); // gold band
            return blue(a);
        };
        addbox(parts, {-2.5, -2.5, 4}, {2.5, 2.5, 14}, 12, shaft, at);
        addbox(parts, {-2.5, -2.5, 1}, {7.5, 2.5, 5}, 12, lit(R_BLUE, 6, 22), at);
        addbox(parts, {-2.8, -2.8, 0}, {8.2, 2.8, 1}, 8, lit(R_GREY, 3, 8), at);
        const double flap = f == 0 ? 0 : 0.05 * std::sin(2 * PI * 4 * (f - 1) / 16.0);
        for (int side = -1; side <= 1; side += 2) {
            // Each wing a thin card seen from both sides: two quads facing away from each other.
            const Xf root = at * xmove(-0.5, side * 2.6, 8) * xturnz(side * flap);
            const V3 o = {0, 0, 0}, along = V3{-0.3, side * 0.9, 0.32} * 11, up = {-1, 0, 7};
            const Paint feathers = featherpaint(o, along, up);
            for (int face = 0; face < 2; face++) {
                Part wing;
                // Swapping the edges turns the card's outward side round.
                wing.at =
                    (face == 0) == (side > 0) ? quadshape(o, along, up) : quadshape(o + up, along, V3{} - up);
                wing.tw = 32;
                wing.th = 24;
                wing.paint = feathers;
                wing.xf = root;
                parts.push_back(wing);
            }
        }
        return parts;
    };
    return b;
}
