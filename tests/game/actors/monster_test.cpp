// Monsters in headless scenes: one that sees the player chases and shoots it, one that cannot
// see never shoots, dormant ones wake only for a visible player in front of them, none walks
// off a ledge, and the same scene always ends in the same world.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/geometry/geometry.h"
#include "game/actors/actor.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "game/loop/record.h"
#include "tests/game/actors/scene.h"
#include "tests/common/world.h"

namespace {

// A hall (0..8192 square) with a pit east of it 16384 deep, and a closed cell south of it
// that shares no portal with the hall.
MapWriter hall() {
    MapWriter m;
    mapaddsector(m, {{0, 0}, {8192, 0}, {8192, 8192}, {0, 8192}}, -32768, 0);
    mapaddsector(m, rectangle(8192, 0, 10240, 8192), -32768, 16384);
    mapaddsector(m, rectangle(0, 9216, 8192, 12288), -32768, 0);
    return m;
}
enum { HALL, PIT, CELL };

// Runs ticks and reports whether a projectile of `owner` ever flew.
bool runwatchingshots(int ticks, int owner, int32* nearest = nullptr, int monster = -1) {
    bool shot = false;
    for (int t = 0; t < ticks; t++) {
        sceneticks(1);
        for (int i : scenelist(STAT_PROJECTILE)) shot |= sprites[i].owner == owner;
        if (nearest && monster >= 0) {
            const int32 d =
                std::abs(sprites[monster].x - players[0].x) + std::abs(sprites[monster].y - players[0].y);
            if (d < *nearest) *nearest = d;
        }
    }
    return shot;
}

TEST(Monster, SeeingThePlayerItChasesAndShoots) {
    scenestart(hall(), {{1000, 1000, 0}});
    const int m = scenemonster(7000, 1000, 1024, STAT_AWAKE);
    int32 nearest = 6000;
    EXPECT_TRUE(runwatchingshots(1200, m, &nearest, m));
    EXPECT_LT(nearest, 4000) << "the monster never came closer";
    EXPECT_TRUE(players[0].health < 100 || players[0].deaths > 0) << "no shot ever hit the player";
}

TEST(Monster, OneThatCannotSeeThePlayerNeverShoots) {
    scenestart(hall(), {{1000, 1000, 0}});
    const int m = scenemonster(4000, 10000, 1536, STAT_AWAKE);
    EXPECT_FALSE(runwatchingshots(1200, m));
    EXPECT_EQ(players[0].health, 100);
    EXPECT_EQ(sprites[m].sector, CELL);
}

TEST(Monster, DormantWakesOnlyForAVisiblePlayerInFront) {
    struct Case {
        const char* what;
        int32 x, y;
        int16 angle;
        bool wakes;
    } cases[] = {
        {"facing the player", 5000, 1000, 1024, true},
        {"facing away", 5000, 1000, 0, false},
        {"player at its side", 1000, 5000, 0, true}, // exactly across its facing: in front
        {"in the closed cell", 1000, 10000, 1536, false},
    };
    for (const Case& c : cases) {
        scenestart(hall(), {{1000, 1000, 0}});
        const int m = scenemonster(c.x, c.y, c.angle, STAT_DORMANT);
        sceneticks(64);
        EXPECT_EQ(sprites[m].status, c.wakes ? STAT_AWAKE : STAT_DORMANT) << c.what;
        if (!c.wakes) {
            EXPECT_EQ(sprites[m].x, c.x) << c.what << ": a dormant monster stands still";
        }
    }
}

TEST(Monster, NeverWalksOffALedge) {
    // Awake beside the pit, walking straight at it, with the player far away behind it. It may
    // lean over the edge by its own radius, as long as the ledge is under it.
    scenestart(hall(), {{200, 7800, 0}});
    const int m = scenemonster(7800, 4000, 0, STAT_AWAKE);
    const int32 z = sprites[m].z, reach = 8192 + sprites[m].clip_radius * 4;
    bool turned = false;
    for (int t = 0; t < 800; t++) {
        sceneticks(1);
        ASSERT_EQ(sprites[m].z, z) << "tick " << t;
        ASSERT_LE(sprites[m].x, reach) << "tick " << t;
        turned |= sprites[m].angle != 0;
    }
    EXPECT_TRUE(turned);
}

TEST(Monster, SameSceneSameWorld) {
    const auto play = [](uint32 seed) {
        scenestart(hall(), {{1000, 1000, 0}, {2000, 6000, 512}});
        scenemonster(7000, 1000, 1024, STAT_AWAKE);
        scenemonster(6000, 6000, 1024, STAT_DORMANT);
        scenemonster(3000, 3000, 0, STAT_AWAKE);
        random_seed = seed;
        sceneticks(900, InputPacket{20, 0, 3, 0, 0});
        return worldhash();
    };
    const uint64 a = play(17);
    EXPECT_EQ(play(17), a);
    EXPECT_NE(play(18), a);
}

} // namespace
