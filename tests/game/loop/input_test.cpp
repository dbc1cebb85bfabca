// Input packets: the accumulators with their decay and clamping, the roll angle, weapon keys,
// the sampler's timing, the FIFO's run condition and the recording limit.
#include <gtest/gtest.h>

#include <cstring>

#include "game/loop/input.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "game/loop/record.h"
#include "platform/platform.h"
#include "tests/common/world.h"
#include "platform/keys.h"

namespace {

// Drives the input sampler and the tick FIFO by hand, with no window and no real timer. The first
// fixture clears the key table and the accumulators, and its tests set keys, take a packet through
// inputread and compare the packet with the globals left behind. The derived fixture adds a
// one-room world and a reset loop, then moves clockticks itself, so that a packet goes from
// sampling through the FIFO into a tick at a known time. Both work on global state, which is why
// each setup puts it back.
class Input : public testing::Test {
  protected:
    void SetUp() override {
        std::memset(key_down, 0, sizeof(key_down));
        local_acc = keypad_acc = {0, 0, 0};
        roll_angle = 0;
        selected_weapon = 0;
        connect_head = 0;
        connect_next[0] = -1;
        player_count = 1;
        my_player = 0;
    }
    void TearDown() override { std::memset(key_down, 0, sizeof(key_down)); }
    InputPacket sample() {
        InputPacket p;
        inputread(&p);
        return p;
    }
};

// Accumulating adds and clamps to -128..127, and decaying then moves the result toward zero
// without crossing it. For 108 + 24 the sum 132 is held at 127 and decays by 6 to 121; a 5 is
// smaller than the step and becomes 0.
TEST_F(Input, AccumulatorsDecayAndClamp) {
    struct Case {
        int32 value, amount, accumulated, decayed;
    } cases[] = {
        {0, 24, 24, 18},    {108, 24, 127, 121}, {121, 24, 127, 121}, {-128, -48, -128, -122},
        {-30, 0, -30, -24}, {5, 0, 5, 0},        {-5, 0, -5, 0},      {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(accumulate(c.value, c.amount), c.accumulated) << c.value << " + " << c.amount;
        EXPECT_EQ(decay(accumulate(c.value, c.amount), 6), c.decayed) << c.value << " + " << c.amount;
    }
}

TEST_F(Input, HoldingForwardRampsUpAndThePacketCarries119) {
    key_down[key_bindings[KEY_FORWARD]] = 1;
    // Each sample adds 24 and takes off 6, a net 18. After 108 the sum 132 is clamped to 127, so
    // the value settles at 121, while the packet's copy is cut to 119.
    const int32 expect[] = {18, 36, 54, 72, 90, 108, 121, 121};
    for (int32 e : expect) {
        const InputPacket p = sample();
        EXPECT_EQ(local_acc.fwd, e);
        EXPECT_EQ(p.move_fwd, e > 119 ? 119 : e);
    }
    key_down[key_bindings[KEY_FORWARD]] = 0;
    key_down[key_bindings[KEY_TURNRIGHT]] = 1;
    for (int i = 0; i < 20; i++) sample();
    // Turning decays by 36 a sample, not 6, so the held key settles at 127 - 36 = 91.
    EXPECT_EQ(local_acc.turn, 127 - 36);
    EXPECT_EQ(sample().move_turn, 91);
    local_acc.turn = 127;
    key_down[key_bindings[KEY_TURNRIGHT]] = 0;
    key_down[key_bindings[KEY_STRAFE]] = 1;
    key_down[key_bindings[KEY_TURNLEFT]] = 1; // strafes left while the strafe key is held
    // The strafe key sends the left key to the side accumulator, 0 + 24 - 6 = 18 with left
    // positive. Turning gets nothing added and just decays from 127 to 91.
    EXPECT_EQ(sample().move_side, 18);
    EXPECT_EQ(local_acc.turn, 127 - 36);
}

TEST_F(Input, TurningOfMinus30DecaysToZeroInOneSample) {
    local_acc.turn = -30;
    EXPECT_EQ(sample().move_turn, 0);
    EXPECT_EQ(local_acc.turn, 0);
}

TEST_F(Input, RollSettlesAtZeroOrExactly1024) {
    struct Case {
        // The roll moves 6 a sample away from 1024 toward the nearer upright end: 10 goes down to
        // 4 and 1027 up to 1033. A step that would cross an end stops at 0, as 3 does, and 2045,
        // where 2051 would pass the full circle of 2048.
        int32 from, to;
    } cases[] = {{3, 0}, {10, 4}, {1024, 1024}, {1027, 1033}, {2045, 0}, {1020, 1014}};
    for (const Case& c : cases) {
        roll_angle = c.from;
        sample();
        EXPECT_EQ(roll_angle, c.to) << c.from;
        EXPECT_EQ(roll_prev, c.from);
    }
    key_down[KEY_APOSTROPHE] = 1;
    sample();
    EXPECT_EQ(roll_angle, 1536);
}

TEST_F(Input, ButtonsAndWeaponKeys) {
    key_down[KEY_3] = 1; // weapon 2
    key_down[key_bindings[KEY_USE]] = 1;
    key_down[key_bindings[KEY_RUN]] = 1;
    InputPacket p = sample();
    EXPECT_EQ(selected_weapon, 2);
    // The sampler clears the number key it has acted on, so one press selects once.
    EXPECT_EQ(key_down[KEY_3], 0);
    EXPECT_EQ(p.buttons, IP_USE | IP_RUN | (2 << IP_WEAPON_SHIFT));
    EXPECT_EQ(p.spare, 0);
    key_down[key_bindings[KEY_USE]] = 0;
    key_down[KEY_1] = key_down[KEY_8] = 1; // the highest number key wins
    p = sample();
    EXPECT_EQ(selected_weapon, 7);
}

class Fifo : public Input {
  protected:
    void SetUp() override {
        Input::SetUp();
        MapWriter m;
        mapaddsector(m, {{0, 0}, {4096, 0}, {4096, 4096}, {0, 4096}}, -16384, 0);
        ASSERT_TRUE(worldloadfile(m));
        playersreset(1024, 1024, -8192, 0, 0);
        loopreset();
        recorded_ticks = 0;
        record_enabled = 1;
        clockticks = 0;
        sampling_enabled = 1;
    }
    void TearDown() override {
        sampling_enabled = 0;
        clockticks = 0;
        Input::TearDown();
    }
};

TEST_F(Fifo, OneSampleGivesOneTickForOnePlayer) {
    int ticks = 0;
    for (int i = 1; i <= 10; i++) {
        // One clock short of the three that make a sample due, so the FIFO's end must still be
        // where the previous round left it.
        clockticks = 3 * i - 1;
        inputsample(); // not due yet
        EXPECT_EQ(fifo_end[0], (i - 1) & 255);
        clockticks = 3 * i;
        inputsample();
        while (tickready()) tickadvance(), ticks++;
        EXPECT_EQ(ticks, i);
        EXPECT_EQ(last_sample_clock, 3 * i);
    }
    EXPECT_EQ(game_clock, 30);
    EXPECT_EQ(tick_count, 10);
    clockticks = 31;
    // The tenth tick ended at clock 30, so clock 31 is a third of the way to the next: 65536 / 3 =
    // 21845.
    EXPECT_EQ(framefraction(), 21845);
}

TEST_F(Fifo, ATickRunsOnlyWhenEveryListedPlayerHasAPacket) {
    connect_next[0] = 1;
    connect_next[1] = -1;
    player_count = 2;
    fifo_end[0] = 1;
    fifo_end[1] = 0;
    EXPECT_FALSE(tickready());
    fifo_end[1] = 1;
    EXPECT_TRUE(tickready());
    tickadvance();
    EXPECT_FALSE(tickready());
    // Counters wrap at 256.
    fifo_done = 255;
    // With the done counter at 255 an end of 0 means one packet waiting, although 0 is the smaller
    // number. Readiness therefore can't be a plain less-than comparison.
    fifo_end[0] = fifo_end[1] = 0;
    EXPECT_TRUE(tickready());
    tickadvance();
    EXPECT_EQ(fifo_done, 0);
    EXPECT_FALSE(tickready());
}

TEST_F(Fifo, RecordingStopsGrowingAt16383WhileTheGameGoesOn) {
    // One free slot is left for three ticks carrying 10, 11 and 12. The last slot must keep the
    // 10, which shows that later packets neither extend the recording nor overwrite its end.
    recorded_ticks = RECORD_LIMIT - 1;
    for (int i = 0; i < 3; i++) {
        latest_input[0] = InputPacket{(int8)(10 + i), 0, 0, 0, 0};
        fifopush();
        tickadvance();
    }
    EXPECT_EQ(recorded_ticks, RECORD_LIMIT);
    EXPECT_EQ(record_buffer[RECORD_LIMIT - 1][0].move_fwd, 10);
    EXPECT_EQ(tick_count, 3);
}

} // namespace
