// The player: steel legs and boots, torso and arms in the team colour (the green ramp that
// each player's palette moves to its own), a brown belt with a gold buckle, brown gloves and a
// steel helmet with a blue visor, as the player's tile shows it; running, and lying dead.
#include <cmath>

#include "tools/gen/content/models.h"

namespace {

constexpr double PI = 3.141592653589793;

struct PlayerPose {
    double leg = 0, arm = 0, bob = 0;
    double lie = 0; // 1: on its back
};

Paint beltpaint() {
    return [](const PaintAt& a) {
        if (a.p.x > 2.4 && std::fabs(a.p.y) < 1.1) return inkramp(R_GOLD, 20 + 10 * a.light); // buckle
        return inkramp(R_BROWN, 6 + 10 * a.light);
    };
}

Paint visorpaint() {
    return [](const PaintAt& a) {
        if (a.t > 0.62 && a.s > 0.15 && a.s < 0.4) return inkramp(R_BLUE, 31); // a glint
        return inkramp(R_BLUE, 14 + 14 * a.light);
    };
}

std::vector<Part> playerparts(const PlayerPose& q) {
    std::vector<Part> parts;
    const Xf whole = xmove(10 * q.lie, 0, 0) * xpivot({-2.6, 0, 0}, xturny(-0.25 * q.lie));
    const Paint team = lit(R_GREEN, 6, 26);
    for (int side = -1; side <= 1; side += 2) {
        const Xf hip = whole * xmove(0, side * 2.4, 12.5 + q.bob) * xturny(side * q.leg);
        addcylinder(parts, 1.9, 2.0, -10.5, 0, 10, 12, 8, lit(R_STEEL, 5, 18), lit(R_STEEL, 4, 12), hip);
        addbox(parts, {-1.9, -2.1, -12.5}, {2.9, 2.1, -10.3}, 4, lit(R_GREY, 3, 8), hip);
        const Xf shoulder =
            whole * xmove(0, side * 6.6, 22.5 + q.bob) * xturnx(side * 0.015) * xturny(-side * q.arm);
        addcylinder(parts, 1.5, 1.4, -8.5, 0, 10, 10, 8, team, team, shoulder);
        Part hand;
        hand.at = ellipsoidshape(1.7, 1.6, 1.6);
        hand.ns = 8;
        hand.nt = 6;
        hand.tw = hand.th = 6;
        hand.paint = lit(R_BROWN, 10, 22);
        hand.xf = shoulder * xmove(0.3, 0, -9.4);
        parts.push_back(hand);
    }
    const Xf torso = whole * xmove(0, 0, q.bob);
    addbox(parts, {-2.6, -5.2, 14.2}, {2.6, 5.2, 23.4}, 12, team, torso);
    addbox(parts, {-2.8, -5.4, 12.6}, {2.8, 5.4, 14.4}, 8, beltpaint(), torso);
    addbox(parts, {-2.4, -5.6, 22.6}, {2.4, 5.6, 24.2}, 8, lit(R_GREEN, 12, 30), torso); // shoulder plates
    // The head is its own surface: helmet and visor.
    const Xf head = torso * xmove(0.2, 0, 28.2);
    Part helmet;
    helmet.at = ellipsoidshape(4.4, 4.2, 4.6);
    helmet.ns = 16;
    helmet.nt = 10;
    helmet.tw = 24;
    helmet.th = 16;
    helmet.paint = lit(R_STEEL, 8, 28);
    helmet.xf = head;
    helmet.surface = 1;
    parts.push_back(helmet);
    addbox(parts, {2.6, -3.6, -1.4}, {4.7, 3.6, 0.9}, 8, visorpaint(), head, 1);
    return parts;
}

} // namespace

std::vector<float> playerhand() {
    std::vector<float> out;
    const ModelBuild b = playermodel();
    for (size_t f = 0; f < b.frame_names.size(); f++) {
        PlayerPose q;
        if (f >= 1 && f <= 8) {
            const double phase = 2 * PI * (f - 1) / 8;
            q.arm = 0.07 * std::sin(phase);
            q.bob = 0.7 * std::fabs(std::cos(phase));
        }
        if (f == 9) q.lie = 1;
        // The right hand (on the -y side) at the end of its swinging arm.
        const Xf whole = xmove(10 * q.lie, 0, 0) * xpivot({-2.6, 0, 0}, xturny(-0.25 * q.lie));
        const Xf shoulder = whole * xmove(0, -6.6, 22.5 + q.bob) * xturnx(-0.015) * xturny(q.arm);
        const V3 p = shoulder.apply({0.3, 0, -9.4});
        out.insert(out.end(), {(float)p.x, (float)p.y, (float)p.z});
    }
    return out;
}

ModelBuild playermodel() {
    ModelBuild b;
    b.name = "player";
    b.frame_names = framenames("stand", "run", 8);
    b.frame_names.push_back("dead");
    b.skin_width = 128;
    b.surfaces = 2;
    b.surface_names = {"body", "head"};
    b.pose = [](int f) {
        PlayerPose q;
        if (f >= 1 && f <= 8) {
            const double phase = 2 * PI * (f - 1) / 8;
            q.leg = 0.08 * std::sin(phase);
            q.arm = 0.07 * std::sin(phase);
            q.bob = 0.7 * std::fabs(std::cos(phase));
        }
        if (f == 9) q.lie = 1;
        return playerparts(q);
    };
    return b;
}
