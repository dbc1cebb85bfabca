// The textured overhead map: golden frames at several zooms and angles over seen, unseen, sky,
// aligned, swapped and holed floors with floor-aligned sprites, and the visited marks.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/render.h"
#include "engine/resource/tiles.h"
#include "tests/common/frame.h"

namespace {

int s_plain, s_aligned, s_holed, s_sky, s_unseen;

void mapload() {
    screenfixinit();
    MapWriter m;
    s_plain = roomadd(m, 0, 0, 4096, 4096, -8192, 0);
    s_aligned = roomadd(m, {{4096, 0}, {8192, 1024}, {8192, 4096}, {4096, 4096}}, -8192, 0);
    m.sectors[s_aligned].floor_tile = TILE_WALL;
    m.sectors[s_aligned].floor_flags = SURF_ALIGNWALL;
    m.sectors[s_aligned].floor_shade = 10;
    s_holed = mapaddsector(m,
                           {{{0, 4096}, {8192, 4096}, {8192, 8192}, {0, 8192}},
                            {{3000, 5000}, {5000, 5000}, {5000, 7000}, {3000, 7000}}},
                           -8192, 0);
    m.sectors[s_holed].floor_tile = TILE_ODD;
    m.sectors[s_holed].floor_flags = SURF_SWAPXY | SURF_DOUBLE | SURF_FLIPX;
    m.sectors[s_holed].floor_panx = 64;
    s_sky = roomadd(m, -4096, 0, 0, 4096, -8192, 0);
    m.sectors[s_sky].floor_flags = SURF_SKY;
    s_unseen = roomadd(m, 0, -4096, 4096, 0, -8192, 0);
    worldload(m);
    std::memset(sector_seen, 0, sizeof sector_seen);
    for (int s : {s_plain, s_aligned, s_holed, s_sky}) seenset(sector_seen, s);

    // Floor-aligned sprites: one flat arrow, one turned and translucent above it, one hidden
    // from above (one-sided, seen from below only), and one in the unseen room.
    auto floorsprite = [](int sector, int32 x, int32 y, int32 z, int16 angle, int16 flags, uint8 repeat) {
        int i = spriteadd(sector, 0);
        Sprite& sp = sprites[i];
        sp = Sprite{};
        sp.x = x, sp.y = y, sp.z = z, sp.angle = angle;
        sp.flags = (int16)(SPR_FLOOR | flags);
        sp.tile = TILE_ARROW;
        sp.repeat_x = sp.repeat_y = repeat;
        sp.sector = (int16)sector;
        return i;
    };
    floorsprite(s_plain, 2048, 2048, 0, 0, 0, 64);
    floorsprite(s_plain, 2600, 2300, -512, 300, SPR_TRANSLUCENT, 96);
    floorsprite(s_plain, 1000, 1000, -100, 0, SPR_ONESIDED | SPR_FLIPY, 64);
    floorsprite(s_unseen, 2048, -2048, 0, 0, 0, 64);
    floorsprite(s_aligned, 6000, 2000, 0, 1024, SPR_FLIPX, 128);
}

struct MapCase {
    const char* name;
    int32 cx, cy, zoom;
    int16 angle;
    uint64_t hash;
};

const MapCase map_cases[] = {
    {"overhead_far", 2048, 3072, 96, 0, 0x76f691d97b6f6a44ull},
    {"overhead_near_turned", 2048, 2048, 1024, 300, 0x57aab3b78f991088ull},
    {"overhead_quarter", 4096, 4096, 300, 512, 0x781942bcda7c5634ull},
    {"overhead_close_corner", 4096, 4096, 4096, 1800, 0x5d03bba7c9cd93d8ull},
};

TEST(OverheadMap, GoldenFrames) {
    for (const MapCase& c : map_cases) {
        mapload();
        TestFrame f = framemake(320, 200);
        setviewport(10, 10, 309, 189);
        drawoverheadmap(c.cx, c.cy, c.zoom, c.angle);
        for (int32 y = 0; y < 200; y++)
            for (int32 x = 0; x < 320; x++)
                if (x < 10 || x > 309 || y < 10 || y > 189) {
                    ASSERT_EQ(f.pixels()[y * f.pitch + x], SENTINEL) << c.name;
                }
        goldencheck(f, c.name, c.hash);
    }
}

TEST(OverheadMap, VisitedMarksOnlySeenSectorsOnScreen) {
    mapload();
    TestFrame f = framemake(320, 200);
    drawoverheadmap(2048, 2048, 96, 0);
    EXPECT_TRUE(seenget(map_visited, s_plain));
    EXPECT_TRUE(seenget(map_visited, s_sky)); // visited, though a sky floor is not filled
    EXPECT_FALSE(seenget(map_visited, s_unseen));
    // Far off to one side nothing is on screen, nothing is visited and nothing is drawn.
    TestFrame g = framemake(320, 200);
    drawoverheadmap(1000000, 0, 1024, 0);
    EXPECT_FALSE(seenget(map_visited, s_plain));
    EXPECT_EQ(sentinelcount(g), 320 * 200);
}

TEST(OverheadMap, ExtremeCentreAndZoomStayInside) {
    mapload();
    const int32 centres[][2] = {{INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MAX}, {0, 0}};
    for (auto& c : centres)
        for (int32 zoom : {1, 0xFFFFFF, -1, 64}) {
            TestFrame f = framemake(64, 48);
            drawoverheadmap(c[0], c[1], zoom, 77);
            EXPECT_TRUE(guardsintact(f));
        }
}

} // namespace
