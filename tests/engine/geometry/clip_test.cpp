// Movement clipping on small maps: walls, corners, sliding, portal steps up and down, sky
// neighbours, pushing out of walls, the height range over sprites and neighbours, and moving
// sprites between sector lists.
#include <gtest/gtest.h>

#include "engine/geometry/clip.h"
#include "engine/resource/tiles.h"
#include "tests/common/world.h"

namespace {

// Each case builds one or two square rooms, starts an object at a known point, and compares the
// returned hit code and the updated position with bounds worked out from the room's coordinates. z
// grows downward, so a higher floor has the smaller z and a room's ceiling is negative. The map,
// the sprites and the tile sizes are globals, so a case loads its map before it adds sprites, and
// removes those sprites at the end. In this mask the low half selects walls and the high half
// sprites, as the range test shows by clearing the high half.
constexpr uint32 MASK = 0x00010001;

// Room 0 from (0, 0) to (2048, 2048), floor 0; room 1 east of it with the given floor and
// ceiling; optionally sky surfaces in room 1.
void tworooms(int32 floor1, int32 ceil1, bool skyfloor = false, bool skyceil = false) {
    MapWriter m;
    // The rooms share the edge x = 2048, listed in opposite directions by the two loops, and this
    // edge is the portal the moves cross. The writer takes the ceiling before the floor, the
    // reverse of this helper's parameters.
    mapaddsector(m, {{0, 0}, {2048, 0}, {2048, 2048}, {0, 2048}}, -16384, 0);
    mapaddsector(m, {{2048, 0}, {4096, 0}, {4096, 2048}, {2048, 2048}}, ceil1, floor1);
    if (skyfloor) m.sectors[1].floor_flags = SURF_SKY;
    if (skyceil) m.sectors[1].ceil_flags = SURF_SKY;
    ASSERT_TRUE(worldloadfile(m));
}

void oneroom() {
    MapWriter m;
    mapaddsector(m, {{0, 0}, {2048, 0}, {2048, 2048}, {0, 2048}}, -16384, 0);
    ASSERT_TRUE(worldloadfile(m));
}

// Keeps position and sector between calls, since slidemove updates all three through pointers. z
// goes in by value, so a move never changes the object's height.
struct Mover {
    int32 x, y;
    int16 sector;
    int32 move(int32 dx, int32 dy, int32 z = -512) {
        // Velocities carry 14 fraction bits: move(300, -200) shifts an unobstructed object by
        // exactly 300 and -200. The 128 is the distance kept from walls.
        return slidemove(&x, &y, z, &sector, dx << 14, dy << 14, 128, 1024, 1024, MASK);
    }
};

TEST(Slidemove, ZeroVelocityChangesNothingEvenOutsideTheSector) {
    oneroom();
    Mover m{99999, 99999, 0};
    EXPECT_EQ(m.move(0, 0), 0);
    EXPECT_EQ(m.x, 99999);
    EXPECT_EQ(m.sector, 0);
    // With an invalid sector even a real velocity yields 0 and no movement, so a result of 0 alone
    // does not prove that the object arrived.
    Mover bad{100, 100, -1};
    EXPECT_EQ(bad.move(50, 0), 0);
    EXPECT_EQ(bad.x, 100);
}

TEST(Slidemove, StopsWalldistBeforeAWallAndSlidesAlongIt) {
    oneroom();
    const int east = wallalong(0, 2048, false);
    ASSERT_GE(east, 0);
    Mover m{1024, 1024, 0};
    // Only the low 16 bits are compared, because they hold the kind of hit plus the wall or sprite
    // number.
    EXPECT_EQ(m.move(2000, 0) & 0xffff, HIT_WALL + east);
    // The wall at 2048 less the 128 of clearance gives 1920; the object halts just short of that,
    // by at most 5 units.
    EXPECT_GE(m.x, 1915);
    EXPECT_LT(m.x, 1920);
    EXPECT_EQ(m.y, 1024);
    EXPECT_EQ(m.sector, 0);

    Mover a{1024, 1024, 0};
    EXPECT_EQ(a.move(2000, 400) & 0xffff, HIT_WALL + east);
    EXPECT_LT(a.x, 1920);
    EXPECT_GE(a.y, 1380); // the y part of the move survives the slide
    EXPECT_LE(a.y, 1424);

    Mover free{1024, 1024, 0};
    EXPECT_EQ(free.move(300, -200), 0);
    EXPECT_EQ(free.x, 1324);
    EXPECT_EQ(free.y, 824);
}

TEST(Slidemove, StopsInACornerWhoseWallsFaceTheMoveWithOppositeSigns) {
    oneroom();
    Mover m{1700, 1700, 0};
    const int32 hit = m.move(1000, 1000) & 0xffff;
    // Either wall may be the one reported, so both are accepted; the position must still respect
    // the two of them.
    EXPECT_TRUE(hit == HIT_WALL + wallalong(0, 2048, false) || hit == HIT_WALL + wallalong(0, 2048, true))
        << hit;
    EXPECT_LT(m.x, 1920);
    EXPECT_LT(m.y, 1920);
    EXPECT_GT(m.x, 1800);
    EXPECT_GT(m.y, 1800);
    EXPECT_EQ(m.sector, 0);
}

TEST(Slidemove, PortalStepsAndOverhangs) {
    struct Case {
        const char* what;
        int32 floor1, ceil1;
        bool skyfloor, skyceil;
        int32 z;
        bool passes;
    } cases[] = {
        {"a step of 256 up is climbed", -256, -16384, false, false, -512, true},
        {"a step of 257 up is a wall", -257, -16384, false, false, -512, false},
        {"257 up does not stop an object above it", -257, -16384, false, false, -2000, true},
        {"a sky floor never blocks", -3000, -16384, true, false, -512, true},
        {"a step down is free", 4000, -16384, false, false, -512, true},
        {"a low ceiling stops an object near it", 0, -12384, false, false, -12000, false},
        {"a low ceiling leaves an object far below it", 0, -12384, false, false, -2000, true},
        {"a sky ceiling never blocks", 0, -12384, false, true, -12000, true},
    };
    for (const Case& c : cases) {
        tworooms(c.floor1, c.ceil1, c.skyfloor, c.skyceil);
        // Starts 248 before the portal, outside the 128 clearance, so a free move ends at 1800 +
        // 600 = 2400 in room 1.
        Mover m{1800, 1024, 0};
        const int32 hit = m.move(600, 0, c.z);
        if (c.passes) {
            EXPECT_EQ(hit, 0) << c.what;
            EXPECT_EQ(m.x, 2400) << c.what;
            EXPECT_EQ(m.sector, 1) << c.what;
        } else {
            EXPECT_EQ(hit & 0xffff, HIT_WALL + wallalong(0, 2048, false)) << c.what;
            EXPECT_LT(m.x, 1920) << c.what;
            EXPECT_EQ(m.sector, 0) << c.what;
        }
    }
}

TEST(Slidemove, BlockingSpritesStopTheMoveOthersDoNot) {
    oneroom();
    tile_width[500] = tile_height[500] = 16;
    const int s = spriteadd(0, 0);
    ASSERT_GE(s, 0);
    sprites[s] = Sprite{};
    sprites[s].x = 1024, sprites[s].y = 1024, sprites[s].z = 0;
    sprites[s].tile = 500, sprites[s].repeat_x = sprites[s].repeat_y = 64, sprites[s].clip_radius = 32;
    sprites[s].sector = 0, sprites[s].flags = SPR_BLOCK;
    Mover m{400, 1024, 0};
    EXPECT_EQ(m.move(1000, 0, -1024) & 0xffff, HIT_SPRITE + s);
    // 1024 - 128 - 128 = 768: one 128 is the mover's own clearance, the other the reach of a
    // sprite with clip_radius 32.
    EXPECT_LT(m.x, 1024 - 128 - 128);
    sprites[s].flags = 0;
    Mover n{400, 1024, 0};
    EXPECT_EQ(n.move(1000, 0, -1024), 0);
    spriteremove(s);
}

TEST(Unstick, PushesOutOfAWallAndGivesUpWhenStuck) {
    oneroom();
    // Only 48 from the east wall, so the object must be pushed about 76 to 84 units west; y stays
    // put because the push is square to the wall.
    int32 x = 2000, y = 1024, z = -512;
    int16 sect = 0;
    EXPECT_EQ(unstick(&x, &y, &z, &sect, 128, 1024, 1024, 1), 0);
    EXPECT_LE(x, 2048 - 124);
    EXPECT_GE(x, 2048 - 124 - 8);
    EXPECT_EQ(y, 1024);
    EXPECT_EQ(sect, 0);

    int16 bad = -1;
    EXPECT_EQ(unstick(&x, &y, &z, &bad, 128, 1024, 1024, 1), -1);

    // A corridor narrower than the object: every push lands in the other wall.
    MapWriter m;
    mapaddsector(m, {{0, 0}, {100, 0}, {100, 2048}, {0, 2048}}, -16384, 0);
    ASSERT_TRUE(worldloadfile(m));
    x = 50, y = 1024, sect = 0;
    EXPECT_EQ(unstick(&x, &y, &z, &sect, 128, 1024, 1024, 1), -1);
}

TEST(Zrangeat, SpritesAndNearNeighboursBoundTheRange) {
    tworooms(-256, -12000);
    int32 cz, ch, fz, fh;
    zrangeat(1024, 1024, -8192, 0, &cz, &ch, &fz, &fh, 128, MASK);
    EXPECT_EQ(cz, -16384);
    EXPECT_EQ(fz, 0);
    EXPECT_EQ(ch, HIT_SECTOR + 0);
    EXPECT_EQ(fh, HIT_SECTOR + 0);

    // Within walldist of the portal the neighbour's higher floor and lower ceiling count.
    zrangeat(2000, 1024, -8192, 0, &cz, &ch, &fz, &fh, 128, MASK);
    EXPECT_EQ(fz, -256);
    EXPECT_EQ(fh, HIT_SECTOR + 1);
    EXPECT_EQ(cz, -12000);
    EXPECT_EQ(ch, HIT_SECTOR + 1);

    tile_width[500] = tile_height[500] = 16; // 4096 z units tall at repeat 64
    const int below = spriteadd(0, 0), above = spriteadd(0, 0);
    ASSERT_GE(below, 0);
    ASSERT_GE(above, 0);
    for (int s : {below, above}) {
        sprites[s] = Sprite{};
        sprites[s].x = 1024, sprites[s].y = 1024, sprites[s].sector = 0;
        sprites[s].tile = 500, sprites[s].repeat_x = sprites[s].repeat_y = 64, sprites[s].clip_radius = 32;
        sprites[s].flags = SPR_BLOCK;
    }
    sprites[below].z = 0;
    sprites[above].z = -12000;
    // 76 units from both sprites. The lower one spans -4096 to 0, so its top becomes the floor;
    // the upper one has its underside at -12000, which becomes the ceiling.
    zrangeat(1100, 1024, -8192, 0, &cz, &ch, &fz, &fh, 128, MASK);
    EXPECT_EQ(fz, -4096);
    EXPECT_EQ(fh, HIT_SPRITE + below);
    EXPECT_EQ(cz, -12000);
    EXPECT_EQ(ch, HIT_SPRITE + above);
    // Out of reach, or not in the mask: the sector's own heights.
    zrangeat(1500, 1024, -8192, 0, &cz, &ch, &fz, &fh, 128, MASK);
    EXPECT_EQ(fh, HIT_SECTOR + 0);
    zrangeat(1100, 1024, -8192, 0, &cz, &ch, &fz, &fh, 128, 0x00000001);
    EXPECT_EQ(fh, HIT_SECTOR + 0);
    spriteremove(below);
    spriteremove(above);

    // Without a valid sector the range is unbounded and both hit codes are -1, so callers must not
    // read them as objects.
    zrangeat(1024, 1024, 0, -1, &cz, &ch, &fz, &fh, 128, MASK);
    EXPECT_EQ(cz, INT32_MIN);
    EXPECT_EQ(fz, INT32_MAX);
    EXPECT_EQ(ch, -1);
    EXPECT_EQ(fh, -1);
}

TEST(Spritesetpos, KeepsTheSectorListCurrent) {
    tworooms(0, -16384);
    const int s = spriteadd(0, 0);
    ASSERT_GE(s, 0);
    EXPECT_EQ(spritesetpos(s, 3000, 1000, -100), 0);
    EXPECT_EQ(sprites[s].sector, 1);
    EXPECT_EQ(sector_sprite_head[1], s);
    // No sector contains this point: the position is written anyway, but the sprite stays listed
    // in its last valid sector.
    EXPECT_EQ(spritesetpos(s, 9000, 1000, -100), -1);
    EXPECT_EQ(sprites[s].x, 9000);
    EXPECT_EQ(sprites[s].sector, 1);
    spriteremove(s);
}

TEST(Boxtouchesline, ContactAndSide) {
    struct Case {
        int32 x1, y1, x2, y2;
        int expect;
    } cases[] = {
        {-100, 50, 100, 50, 2},     // crosses, centre on the back side (front is +y of a +x line)
        {100, 50, -100, 50, 1},     // the same line reversed: centre in front
        {-100, 200, 100, 200, 0},   // passes above the box
        {-300, -300, -200, 300, 0}, // entirely left of it
        {-100, -100, 100, 100, 1},  // a line through the centre counts as in front
    };
    // The box is centred on the origin and reaches 100 each way. The result is 0 for no contact, 1
    // with the centre in front of the line and 2 with it behind, so swapping the end points swaps
    // 1 and 2.
    for (const Case& c : cases)
        EXPECT_EQ(boxtouchesline(0, 0, 100, c.x1, c.y1, c.x2, c.y2), c.expect)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
}

} // namespace
