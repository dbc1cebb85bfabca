// A walker plays nukeland headless along the route the level is built around: it steers the
// local player with input packets through the game's own tick, opens the doors with the use
// key, looks into the mirror, rides the moving platform, the train and the lift, wades the
// slime and the water, stands on the turning dais, works the switches and takes the warp home.
// Each step must be reached within its time, so a door that does not open or a gap too narrow
// to pass stops the walk and names the step. Like a careful player it stops to fight every
// monster that comes at it, with the first weapon, and it lives on the health the level hands
// out: it must never die, and the fights must be real enough to take it below 60 at least once.
// The packets it sent are the route the determinism check replays: with KOLTA_ROUTE_OUT set,
// the walk writes them there as a script. The press off the west station is tried apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>
#include <string>
#include <unistd.h>

#include "engine/geometry/clip.h"
#include "engine/geometry/geometry.h"
#include "engine/geometry/ray.h"
#include "engine/resource/file.h"
#include "engine/resource/tiles.h"
#include "game/actors/actor.h"
#include "game/sectors/animvalue.h"
#include "game/sectors/effects.h"
#include "game/loop/input.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "tests/common/play.h"
#include "tools/gen/nukeland.h"

namespace {

constexpr int STEP_TICKS = 1400; // about half a minute of play per step
constexpr int32 NEAR = 160;
constexpr int32 EYE = 8192;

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

    // One tick with the given packet, recorded; the health it leaves is logged.
    void feed(InputPacket in) {
        latest_input[0] = in;
        fifopush();
        tickadvance();
        packets.push_back(in);
        ticks++;
        lowest = std::min(lowest, (int)me().health);
        if (ticks % 47 == 0) curve.push_back(me().health);
        if (me().health <= 0 && !died) died = ticks;
    }

    // The awake monster nearest the walker that it can see, or -1.
    int foe() {
        int best = -1;
        int64 best_d = 0;
        for (int i = status_sprite_head[STAT_AWAKE]; i >= 0; i = next_in_status[i]) {
            const Sprite& m = sprites[i];
            if (m.tile != TILE_MONSTER) continue;
            const int64 dx = m.x - me().x, dy = m.y - me().y, d = dx * dx + dy * dy;
            if (d > (int64)FIGHT_RANGE * FIGHT_RANGE || (best >= 0 && d >= best_d)) continue;
            if (!lineofsight(me().x, me().y, me().z, me().sector, m.x, m.y, centre(m), m.sector)) continue;
            // A person needs a moment to notice a monster and to turn on it, and gives up on
            // one that its shots do not reach, for a while.
            if (!noticed.count(i)) noticed[i] = ticks;
            if (ticks - noticed[i] < REACTION_TICKS) continue;
            if (ignored.count(i) && ticks < ignored[i]) continue;
            best = i, best_d = d;
        }
        return best;
    }
    static int32 centre(const Sprite& m) {
        return (m.flags & SPR_CENTERED) ? m.z : m.z - tile_height[m.tile] * m.repeat_y * 2;
    }

    // Before any other move, a careful player deals with what is shooting at it: it stands, turns
    // to the nearest monster it sees, tilts its view onto it and holds the trigger of the first
    // weapon until the monster is dead or out of sight.
    void tick(InputPacket in) {
        for (int t = 0; t < FIGHT_TICKS && !died; t++) {
            const int f = foe();
            if (f < 0) break;
            const Sprite& m = sprites[f];
            const int32 dx = m.x - me().x, dy = m.y - me().y;
            const int32 diff = ((vecangle(dx, dy) - me().angle + 3072) & 2047) - 1024;
            const int64 dist = std::max<int64>(
                256, intsqrt((uint32)std::min<int64>((int64)dx * dx + (int64)dy * dy, 0xffffffffll)));
            const int32 want = 100 - (int32)(((int64)centre(m) - me().z) * 16384 / (2000 * dist));
            InputPacket aim{};
            aim.move_turn = (int8)std::clamp(diff * 16 / 3, -127, 127);
            if (me().horizon > want + 3) aim.buttons |= IP_LOOKDOWN;
            if (me().horizon < want - 3) aim.buttons |= IP_LOOKUP;
            if (std::abs(diff) < 24) aim.buttons |= IP_FIRE; // weapon 0: bits 13-15 clear
            fights += t == 0;
            // No harm done for a long while: out of reach from here.
            if (f != last_foe || m.tag_lo != last_foe_health)
                last_foe = f, last_foe_health = m.tag_lo, since_harm = ticks;
            if (ticks - since_harm > GIVE_UP_TICKS) {
                ignored[f] = ticks + 8 * GIVE_UP_TICKS;
                continue;
            }
            feed(aim);
        }
        if (!died) feed(in);
    }

    // Turns toward (x, y) and walks when facing it; true once within `near`.
    bool steer(int32 x, int32 y, int32 near, uint16 buttons = 0) {
        const int32 dx = x - me().x, dy = y - me().y;
        if (std::abs(dx) + std::abs(dy) < near) return true;
        const int32 want = vecangle(dx, dy);
        const int32 diff = ((want - me().angle + 3072) & 2047) - 1024;
        InputPacket in{};
        in.move_turn = (int8)std::clamp(diff * 16 / 3, -127, 127);
        const int32 dist = std::abs(dx) + std::abs(dy);
        if (std::abs(diff) < 160) in.move_fwd = (int8)std::min<int32>(127, 24 + dist / 8);
        in.buttons = buttons;
        // Held up where it should walk (a door that closed during a fight): press use, as a
        // player would.
        if (me().x == last_x && me().y == last_y) {
            if (++standing % 32 == 31) in.buttons |= IP_USE;
        } else {
            standing = 0;
        }
        last_x = me().x, last_y = me().y;
        tick(in);
        return false;
    }

    bool walkto(int32 x, int32 y, int32 near = NEAR, uint16 buttons = 0) {
        for (int t = 0; t < STEP_TICKS && !died; t++)
            if (steer(x, y, near, buttons)) return true;
        return false;
    }

    // Holds the buttons for `count` ticks standing; returns the eye's lowest and highest height
    // above the floor meanwhile.
    void hold(uint16 buttons, int count, int32* low, int32* high) {
        for (int t = 0; t < count; t++) {
            InputPacket in{};
            in.buttons = buttons;
            tick(in);
            const int32 above = floorzat(me().sector, me().x, me().y) - me().z;
            *low = std::min(*low, above), *high = std::max(*high, above);
        }
    }

    bool face(int32 x, int32 y) {
        for (int t = 0; t < 200; t++) {
            const int32 want = vecangle(x - me().x, y - me().y);
            const int32 diff = ((want - me().angle + 3072) & 2047) - 1024;
            if (std::abs(diff) < 16) return true;
            InputPacket in{};
            in.move_turn = (int8)std::clamp(diff * 16 / 3, -127, 127);
            tick(in);
        }
        return false;
    }

    bool moving() {
        if (animation_count > 0) return true;
        for (int i = 0; i < swing_door_count; i++)
            if (swing_doors[i].velocity != 0) return true;
        return false;
    }

    // Presses use once and waits until what it started has come to rest.
    bool use() {
        InputPacket in{};
        in.buttons = IP_USE;
        tick(in);
        tick(InputPacket{});
        if (!moving()) return false;
        for (int t = 0; t < STEP_TICKS && moving(); t++) tick(InputPacket{});
        return !moving();
    }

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

    bool trainat(int stop) {
        const Train& t = trains[0];
        return std::abs(t.velocity) <= 2 && std::abs(t.stops[stop] - t.position) < 64;
    }

    // Writes the packets sent as a script: "fwd side turn buttons ticks" per run of equal ones.
    void writeroute(const char* out) {
        FILE* f = std::fopen(out, "w");
        ASSERT_NE(f, nullptr) << out;
        std::fprintf(f, "# nukeland's route as the walk test's walker played it (%d ticks)\n", ticks);
        for (size_t i = 0; i < packets.size();) {
            size_t j = i;
            while (j < packets.size() && std::memcmp(&packets[j], &packets[i], sizeof packets[i]) == 0) j++;
            const InputPacket& p = packets[i];
            std::fprintf(f, "%d %d %d 0x%x %zu\n", p.move_fwd, p.move_side, p.move_turn, p.buttons, j - i);
            i = j;
        }
        ASSERT_EQ(std::fclose(f), 0);
    }

    static constexpr int32 FIGHT_RANGE = 8192;
    static constexpr int FIGHT_TICKS = 2000;
    static constexpr int REACTION_TICKS = 32; // about two thirds of a second
    static constexpr int GIVE_UP_TICKS = 140;
    std::string path;
    int ticks = 0;
    int lowest = 100, died = 0, fights = 0;
    std::vector<int> curve; // health once a second
    std::vector<InputPacket> packets;
    std::map<int, int> noticed; // monster sprite -> tick it was first seen
    std::map<int, int> ignored; // monster sprite -> tick until which it is left alone
    int last_foe = -1, last_foe_health = 0, since_harm = 0;
    int32 last_x = 0, last_y = 0;
    int standing = 0;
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
        const int health_before = me().health;
        switch (s.action) {
        case ROUTE_WALK:
            ASSERT_TRUE(walkto(s.x, s.y)) << "stuck at " << me().x << "," << me().y;
            // On the slope and in the loft the eye rides the floor under it.
            EXPECT_NEAR(me().z, floorzat(me().sector, me().x, me().y) - EYE, 1024);
            break;
        case ROUTE_USE:
            ASSERT_TRUE(walkto(s.x, s.y, 96)) << "stuck at " << me().x << "," << me().y;
            ASSERT_TRUE(face(s.aim_x, s.aim_y));
            ASSERT_TRUE(use()) << "nothing moved";
            expectopen(s.aim_x, s.aim_y);
            break;
        case ROUTE_BOARD: {
            ASSERT_TRUE(walkto(s.aim_x, s.aim_y));
            // Board once the train has just come to rest at its first stop.
            int t = 0;
            while (!(trainat(0) && trains[0].wait > TRAIN_WAIT - 60) && t++ < 4 * STEP_TICKS)
                tick(InputPacket{});
            ASSERT_TRUE(trainat(0)) << "the train never came back";
            ASSERT_TRUE(walkto(s.x, s.y));
            break;
        }
        case ROUTE_RIDE: {
            const int32 x0 = me().x;
            int t = 0;
            while (!trainat(1) && t++ < 4 * STEP_TICKS) tick(InputPacket{});
            ASSERT_TRUE(trainat(1)) << "the train never arrived";
            EXPECT_GT(me().x - x0, 5000) << "the rider did not travel with the car";
            break;
        }
        case ROUTE_PLATFORM: {
            const Platform& pf = platforms[0];
            // Down into the pit and up onto the deck once it bobs low enough to step on.
            int t = 0;
            for (int32 cx, cy; me().sector != pf.sector && t++ < STEP_TICKS;) {
                sectorcentre(pf.sector, &cx, &cy);
                steer(cx, cy, 0);
            }
            ASSERT_EQ(me().sector, pf.sector) << "never got aboard at " << me().x << "," << me().y;
            // Standing still, the rider goes where the deck goes, tick by tick, and bobs with it.
            const Wall& lead = walls[sectors[pf.sector].first_wall];
            int32 travel = 0, zlow = me().z, zhigh = me().z;
            for (int i = 0; i < 96; i++) {
                const int32 px = me().x, py = me().y, wx = lead.x, wy = lead.y;
                tick(InputPacket{});
                ASSERT_EQ(me().sector, pf.sector) << "fell off after " << i << " ticks";
                EXPECT_EQ(me().x - px, lead.x - wx);
                EXPECT_EQ(me().y - py, lead.y - wy);
                travel += std::abs(lead.x - wx) + std::abs(lead.y - wy);
                zlow = std::min(zlow, me().z), zhigh = std::max(zhigh, me().z);
            }
            EXPECT_GT(travel, 2000);
            EXPECT_GT(zhigh - zlow, 2048) << "the rider did not bob with the deck";
            ASSERT_TRUE(walkto(s.x, s.y)) << "stuck at " << me().x << "," << me().y;
            break;
        }
        case ROUTE_LOOK: {
            ASSERT_TRUE(walkto(s.x, s.y)) << "stuck at " << me().x << "," << me().y;
            ASSERT_TRUE(face(s.aim_x, s.aim_y));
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
            ASSERT_TRUE(walkto(s.x, s.y)) << "stuck at " << me().x << "," << me().y;
            const int16 pool = me().sector;
            const bool slime = sectors[pool].tag_lo == 4;
            ASSERT_TRUE(slime || sectors[pool].floor_tile == WATER_TILE) << "no pool in sector " << pool;
            const int32 x0 = me().x, y0 = me().y;
            for (int t = 0; t < 48; t++) tick(InputPacket{});
            ASSERT_EQ(me().sector, pool);
            const int32 floor = floorzat(pool, me().x, me().y);
            if (slime) {
                // Wading: the eye sinks to 2048 above the slime, which drags toward -x -y.
                EXPECT_NEAR(me().z, floor - 2048, 256);
                EXPECT_LT(me().x, x0 - 100);
                EXPECT_LT(me().y, y0 - 100);
            } else {
                // Water holds the walker up like any floor, and lets it stand still.
                EXPECT_NEAR(me().z, floor - EYE, 256);
                EXPECT_EQ(me().x, x0);
                EXPECT_EQ(me().y, y0);
            }
            break;
        }
        case ROUTE_DAIS: {
            ASSERT_TRUE(walkto(s.x, s.y, 96)) << "stuck at " << me().x << "," << me().y;
            const Rotator& r = rotators[0];
            ASSERT_EQ(me().sector, r.sector) << "not on the dais";
            const Wall& corner = walls[sectors[r.sector].first_wall];
            const int32 cx = corner.x, cy = corner.y;
            const int16 a0 = r.angle;
            // A quarter turn and more under the walker, who stays aboard standing.
            for (int t = 0; t < 96; t++) {
                tick(InputPacket{});
                ASSERT_EQ(me().sector, r.sector) << "left the dais after " << t << " ticks";
            }
            EXPECT_EQ((a0 - r.angle) & 2047, 96 * 12);
            EXPECT_GT(std::abs(corner.x - cx) + std::abs(corner.y - cy), 512);
            EXPECT_NEAR(me().z, floorzat(me().sector, me().x, me().y) - EYE, 256);
            break;
        }
        case ROUTE_LIFT: {
            ASSERT_TRUE(walkto(s.x, s.y, 96)) << "stuck at " << me().x << "," << me().y;
            const int16 lift = me().sector;
            ASSERT_EQ(sectors[lift].tag_lo, 7) << "no lift in sector " << lift;
            const int16 landing = sectorat(s.aim_x, s.aim_y);
            ASSERT_GE(landing, 0);
            ASSERT_TRUE(face(s.aim_x, s.aim_y));
            const int32 floor0 = sectors[lift].floor_z;
            InputPacket in{};
            in.buttons = IP_USE;
            tick(in);
            int32* floor = sectorfloorref(lift);
            ASSERT_GE(animationfind(floor), 0) << "the lift did not start";
            // Standing still, the rider is carried: never sunk into the floor, never left
            // behind above it.
            int t = 0;
            for (; t < STEP_TICKS && animationfind(floor) >= 0; t++) {
                tick(InputPacket{});
                ASSERT_EQ(me().sector, lift) << "fell off after " << t << " ticks";
                EXPECT_LT(me().z, *floor - 256) << "tick " << t;
                EXPECT_GE(me().z, *floor - EYE - 256) << "tick " << t;
            }
            ASSERT_LT(t, STEP_TICKS) << "the lift never stopped";
            // It rose the whole way and came to rest flush with the landing.
            EXPECT_GT(floor0 - *floor, 12000);
            EXPECT_EQ(*floor, sectors[landing].floor_z);
            break;
        }
        case ROUTE_FLY: {
            ASSERT_TRUE(walkto(s.x, s.y)) << "stuck at " << me().x << "," << me().y;
            ASSERT_GT(me().flight_deadline, game_clock) << "no flight picked up";
            int32 low = INT32_MAX, high = INT32_MIN;
            hold(IP_JUMP, 40, &low, &high);
            EXPECT_GT(high, EYE + 4096) << "did not fly up";
            int32 hover_low = INT32_MAX, hover_high = INT32_MIN;
            hold(0, 30, &hover_low, &hover_high);
            EXPECT_GT(hover_low, EYE + 2048) << "fell while hovering";
            int t = 0;
            for (; t < 400 && floorzat(me().sector, me().x, me().y) - me().z > EYE + 256; t++)
                hold(IP_CROUCH, 1, &low, &high);
            EXPECT_LT(t, 400) << "never came down";
            // Waiting for the flight to end, then standing on the floor again.
            for (t = 0; t < 2 * STEP_TICKS && me().flight_deadline > game_clock; t++) hold(0, 1, &low, &high);
            hold(0, 60, &low, &high);
            EXPECT_NEAR(floorzat(me().sector, me().x, me().y) - me().z, EYE, 256) << "not back on its feet";
            break;
        }
        case ROUTE_RUN:
        case ROUTE_CROUCH: {
            const bool run = s.action == ROUTE_RUN;
            const int start = ticks;
            int32 lowest_eye = INT32_MAX;
            for (int t = 0; t < STEP_TICKS && !died; t++) {
                if (steer(s.x, s.y, NEAR, run ? IP_RUN : IP_CROUCH)) break;
                lowest_eye = std::min(lowest_eye, floorzat(me().sector, me().x, me().y) - me().z);
            }
            ASSERT_LT(std::abs(me().x - s.x) + std::abs(me().y - s.y), NEAR)
                << "stuck at " << me().x << "," << me().y;
            if (!run) {
                EXPECT_LT(lowest_eye, EYE - 2048) << "the eye stayed up";
            }
            std::printf("  %s in %d ticks\n", run ? "ran" : "crouched", ticks - start);
            break;
        }
        case ROUTE_JUMP: {
            ASSERT_TRUE(walkto(s.x, s.y)) << "stuck at " << me().x << "," << me().y;
            int32 low = INT32_MAX, high = INT32_MIN;
            hold(IP_JUMP, 4, &low, &high);
            hold(0, 80, &low, &high);
            EXPECT_GT(high, EYE + 1024) << "no jump";
            EXPECT_NEAR(floorzat(me().sector, me().x, me().y) - me().z, EYE, 256) << "did not land";
            break;
        }
        case ROUTE_WARP: {
            int t = 0;
            while (t++ < STEP_TICKS && me().x > 4096) steer(s.x, s.y, 0);
            ASSERT_LT(me().x, 4096) << "no warp at " << me().x << "," << me().y;
            EXPECT_EQ(sectors[me().sector].tag_lo, 10);
            break;
        }
        }
        std::printf("%-34s health %3d -> %3d at tick %d\n", s.what, health_before, (int)me().health, ticks);
        ASSERT_EQ(died, 0) << "the walker died after " << died << " ticks";
    }
    ASSERT_EQ(died, 0) << "the walker died after " << died << " ticks";
    // The fights were real, and the level's health pulled the walker through them.
    EXPECT_GT(fights, 0);
    EXPECT_LT(lowest, 60) << "no fight ever hurt";
    std::string health;
    for (size_t k = 0; k < curve.size(); k += 5) health += " " + std::to_string(curve[k]);
    std::printf("health every 5 s:%s\nlowest %d, %d fights\n", health.c_str(), lowest, fights);
    std::printf("walker at (%d, %d, %d) angle %d health %d after %d ticks\n", me().x, me().y, me().z,
                me().angle, (int)me().health, ticks);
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
    std::printf("route walked in %d ticks\n", ticks);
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
