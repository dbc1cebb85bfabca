// findnearbytag on a room with a tagged door sector behind a switch wall, an open passage to a
// room with a tagged far wall, and a tagged sprite.
#include <gtest/gtest.h>

#include "engine/geometry/ray.h"
#include "engine/resource/tiles.h"
#include "tests/engine/geometry/rayworld.h"

namespace {

struct NearMap {
    int room, door, passage, switch_wall = -1, far_wall = -1, sprite;
};

// Room (0,0)-(2048,2048); door sector east of it at y 768..1280; passage sector south of it at
// x 768..1280 whose south wall is tagged; a sprite tagged 4 standing in the room.
NearMap buildnearmap() {
    tile_width[2] = 32;
    tile_height[2] = 32;
    tile_anim[2] = 0;
    MapWriter m;
    NearMap n;
    n.room = mapaddsector(
        m, {{0, 0}, {2048, 0}, {2048, 768}, {2048, 1280}, {2048, 2048}, {1280, 2048}, {768, 2048}, {0, 2048}},
        -8192, 0);
    n.door = mapaddsector(m, rectangle(2048, 768, 2304, 1280), -8192, 0);
    n.passage = mapaddsector(m, rectangle(768, 2048, 1280, 2560), -8192, 0);
    m.sectors[n.door].tag_lo = 1;
    for (int w = 0; w < (int)m.walls.size(); w++) {
        const Wall& a = m.walls[w];
        const Wall& b = m.walls[a.next_point];
        if (a.other_sector == n.door && w < m.sectors[n.room].wall_count) n.switch_wall = w;
        if (w >= m.sectors[n.passage].first_wall && a.y == 2560 && b.y == 2560) n.far_wall = w;
    }
    m.walls[n.switch_wall].tag_lo = 2;
    m.walls[n.switch_wall].tag_hi = 5;
    m.walls[n.far_wall].tag_hi = 9;
    n.sprite = mapaddsprite(m, 1024, 600, 2);
    m.sprites[n.sprite].tag_lo = 4;
    m.sprites[n.sprite].repeat_x = m.sprites[n.sprite].repeat_y = 32; // 256 units wide, 4096 tall
    worldload(m);
    return n;
}

TEST(FindNearbyTag, ReportsTheNearestOfEachKind) {
    const NearMap n = buildnearmap();
    struct Case {
        const char* what;
        int32 x, y, z;
        int16 angle;
        int32 range;
        int which;
        int sector, wall, sprite;
        int32 distance;
    } cases[] = {
        {"door behind a switch: both", 1800, 1024, -4096, 0, 1024, 3, n.door, n.switch_wall, -1, 248},
        {"tag_lo only: both", 1800, 1024, -4096, 0, 1024, 1, n.door, n.switch_wall, -1, 248},
        {"tag_hi only: the wall", 1800, 1024, -4096, 0, 1024, 2, -1, n.switch_wall, -1, 248},
        {"out of range", 1800, 1024, -4096, 0, 200, 3, -1, -1, -1, 0},
        {"facing away", 1800, 1024, -4096, 1024, 1024, 3, -1, -1, -1, 0},
        {"through an open passage", 1024, 1900, -4096, 512, 1024, 2, -1, n.far_wall, -1, 660},
        {"passage wall beyond range", 1024, 1000, -4096, 512, 1024, 2, -1, -1, -1, 0},
        {"sprite ahead", 1024, 100, -2048, 512, 1024, 1, -1, -1, n.sprite, 500},
        {"sprite at its top edge", 1024, 100, -4096, 512, 1024, 1, -1, -1, n.sprite, 500},
        {"over the sprite", 1024, 100, -4097, 512, 1024, 1, -1, -1, -1, 0},
        {"sprite off to the side", 1300, 100, -2048, 512, 1024, 1, -1, -1, -1, 0},
        {"sprite seen at an angle", 800, 100, -2048, 340, 1024, 1, -1, -1, n.sprite, 0},
        {"which out of range", 1800, 1024, -4096, 0, 1024, 4, -1, -1, -1, 0},
        {"which zero", 1800, 1024, -4096, 0, 1024, 0, -1, -1, -1, 0},
    };
    for (const Case& c : cases) {
        int16 s = 0, w = 0, sp = 0;
        int32 d = -5;
        findnearbytag(c.x, c.y, c.z, (int16)n.room, c.angle, &s, &w, &sp, &d, c.range, c.which);
        EXPECT_EQ(s, c.sector) << c.what;
        EXPECT_EQ(w, c.wall) << c.what;
        EXPECT_EQ(sp, c.sprite) << c.what;
        if (c.distance > 0 || c.sprite < 0)
            EXPECT_EQ(d, c.distance) << c.what;
        else
            EXPECT_GT(d, 0) << c.what;
    }
}

TEST(FindNearbyTag, EarlierFindsOfAnotherKindStay) {
    // A tagged sprite in front of the switch: the switch found first stays reported, the
    // sprite moves the end point and sets the distance.
    const NearMap n = buildnearmap();
    sprites[n.sprite].x = 1950;
    sprites[n.sprite].y = 1024;
    int16 s, w, sp;
    int32 d;
    findnearbytag(1800, 1024, -2048, (int16)n.room, 0, &s, &w, &sp, &d, 1024, 3);
    EXPECT_EQ(s, n.door);
    EXPECT_EQ(w, n.switch_wall);
    EXPECT_EQ(sp, n.sprite);
    EXPECT_EQ(d, 150);
}

TEST(FindNearbyTag, NegativeSectorFindsNothing) {
    buildnearmap();
    int16 s = 7, w = 7, sp = 7;
    int32 d = 7;
    findnearbytag(1800, 1024, -4096, -1, 0, &s, &w, &sp, &d, 1024, 3);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(sp, -1);
    EXPECT_EQ(d, 0);
}

} // namespace
