// Doors: each kind opens and closes when worked, blocks the player while closed and lets the
// player through once open.
#include <gtest/gtest.h>

#include "engine/geometry/clip.h"
#include "engine/geometry/geometry.h"
#include "game/sectors/animvalue.h"
#include "game/sectors/effects.h"
#include "game/player/player.h"
#include "tests/common/play.h"

namespace {

// Room A (x 0..2048), the door (2048..2304) and room B (2304..4352), all 1024 deep; the player
// stands in A facing the door.
int doorcorridor(MapWriter& m, int tag, int32 door_ceil, int32 door_floor) {
    room(m, 0, 0, 2048, 1024);
    const int d = room(m, 2048, 0, 2304, 1024, door_ceil, door_floor);
    room(m, 2304, 0, 4352, 1024);
    // The tag has to be set in the writer before gamestart, which takes the map from it.
    m.sectors[(size_t)d].tag_lo = (int16)tag;
    mapsetstart(m, 1024, 512, ROOM_FLOOR - 8192, 0);
    return d;
}

// Walks toward +x for a while and says whether the player got through the doorway.
bool walksthrough() {
    sceneticks(120, walkforward());
    // The centre must be 128 inside room B, past x 2432, so a player stopped in the doorway does
    // not count as through.
    return players[0].x > 2304 + 128;
}

// Heights of one door kind, shut and open. Smaller z is higher, and a shut door has its ceiling
// and floor at the same z, which leaves no gap.
struct HeightDoor {
    int tag;
    int32 closed_ceil, closed_floor, open_ceil, open_floor;
};

class HeightDoorTest : public testing::TestWithParam<HeightDoor> {};

TEST_P(HeightDoorTest, OpensToTheNeighboursClosesAgainAndBlocksWhileClosed) {
    const HeightDoor k = GetParam();
    MapWriter m;
    const int d = doorcorridor(m, k.tag, k.closed_ceil, k.closed_floor);
    gamestart(m, "heightdoor.map");
    sceneticks(60, walkforward());
    EXPECT_LT(players[0].x, 2048) << "a closed door lets the player through";
    // Goes back to the start, so the later walk covers the whole way through the door.
    playerplace(1024, 512);

    sectoractivate(d);
    sceneticks(60);
    EXPECT_EQ(sectors[d].ceil_z, k.open_ceil);
    EXPECT_EQ(sectors[d].floor_z, k.open_floor);
    // No animation may be left, which shows that the door has come to rest and is not just passing
    // the open heights.
    EXPECT_EQ(animation_count, 0);
    EXPECT_TRUE(walksthrough());

    // The walk has left the player in room B, clear of the door, before it closes.
    sectoractivate(d);
    sceneticks(60);
    EXPECT_EQ(sectors[d].ceil_z, k.closed_ceil);
    EXPECT_EQ(sectors[d].floor_z, k.closed_floor);
}

// Tag 6 lifts the ceiling off the floor, tag 7 lowers the floor from the ceiling, and tag 8 parts
// both from -8192, halfway in between.
INSTANTIATE_TEST_SUITE_P(Kinds, HeightDoorTest,
                         testing::Values(HeightDoor{6, 0, 0, ROOM_CEIL, 0},
                                         HeightDoor{7, ROOM_CEIL, ROOM_CEIL, ROOM_CEIL, 0},
                                         HeightDoor{8, -8192, -8192, ROOM_CEIL, 0}));

TEST(HeightDoor, CeilingRisesAtSixAcceleratingBySixAndASecondUseReversesSilently) {
    MapWriter m;
    const int d = doorcorridor(m, 6, 0, 0);
    gamestart(m, "tag6.map");
    sectoractivate(d);
    for (int t = 1; t <= 4; t++) {
        scenetick();
        // Tick t moves 3 x 6t = 18t, and the sum of these is 9t(t + 1): 18, 54, 108, 180.
        EXPECT_EQ(sectors[d].ceil_z, -9 * t * (t + 1)) << "tick " << t;
    }
    // Used while still moving, the door must turn its one animation round rather than add a
    // second.
    sectoractivate(d);
    ASSERT_EQ(animation_count, 1);
    EXPECT_EQ(animations[0].goal, 0);
    EXPECT_EQ(animations[0].velocity, 0);
    scenetick();
    EXPECT_EQ(sectors[d].ceil_z, -180) << "the reversed door starts again from rest";
    sceneticks(30);
    EXPECT_EQ(sectors[d].ceil_z, 0);
}

TEST(HeightDoor, ADoorWithNothingToOpenToStaysShut) {
    MapWriter m;
    // The shut sector is the whole map, so there is no neighbour to take an open height from and
    // no animation may start.
    const int d = room(m, 0, 0, 1024, 1024, 0, 0);
    m.sectors[(size_t)d].tag_lo = 6;
    mapsetstart(m, 512, 512, 0, 0);
    gamestart(m, "lonedoor.map");
    sectoractivate(d);
    EXPECT_EQ(animation_count, 0);
}

// Sliding door halves in the doorway x 2048..2304, 32 thick about x = 2176, meeting at the
// centre (2176, 512). Tag 9 halves end in a point; tag 16 halves end in a flat edge tagged 6.
std::vector<MapPoint> slidingoutline(int tag) {
    // The halves are the notches left out of the outline between x 2160 and 2192. The point (2176,
    // 512) is listed twice, once for each half, so the halves touch when shut and can still move
    // apart.
    if (tag == 9)
        return {{2048, 0},   {2160, 0},   {2160, 480},  {2176, 512},  {2192, 480},
                {2192, 0},   {2304, 0},   {2304, 1024}, {2192, 1024}, {2192, 544},
                {2176, 512}, {2160, 544}, {2160, 1024}, {2048, 1024}};
    // Here the halves meet along y 512, and the edge from x 2160 to 2192 is listed once in each
    // direction, one wall for each half.
    return {{2048, 0},   {2160, 0},   {2160, 480},  {2160, 512},  {2192, 512}, {2192, 480},
            {2192, 0},   {2304, 0},   {2304, 1024}, {2192, 1024}, {2192, 544}, {2192, 512},
            {2160, 512}, {2160, 544}, {2160, 1024}, {2048, 1024}};
}

class SlidingDoorTest : public testing::TestWithParam<int> {};

TEST_P(SlidingDoorTest, HalvesSlideIntoTheJambsAndBackToTheCentre) {
    const int tag = GetParam();
    MapWriter m;
    room(m, 0, 0, 2048, 1024);
    const int d = mapaddsector(m, slidingoutline(tag), ROOM_CEIL, ROOM_FLOOR);
    room(m, 2304, 0, 4352, 1024);
    m.sectors[(size_t)d].tag_lo = (int16)tag;
    if (tag == 16) {
        // Finds the two walls with both ends at y 512, the flat edges of the halves; the rooms
        // have corners only at y 0 and 1024.
        for (int w = 0; w < (int)m.walls.size(); w++) {
            const Wall& a = m.walls[(size_t)w];
            const Wall& b = m.walls[(size_t)a.next_point];
            if (a.y == 512 && b.y == 512) m.walls[(size_t)w].tag_lo = 6;
        }
    }
    mapsetstart(m, 1024, 512, -8192, 0);
    gamestart(m, "sliding.map");
    sceneticks(60, walkforward());
    EXPECT_LT(players[0].x, 2160) << "the closed halves let the player through";
    playerplace(1024, 512);
    // Taken while the door is shut and before its first use, as the state that closing has to
    // bring back.
    const uint64 closed = geometryhash();

    sectoractivate(d);
    sceneticks(60);
    // Each half is folded against its jamb, its point or edge 32 out.
    for (int w = sectors[d].first_wall; w < sectors[d].first_wall + sectors[d].wall_count; w++) {
        // Leaves out the doorway's corners at x 2048 and 2304, which do not belong to the halves.
        if (walls[w].x < 2160 || walls[w].x > 2192) continue;
        EXPECT_TRUE(walls[w].y <= 32 || walls[w].y >= 992) << "a half still stands at y " << walls[w].y;
    }
    // Each half slides 480: its end goes from y 512 to 32 or to 992. Finding points at exactly
    // these places shows that the halves kept their shape, which the range check above would not.
    const std::vector<MapPoint> ends =
        tag == 9 ? std::vector<MapPoint>{{2176, 32}, {2176, 992}}
                 : std::vector<MapPoint>{{2160, 32}, {2192, 32}, {2160, 992}, {2192, 992}};
    for (const MapPoint& e : ends) EXPECT_NE(worldwallat(d, e.x, e.y), -1) << e.x << ", " << e.y;
    EXPECT_TRUE(walksthrough());

    sectoractivate(d);
    sceneticks(60);
    EXPECT_EQ(geometryhash(), closed) << "closing restores every point";
}

INSTANTIATE_TEST_SUITE_P(Kinds, SlidingDoorTest, testing::Values(9, 16));

// A swinging leaf in the swing sector x 2048..3328: a solid block 32 thick, hinged at
// (2096, 8), spanning the doorway from room A when closed.
struct SwingScene {
    int door_sector;
    // The wall that starts at the hinge point; the game must list it first among the leaf's walls.
    int hinge_wall;
};

SwingScene swingscene(MapWriter& m, int32 start_x, int32 start_y) {
    room(m, 0, 0, 2048, 1024);
    // The second rectangle is a hole in the sector, the solid leaf. It stops 8 short of the
    // sector's edge at both ends, so the two outlines share no points.
    const int d = mapaddsector(m, {rectangle(2048, 0, 3328, 1024), rectangle(2064, 8, 2096, 1016)}, ROOM_CEIL,
                               ROOM_FLOOR);
    room(m, 3328, 0, 5376, 1024);
    m.sectors[(size_t)d].tag_lo = 13;
    const int h = wallat(m, d, 2096, 8);
    m.walls[(size_t)h].tag_lo = 4;
    mapsetstart(m, start_x, start_y, -8192, 0);
    return {d, h};
}

TEST(SwingDoor, TurnsAQuarterTurnTwelveUnitsATickIntoItsSectorAndBack) {
    MapWriter m;
    const SwingScene sc = swingscene(m, 1024, 512);
    gamestart(m, "swing.map");
    ASSERT_EQ(swing_door_count, 1);
    const SwingDoor& d = swing_doors[0];
    // Turning the other way would sweep the leaf into room A.
    EXPECT_EQ(d.open_angle, 1536);
    EXPECT_EQ(d.walls[0], sc.hinge_wall);
    sceneticks(60, walkforward());
    EXPECT_LT(players[0].x, 2064) << "the closed leaf lets the player through";
    playerplace(1024, 512);

    sectoractivate(sc.door_sector);
    for (int t = 1; t <= 50; t++) {
        scenetick();
        // A full turn is 2048, so the angle falls from 2048 by 12 a tick: 1544 after 42 ticks. The
        // next step would pass the quarter turn at 516, so tick 43 stops at 1536.
        const int16 want = (int16)(t * 12 < 512 ? (2048 - t * 12) & 2047 : 1536);
        ASSERT_EQ(d.angle, want) << "tick " << t;
        // Point 0 is the hinge. The others must equal their start points turned by the whole
        // angle, so rounding cannot build up from tick to tick.
        for (int i = 1; i < d.point_count; i++) {
            int32 x, y;
            rotateabout(2096, 8, d.start_x[i], d.start_y[i], d.angle, &x, &y);
            ASSERT_EQ(walls[d.walls[i]].x, x);
            ASSERT_EQ(walls[d.walls[i]].y, y);
        }
    }
    EXPECT_EQ(d.velocity, 0);
    EXPECT_EQ(walls[d.walls[0]].x, 2096) << "the hinge stays";
    EXPECT_TRUE(walksthrough());

    // Takes the player out of the leaf's way, since a player in its path would turn it back.
    playerplace(1024, 512);
    sectoractivate(sc.door_sector);
    sceneticks(50);
    EXPECT_EQ(d.angle, 0);
    for (int i = 0; i < d.point_count; i++) EXPECT_EQ(walls[d.walls[i]].x, d.start_x[i]);
}

TEST(SwingDoor, BacksOffFromAPlayerInItsWayAndShutsAgain) {
    MapWriter m;
    // The player stands about 846 from the hinge and the leaf is 1008 long, so the opening leaf
    // has to meet the player.
    const SwingScene sc = swingscene(m, 2700, 600);
    gamestart(m, "swingblock.map");
    const SwingDoor& d = swing_doors[0];
    sectoractivate(sc.door_sector);
    bool reversed = false;
    for (int t = 0; t < 100; t++) {
        scenetick();
        // Opening lowers the angle, so a velocity above zero means the leaf is on its way back.
        if (d.velocity > 0) reversed = true;
        // Checked on every tick for every wall of the leaf: it has to turn back before it touches
        // the player's box, not after.
        for (int i = 0; i < d.point_count; i++)
            ASSERT_EQ(boxtoucheswall(players[0].x, players[0].y, 128, d.walls[i]), 0) << "tick " << t;
    }
    EXPECT_TRUE(reversed);
    // Even a full swing out and back takes 86 ticks, so after 100 the leaf must be at rest and
    // shut.
    EXPECT_EQ(d.velocity, 0);
    EXPECT_EQ(d.angle, 0);
}

} // namespace
