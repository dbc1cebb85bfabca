// The monster: a violet brute with a round body, one glowing gold eye, gold horns, a fanged
// mouth, clawed arms and stubby legs, as its tile shows it; walking, and collapsing dead with
// the green heart that heals whoever picks it up.
#include <cmath>

#include "tools/gen/content/models.h"

namespace {

constexpr double PI = 3.141592653589793;

struct MonsterPose {
    double leg = 0, arm = 0; // swing of the left limbs in turns (the right ones swing opposite)
    double bob = 0;          // body height change
    double tilt = 0;         // whole body turned back about the heels (dead: a quarter turn)
    double shift = 0;        // moved forward while falling, so the corpse lies around the origin
    bool dead = false;
};

Paint bodypaint() {
    const Paint base = lit(R_VIOLET, 5, 25);
    return [=](const PaintAt& a) {
        // The mouth: a dark red band across the front, fangs down from its top and up from its foot.
        if (a.p.x > 3 && std::fabs(a.p.y) < 5.8 && a.p.z > -0.2 && a.p.z < 3.0) {
            const double f = std::fmod(a.p.y + 5.8, 1.45) / 1.45, g = std::fmod(f + 0.5, 1.0);
            if (3.0 - a.p.z < 1.5 * (1 - 2 * std::fabs(f - 0.5))) return inkramp(R_GREY, 20 + 10 * a.light);
            if (a.p.z + 0.2 < 1.1 * (1 - 2 * std::fabs(g - 0.5))) return inkramp(R_GREY, 18 + 10 * a.light);
            return inkramp(R_RED, 2 + 3 * a.light);
        }
        // Belly plates: lighter bands below the mouth.
        if (a.p.x > 2 && std::fabs(a.p.y) < 4.5 && a.p.z < -1 && a.p.z > -7 && std::fmod(-a.p.z, 2.0) < 0.8)
            return inkramp(R_VIOLET, 16 + 12 * a.light);
        return base(a);
    };
}

Paint eyepaint(bool dead) {
    return [=](const PaintAt& a) {
        if (dead) {
            // Crossed out: a gold X over a dull eye.
            const double u = a.p.y, v = a.p.z;
            if (std::fabs(std::fabs(u) - std::fabs(v) * 1.2) < 0.5) return inkramp(R_GOLD, 24);
            return inkramp(R_GOLD, 6 + 4 * a.light);
        }
        return inkramp(R_GOLD, 20 + 11 * a.light); // it glows
    };
}

void limb(std::vector<Part>& parts, double r0, double r1, double len, const Paint& paint, const Xf& at) {
    addcylinder(parts, r0, r1, -len, 0, 10, 12, 8, paint, paint, at);
}

std::vector<Part> monsterparts(const MonsterPose& q) {
    std::vector<Part> parts;
    // The whole body turns back about the heels when it falls.
    const Xf whole = xmove(q.shift, 0, 0) * xpivot({-7.5, 0, 0}, xturny(-q.tilt));
    const Paint skin = lit(R_VIOLET, 5, 24);
    const Paint grey = lit(R_GREY, 3, 9);
    for (int side = -1; side <= 1; side += 2) {
        // Legs from the hips, swinging forward and back; grey feet.
        const double swing = side * q.leg;
        const Xf hip = whole * xmove(0, side * 5.5, 11 + q.bob) * xturny(swing);
        limb(parts, 2.4, 2.6, 9, skin, hip);
        addbox(parts, {-2.2, -2.3, -11.2}, {4.2, 2.3, -9.2}, 6, grey, hip);
        // Arms hanging from the shoulders, slightly out; claws below.
        const Xf shoulder = whole * xmove(0.5, side * 11.2, 21 + q.bob) *
                            xturnx(side * 0.03 + (q.dead ? side * 0.1 : 0)) * xturny(-side * q.arm);
        limb(parts, 2.4, 2.0, 10, lit(R_VIOLET, 7, 22), shoulder);
        for (int k = -1; k <= 1; k++) {
            Part claw;
            claw.at = latheshape([](double t) { return 0.7 * (1 - t); }, [](double t) { return -3 * t; });
            claw.ns = 6;
            claw.tw = claw.th = 4;
            claw.paint = lit(R_GREY, 14, 30);
            claw.xf = shoulder * xmove(0.8, k * 1.2, -10) * xturny(-0.06);
            parts.push_back(claw);
        }
    }
    // Body and head.
    Part body;
    body.at = ellipsoidshape(7.5, 10.5, 9);
    body.ns = 20;
    body.nt = 12;
    body.tw = 40;
    body.th = 24;
    body.paint = bodypaint();
    body.xf = whole * xmove(0, 0, 15 + q.bob);
    parts.push_back(body);
    const Xf head = whole * xmove(1.2, 0, 24 + q.bob * 1.3);
    Part skull;
    skull.at = ellipsoidshape(6.5, 8, 6);
    skull.ns = 16;
    skull.nt = 10;
    skull.tw = 28;
    skull.th = 16;
    skull.paint = lit(R_VIOLET, 8, 28);
    skull.xf = head;
    parts.push_back(skull);
    // The eye with its pupil, sitting in the front of the head.
    Part eye;
    eye.at = ellipsoidshape(2.2, 4, 3.2);
    eye.ns = 12;
    eye.nt = 8;
    eye.tw = 12;
    eye.th = 10;
    eye.paint = eyepaint(q.dead);
    eye.xf = head * xmove(5.2, 0, 0.2);
    parts.push_back(eye);
    if (!q.dead) {
        Part pupil;
        pupil.at = ellipsoidshape(0.8, 1.1, 2.0);
        pupil.ns = 8;
        pupil.nt = 6;
        pupil.tw = pupil.th = 4;
        pupil.paint = [](const PaintAt& a) { return inkramp(R_RED, 3 + 2 * a.light); };
        pupil.xf = head * xmove(7.1, 0, 0.2);
        parts.push_back(pupil);
    }
    // Horns curving up and out from the top of the head.
    for (int side = -1; side <= 1; side += 2) {
        Part horn;
        horn.at = latheshape([](double t) { return 1.5 * (1 - t); }, [](double t) { return 6.5 * t; });
        horn.ns = 8;
        horn.tw = 8;
        horn.th = 8;
        horn.paint = lit(R_GOLD, 10, 28);
        horn.xf = head * xmove(-0.5, side * 5.5, 4) * xturnx(-side * 0.07);
        parts.push_back(horn);
    }
    return parts;
}

} // namespace

std::vector<std::string> framenames(const char* first, const char* base, int n) {
    std::vector<std::string> names = {first};
    for (int i = 1; i <= n; i++) names.push_back(std::string(base) + std::to_string(i));
    return names;
}

ModelBuild monstermodel() {
    ModelBuild b;
    b.name = "monster";
    b.frame_names = framenames("stand", "walk", 8);
    // Not a power of two: the skin is padded into its texture and the coordinates follow.
    b.skin_width = 96;
    b.skin_height = 80;
    b.pose = [](int f) {
        MonsterPose q;
        if (f > 0) {
            const double phase = 2 * PI * (f - 1) / 8;
            q.leg = 0.07 * std::sin(phase);
            q.arm = 0.05 * std::sin(phase);
            q.bob = 0.9 * std::fabs(std::cos(phase));
        }
        return monsterparts(q);
    };
    return b;
}

ModelBuild deadmonstermodel() {
    ModelBuild b;
    b.name = "deadmon";
    b.frame_names = framenames("lying", "fall", 6);
    b.skin_width = 96;
    b.skin_height = 128;
    b.pose = [](int f) {
        MonsterPose q;
        q.dead = true;
        // Falls backwards, slowly at first; frame 0 and the last frame lie still.
        const double k = f == 0 ? 1.0 : (f - 1) / 5.0;
        q.tilt = 0.25 * k * k;
        q.shift = 20 * k;
        q.leg = -0.06 * k; // the legs fold up as it lands
        std::vector<Part> parts = monsterparts(q);
        // The glowing heart on the belly, and a puddle spreading under the body.
        Part heart;
        heart.at = ellipsoidshape(2.6, 3.2, 3.2);
        heart.ns = 12;
        heart.nt = 8;
        heart.tw = 12;
        heart.th = 10;
        heart.paint = [](const PaintAt& a) { return inkramp(R_GREEN, 16 + 15 * a.light); };
        heart.xf = xmove(q.shift, 0, 0) * xpivot({-7.5, 0, 0}, xturny(-q.tilt)) * xmove(7.4, 1.5, 13);
        parts.push_back(heart);
        Part puddle;
        const double r = 2 + 11 * k;
        puddle.at = discshape(r, 0.15, true);
        puddle.ns = 16;
        puddle.fan = true;
        puddle.tw = puddle.th = 12;
        puddle.paint = [](const PaintAt& a) { return inkramp(R_RED, 6 + 4 * a.light); };
        puddle.xf = xmove(-3, -2, 0) * xturnz(0.1);
        parts.push_back(puddle);
        return parts;
    };
    return b;
}
