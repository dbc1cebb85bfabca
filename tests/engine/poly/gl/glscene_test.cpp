// The polygonal renderer through real OpenGL (Mesa's software rasteriser under Xvfb in CI): the
// classic renderer's test views and the sprite scenes, read back and compared with the textured
// software frame of the same view, with fog off, nearest filtering and no compression; faults
// made on purpose (a wall missing, a texture shifted) fall below the shares held.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/render.h"
#include "tools/pngwrite/pngwrite.h"
#include "engine/world/tables.h"
#include "tests/engine/poly/gl/glfix.h"
#include "tests/common/frame.h"
#include "tests/common/spritescene.h"

namespace {

constexpr int32 W = 320, H = 200;
// Colours agree within this much per channel (out of 255): the software forms shade through
// the palette's shade tables, OpenGL multiplies the texel colour.
constexpr int TOLERANCE = 24;

struct Scene {
    const char* name;
    std::function<MapWriter()> map;
    std::vector<Sprite> sprites;
    View view;
    double held; // the share within TOLERANCE at the same place, as measured less 0.005
};

// Walls of a tile whose sides are not powers of two, repeated across and down them several times.
MapWriter oddwalls() {
    MapWriter m = closedroom();
    for (Wall& w : m.walls) {
        w.tile = TILE_ODD;
        w.repeat_x = 64;
        w.repeat_y = 16;
    }
    return m;
}

// One of the sprite scenes every renderer draws, with the share it holds here.
Scene shared(const char* name, double held) {
    const SpriteScene s = spritescene(name);
    return {s.name, s.map, s.sprites, s.view, held};
}

std::vector<Scene> scenes() {
    return {
        {"closed room", closedroom, {}, {2048, 2048, -8192, 300, 100}, 0.994},
        {"portal lower room", [] { return tworooms(-12000, -3000); }, {}, {1500, 2048, -8192, 0, 100}, 0.994},
        {"portal taller room", [] { return tworooms(-24000, 4000); }, {}, {1500, 2048, -8192, 0, 100}, 0.994},
        {"sloped", slopedroom, {}, {500, 1000, -12000, 256, 100}, 0.984},
        {"sloped across", slopedroom, {}, {2048, 500, -14000, 512, 100}, 0.995},
        {"sky", [] { return skyroom(0); }, {}, {2048, 2048, -8192, 100, 60}, 0.994},
        {"sky four tiles", [] { return skyroom(2); }, {}, {2048, 2048, -8192, 512, 60}, 0.990},
        {"masked wall", maskedportal, {}, {1500, 2000, -8192, 0, 100}, 0.995},
        {"edge on", [] { return tworooms(-12000, -3000); }, {}, {4096, 200, -8192, 512, 100}, 0.994},
        {"in corner", closedroom, {}, {1, 1, -8192, 256, 100}, 0.994},
        {"look down", closedroom, {}, {2048, 2048, -8192, 0, -400}, 0.995},
        {"look up", closedroom, {}, {2048, 2048, -8192, 0, 600}, 0.994},
        {"flags", flagged, {}, {1500, 2048, -8192, 60, 100}, 0.994},
        {"huge and tiny", hugeandtiny, {}, {2990, 2990, -10000, 256, 150}, 0.994},
        {"repeating odd tile", oddwalls, {}, {1000, 2048, -8192, 100, 100}, 0.994},
        shared("face_sprites", 0.994),
        shared("flipped", 0.994),
        shared("translucent", 0.958),
        shared("wall_sprites", 0.994),
        shared("floor_sprites", 0.990),
        shared("through_portal", 0.994),
        shared("straddling_masked", 0.995),
    };
}

// One frame of the scene: software textured into memory, or OpenGL read back before it is shown.
std::vector<uint8_t> frameof(const Scene& s, const MapWriter& m, bool opengl, View v) {
    std::vector<uint8_t> rgb;
    if (!opengl) {
        rendermode = RENDER_POLYTEXTURED;
        TestFrame f = scenedraw(m, s.sprites, v, W, H);
        rendermode = RENDER_CLASSIC;
        return glfixrgb(f);
    }
    scenesinit();
    if (!glfixmode(W, H)) return rgb;
    sceneload(m, s.sprites);
    renderscene(v.x, v.y, v.z, v.angle, v.pitch, 0);
    rendermasks();
    return glfixread();
}

} // namespace

TEST(PolyGl, FramesAgreeWithTheSoftwareFrames) {
    scenesinit();
    GLFIX_REQUIRE(W, H);
    double sum = 0;
    int n = 0;
    for (const Scene& s : scenes()) {
        const MapWriter m = s.map();
        const std::vector<uint8_t> soft = frameof(s, m, false, s.view), hard = frameof(s, m, true, s.view);
        ASSERT_EQ(hard.size(), soft.size()) << s.name;
        const double share = glfixagreement(hard, soft, W, H, TOLERANCE, true);
        const double exact = glfixagreement(hard, soft, W, H, TOLERANCE, false);
        std::printf("%s: %.4f of the pixels within %d at the same place, %.4f at it or a neighbour\n", s.name,
                    exact, TOLERANCE, share);
        if (const char* dir = std::getenv("KOLTA_GLGAME_PNG")) {
            pngwrite((std::string(dir) + "/" + s.name + "_sw.png").c_str(), soft.data(), W, H, 3);
            pngwrite((std::string(dir) + "/" + s.name + "_gl.png").c_str(), hard.data(), W, H, 3);
        }
        EXPECT_GE(exact, s.held) << s.name;
        sum += exact;
        n++;
    }
    std::printf("mean %.4f\n", sum / n);
    sky_tile_bits = 0;
}

TEST(PolyGl, FaultsFallBelow) {
    scenesinit();
    GLFIX_REQUIRE(W, H);
    struct Fault {
        const char* name;
        std::function<MapWriter()> right, wrong;
        View view;
    };
    const Fault faults[] = {
        {"a wall missing", [] { return tworooms(-16384, 0); }, closedroom, {1500, 2048, -8192, 0, 100}},
        {"floor in the wrong place",
         closedroom,
         [] {
             MapWriter m = closedroom();
             m.sectors[0].floor_z = 2048;
             return m;
         },
         {2048, 2048, -8192, 300, 100}},
        {"walls shifted by 2 texels",
         closedroom,
         [] {
             MapWriter m = closedroom();
             for (Wall& w : m.walls) w.pan_x = 2;
             return m;
         },
         {2048, 2048, -8192, 300, 100}},
    };
    for (const Fault& f : faults) {
        const Scene s{f.name, f.right, {}, f.view, 0};
        const std::vector<uint8_t> soft = frameof(s, f.right(), false, f.view),
                                   hard = frameof(s, f.wrong(), true, f.view);
        const double exact = glfixagreement(hard, soft, W, H, TOLERANCE, false);
        std::printf("%s: %.4f of the pixels within %d at the same place\n", f.name, exact, TOLERANCE);
        // The views' own frames agree on 0.994 of their pixels or more.
        EXPECT_LT(exact, 0.985) << f.name;
    }
}
