// Platforms, rotating sectors and trains: what moves, by how much each tick, and what rides.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/geometry/geometry.h"
#include "engine/world/tables.h"
#include "game/sectors/animvalue.h"
#include "game/sectors/effects.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "tests/common/play.h"

namespace {

// A 1024-square platform (x, y 1024..2048) inside a 4096-square hall; the lead wall starts at
// (lead_x, lead_y), or none is tagged when lead_x < 0.
int platformscene(MapWriter& m, int32 lead_x, int32 lead_y) {
    const std::vector<MapPoint> outline = {
        {1024, 1024}, {1536, 1024}, {2048, 1024}, {2048, 2048}, {1024, 2048}};
    mapaddsector(m, {rectangle(0, 0, 4096, 4096), outline}, ROOM_CEIL, ROOM_FLOOR);
    const int p = mapaddsector(m, outline, ROOM_CEIL, -1024);
    m.sectors[(size_t)p].tag_lo = 12;
    if (lead_x >= 0) m.walls[(size_t)wallat(m, p, lead_x, lead_y)].tag_lo = 3;
    mapsetstart(m, 1536, 1536, -1024 - 8192, 0);
    return p;
}

struct Lead {
    int32 x, y;
    int16 step_x, step_y;
};

class PlatformLeadTest : public testing::TestWithParam<Lead> {};

TEST_P(PlatformLeadTest, TheLeadingCornerSetsTheFirstDirection) {
    const Lead k = GetParam();
    MapWriter m;
    platformscene(m, k.x, k.y);
    gamestart(m, "lead.map");
    ASSERT_EQ(platform_count, 1);
    EXPECT_EQ(platforms[0].step_x, k.step_x);
    EXPECT_EQ(platforms[0].step_y, k.step_y);
}

// Without a tagged wall the first wall's point leads; a point in an edge's middle moves the
// platform along one axis only.
INSTANTIATE_TEST_SUITE_P(Corners, PlatformLeadTest,
                         testing::Values(Lead{1024, 1024, -16, -16}, Lead{2048, 2048, 16, 16},
                                         Lead{2048, 1024, 16, -16}, Lead{1536, 1024, 0, -16}));

TEST(Platform, WithoutALeadingWallItsFirstWallsPointLeads) {
    MapWriter m;
    const int p = platformscene(m, -1, -1);
    gamestart(m, "nolead.map");
    const int16 fw = sectors[p].first_wall;
    const int32 x0 = walls[fw].x, y0 = walls[fw].y;
    EXPECT_EQ(platforms[0].step_x, x0 == 1024 ? -16 : x0 == 2048 ? 16 : 0);
    EXPECT_EQ(platforms[0].step_y, y0 == 1024 ? -16 : 16);
    sceneticks(3);
    EXPECT_EQ(walls[fw].x, x0 + 3 * platforms[0].step_x);
    EXPECT_EQ(walls[fw].y, y0 + 3 * platforms[0].step_y);
}

TEST(Platform, CarriesThePlayerBouncesOffTheHallAndBobs) {
    MapWriter m;
    const int p = platformscene(m, 2048, 2048);
    gamestart(m, "lift.map");
    const Platform& pf = platforms[0];
    const int16 fw = sectors[p].first_wall;
    // Bounds keep the whole platform inside the hall's box.
    EXPECT_EQ(pf.low_x, walls[fw].x - 1024);
    EXPECT_EQ(pf.high_x, 4096 + walls[fw].x - 2048);
    const int32 x0 = walls[fw].x, y0 = walls[fw].y;
    const int32 px0 = players[0].x, py0 = players[0].y;
    for (int t = 1; t <= 20; t++) {
        scenetick();
        ASSERT_EQ(walls[fw].x, x0 + 16 * t);
        ASSERT_EQ(walls[fw].y, y0 + 16 * t);
        ASSERT_EQ(players[0].x, px0 + 16 * t) << "tick " << t;
        ASSERT_EQ(players[0].y, py0 + 16 * t);
        ASSERT_EQ(players[0].sector, p);
        ASSERT_EQ(sectors[p].floor_z, -1024 + (sine_table[(game_clock & 127) * 16] >> 3));
    }
    // The hall's inner loop moves with the platform.
    const int16 outer_wall = walls[fw].other_wall;
    ASSERT_GE(outer_wall, 0);
    EXPECT_EQ(walls[walls[outer_wall].next_point].x, walls[fw].x);
    // The platform's far corner meets the hall's edge after 128 ticks and comes back.
    int32 highest = 0;
    for (int t = 0; t < 200; t++) {
        scenetick();
        int32 right = 0;
        for (int w = sectors[p].first_wall; w < sectors[p].first_wall + sectors[p].wall_count; w++)
            right = std::max(right, walls[w].x);
        highest = std::max(highest, right);
    }
    EXPECT_EQ(highest, 4096);
    EXPECT_EQ(pf.step_x, -16);
    EXPECT_EQ(pf.step_y, -16);
}

TEST(RotatingSector, TurnsItsPointsAboutTheMiddleOfItsBox) {
    MapWriter m;
    // An extra point on the top edge: the box's middle (2048, 2048) stays the centre.
    const std::vector<MapPoint> spinner = {
        {1536, 1536}, {1800, 1536}, {2560, 1536}, {2560, 2560}, {1536, 2560}};
    mapaddsector(m, {rectangle(0, 0, 4096, 4096), spinner}, ROOM_CEIL, ROOM_FLOOR);
    const int r = mapaddsector(m, spinner, ROOM_CEIL, ROOM_FLOOR);
    m.sectors[(size_t)r].tag_lo = 14;
    mapsetstart(m, 512, 512, -8192, 0);
    gamestart(m, "rotate.map");
    ASSERT_EQ(rotator_count, 1);
    EXPECT_EQ(rotators[0].centre_x, 2048);
    EXPECT_EQ(rotators[0].centre_y, 2048);
    const Sector& sec = sectors[r];
    for (int t = 1; t <= 200; t++) {
        scenetick();
        for (int k = 0; k < sec.wall_count; k++) {
            int32 x, y;
            rotateabout(2048, 2048, rotators[0].start_x[k], rotators[0].start_y[k], (int16)((-12 * t) & 2047),
                        &x, &y);
            const Wall& w = walls[sec.first_wall + k];
            ASSERT_EQ(w.x, x) << "tick " << t << " point " << k;
            ASSERT_EQ(w.y, y);
            // The hall's matching point moved too.
            const Wall& o = walls[walls[w.other_wall].next_point];
            ASSERT_EQ(o.x, x);
            ASSERT_EQ(o.y, y);
        }
    }
}

// A track (x 0..8192, y 0..1024) with stops at x 1024 and 6144 on its top edge, and a car
// (x 512..1536) whose marker point (1024, 256) starts at the first stop. A door elsewhere
// shares the train's tag_hi, so each activation of the tag starts it moving.
struct TrainScene {
    int track, car, door;
};

TrainScene trainscene(MapWriter& m) {
    const std::vector<MapPoint> car = {{512, 256}, {1024, 256}, {1536, 256}, {1536, 768}, {512, 768}};
    const int track = mapaddsector(
        m, {{{0, 0}, {1024, 0}, {6144, 0}, {8192, 0}, {8192, 1024}, {0, 1024}}, car}, ROOM_CEIL, ROOM_FLOOR);
    const int c = mapaddsector(m, car, ROOM_CEIL, -512);
    room(m, 0, 4096, 1024, 5120);
    const int door = room(m, 1024, 4096, 1280, 5120, 0, 0);
    m.sectors[(size_t)track].tag_lo = 15;
    m.sectors[(size_t)track].tag_hi = 7;
    m.sectors[(size_t)door].tag_lo = 6;
    m.sectors[(size_t)door].tag_hi = 7;
    for (MapPoint stop : {MapPoint{1024, 0}, MapPoint{6144, 0}, MapPoint{1024, 256}})
        m.walls[(size_t)wallat(m, track, stop.x, stop.y)].tag_lo = 5;
    mapaddsprite(m, 700, 400, 3);
    mapsetstart(m, 1200, 512, -512 - 8192, 0);
    return {track, c, door};
}

TEST(Train, WaitsAtAStopTriggersItsTagThenCarriesItsCarsAndRiders) {
    MapWriter m;
    const TrainScene sc = trainscene(m);
    gamestart(m, "train.map");
    ASSERT_EQ(train_count, 1);
    const Train& t = trains[0];
    EXPECT_EQ(t.stop_count, 2);
    EXPECT_EQ(t.stops[0], 1024);
    EXPECT_EQ(t.stops[1], 6144);
    EXPECT_EQ(t.position, 1024);
    ASSERT_EQ(t.sector_count, 2);
    EXPECT_EQ(t.sectors[1], sc.car);
    const int cw = sectors[sc.car].first_wall;
    const int32 car_x0 = walls[cw].x, rider_x0 = players[0].x;
    int sprite = sector_sprite_head[sc.car];
    ASSERT_GE(sprite, 0);
    const int32 sprite_x0 = sprites[sprite].x;

    // Ticks on which the door was set moving: arrival, 200 ticks later, arrival at the next stop.
    std::vector<int> door_starts;
    int leave = -1, arrive = -1;
    bool door_moving = false;
    for (int k = 1; k <= 500; k++) {
        scenetick();
        const bool moving = animationfind(sectorceilref(sc.door)) >= 0;
        if (moving && !door_moving) door_starts.push_back(k);
        door_moving = moving;
        if (leave < 0 && t.position != 1024) leave = k;
        if (leave > 0 && arrive < 0 && std::abs(t.velocity) <= 2 &&
            std::abs(t.stops[1] - t.position) < 2048) {
            arrive = k;
            EXPECT_LE(std::abs(t.stops[1] - t.position), 48);
            EXPECT_EQ(t.wait, TRAIN_WAIT - 3);
        }
        ASSERT_EQ(walls[cw].x - car_x0, t.position - 1024) << "tick " << k;
        ASSERT_EQ(sprites[sprite].x - sprite_x0, t.position - 1024);
        ASSERT_EQ(players[0].x - rider_x0, t.position - 1024) << "the rider stays with the car";
    }
    // The timer runs out after 241 ticks; the train then gathers speed (moving once above 2).
    EXPECT_EQ(leave, 245);
    ASSERT_GT(arrive, leave);
    EXPECT_EQ(door_starts, (std::vector<int>{1, 201, arrive}));
    // On the 241st tick of waiting (counting the arrival) it turns back toward the first stop.
    sceneticks(arrive + 239 - 500);
    EXPECT_EQ(t.goal, 1);
    scenetick();
    EXPECT_EQ(t.goal, 0);
}

} // namespace
