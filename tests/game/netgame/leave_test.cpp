// Players who leave, fall silent or hold the game, on one machine: a peer who quits plays its
// last packets and idle after them, a master who quits ends its slaves' games, a slave who
// quits plays on idle, silences are shown and end the game, and the sampler stops before its
// own packets could fill the FIFO.
#include "game/netgame/netgame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/start/gamemain.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "platform/platform.h"
#include "platform/keys.h"
#include "tests/common/world.h"

namespace {

using Bytes = std::vector<uint8>;

// One room to play in: ticks run the players' movement.
bool loadroom() {
    MapWriter m;
    mapaddsector(m, {{0, 0}, {4096, 0}, {4096, 4096}, {0, 4096}}, -16384, 0);
    return worldloadfile(m);
}

uint32 now_ms = 50000;
uint32 clocknow() {
    return now_ms;
}

class Leave : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(loadroom());
        playersreset(1024, 1024, -8192, 0, 0);
    }
    void game(int32 count, int32 me, int mode) {
        net_clock_hook = clocknow;
        netshutdown();
        player_count = count;
        my_player = me;
        connect_head = 0;
        for (int32 p = 0; p < PLAYER_LIMIT; p++) connect_next[p] = p + 1 < count ? p + 1 : -1;
        multiplayer = 1;
        net_mode = uint8(mode);
        loopreset();
        netgamereset();
        netgameplay();
        key_down[KEY_ESCAPE] = 0;
    }
    void TearDown() override {
        netshutdown();
        net_clock_hook = nullptr;
        multiplayer = 0;
        sampling_enabled = 0;
        key_down[KEY_ESCAPE] = 0;
    }
    static void apply(int32 from, const Bytes& b) { netapply(from, b.data(), int32(b.size())); }
    static std::string message() { return std::string(net_message, size_t(net_message_length)); }
    static void ownpacket(int8 fwd) {
        input_fifo[fifo_end[my_player]][my_player] = InputPacket{fwd, 0, 0, 0, 0};
        fifo_end[my_player] = (fifo_end[my_player] + 1) & (FIFO_SIZE - 1);
    }
};

TEST_F(Leave, APeerWhoQuitsPlaysItsLastPacketsThenIdle) {
    game(3, 0, 1);
    apply(1, {MSG_PEER, 1, FIELD_FWD, 50});
    apply(1, {MSG_PEER, 1, 0});
    apply(1, {MSG_QUIT});
    EXPECT_EQ(player_left[1], PLAYER_QUIT);
    EXPECT_EQ(message(), "Player 2 left the game");
    EXPECT_EQ(net_game_over, 0) << "the others play on";
    apply(1, {MSG_PEER, 1, FIELD_FWD, 9}); // nothing counts after the goodbye
    EXPECT_EQ(fifo_end[1], 2);
    for (int t = 0; t < 4; t++) {
        ownpacket(1);
        apply(2, {MSG_PEER, 1, 0});
    }
    std::vector<int> fwd;
    while (tickready()) {
        tickadvance();
        fwd.push_back(current_input[1].move_fwd);
    }
    EXPECT_EQ(fwd, (std::vector<int>{50, 50, 0, 0}));
    apply(2, {MSG_QUIT});
    ownpacket(1);
    EXPECT_TRUE(tickready()) << "alone, the own packets are enough";
}

TEST_F(Leave, AMasterWhoQuitsEndsItsSlavesGame) {
    game(3, 2, 0);
    apply(1, {MSG_QUIT}); // only the master speaks to a slave
    EXPECT_EQ(net_game_over, 0);
    apply(0, {MSG_QUIT});
    EXPECT_EQ(net_game_over, 1);
    EXPECT_EQ(message(), "Player 1, the master, left the game");
    EXPECT_FALSE(netwatch());
    EXPECT_EQ(key_down[KEY_ESCAPE], 0) << "the message stays up for a while";
    now_ms += NET_OVER_SHOW_MS;
    netwatch();
    EXPECT_EQ(key_down[KEY_ESCAPE], 1);
}

TEST_F(Leave, ASlaveWhoQuitsPlaysOnIdleAndTheOthersAreTold) {
    game(3, 0, 0);
    apply(2, {MSG_SLAVE, FIELD_FWD | FIELD_TURN, 40, 30});
    ASSERT_EQ(latest_input[2].move_fwd, 40);
    apply(2, {MSG_QUIT});
    EXPECT_EQ(player_left[2], PLAYER_QUIT);
    EXPECT_EQ(message(), "Player 3 left the game");
    // Its last packet is played once, then idle.
    const InputPacket own{};
    netsendinput(MSG_TICK, &own);
    EXPECT_EQ(latest_input[2].move_fwd, 40);
    netsendinput(MSG_TICK, &own);
    EXPECT_EQ(latest_input[2].move_fwd, 0);
    EXPECT_EQ(latest_input[2].move_turn, 0);
    EXPECT_EQ(netunacked(1), 3) << "the other slave is told (and has the two tick messages)";
    EXPECT_EQ(netunacked(2), 0) << "nothing more for the one who left";
    apply(2, {MSG_SLAVE, FIELD_FWD, 99});
    EXPECT_EQ(latest_input[2].move_fwd, 0);

    // At another slave, the master's word: only from the master, only for a player in the game.
    game(3, 1, 0);
    for (const Bytes& m : {Bytes{MSG_LEFT, 2, 0}, Bytes{MSG_LEFT, 1}, Bytes{MSG_LEFT, 0}, Bytes{MSG_LEFT, 7}})
        apply(0, m);
    apply(2, {MSG_LEFT, 2});
    EXPECT_EQ(player_left[2], 0);
    EXPECT_EQ(net_message_length, 0);
    apply(0, {MSG_LEFT, 2});
    EXPECT_EQ(player_left[2], 1);
    EXPECT_EQ(message(), "Player 3 left the game");
    EXPECT_EQ(net_game_over, 0);
}

TEST_F(Leave, SilencesAreShownAndAtTheLimitEachModeDoesItsPart) {
    struct Case {
        int mode;
        int32 me;
        const char* waiting; // after NET_QUIET_MS
        const char* limit;   // after NET_SILENCE_LIMIT_MS
        bool over;
    };
    const std::vector<Case> cases = {
        {1, 0, "Waiting for player 2...", "Lost contact with player 2: the game is over", true},
        {1, 2, "Waiting for player 1...", "Lost contact with player 1: the game is over", true},
        {0, 2, "Waiting for player 1...", "Lost contact with player 1, the master: the game is over", true},
        {0, 0, "Waiting for player 2...", "Player 3 stopped answering and left the game", false},
    };
    for (const Case& c : cases) {
        game(3, c.me, c.mode);
        now_ms += NET_QUIET_MS - 1;
        EXPECT_TRUE(netwatch());
        // A held game says so already (no tick for a while); a master is never held.
        EXPECT_EQ(message(), c.mode == 0 && c.me == 0 ? "" : c.waiting);
        now_ms += 1;
        EXPECT_TRUE(netwatch());
        EXPECT_EQ(message(), c.waiting);
        now_ms += NET_SILENCE_LIMIT_MS - NET_QUIET_MS;
        EXPECT_EQ(netwatch(), !c.over) << c.limit;
        EXPECT_EQ(message(), c.limit);
        EXPECT_EQ(net_game_over, c.over ? 1 : 0) << c.limit;
        if (!c.over) {
            EXPECT_EQ(player_left[1], PLAYER_LOST);
            EXPECT_EQ(player_left[2], PLAYER_LOST);
        }
    }
}

TEST_F(Leave, AGameHeldForAPlayersPacketsSaysWhoItWaitsFor) {
    game(3, 0, 1);
    netheardreset();
    ownpacket(0);
    apply(1, {MSG_PEER, 1, 0});
    now_ms += NET_STALL_NOTICE_MS;
    netheardreset(); // everyone answers; player 3 only sends no packets
    EXPECT_TRUE(netwatch());
    EXPECT_EQ(message(), "Waiting for player 3...");
}

TEST_F(Leave, TheSamplerStopsBeforeItsOwnPacketsFillTheFifo) {
    game(2, 0, 1);
    sampling_enabled = 1;
    clockticks = 0;
    sample_clock = 0;
    // Player 2 sends nothing: no tick runs, and the own lead stops at its limit.
    for (int i = 0; i < 3 * FIFO_SIZE; i++) {
        clockticks += TICK_CLOCKS;
        inputsample();
    }
    EXPECT_EQ(fifo_end[0], FIFO_LEAD_LIMIT);
    EXPECT_EQ(fifo_done, 0);
    // Its packets are held back by the transport, not refused, when the column is full.
    for (int i = 0; i < FIFO_TAKE_LIMIT; i++) apply(1, {MSG_PEER, 1, 0});
    EXPECT_EQ(fifo_end[1], FIFO_TAKE_LIMIT);
    EXPECT_FALSE(netfiforoom(1));
    apply(1, {MSG_PEER, 1, FIELD_FWD, 5});
    EXPECT_EQ(fifo_end[1], FIFO_TAKE_LIMIT);
    // After a long stall the missed samples are not made up in a burst.
    while (tickready()) tickadvance();
    const int32 before = fifo_end[0];
    clockticks += 10 * TIMER_RATE;
    inputsample();
    inputsample();
    EXPECT_EQ(fifo_end[0], before + 1);
}

} // namespace
