// The player driven headless through the FIFO on a test map: fixed routes and where they end,
// jumping, crouching, flying, slime, dying and respawning, pick-ups, firing and switches.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/geometry/clip.h"
#include "engine/geometry/geometry.h"
#include "engine/start/mapload.h"
#include "game/loop/input.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "game/loop/record.h"
#include "platform/platform.h"
#include "tests/common/play.h"
#include "platform/keys.h"

namespace {

// Room A (0..4096 square, floor 0); room B east of it, one step up, through a portal in A's
// east wall from y 1024 to 3072; a slime pool south of A.
enum { ROOM_A, ROOM_B, POOL };

class Walk : public testing::Test {
  protected:
    void SetUp() override {
        std::memset(key_down, 0, sizeof(key_down));
        MapWriter m;
        mapaddsector(m,
                     {{0, 0},
                      {4096, 0},
                      {4096, 1024},
                      {4096, 3072},
                      {4096, 4096},
                      {2048, 4096},
                      {1024, 4096},
                      {0, 4096}},
                     -16384, 0);
        mapaddsector(m, {{4096, 1024}, {8192, 1024}, {8192, 3072}, {4096, 3072}}, -16384, -256);
        mapaddsector(m, {{1024, 4096}, {2048, 4096}, {2048, 6144}, {1024, 6144}}, -16384, 512);
        m.sectors[POOL].tag_lo = 4;
        ASSERT_TRUE(worldloadfile(m));
        place(1024, 2048, 0);
    }
    void TearDown() override { std::memset(key_down, 0, sizeof(key_down)); }
    void place(int32 x, int32 y, int16 angle) { playersstart({{x, y, angle}}); }
    void run(InputPacket in, int ticks) { sceneticks(ticks, in); }
    Player& pl = players[0];
};

TEST_F(Walk, RoutesEndWhereTheMapSays) {
    struct Route {
        const char* what;
        int32 x, y;
        int16 angle;
        InputPacket in;
        int ticks;
        int32 x1, x2, y1, y2; // where it must end
        int16 sector;
    } routes[] = {
        {"east through the portal, up the step, to B's far wall",
         1024,
         2048,
         0,
         {119, 0, 0, 0, 0},
         200,
         8060,
         8064,
         2048,
         2048,
         ROOM_B},
        {"east into A's wall beside the portal",
         1024,
         512,
         0,
         {119, 0, 0, 0, IP_RUN},
         100,
         3960,
         3968,
         512,
         512,
         ROOM_A},
        {"north-east into A's corner",
         2048,
         2048,
         1792,
         {119, 0, 0, 0, 0},
         150,
         3800,
         3968,
         128,
         300,
         ROOM_A},
        {"strafing left (north) from the middle",
         2048,
         2048,
         0,
         {0, 119, 0, 0, 0},
         150,
         2048,
         2048,
         128,
         132,
         ROOM_A},
        {"backward west", 2048, 2048, 0, {-119, 0, 0, 0, 0}, 150, 128, 132, 2048, 2048, ROOM_A},
    };
    for (const Route& r : routes) {
        place(r.x, r.y, r.angle);
        run(r.in, r.ticks);
        EXPECT_GE(pl.x, r.x1) << r.what;
        EXPECT_LE(pl.x, r.x2) << r.what;
        EXPECT_GE(pl.y, r.y1) << r.what;
        EXPECT_LE(pl.y, r.y2) << r.what;
        EXPECT_EQ(pl.sector, r.sector) << r.what;
        EXPECT_EQ(sprites[pl.body].sector, r.sector) << r.what;
        EXPECT_EQ(sprites[pl.body].x, pl.x) << r.what;
        EXPECT_EQ(pl.moving, 1) << r.what;
    }
    // Standing still, the eye settles 8192 above B's floor.
    run(InputPacket{}, 100);
    EXPECT_EQ(pl.moving, 0);
}

TEST_F(Walk, EyeSettlesOnTheStepAndTurningFollowsTheRate) {
    place(1024, 2048, 0);
    run(InputPacket{119, 0, 0, 0, 0}, 200);
    run(InputPacket{}, 150);
    EXPECT_NEAR(pl.z, -256 - 8192, 16);
    place(1024, 2048, 0);
    run(InputPacket{0, 0, 100, 0, 0}, 10);
    EXPECT_EQ(pl.angle, 10 * ((100 * 3) >> 4));
    run(InputPacket{0, 0, -100, 0, IP_RUN}, 10);
    EXPECT_EQ(pl.angle, (10 * 18 + 10 * ((-100 * 4) >> 4)) & 2047);
}

TEST_F(Walk, JumpRisesAndFallsBackCrouchLowersTheEye) {
    run(InputPacket{}, 50);
    const int32 standing = pl.z;
    EXPECT_EQ(standing, -8192);
    int32 highest = standing;
    run(InputPacket{0, 0, 0, 0, IP_JUMP}, 1);
    for (int i = 0; i < 60; i++) {
        run(InputPacket{}, 1);
        highest = std::min(highest, pl.z);
    }
    EXPECT_LT(highest, standing - 1000);
    run(InputPacket{}, 100);
    EXPECT_EQ(pl.z, standing);
    run(InputPacket{0, 0, 0, 0, IP_CROUCH}, 100);
    EXPECT_NEAR(pl.z, -8192 + 3072, 16);
    run(InputPacket{0, 0, 0, 0, IP_CROUCH | IP_RUN}, 100);
    EXPECT_NEAR(pl.z, -8192 + 6144, 16);
}

TEST_F(Walk, FlightMovesVerticallyWithDragAndWalksTwiceAsFast) {
    run(InputPacket{}, 50);
    const int32 x0 = pl.x;
    run(InputPacket{100, 0, 0, 0, 0}, 1);
    const int32 step = pl.x - x0;
    EXPECT_EQ(step, (16384 * 100 * 3 >> 3) >> 14);
    pl.flight_deadline = game_clock + 100000;
    const int32 x1 = pl.x;
    run(InputPacket{100, 0, 0, 0, 0}, 1);
    EXPECT_EQ(pl.x - x1, (2 * (16384 * 100 * 3 >> 3)) >> 14);
    pl.vel_z = 0;
    int32 z = pl.z;
    run(InputPacket{0, 0, 0, 0, IP_JUMP}, 1);
    EXPECT_EQ(pl.z - z, -143); // -192, drag of a quarter, one unit toward rest
    pl.vel_z = 0;
    z = pl.z;
    run(InputPacket{0, 0, 0, 0, IP_CROUCH | IP_RUN}, 1);
    EXPECT_EQ(pl.z - z, 287);
    // Without input the flyer hovers: the velocity dies away.
    run(InputPacket{}, 30);
    EXPECT_EQ(pl.vel_z, 0);
}

TEST_F(Walk, SlimeLowersTheEyeAndPushesEveryTick) {
    place(1536, 5500, 0);
    ASSERT_EQ(pl.sector, POOL);
    int pushes = 0;
    for (int i = 0; i < 80; i++) {
        const int32 x = pl.x, y = pl.y, z = pl.z;
        run(InputPacket{}, 1);
        if (z >= 512 - 2560) {
            EXPECT_EQ(pl.x, x - 3);
            EXPECT_EQ(pl.y, y - 3);
            pushes++;
        }
    }
    EXPECT_GT(pushes, 40);
    EXPECT_NEAR(pl.z, 512 - 2048, 16);
    EXPECT_EQ(pl.sector, POOL);
}

TEST_F(Walk, DyingLastsFiftyThreeTicksThenTheRespawnRestoresThePlayer) {
    pl.ammo_b = 50;
    EXPECT_EQ(healthchange(0, -1000), 1);
    EXPECT_EQ(pl.health, -1);
    EXPECT_EQ(sprites[pl.body].tile, PLAYER_DEAD_TILE);
    EXPECT_EQ(healthchange(0, 50), 1); // healing does nothing to the dead
    run(InputPacket{0, 0, 50, 0, 0}, 52);
    EXPECT_EQ(pl.health, -1 - 3 * 52);
    EXPECT_EQ(pl.angle, 52 * ((50 * 3) >> 4)); // still turning
    EXPECT_EQ(pl.deaths, 0);
    int before = 0;
    for (int i = status_sprite_head[7]; i >= 0; i = next_in_status[i]) before++;
    run(InputPacket{}, 1);
    EXPECT_EQ(pl.health, 100);
    EXPECT_EQ(pl.deaths, 1);
    EXPECT_EQ(pl.ammo_b, 0);
    EXPECT_EQ(pl.horizon, 100);
    EXPECT_EQ(sprites[pl.body].tile, PLAYER_BODY_TILE);
    EXPECT_EQ(sprites[pl.body].repeat_x, 64);
    EXPECT_TRUE(pl.sector == ROOM_A || pl.sector == ROOM_B) << pl.sector;
    EXPECT_EQ(key_down[KEY_2], 1); // weapon 1 at the next sample
    int after = 0;
    for (int i = status_sprite_head[7]; i >= 0; i = next_in_status[i]) after++;
    EXPECT_EQ(after - before, 16);
}

TEST_F(Walk, HealthAndItemsStopAt999) {
    EXPECT_EQ(healthchange(0, 5000), 0);
    EXPECT_EQ(pl.health, 999);
    pl.health = 990;
    const int item = spawnsprite(ROOM_A, 0, pl.x + 100, pl.y, pl.z + 8192);
    ASSERT_GE(item, 0);
    sprites[item].tile = 77;
    sprites[item].repeat_x = sprites[item].repeat_y = 64;
    run(InputPacket{}, 1);
    EXPECT_EQ(pl.health, 999);
    EXPECT_TRUE(sprites[item].flags & SPR_INVISIBLE);
    EXPECT_EQ(sprites[item].status, 11);
    // The wait is set to 21600 and counts down by the tick's 3 at the end of the same tick.
    EXPECT_EQ(sprites[item].tag_extra, 21600 - 3);
    run(InputPacket{}, 1); // an invisible item is not taken again
    EXPECT_EQ(sprites[item].tag_extra, 21600 - 6);

    const int flight = spawnsprite(ROOM_A, 0, pl.x, pl.y + 100, pl.z + 8192);
    sprites[flight].tile = 148;
    sprites[flight].repeat_x = sprites[flight].repeat_y = 32;
    run(InputPacket{}, 1);
    EXPECT_EQ(pl.flight_deadline, game_clock + 64 * 60);
    EXPECT_EQ(sprites[flight].tag_extra, 64 * 120 - 3);
}

int statuscount(int status) {
    int n = 0;
    for (int i = status_sprite_head[status]; i >= 0; i = next_in_status[i]) n++;
    return n;
}

TEST_F(Walk, WeaponZeroHeldFiresEveryThirdTick) {
    // Each shot of the instant ray leaves a puff where it hits B's far wall.
    run(InputPacket{0, 0, 0, 0, IP_FIRE}, 9);
    EXPECT_EQ(statuscount(3), 3);
    // Weapon 1 fires on the press only.
    run(InputPacket{}, 1);
    run(InputPacket{0, 0, 0, 0, (uint16)(IP_FIRE | 1 << IP_WEAPON_SHIFT)}, 5);
    EXPECT_EQ(statuscount(6), 1);
    // Weapon 2 without ammunition does nothing and falls back to weapon 0 for the next sample.
    run(InputPacket{}, 1);
    run(InputPacket{0, 0, 0, 0, (uint16)(IP_FIRE | 2 << IP_WEAPON_SHIFT)}, 1);
    EXPECT_EQ(selected_weapon, 0);
}

TEST_F(Walk, SwitchesWithOverlay15WorkOnceOthersKeepWorking) {
    // The player faces A's north wall, the switch; a turret far down B fires a bomb each time
    // the switch's tag 7 is activated.
    place(1024, 512, 1536);
    const int16 switch_wall = (int16)wallalong(ROOM_A, 0, true);
    const int turret = spawnsprite(ROOM_B, 0, 4500, 2048, -256);
    sprites[turret].tag_lo = 2, sprites[turret].tag_hi = 7, sprites[turret].angle = 0;
    struct Case {
        int16 overlay;
        int16 after1, after2;
        int activations;
    } cases[] = {{15, 78, 78, 1}, {66, 69, 66, 2}, {147, 146, 147, 2}};
    for (const Case& c : cases) {
        Wall& w = walls[switch_wall];
        w.tag_lo = 2, w.tag_hi = 7, w.mask_tile = c.overlay;
        const int before = statuscount(6);
        run(InputPacket{0, 0, 0, 0, IP_USE}, 3); // held: one press
        EXPECT_EQ(w.mask_tile, c.after1) << c.overlay;
        run(InputPacket{}, 1);
        run(InputPacket{0, 0, 0, 0, IP_USE}, 1);
        EXPECT_EQ(w.mask_tile, c.after2) << c.overlay;
        EXPECT_EQ(statuscount(6) - before, c.activations) << c.overlay;
        run(InputPacket{}, 1);
    }
}

TEST_F(Walk, SameInputsGiveTheSameWorld) {
    auto play = [&] {
        place(1024, 2048, 0);
        for (int i = 0; i < 300; i++)
            run(InputPacket{(int8)(i % 119), (int8)(i % 7 - 3), (int8)(i % 31 - 15), 0,
                            (uint16)(i % 40 == 0 ? IP_JUMP : 0)},
                1);
        return worldhash();
    };
    const uint64 a = play();
    EXPECT_EQ(play(), a);
    place(1024, 2048, 0);
    run(InputPacket{1, 0, 0, 0, 0}, 300);
    EXPECT_NE(worldhash(), a);
}

} // namespace

// A room as large as the loader allows, floor and ceiling at the height limit: walking into
// its corners, firing across it, jumping, dying and respawning stay within the arithmetic
// (the sanitizer build catches any overflow).
TEST(ValueLimit, ALargestRoomPlays) {
    const int32 L = MAP_VALUE_LIMIT;
    std::memset(key_down, 0, sizeof(key_down));
    MapWriter m;
    mapaddsector(m, {{-L, -L}, {L, -L}, {L, L}, {-L, L}}, -L, L);
    ASSERT_TRUE(worldloadfile(m));
    connect_head = 0;
    connect_next[0] = -1;
    player_count = 1;
    my_player = 0;
    const int32 corners[4][2] = {
        {L - 600, L - 600}, {-L + 600, L - 600}, {-L + 600, -L + 600}, {L - 600, -L + 600}};
    for (int c = 0; c < 4; c++) {
        spritelistsreset();
        playersreset(corners[c][0], corners[c][1], L - 8192, (int16)(256 + 512 * c), 0);
        loopreset();
        random_seed = 17;
        playerinit(0);
        const InputPacket steps[] = {{127, 0, 0, 0, IP_FIRE},
                                     {127, 60, 40, 0, IP_JUMP},
                                     {-127, -60, -40, 0, (uint16)(IP_FIRE | 1 << IP_WEAPON_SHIFT)}};
        for (const InputPacket& in : steps)
            for (int i = 0; i < 40; i++) {
                latest_input[0] = in;
                fifopush();
                tickadvance();
            }
        EXPECT_EQ(players[0].sector, 0);
        EXPECT_GE(players[0].x, -L);
        EXPECT_LE(players[0].x, L);
        healthchange(0, -1000);
        for (int i = 0; i < 60; i++) {
            latest_input[0] = InputPacket{};
            fifopush();
            tickadvance();
        }
        EXPECT_EQ(players[0].health, 100);
        EXPECT_EQ(players[0].deaths, 1);
    }
    std::memset(key_down, 0, sizeof(key_down));
}
