// A walker plays nukeland headless along the route the level is built around: it steers the
// local player with input packets through the game's own tick, opens the doors with the use
// key, looks into the mirror, rides the moving platform, the train and the lift, wades the
// slime and the water, stands on the turning dais, works the switches and takes the warp home.
// Each step must be reached within its time, so a door that does not open or a gap too narrow
// to pass stops the walk and names the step. Like a careful player it stops to fight every
// monster that comes at it, with the first weapon, and it lives on the health the level hands
// out: it must never die, and the fights must be real enough to take it below 60 at least once.
// The walker is the generator's (tools/gen/walk), whose packets ship as the level's recording;
// with KOLTA_ROUTE_OUT set, the walk writes them there as a script for the determinism check.
// The press off the west station is tried apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/geometry/clip.h"
#include "engine/geometry/geometry.h"
#include "engine/resource/file.h"
#include "engine/resource/tiles.h"
#include "game/actors/actor.h"
#include "game/loop/input.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "game/sectors/animvalue.h"
#include "game/sectors/effects.h"
#include "tests/common/play.h"
#include "tools/gen/nukeland.h"
#include "tools/gen/walk/walker.h"

namespace {

constexpr int32 NEAR = WALK_NEAR;
constexpr int32 EYE = WALK_EYE;

class Route : public testing::Test {
  protected:
    void SetUp() override {
        // The generated art, as the game starts with it: the sprites' sizes decide what a shot
        // hits and what lies within reach, and a shot wall turns into the game's own tile.
        if (!std::filesystem::exists(KOLTA_DATA_DIR "/stuff.dat")) GTEST_SKIP() << "no generated data";
        ASSERT_GE(grpinit(KOLTA_DATA_DIR "/stuff.dat"), 0);
        ASSERT_EQ(loadpics("tiles000.art", 1048576), 0);
        ASSERT_NE(tileallocpermanent(34, 128, 128), nullptr);
        if (tileallocpermanent(9215, 64, 64)) {
            tilecopypiece(48, 0, 0, 64, 64, 9215, 0, 0);
            tilecopypiece(105, 0, 0, 64, 64, 9215, 0, 0);
        }
        const std::vector<uint8_t> bytes = makenukeland();
        ASSERT_FALSE(bytes.empty());
        path = "/tmp/kolta_walk_" + std::to_string(getpid()) + ".map";
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        gameprepare(path);
    }
    void TearDown() override {
        if (!path.empty()) std::remove(path.c_str());
        grpshutdown();
    }

    Player& me() { return players[0]; }

    // The sector holding a point, -1 for none.
    int16 sectorat(int32 x, int32 y) {
        int16 s = -1;
        findsector(x, y, &s);
        return s;
    }

    // A height door at the point stands open a head and more; a swinging door there rests open.
    void expectopen(int32 x, int32 y) {
        const int16 s = sectorat(x, y);
        if (s < 0) return;
        const Sector& sec = sectors[s];
        if (sec.tag_lo >= 6 && sec.tag_lo <= 8) {
            EXPECT_GE(sec.floor_z - sec.ceil_z, 10240) << "sector " << s;
        }
        for (int i = 0; i < swing_door_count; i++) {
            if (swing_doors[i].sector == s) {
                EXPECT_EQ(swing_doors[i].angle, swing_doors[i].open_angle);
            }
        }
    }

    // Writes the packets sent as a script: "fwd side turn buttons ticks" per run of equal ones.
    void writeroute(const char* out) {
        FILE* f = std::fopen(out, "w");
        ASSERT_NE(f, nullptr) << out;
        const std::vector<InputPacket>& packets = walker.packets;
        std::fprintf(f, "# nukeland's route as the walk test's walker played it (%d ticks)\n", walker.ticks);
        for (size_t i = 0; i < packets.size();) {
            size_t j = i;
            while (j < packets.size() && std::memcmp(&packets[j], &packets[i], sizeof packets[i]) == 0) j++;
            const InputPacket& p = packets[i];
            std::fprintf(f, "%d %d %d 0x%x %zu\n", p.move_fwd, p.move_side, p.move_turn, p.buttons, j - i);
            i = j;
        }
        ASSERT_EQ(std::fclose(f), 0);
    }

    std::string path;
    Walker walker;
};

TEST_F(Route, TheWalkerFollowsTheRouteFromTheStartToTheWarpHome) {
    ASSERT_EQ(train_count, 1);
    ASSERT_EQ(swing_door_count, 1);
    ASSERT_EQ(rotator_count, 1);
    ASSERT_EQ(platform_count, 1);
    ASSERT_EQ(warp_count, 2);
    ASSERT_EQ(mirror_count, 1);
    for (int i = 0; i < nukeland_route_steps; i++) {
        const RouteStep& s = nukeland_route[i];
        SCOPED_TRACE(std::string("step ") + std::to_string(i) + ": " + s.what);
        WalkReport r;
        const bool done = walker.step(s, r);
        ASSERT_TRUE(done) << (r.failure ? r.failure : "") << " at " << r.x << "," << r.y << " (left after "
                          << r.left_at << " ticks)";
        switch (s.action) {
        case ROUTE_WALK:
            // On the slope and in the loft the eye rides the floor under it.
            EXPECT_NEAR(me().z, floorzat(me().sector, me().x, me().y) - EYE, 1024);
            break;
        case ROUTE_USE: expectopen(s.aim_x, s.aim_y); break;
        case ROUTE_BOARD: break;
        case ROUTE_RIDE: EXPECT_GT(me().x - r.x0, 5000) << "the rider did not travel with the car"; break;
        case ROUTE_PLATFORM:
            // Standing still, the rider went where the deck went, tick by tick, and bobbed with it.
            EXPECT_EQ(r.off_deck, 0);
            EXPECT_GT(r.travel, 2000);
            EXPECT_GT(r.zhigh - r.zlow, 2048) << "the rider did not bob with the deck";
            break;
        case ROUTE_LOOK: {
            // Straight ahead within reach is a wall the game took for a mirror and gave its own
            // tile.
            bool mirror = false;
            for (int k = 0; k < mirror_count; k++) {
                const Wall& a = walls[mirrors[k].wall];
                const Wall& b = walls[a.next_point];
                const int32 mx = (a.x + b.x) / 2 - me().x, my = (a.y + b.y) / 2 - me().y;
                const int32 off = ((vecangle(mx, my) - me().angle + 3072) & 2047) - 1024;
                if (std::abs(mx) + std::abs(my) < 1024 && std::abs(off) < 64 &&
                    a.mask_tile == MIRROR_TILE_BASE + k)
                    mirror = true;
            }
            EXPECT_TRUE(mirror) << "no mirror ahead";
            break;
        }
        case ROUTE_WADE: {
            const int16 pool = r.sector;
            const bool slime = sectors[pool].tag_lo == 4;
            ASSERT_TRUE(slime || sectors[pool].floor_tile == WATER_TILE) << "no pool in sector " << pool;
            ASSERT_EQ(me().sector, pool);
            const int32 floor = floorzat(pool, me().x, me().y);
            if (slime) {
                // Wading: the eye sinks to 2048 above the slime, which drags toward -x -y.
                EXPECT_NEAR(me().z, floor - 2048, 256);
                EXPECT_LT(me().x, r.x0 - 100);
                EXPECT_LT(me().y, r.y0 - 100);
            } else {
                // Water holds the walker up like any floor, and lets it stand still.
                EXPECT_NEAR(me().z, floor - EYE, 256);
                EXPECT_EQ(me().x, r.x0);
                EXPECT_EQ(me().y, r.y0);
            }
            break;
        }
        case ROUTE_DAIS: {
            // A quarter turn and more under the walker, who stayed aboard standing.
            const Rotator& rot = rotators[0];
            const Wall& corner = walls[sectors[rot.sector].first_wall];
            EXPECT_EQ((r.angle0 - rot.angle) & 2047, 96 * 12);
            EXPECT_GT(std::abs(corner.x - r.corner_x) + std::abs(corner.y - r.corner_y), 512);
            EXPECT_NEAR(me().z, floorzat(me().sector, me().x, me().y) - EYE, 256);
            break;
        }
        case ROUTE_LIFT: {
            // Standing still, the rider was carried: never sunk into the floor, never left behind
            // above it; the lift rose the whole way and came to rest flush with the landing.
            EXPECT_EQ(r.sunk, 0);
            EXPECT_EQ(r.left_behind, 0);
            const int32 floor = *sectorfloorref(r.sector);
            EXPECT_GT(r.floor0 - floor, 12000);
            EXPECT_EQ(floor, sectors[r.landing].floor_z);
            break;
        }
        case ROUTE_FLY:
            EXPECT_GT(r.high, EYE + 4096) << "did not fly up";
            EXPECT_GT(r.low, EYE + 2048) << "fell while hovering";
            EXPECT_TRUE(r.came_down) << "never came down";
            EXPECT_NEAR(floorzat(me().sector, me().x, me().y) - me().z, EYE, 256) << "not back on its feet";
            break;
        case ROUTE_RUN:
        case ROUTE_CROUCH:
            if (s.action == ROUTE_CROUCH) {
                EXPECT_LT(r.low, EYE - 2048) << "the eye stayed up";
            }
            std::printf("  %s in %d ticks\n", s.action == ROUTE_RUN ? "ran" : "crouched", r.ticks);
            break;
        case ROUTE_JUMP:
            EXPECT_GT(r.high, EYE + 1024) << "no jump";
            EXPECT_NEAR(floorzat(me().sector, me().x, me().y) - me().z, EYE, 256) << "did not land";
            break;
        case ROUTE_WARP: EXPECT_EQ(sectors[me().sector].tag_lo, 10); break;
        }
        std::printf("%-34s health %3d -> %3d at tick %d\n", s.what, r.health_before, (int)me().health,
                    walker.ticks);
    }
    ASSERT_EQ(walker.died, 0) << "the walker died after " << walker.died << " ticks";
    // The fights were real, and the level's health pulled the walker through them.
    EXPECT_GT(walker.fights, 0);
    EXPECT_LT(walker.lowest, 60) << "no fight ever hurt";
    std::string health;
    for (size_t k = 0; k < walker.curve.size(); k += 5)
        health.append(" ").append(std::to_string(walker.curve[k]));
    std::printf("health every 5 s:%s\nlowest %d, %d fights\n", health.c_str(), walker.lowest, walker.fights);
    std::printf("walker at (%d, %d, %d) angle %d health %d after %d ticks\n", me().x, me().y, me().z,
                me().angle, (int)me().health, walker.ticks);
    if (const char* out = std::getenv("KOLTA_ROUTE_OUT")) writeroute(out);
    // Crossing the courtyard spent the one-shot trigger; the entry trigger stays armed.
    const int16 once = sectorat(6912, 2048), entry = sectorat(9728, 2048);
    ASSERT_GE(once, 0);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(sectors[once].tag_lo, 0);
    EXPECT_EQ(sectors[entry].tag_lo, 2);
    // The closet's stock was picked up on the way.
    EXPECT_GT(me().ammo_g, 0);
    EXPECT_GT(me().ammo_m, 0);
    std::printf("route walked in %d ticks\n", walker.ticks);
    // The generator ships this walk as the level's recording.
    const int h = fileopen("nukeland.rec", 1);
    ASSERT_GE(h, 0);
    std::vector<uint8_t> shipped((size_t)filesize(h));
    EXPECT_EQ(fileread(h, shipped.data(), (int)shipped.size()), (int)shipped.size());
    fileclose(h);
    EXPECT_EQ(shipped, walkrecording(walker));
}

// The press off the west station rises as the train comes in and slams shut as it leaves: it
// stands open long enough to dash under, and it hurts whoever it closes on.
TEST_F(Route, ThePressClosesOnWhoeverStandsUnderIt) {
    const int16 press = sectorat(10880, 768);
    ASSERT_GE(press, 0);
    ASSERT_EQ(sectors[press].tag_lo, 6);
    ASSERT_EQ(sectors[press].tag_hi, sectors[trains[0].sectors[0]].tag_hi);
    const auto raw = [] {
        latest_input[0] = InputPacket{};
        fifopush();
        tickadvance();
    };
    const auto gap = [&] { return sectors[press].floor_z - sectors[press].ceil_z; };
    // Only the press may hurt here: the station's guard is taken away.
    for (int i = status_sprite_head[STAT_DORMANT], next; i >= 0; i = next) {
        next = next_in_status[i];
        if (sprites[i].tile == TILE_MONSTER) spriteremove(i);
    }
    int t = 0, open = 0;
    while (gap() < 12288 && t++ < 600) raw();
    ASSERT_GE(gap(), 12288) << "the press never rose";
    // Open for a good while before it drops.
    while (gap() >= 12288 && t++ < 1200) raw(), open++;
    EXPECT_GT(open, 100);
    // Once more open, with the walker standing under it.
    while (gap() < 12288 && t++ < 2400) raw();
    ASSERT_GE(gap(), 12288) << "the press never rose again";
    Player& p = me();
    p.x = 10880, p.y = 768;
    findsector(p.x, p.y, &p.sector);
    ASSERT_EQ(p.sector, press);
    p.prev_sector = p.sector;
    p.z = sectors[press].floor_z - EYE;
    p.health = 100;
    spritesetpos(p.body, p.x, p.y, p.z + EYE);
    int hurt = -1;
    for (int k = 0; k < 600 && hurt < 0; k++) {
        raw();
        if (p.health < 100) hurt = k;
    }
    ASSERT_GE(hurt, 0) << "the press never hurt";
    EXPECT_LT(gap(), 2048) << "hurt before the press came down";
    EXPECT_EQ(p.sector, press);
}

} // namespace
