// Triggers, switches, turrets, warps, slime and the surface animations.
#include <gtest/gtest.h>

#include "engine/geometry/geometry.h"
#include "game/sectors/animvalue.h"
#include "game/sectors/effects.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "tests/common/play.h"

namespace {

// Plays small maps through the game's own tick and checks what sectors, walls, sprites and the
// player look like afterwards. The trigger tests walk the player across a tagged sector and count
// bombs, found by following the linked list of sprites with status 6, as a tally of activations.
// The other tests compare world state with values worked out from the map's coordinates or from
// game_clock. Each scene is complete before gamestart, because tags are set on the map writer and
// results are read from the live world.
int statuscount(int status) {
    int n = 0;
    for (int i = status_sprite_head[status]; i >= 0; i = next_in_status[i]) n++;
    return n;
}

// The player backs away without turning, so with angle 0 x falls while the view still points
// toward higher x.
InputPacket walkback() {
    InputPacket in{};
    in.move_fwd = -127;
    return in;
}

// Walks until the player's x passes `x` (direction by the packet); false if it never does.
bool walkuntil(const InputPacket& in, int32 x, int limit = 300) {
    for (int t = 0; t < limit; t++) {
        // The check comes before the tick, so a player already past x returns true without moving.
        // The comparison is strict: standing exactly on x doesn't count.
        if (in.move_fwd > 0 ? players[0].x > x : players[0].x < x) return true;
        scenetick(in);
    }
    return false;
}

// Room A, a trigger sector T and room B in a row; a turret fires a bomb each time tag 9 is
// activated, so the bombs count the activations. It stands at the start of a corridor of its
// own, long enough that no bomb reaches the end while a test runs.
int triggerscene(MapWriter& m, int tag_lo) {
    room(m, 0, 0, 1024, 1024);
    const int t = room(m, 1024, 0, 2048, 1024);
    room(m, 2048, 0, 4096, 1024);
    room(m, 0, 8192, 262144, 9216);
    m.sectors[(size_t)t].tag_lo = (int16)tag_lo;
    // The trigger and the turret are linked only by sharing tag_hi 9; tag_lo picks the kind of
    // trigger under test.
    m.sectors[(size_t)t].tag_hi = 9;
    const int turret = mapaddsprite(m, 512, 8704, 3);
    m.sprites[(size_t)turret].tag_lo = 2;
    m.sprites[(size_t)turret].tag_hi = 9;
    mapsetstart(m, 512, 512, -8192, 0);
    return t;
}

TEST(Trigger, AOneShotSectorFiresOnceAndForgetsItsTags) {
    MapWriter m;
    const int t = triggerscene(m, 1);
    gamestart(m, "oneshot.map");
    // T spans x 1024 to 2048, so 2300 lies in room B and 700, used below, in room A. Both walks
    // cross T completely.
    ASSERT_TRUE(walkuntil(walkforward(), 2300));
    EXPECT_EQ(statuscount(6), 1);
    // With both tags cleared the sector is an ordinary one, which is why the second and third
    // crossings leave the count at 1.
    EXPECT_EQ(sectors[t].tag_lo, 0);
    EXPECT_EQ(sectors[t].tag_hi, 0);
    ASSERT_TRUE(walkuntil(walkback(), 700));
    ASSERT_TRUE(walkuntil(walkforward(), 2300));
    EXPECT_EQ(statuscount(6), 1);
}

TEST(Trigger, AnEntrySectorFiresOnEveryEntryAndNotWhileInside) {
    MapWriter m;
    triggerscene(m, 2);
    gamestart(m, "entry.map");
    // 1500 is inside T, so the idle ticks that follow are spent standing in the trigger and must
    // add no bomb.
    ASSERT_TRUE(walkuntil(walkforward(), 1500));
    sceneticks(20);
    EXPECT_EQ(statuscount(6), 1);
    // Leaving into room B adds nothing; backing into T again is the second entry. The later trip
    // to room A and back makes the third, so entry counts from either side.
    ASSERT_TRUE(walkuntil(walkforward(), 2300));
    ASSERT_TRUE(walkuntil(walkback(), 1500));
    EXPECT_EQ(statuscount(6), 2);
    ASSERT_TRUE(walkuntil(walkback(), 700));
    ASSERT_TRUE(walkuntil(walkforward(), 1500));
    EXPECT_EQ(statuscount(6), 3);
}

TEST(Trigger, TagZeroLinksNothing) {
    MapWriter m;
    room(m, 0, 0, 2048, 1024);
    // This door's tag_hi is never set, so a search for tag 0 that didn't exclude zero would find
    // it and start an animation.
    const int d = room(m, 2048, 0, 2304, 1024, 0, 0);
    m.sectors[(size_t)d].tag_lo = 6;
    mapsetstart(m, 512, 512, -8192, 0);
    gamestart(m, "tagzero.map");
    activatetag(0);
    EXPECT_EQ(animation_count, 0);
}

TEST(Switch, UsingASwitchWorksTheDoorItNames) {
    MapWriter m;
    room(m, 0, 0, 2048, 1024);
    // Ceiling and floor both at 0 make the door start shut.
    const int d = room(m, 2048, 0, 2304, 1024, 0, 0);
    room(m, 2304, 0, 4352, 1024);
    m.sectors[(size_t)d].tag_lo = 6;
    m.sectors[(size_t)d].tag_hi = 5;
    // The wall starting at (0, 1024) is the room's last and runs back to (0, 0), which makes it
    // the west wall.
    const int sw = wallat(m, 0, 0, 1024);
    m.walls[(size_t)sw].tag_lo = 2;
    m.walls[(size_t)sw].tag_hi = 5;
    m.walls[(size_t)sw].mask_tile = 66;
    // A full circle is 2048 units, so angle 1024 faces toward lower x.
    mapsetstart(m, 512, 512, -8192, 1024);
    gamestart(m, "switch.map");
    // The player faces the switch on the west wall, half a room away.
    InputPacket use{};
    use.buttons = IP_USE;
    scenetick(use);
    EXPECT_EQ(near_wall, sw);
    EXPECT_GE(animationfind(sectorceilref(d)), 0);
    // These ticks carry no buttons, so the door finishes opening from the single use.
    sceneticks(60);
    EXPECT_EQ(sectors[d].ceil_z, ROOM_CEIL);
}

// Room A with warp W1 beside it and, far away, room C with warp W2 (same tag_hi); a lone warp
// W3 elsewhere.
struct WarpScene {
    int w1, w2, w3;
};

WarpScene warpscene(MapWriter& m) {
    room(m, 0, 0, 2048, 1024);
    const int w1 = room(m, 2048, 0, 2560, 1024, ROOM_CEIL, 0);
    // Room C and W2 have their floor at 1024 instead of 0, so a warp that kept the old height
    // would be noticed.
    room(m, 8192, 0, 10240, 1024, ROOM_CEIL, 1024);
    const int w2 = room(m, 10240, 0, 10752, 1024, ROOM_CEIL, 1024);
    const int w3 = room(m, 0, 8192, 512, 8704);
    for (int w : {w1, w2, w3}) m.sectors[(size_t)w].tag_lo = 10;
    m.sectors[(size_t)w1].tag_hi = m.sectors[(size_t)w2].tag_hi = 3;
    m.sectors[(size_t)w3].tag_hi = 4;
    mapsetstart(m, 1024, 512, -8192, 0);
    return {w1, w2, w3};
}

TEST(Warp, EnteringAWarpLandsInTheMiddleOfTheNextFacingItsWayOutAndBack) {
    MapWriter m;
    const WarpScene sc = warpscene(m);
    gamestart(m, "warp.map");
    ASSERT_EQ(warp_count, 3);
    // t only limits the walk to 200 ticks, so a broken warp fails the test instead of hanging it.
    int t = 0;
    while (players[0].sector != sc.w2 && t++ < 200) scenetick(walkforward());
    ASSERT_EQ(players[0].sector, sc.w2);
    // The middle of W2 is (10240 + 10752) / 2 = 10496, and half of its 1024 depth gives y 512.
    EXPECT_EQ(players[0].x, 10496);
    EXPECT_EQ(players[0].y, 512);
    EXPECT_EQ(players[0].z, 1024 - 8192);
    EXPECT_EQ(players[0].angle, 1024) << "facing the portal into room C";
    const Sprite& body = sprites[players[0].body];
    EXPECT_EQ(body.x, 10496);
    EXPECT_EQ(body.sector, sc.w2);
    EXPECT_EQ(body.z, 1024);
    sceneticks(5);
    EXPECT_EQ(players[0].sector, sc.w2) << "arriving is not entering";
    // Out into room C and back in: round the cycle to W1.
    t = 0;
    while (players[0].x > 9800 && t++ < 200) scenetick(walkforward());
    ASSERT_LE(players[0].x, 9800);
    // The player still faces lower x, so walking back raises x from 9800 into W2, whose successor
    // in the cycle is W1 with its middle at 2304.
    t = 0;
    while (players[0].sector != sc.w1 && t++ < 200) scenetick(walkback());
    EXPECT_EQ(players[0].sector, sc.w1);
    EXPECT_EQ(players[0].x, 2304);
}

TEST(Warp, ALoneWarpSendsToItselfAndOtherSectorsDoNothing) {
    MapWriter m;
    const WarpScene sc = warpscene(m);
    gamestart(m, "lonewarp.map");
    // The point is deliberately off centre. W3 spans 0 to 512 and 8192 to 8704, so its middle is
    // (256, 8448).
    int32 x = 100, y = 8300, z = 0;
    int16 angle = 7, sector = (int16)sc.w3;
    warpthrough(&x, &y, &z, &angle, &sector);
    EXPECT_EQ(sector, sc.w3);
    EXPECT_EQ(x, 256);
    EXPECT_EQ(y, 8448);
    EXPECT_EQ(z, -8192);
    EXPECT_EQ(angle, 7) << "no portal to face";
    // Sector 0 is room A, which is no warp, so the values passed by pointer must come back
    // unchanged.
    sector = 0;
    x = 5;
    warpthrough(&x, &y, &z, &angle, &sector);
    EXPECT_EQ(sector, 0);
    EXPECT_EQ(x, 5);
}

TEST(Warp, ShadePulsesWithTheClock) {
    MapWriter m;
    const WarpScene sc = warpscene(m);
    gamestart(m, "pulse.map");
    for (int t = 0; t < 60; t++) {
        scenetick();
        // The shade rises and falls between 0 and 15 over 128 clock units: clock 60 gives 15,
        // clock 64 gives 16 turned into 31 - 16 = 15, and clock 124 gives 0.
        int32 d = (game_clock >> 2) & 31;
        if (game_clock & 64) d = 31 - d;
        ASSERT_EQ(sectors[sc.w1].floor_shade, d);
        ASSERT_EQ(sectors[sc.w2].ceil_shade, d);
        ASSERT_EQ(walls[sectors[sc.w1].first_wall + 2].shade, d);
    }
}

TEST(Slime, TheFloorScrollsAndAWaderSinksAndIsPushed) {
    MapWriter m;
    room(m, 0, 0, 4096, 4096);
    const int s = room(m, 4096, 0, 8192, 4096);
    m.sectors[(size_t)s].tag_lo = 4;
    mapsetstart(m, 6144, 2048, -8192, 0);
    gamestart(m, "slime.map");
    ASSERT_EQ(slime_count, 1);
    int32 x = players[0].x, y = players[0].y;
    // The packets are empty, so any change of x or y comes from the slime and not from walking.
    sceneticks(60);
    for (int t = 0; t < 20; t++) {
        scenetick();
        // The cast wraps the offset at 256: clock 1028 gives 257, stored as 1.
        EXPECT_EQ(sectors[s].floor_panx, (uint8)(game_clock >> 2));
        EXPECT_EQ(sectors[s].floor_pany, (uint8)(game_clock >> 2));
    }
    // The eye starts at -8192 and must have dropped beyond -6144; its resting height would be
    // -2048.
    EXPECT_GT(players[0].z, -8192 + 2048) << "the eye sinks toward 2048 above the floor";
    EXPECT_LT(players[0].x, x);
    EXPECT_LT(players[0].y, y);
}

TEST(SurfaceAnimation, ScrollingWallsAndSpinningSprites) {
    MapWriter m;
    const int a = room(m, 0, 0, 2048, 2048);
    const int b = room(m, 2048, 0, 4096, 2048);
    m.sectors[(size_t)b].tag_lo = 11;
    const int vw = m.sectors[(size_t)a].first_wall;
    m.walls[(size_t)vw].tag_lo = 1;
    const int spin = mapaddsprite(m, 512, 512, 3);
    m.sprites[(size_t)spin].tag_lo = 3;
    // Starting at 2040 makes the very first step wrap: 2040 + 12 = 2052, which becomes 4.
    m.sprites[(size_t)spin].angle = 2040;
    mapsetstart(m, 1024, 1024, -8192, 0);
    gamestart(m, "scroll.map");
    for (int t = 1; t <= 10; t++) {
        scenetick();
        for (int w = sectors[b].first_wall; w < sectors[b].first_wall + sectors[b].wall_count; w++)
            ASSERT_EQ(walls[w].pan_x, (uint8)(game_clock >> 2));
        // This equals 255 minus the low clock byte, so the wall scrolls the opposite way: clock 4
        // gives 251.
        ASSERT_EQ(walls[vw].pan_y, (uint8) ~(game_clock & 255));
        ASSERT_EQ(sprites[spin].angle, (2040 + 12 * t) & 2047);
    }
}

} // namespace
