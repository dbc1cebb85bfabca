// The polygonal scene in the software forms: golden frames of the classic renderer's test views
// in both modes, with nothing left undrawn in closed rooms and nothing written outside the
// view; agreement with the classic frame; and the traversal's edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/poly/poly.h"
#include "engine/render/render.h"
#include "engine/resource/tiles.h"
#include "engine/world/tables.h"
#include "tests/common/frame.h"

namespace {

struct View {
    int32 x, y, z, angle, pitch;
};

TestFrame draw(const MapWriter& m, View v, int32 mode, int32 w = 320, int32 h = 200) {
    fixtureinit();
    worldload(m);
    TestFrame f = framemake(w, h);
    rendermode = mode;
    renderscene(v.x, v.y, v.z, v.angle, v.pitch, 0);
    rendermasks();
    rendermode = RENDER_CLASSIC;
    return f;
}

struct Golden {
    const char* name;
    std::function<MapWriter()> map;
    View view;
    uint64_t flat, textured;
};

// The classic renderer's test views (its sky modes do not apply here: the sky follows the view).
const Golden goldens[] = {
    {"closed_room", closedroom, {2048, 2048, -8192, 300, 100}, 0x92081c8d9be9b101ull, 0xa6429ffe26138c2aull},
    {"portal_lower_room",
     [] { return tworooms(-12000, -3000); },
     {1500, 2048, -8192, 0, 100},
     0x390cb5bcfccfb21dull,
     0x7968d9af1d81d7a2ull},
    {"portal_taller_room",
     [] { return tworooms(-24000, 4000); },
     {1500, 2048, -8192, 0, 100},
     0xbbe6d242837644f3ull,
     0x2f25b0dfdd5b8e29ull},
    {"sloped", slopedroom, {500, 1000, -12000, 256, 100}, 0x2f280c579ecf5ae9ull, 0x22aeb455670d4ef2ull},
    {"sloped_across",
     slopedroom,
     {2048, 500, -14000, 512, 100},
     0xaddcab3d96c8f647ull,
     0xee8221d6dc72a786ull},
    {"sky",
     [] { return skyroom(0); },
     {2048, 2048, -8192, 100, 60},
     0x57e41ab140032b89ull,
     0xdce8dbfd50a059e4ull},
    {"sky_four_tiles",
     [] { return skyroom(2); },
     {2048, 2048, -8192, 512, 60},
     0xec5381bea4528097ull,
     0x9250346ee4c032e0ull},
    {"masked_wall", maskedportal, {1500, 2000, -8192, 0, 100}, 0xeba6b08f8d49dbb7ull, 0x05370238f821d45bull},
    {"edge_on",
     [] { return tworooms(-12000, -3000); },
     {4096, 200, -8192, 512, 100},
     0x790dd36bd3923f23ull,
     0x9c4957b18713b478ull},
    {"on_portal_line",
     [] { return tworooms(-12000, -3000); },
     {4096, 2048, -8192, 0, 100},
     0xa120ee4365abc6f7ull,
     0x8be6018a07f58493ull},
    {"in_corner", closedroom, {1, 1, -8192, 256, 100}, 0xb6ad843486ed2647ull, 0xadb4d0eaeedf9fbaull},
    {"look_down", closedroom, {2048, 2048, -8192, 0, -400}, 0x5256d7766baaa583ull, 0x03cb0aec28866a02ull},
    {"look_up", closedroom, {2048, 2048, -8192, 0, 600}, 0xd4ca817d0c595b83ull, 0x9ce4c0c0cc92d03bull},
    {"flags", flagged, {1500, 2048, -8192, 60, 100}, 0x35f9c26815e56912ull, 0x84f832793ad338ffull},
    {"translucent_masked",
     translucentportal,
     {1500, 2000, -8192, 0, 100},
     0xeba6b08f8d49dbb7ull,
     0x2343c1bfa25f5a60ull},
    {"huge_and_tiny",
     hugeandtiny,
     {2990, 2990, -10000, 256, 150},
     0x30aa5d8058d901f3ull,
     0xac28a0fd18794fc8ull},
};

} // namespace

TEST(PolyScene, GoldenFrames) {
    for (const Golden& g : goldens)
        for (int32 mode : {RENDER_POLYFLAT, RENDER_POLYTEXTURED}) {
            const std::string name = std::string(g.name) + (mode == RENDER_POLYFLAT ? "_flat" : "_textured");
            MapWriter m = g.map();
            TestFrame f = draw(m, g.view, mode);
            goldencheck(f, name, mode == RENDER_POLYFLAT ? g.flat : g.textured);
            EXPECT_EQ(sentinelcount(f), 0) << name;
        }
    sky_tile_bits = 0;
}

namespace {

// Share of pixels of a whose palette index b has at the same pixel (exact) or at it or one of its
// four neighbours (near: the two renderers sample half a pixel apart).
void agreement(TestFrame& a, TestFrame& b, double& exact, double& near) {
    int32 same = 0, close = 0;
    for (int32 y = 0; y < a.height; y++)
        for (int32 x = 0; x < a.width; x++) {
            const uint8 c = a.pixels()[y * a.pitch + x];
            auto at = [&](int32 px, int32 py) {
                return px >= 0 && py >= 0 && px < b.width && py < b.height &&
                       b.pixels()[py * b.pitch + px] == c;
            };
            same += at(x, y);
            close += at(x, y) || at(x - 1, y) || at(x + 1, y) || at(x, y - 1) || at(x, y + 1);
        }
    exact = (double)same / (a.width * a.height);
    near = (double)close / (a.width * a.height);
}

struct Agreed {
    const char* name;
    std::function<MapWriter()> map;
    View view;
    double held; // the share measured within a pixel, less 0.01
};
const Agreed agreed[] = {
    {"closed room", closedroom, {2048, 2048, -8192, 300, 100}, 0.972},
    {"closed room ahead", closedroom, {1500, 2048, -8192, 0, 100}, 0.930},
    {"lower room", [] { return tworooms(-12000, -3000); }, {1500, 2048, -8192, 0, 100}, 0.927},
    {"taller room", [] { return tworooms(-24000, 4000); }, {1500, 2048, -8192, 0, 100}, 0.915},
    {"equal room", [] { return tworooms(-16384, 0); }, {1500, 2048, -8192, 0, 100}, 0.927},
    {"sloped", slopedroom, {500, 1000, -12000, 256, 100}, 0.941},
    {"masked wall", maskedportal, {1500, 2000, -8192, 0, 100}, 0.938},
    {"flags", flagged, {1500, 2048, -8192, 60, 100}, 0.909},
    {"corner", closedroom, {1, 1, -8192, 256, 100}, 0.861},
    {"edge on", [] { return tworooms(-12000, -3000); }, {4096, 200, -8192, 512, 100}, 0.883},
};

// A world drawn wrong on purpose, compared with the classic frame of one of the views above.
struct Fault {
    const char* name;
    int view;
    std::function<MapWriter()> map;
};
const Fault faults[] = {
    {"floor in the wrong place", 0,
     [] {
         MapWriter m = closedroom();
         m.sectors[0].floor_z = 2048;
         return m;
     }},
    {"a wall missing", 1, [] { return tworooms(-16384, 0); }},
    {"a wall too many", 4,
     [] {
         MapWriter m = tworooms(-16384, 0);
         for (Wall& w : m.walls)
             if (w.other_sector == 1) w.other_sector = w.other_wall = -1;
         return m;
     }},
};

} // namespace

TEST(PolyScene, TexturedAgreesWithClassic) {
    // Without distance shading both renderers shade by the surface's own shade alone.
    const int32 vis = vis_level, sky = sky_vis_level;
    vis_level = sky_vis_level = 0;
    double exact_sum = 0, near_sum = 0;
    for (const Agreed& a : agreed) {
        TestFrame c = draw(a.map(), a.view, RENDER_CLASSIC), p = draw(a.map(), a.view, RENDER_POLYTEXTURED);
        double exact, near;
        agreement(c, p, exact, near);
        std::printf("%s: exact %.4f, within a pixel %.4f\n", a.name, exact, near);
        EXPECT_GE(near, a.held) << a.name;
        exact_sum += exact;
        near_sum += near;
    }
    const int n = sizeof agreed / sizeof agreed[0];
    std::printf("mean: exact %.4f, within a pixel %.4f\n", exact_sum / n, near_sum / n);
    EXPECT_GE(exact_sum / n, 0.72);
    for (const Fault& f : faults) {
        const Agreed& a = agreed[f.view];
        TestFrame c = draw(a.map(), a.view, RENDER_CLASSIC), p = draw(f.map(), a.view, RENDER_POLYTEXTURED);
        double exact, near;
        agreement(c, p, exact, near);
        std::printf("%s: within a pixel %.4f\n", f.name, near);
        EXPECT_LT(near, a.held) << f.name;
    }
    vis_level = vis;
    sky_vis_level = sky;
}

namespace {

int hue(TestFrame& f, int32 x, int32 y) {
    return f.pixels()[y * f.pitch + x] >> 4;
}

int32 huecount(TestFrame& f, std::function<bool(int)> is) {
    int32 n = 0;
    for (int32 y = 0; y < f.height; y++)
        for (int32 x = 0; x < f.width; x++) n += f.pixels()[y * f.pitch + x] != SENTINEL && is(hue(f, x, y));
    return n;
}

TestFrame markdraw(const MapWriter& m, View v, int32 mode) {
    std::memset(sector_seen, 0, sizeof sector_seen);
    mark_seen = true;
    TestFrame f = draw(m, v, mode);
    mark_seen = false;
    return f;
}

} // namespace

TEST(PolyScene, PortalsNearOneWayAndParallaxed) {
    for (int32 mode : {RENDER_POLYFLAT, RENDER_POLYTEXTURED}) {
        // Ten units from a portal, looking along it: the room behind is drawn.
        MapWriter near = tworooms(-16384, 0);
        near.sectors[1].floor_tile = TILE_ODD;
        TestFrame f = markdraw(near, {4086, 1100, -8192, 512, 100}, mode);
        EXPECT_TRUE(seenget(sector_seen, 1)) << mode;
        EXPECT_GT(huecount(f, [](int h) { return h == 13; }), 100) << mode;
        EXPECT_EQ(sentinelcount(f), 0) << mode;

        // A one-way wall shows its masking tile and nothing of the room behind it.
        MapWriter oneway = tworooms(-16384, 0);
        oneway.sectors[1].floor_tile = TILE_CEIL;
        for (Wall& w : oneway.walls)
            if (w.other_sector == 1) w.flags |= WALL_ONEWAY, w.mask_tile = TILE_ODD;
        f = markdraw(oneway, {1500, 2048, -8192, 0, 100}, mode);
        EXPECT_FALSE(seenget(sector_seen, 1)) << mode;
        EXPECT_GT(huecount(f, [](int h) { return h == 13; }), 2000) << mode;
        // The room behind has a floor of the ceiling's grid; below the horizon none of it shows.
        for (int32 y = 110; y < 200; y++)
            EXPECT_TRUE(hue(f, 160, y) != 4 && hue(f, 160, y) != 10) << mode << " " << y;
        EXPECT_EQ(sentinelcount(f), 0) << mode;

        // Two parallaxed ceilings: no upper wall between them, the sky carries on.
        MapWriter sky = tworooms(-12000, 0);
        for (Sector& s : sky.sectors) s.ceil_flags |= SURF_SKY, s.ceil_tile = TILE_SKY;
        f = draw(sky, {1500, 2048, -8192, 0, 100}, mode);
        MapWriter walled = tworooms(-12000, 0);
        walled.sectors[0].ceil_flags |= SURF_SKY, walled.sectors[0].ceil_tile = TILE_SKY;
        TestFrame w = draw(walled, {1500, 2048, -8192, 0, 100}, mode);
        // One sky only: the upper wall fills the band between the two ceilings' lines.
        int32 differ = 0;
        for (int32 y = 77; y < 87; y++) {
            differ += f.pixels()[y * f.pitch + 160] != w.pixels()[y * w.pitch + 160];
            if (mode == RENDER_POLYTEXTURED) {
                EXPECT_EQ(hue(w, 160, y), 1) << y;
            }
        }
        EXPECT_GE(differ, 8) << mode;
        EXPECT_EQ(sentinelcount(f) + sentinelcount(w), 0) << mode;
    }
}

TEST(PolyScene, TilesBeyondTheTableDrawTileZero) {
    MapWriter m = closedroom();
    for (Wall& w : m.walls) w.tile = 9300;
    TestFrame f = draw(m, {2048, 2048, -8192, 300, 100}, RENDER_POLYTEXTURED);
    EXPECT_EQ(huecount(f, [](int h) { return h == 1; }), 0);
    EXPECT_GT(huecount(f, [](int h) { return h == 0; }), 5000);
    EXPECT_EQ(sentinelcount(f), 0);
}

TEST(PolyScene, MirrorPassAndACameraInsideTheMirror) {
    // A mirror as the game makes one: a one-way wall with an empty private tile in front of a
    // shallow room with a sky floor, whose walls are empty too.
    constexpr int EMPTY = 14;
    MapWriter m;
    roomadd(m, {{0, 0}, {4096, 0}, {4096, 1024}, {4096, 3072}, {4096, 4096}, {0, 4096}}, -16384, 0);
    const int back = roomadd(m, 4096, 1024, 4352, 3072, -16384, 0);
    m.sectors[back].floor_flags |= SURF_SKY;
    m.sectors[back].floor_tile = m.sectors[back].ceil_tile = EMPTY;
    int mirror = -1;
    for (int w = 0; w < (int)m.walls.size(); w++) {
        Wall& wl = m.walls[w];
        if (wl.other_sector == back) wl.flags |= WALL_ONEWAY, wl.mask_tile = EMPTY, mirror = w;
        if (w >= m.sectors[back].first_wall) wl.tile = wl.mask_tile = EMPTY;
    }
    ASSERT_GE(mirror, 0);
    for (int32 mode : {RENDER_POLYFLAT, RENDER_POLYTEXTURED}) {
        fixtureinit();
        worldload(m);
        TestFrame f = framemake(320, 200);
        rendermode = mode;
        int32 mx, my, ma;
        mirrorbegin(1500, 2048, -8192, 40, 100, mirror, &mx, &my, &ma);
        renderscene(mx, my, -8192, ma, 100, back + SECTOR_LIMIT);
        rendermasks();
        mirrorfinish();
        renderscene(1500, 2048, -8192, 40, 100, 0);
        rendermasks();
        // The mirror's picture is what the mirrored pass left; the rest is the room.
        EXPECT_EQ(sentinelcount(f), 0) << mode;
        int32 bricks = 0, floors = 0;
        for (int32 x = 150; x < 200; x++)
            for (int32 y = 60; y < 140; y++) {
                const int h = f.pixels()[y * f.pitch + x] >> 4;
                bricks += h == 1 || (mode == RENDER_POLYFLAT && h == 0);
                floors += h == 2 || h == 3 || (mode == RENDER_POLYFLAT && h == 9);
            }
        EXPECT_GT(bricks, 100) << mode;
        EXPECT_GT(floors, 100) << mode;
        // Standing inside the mirror's room: its own surfaces show nothing, and nothing breaks.
        TestFrame inside = framemake(320, 200);
        renderscene(4200, 2048, -8192, 1024, 100, 0);
        rendermasks();
        renderscene(4200, 2048, -8192, 0, 100, 0);
        rendermasks();
        rendermode = RENDER_CLASSIC;
        EXPECT_TRUE(guardsintact(f) && guardsintact(inside)) << mode;
    }
}

TEST(PolyScene, AnyCameraStaysInsideTheFrameAndTheWindow) {
    uint32 seed = 777;
    auto next = [&](int32 lo, int32 hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (int32)((seed >> 8) % (uint32)(hi - lo + 1));
    };
    const MapWriter maps[] = {tworooms(-12000, -3000), slopedroom(), maskedportal(), skyroom(2), flagged()};
    for (int i = 0; i < 300; i++) {
        const MapWriter& m = maps[i % 5];
        View v{next(-500, 9000), next(-500, 4600), next(-40000, 8000), next(0, 2047), next(-1200, 1400)};
        if (i % 7 == 0) v.x = (i % 2) ? 4096 : 0;
        if (i % 50 == 0)
            v = {INT32_MAX - i, INT32_MIN + i, i % 100 ? INT32_MAX : INT32_MIN, i,
                 i % 100 ? INT32_MAX : INT32_MIN};
        fixtureinit();
        worldload(m);
        const int32 w = 1 + next(0, 200), h = 1 + next(0, 150);
        TestFrame f = framemake(w, h);
        // Every third view in a window inside the frame: nothing may be drawn outside it.
        const bool window = i % 3 == 0 && w > 4 && h > 4;
        if (window) setviewport(1, 2, w - 2, h - 2);
        rendermode = 1 + i % 2;
        setrollangle(i % 4 == 0 ? next(-300, 300) : 0);
        renderscene(v.x, v.y, v.z, v.angle, v.pitch, i % 11 == 0 ? SECTOR_LIMIT + next(0, 40) : 0);
        rendermasks();
        setrollangle(0);
        rendermode = RENDER_CLASSIC;
        ASSERT_TRUE(guardsintact(f)) << i;
        if (!window) continue;
        for (int32 y = 0; y < h; y++)
            for (int32 x = 0; x < w; x++) {
                if (x < 1 || y < 2 || x > w - 2 || y > h - 2) {
                    ASSERT_EQ(f.pixels()[y * f.pitch + x], SENTINEL) << i;
                }
            }
    }
}

TEST(PolyScene, FullListsStopAdding) {
    // A round room of 12000 walls around the camera at its centre, and 1100 sprites ahead.
    fixtureinit();
    MapWriter m;
    std::vector<MapPoint> ring;
    for (int k = 0; k < 12000; k++) {
        const double a = k * 6.283185307179586 / 12000;
        ring.push_back({(int32)std::lround(200000 * std::cos(a)), (int32)std::lround(200000 * std::sin(a))});
    }
    roomadd(m, ring, -16384, 0);
    worldload(m);
    for (int i = 0; i < 1100; i++) {
        const int s = spriteadd(0, 0);
        sprites[s] = {};
        sprites[s].x = 3000 + i * 10;
        sprites[s].repeat_x = sprites[s].repeat_y = 8;
        sprites[s].tile = TILE_MASK;
    }
    for (int32 mode : {RENDER_POLYFLAT, RENDER_POLYTEXTURED}) {
        TestFrame f = framemake(320, 200);
        rendermode = mode;
        renderscene(0, 0, -8192, 0, 100, 0);
        EXPECT_EQ(num_visible_walls, VISIBLE_WALL_LIMIT) << mode;
        EXPECT_EQ(num_render_sprites, RENDER_SPRITE_LIMIT) << mode;
        rendermasks();
        rendermode = RENDER_CLASSIC;
        EXPECT_TRUE(guardsintact(f)) << mode;
    }
}
