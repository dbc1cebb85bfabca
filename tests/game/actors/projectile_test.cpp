// Projectiles in headless scenes: a heavy shot explodes on a wall and hurts what it sees in
// range, a bouncing bomb goes off once it has slowed down, homing shots steer only toward what
// they see, and a shot that bounced can hit its own shooter.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/geometry/clip.h"
#include "engine/geometry/geometry.h"
#include "game/actors/actor.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "game/sectors/effects.h"
#include "tests/game/actors/scene.h"
#include "tests/common/world.h"

namespace {

// A room 0..8192 square with a solid pillar at x 2500..3000, y 2000..3000.
MapWriter room() {
    MapWriter m;
    mapaddsector(m, {rectangle(0, 0, 8192, 8192), rectangle(2500, 2000, 3000, 3000)}, -32768, 0);
    return m;
}

int westwall() {
    for (int w = sectors[0].first_wall; w < sectors[0].first_wall + sectors[0].wall_count; w++)
        if (walls[w].x == 0 && walls[walls[w].next_point].x == 0) return w;
    return -1;
}

// Runs until no projectile is left (at most `limit` ticks); the ticks it took.
int rununtilquiet(int limit) {
    for (int t = 1; t <= limit; t++) {
        sceneticks(1);
        if (scenelist(STAT_PROJECTILE).empty()) return t;
    }
    return -1;
}

TEST(Projectile, HeavyShotExplodesOnAWallAndHurtsWhatItSeesInRange) {
    scenestart(room(), {{1000, 2500, 1024}});
    // Dormant monsters facing away, so they stay where they are: one in range and in sight,
    // one in range behind the pillar, one out of range.
    const int near = scenemonster(1500, 1500, 0, STAT_DORMANT);
    const int hidden = scenemonster(3200, 2500, 0, STAT_DORMANT);
    const int far = scenemonster(5000, 2500, 0, STAT_DORMANT);
    const int creature = scenesprite(600, 3200, TILE_CREATURE, STAT_CREATURE);
    sprites[creature].tag_lo = 96; // as map preparation leaves it
    const Player& pl = players[0];
    shoot(0, pl.x, pl.y, pl.z, pl.angle, 100, pl.sector, 3);
    ASSERT_EQ(scenelist(STAT_PROJECTILE).size(), 1u);
    ASSERT_GT(rununtilquiet(20), 0);
    EXPECT_EQ(scenelist(STAT_EXPLOSION).size(), 1u);
    EXPECT_EQ(scenelist(STAT_FRAGMENT).size(), 12u);
    EXPECT_LT(players[0].health, 100);
    EXPECT_GT(players[0].health, 0);
    EXPECT_EQ(sprites[near].tile, TILE_DEAD_MONSTER);
    EXPECT_EQ(sprites[near].status, STAT_VANISH);
    EXPECT_EQ(sprites[hidden].tile, TILE_MONSTER);
    EXPECT_EQ(sprites[far].tile, TILE_MONSTER);
    EXPECT_EQ(sprites[creature].status, STAT_DEBRIS);
    // The flash and the fragments burn out.
    sceneticks(40);
    EXPECT_TRUE(scenelist(STAT_EXPLOSION).empty());
    EXPECT_TRUE(scenelist(STAT_FRAGMENT).empty());
}

TEST(Projectile, PlainShotsWoundAndKillMonsters) {
    scenestart(room(), {{1000, 6000, 0}});
    const int m = scenemonster(2000, 6000, 1024, STAT_DORMANT);
    sprites[m].tag_lo = 20;
    const Player& pl = players[0];
    shoot(0, pl.x, pl.y, sprites[m].z, 0, 100, pl.sector, 1);
    ASSERT_GT(rununtilquiet(20), 0);
    EXPECT_EQ(sprites[m].tag_lo, 4); // a 64 x 64 shot takes 16
    EXPECT_TRUE(sprites[m].flags & SPR_TRANSLUCENT);
    shoot(0, pl.x, pl.y, sprites[m].z, 0, 100, pl.sector, 1);
    ASSERT_GT(rununtilquiet(20), 0);
    EXPECT_EQ(sprites[m].tile, TILE_DEAD_MONSTER);
    EXPECT_EQ(sprites[m].status, STAT_VANISH);
}

TEST(Projectile, InstantShotsHitThroughTheRayQuery) {
    // Weapon 0 aimed level at a monster: 10 off its health and a puff drawn back toward the
    // shooter from the hit point. The spread is random, so shoot until a shot lands.
    scenestart(room(), {{1000, 6000, 0}});
    const int m = scenemonster(2000, 6000, 1024, STAT_DORMANT);
    const Player& pl = players[0];
    int shots = 0;
    while (sprites[m].tag_lo == 128 && shots < 20) {
        shoot(0, pl.x, pl.y, sprites[m].z, 0, 100, pl.sector, 0);
        shots++;
    }
    ASSERT_EQ(sprites[m].tag_lo, 118);
    const std::vector<int> puffs = scenelist(STAT_PUFF);
    ASSERT_FALSE(puffs.empty());
    EXPECT_LT(sprites[puffs.back()].x, 2000) << "the puff is drawn back toward the shooter";
}

TEST(Projectile, BouncingBombExplodesOnceItHasSlowedDown) {
    scenestart(room(), {{1000, 6000, 0}});
    const int b = scenesprite(4000, 4000, TILE_BOMB, STAT_PROJECTILE);
    Sprite& s = sprites[b];
    s.flags = SPR_CENTERED;
    s.clip_radius = 12;
    s.z = -1000;
    s.vel_x = 30; // speed squared 900: it swells and slows by one unit per step
    sceneticks(2);
    EXPECT_EQ(sprites[b].repeat_x, 98304 / (900 + 2048)); // swollen by its speed
    EXPECT_EQ(sprites[b].vel_x, 29);
    // From 29 down to 22 (484 < 512), one unit every second tick, then it goes off.
    int ticks = 0;
    while (!scenelist(STAT_PROJECTILE).empty() && ticks < 100) {
        const uint8 before = sprites[b].repeat_x;
        sceneticks(1);
        ticks++;
        if (!scenelist(STAT_PROJECTILE).empty()) {
            EXPECT_GE(sprites[b].repeat_x, before);
        }
    }
    // Eight steps, one every second tick.
    EXPECT_GE(ticks, 15);
    EXPECT_LE(ticks, 16);
    EXPECT_EQ(scenelist(STAT_EXPLOSION).size(), 1u);
}

TEST(Projectile, HomingShotSteersOnlyTowardWhatItSees) {
    // Nothing to see: its velocity stays as fired.
    scenestart(room(), {{1000, 6000, 0}});
    const Player& pl = players[0];
    shoot(0, pl.x, pl.y, pl.z, 0, 100, pl.sector, 4);
    const int h = scenelist(STAT_PROJECTILE).at(0);
    const int16 vx = sprites[h].vel_x, vy = sprites[h].vel_y;
    sceneticks(6);
    EXPECT_EQ(sprites[h].vel_x, vx);
    EXPECT_EQ(sprites[h].vel_y, vy);
    // A visible monster off to the side pulls it round; the speed stays about 512.
    scenestart(room(), {{1000, 6000, 0}});
    const int m = scenemonster(5000, 6800, 0, STAT_DORMANT); // facing away: it stays put
    shoot(0, pl.x, pl.y, sprites[m].z, 0, 100, pl.sector, 4);
    const int g = scenelist(STAT_PROJECTILE).at(0);
    sceneticks(4);
    EXPECT_GT(sprites[g].vel_y, 0);
    const int64 len2 =
        (int64)sprites[g].vel_x * sprites[g].vel_x + (int64)sprites[g].vel_y * sprites[g].vel_y;
    EXPECT_NEAR(std::sqrt((double)len2), 512, 16);
    EXPECT_EQ(sprites[g].angle, vecangle(sprites[g].vel_x, sprites[g].vel_y));
    ASSERT_GT(rununtilquiet(60), 0);
    // The hit drains (64 * 64 * 3) >> 9 = 24 to the shooter and does 16 of damage besides.
    EXPECT_EQ(sprites[m].tag_lo, 128 - 24 - 16);
    EXPECT_EQ(players[0].health, 100 + 24);
}

TEST(Projectile, AfterABounceAShotCanHitItsShooter) {
    scenestart(room(), {{1000, 6000, 1024}});
    walls[westwall()].tag_lo = WALL_BOUNCE_TAG;
    const Player& pl = players[0];
    shoot(0, pl.x, pl.y, pl.z, 1024, 100, pl.sector, 1);
    const int s = scenelist(STAT_PROJECTILE).at(0);
    EXPECT_EQ(sprites[s].owner, PLAYER_OWNER_BASE);
    bool bounced = false;
    for (int t = 0; t < 30 && !scenelist(STAT_PROJECTILE).empty(); t++) {
        sceneticks(1);
        if (!scenelist(STAT_PROJECTILE).empty() && sprites[s].owner == -1) {
            bounced = true;
            EXPECT_GT(sprites[s].vel_x, 0);
        }
    }
    EXPECT_TRUE(bounced);
    EXPECT_TRUE(scenelist(STAT_PROJECTILE).empty());
    EXPECT_EQ(players[0].health, 100 - 16);
}

TEST(Projectile, FloorsAndBumpersTurnShotsBack) {
    struct Case {
        const char* what;
        int32 horizon;
        int16 bumper_flags; // -1: no bumper
        bool down_turns_up, back_turns_west;
    } cases[] = {
        {"fired at the floor", 0, -1, true, false},
        {"at a face bumper", 100, SPR_STOPRAYS, false, true},
        {"at a wall bumper", 100, SPR_STOPRAYS | SPR_WALL, false, true},
    };
    for (const Case& c : cases) {
        scenestart(room(), {{1000, 6000, 0}});
        if (c.bumper_flags >= 0) {
            const int b = scenesprite(2000, 6000, TILE_BUMPER, STAT_STATIC);
            sprites[b].flags = c.bumper_flags;
            sprites[b].angle = 1024; // a wall bumper facing the shooter
        }
        const Player& pl = players[0];
        shoot(0, pl.x, pl.y, pl.z, 0, c.horizon, pl.sector, 1);
        const int s = scenelist(STAT_PROJECTILE).at(0);
        bool bounced = false;
        for (int t = 0; t < 12 && !bounced; t++) {
            sceneticks(1);
            bounced = sprites[s].status == STAT_PROJECTILE && sprites[s].owner == -1;
        }
        ASSERT_TRUE(bounced) << c.what;
        if (c.down_turns_up) {
            EXPECT_LT(sprites[s].vel_z, 0) << c.what;
        }
        if (c.back_turns_west) {
            EXPECT_LT(sprites[s].vel_x, 0) << c.what;
        }
    }
}

TEST(Projectile, ShotsAtPlainWallsEnd) {
    // Without the bounce tag the same shot just ends at the wall; the shooter is unharmed.
    scenestart(room(), {{1000, 6000, 1024}});
    const Player& pl = players[0];
    shoot(0, pl.x, pl.y, pl.z, 1024, 100, pl.sector, 1);
    EXPECT_GT(rununtilquiet(20), 0);
    EXPECT_EQ(players[0].health, 100);
    EXPECT_TRUE(scenelist(STAT_EXPLOSION).empty());
}

TEST(Projectile, EnteringAWarpSectorWarpsIt) {
    // A warp pad east of the room sends a shot to its partner pad, west of a far room, facing
    // into that room.
    MapWriter m;
    mapaddsector(m, {{0, 0}, {8192, 0}, {8192, 5000}, {8192, 7000}, {8192, 8192}, {0, 8192}}, -32768, 0);
    const int pad = mapaddsector(m, rectangle(8192, 5000, 9216, 7000), -32768, 0);
    const int partner = mapaddsector(m, rectangle(19456, 5000, 20480, 7000), -32768, 0);
    const int far = mapaddsector(
        m, {{20480, 0}, {28672, 0}, {28672, 8192}, {20480, 8192}, {20480, 7000}, {20480, 5000}}, -32768, 0);
    for (int w : {pad, partner}) m.sectors[w].tag_lo = SECTOR_WARP_TAG, m.sectors[w].tag_hi = 1;
    scenestart(m, {{7000, 6000, 0}});
    warp_sectors[0] = (int16)pad, warp_sectors[1] = (int16)partner, warp_count = 2;
    const Player& pl = players[0];
    shoot(0, pl.x, pl.y, pl.z, 0, 100, pl.sector, 1);
    const int s = scenelist(STAT_PROJECTILE).at(0);
    int16 landed = -1;
    for (int t = 0; t < 16 && sprites[s].x < 19456; t++) {
        sceneticks(1);
        landed = sprites[s].sector;
    }
    EXPECT_EQ(landed, partner);
    EXPECT_EQ(sprites[s].y, 6000) << "in the middle of the partner pad";
    sceneticks(8);
    EXPECT_EQ(sprites[s].status, STAT_PROJECTILE) << "a warped shot flies on";
    EXPECT_EQ(sprites[s].sector, far);
}

} // namespace
