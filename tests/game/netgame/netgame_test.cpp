// The receiver and the per-tick protocol steps on one machine: messages go into the FIFO only
// from the players entitled to send them, the sync check follows the compared stretches, chat
// arrives cut and cleaned, and the hand-over moves exactly one master-button holder to the
// head of a peer-to-peer list.
#include "game/netgame/netgame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/start/gamemain.h"
#include "game/loop/loop.h"
#include "platform/platform.h"
#include "platform/keys.h"

namespace {

using Bytes = std::vector<uint8>;

class Netgame : public testing::Test {
  protected:
    void game(int32 count, int32 me, int mode) {
        netshutdown(); // no player has left the transport of an earlier case
        player_count = count;
        my_player = me;
        connect_head = 0;
        for (int32 p = 0; p < PLAYER_LIMIT; p++) connect_next[p] = p + 1 < count ? p + 1 : -1;
        multiplayer = 1;
        net_mode = uint8(mode);
        loopreset();
        netgamereset();
        key_down[KEY_ESCAPE] = 0;
    }
    void TearDown() override {
        multiplayer = 0;
        key_down[KEY_ESCAPE] = 0;
    }
    static void apply(int32 from, const Bytes& b) { netapply(from, b.data(), int32(b.size())); }
};

TEST_F(Netgame, PeerInputFillsTheSendersColumnAndCompareFollowsTheRings) {
    game(3, 0, 1);
    for (uint8 b : {5, 6, 7}) netsyncrecord(b);
    apply(1, {MSG_PEER, 2, FIELD_FWD, 40, 5, 6});
    EXPECT_EQ(fifo_end[1], 1);
    EXPECT_EQ(input_fifo[0][1].move_fwd, 40);
    EXPECT_EQ(peer_lag[1], 2);
    EXPECT_EQ(out_of_sync, 0);
    EXPECT_EQ(sync_compared[1], 2);
    // Unchanged fields keep the last value; a differing seed byte raises the flag...
    apply(1, {MSG_PEER, 1, 0, 9});
    EXPECT_EQ(input_fifo[1][1].move_fwd, 40);
    EXPECT_NE(out_of_sync, 0);
    // ...and a later stretch that agrees clears it; an empty stretch leaves it.
    netsyncrecord(8);
    apply(1, {MSG_PEER, 1, 0});
    EXPECT_NE(out_of_sync, 0);
    apply(1, {MSG_PEER, 1, 0, 8});
    EXPECT_EQ(out_of_sync, 0);
    EXPECT_EQ(fifo_end[1], 4);
    EXPECT_EQ(inputs_applied[1], 4);
}

// Every player's bytes are compared with the own ones by tick, whichever arrives first.
TEST_F(Netgame, TheSyncCheckCoversEveryPlayer) {
    struct Case {
        int mode;
        int32 me, from;
        Bytes msg; // with the sync bytes 1, 2, 3 or the last one wrong (a later match clears it)
        bool differs;
    };
    const std::vector<Case> cases = {
        {1, 0, 2, {MSG_PEER, 0, 0, 1, 2, 3}, false},
        {1, 0, 2, {MSG_PEER, 0, 0, 1, 2, 9}, true}, // the third player of a peer game
        {1, 3, 2, {MSG_PEER, 0, 0, 1, 2, 7}, true}, // seen by the last player as well
        {0, 0, 2, {MSG_SLAVE, 0, 1, 2, 3}, false},  // a slave's bytes at the master
        {0, 0, 3, {MSG_SLAVE, 0, 1, 2, 4}, true},
        {0, 1, 0, {MSG_TICK, 0, 0, 1, 2, 8}, true}, // the master's at a slave
    };
    for (size_t i = 0; i < cases.size(); i++) {
        const Case& c = cases[i];
        for (bool bytes_first : {true, false}) {
            game(4, c.me, c.mode);
            if (bytes_first) apply(c.from, c.msg);
            for (uint8 b : {1, 2, 3}) netsyncrecord(b);
            if (!bytes_first) apply(c.from, c.msg);
            EXPECT_EQ(out_of_sync != 0, c.differs) << "case " << i << (bytes_first ? " early" : " late");
            EXPECT_EQ(sync_differs[c.from] != 0, c.differs) << "case " << i;
            EXPECT_EQ(sync_compared[c.from], 3) << "case " << i;
        }
    }
}

// Every own byte goes to every peer; a master sends its bytes once for all slaves.
TEST_F(Netgame, OwnSyncBytesAreSentOncePerChannel) {
    game(3, 1, 1);
    for (uint8 b : {4, 5}) netsyncrecord(b);
    uint8 out[8];
    EXPECT_EQ(syncunsent(0, out, 8), 2);
    syncmarksent(0, 1);
    EXPECT_EQ(syncunsent(0, out, 8), 1);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(syncunsent(2, out, 1), 1) << "bounded by the room";
    EXPECT_EQ(out[0], 4);
}

TEST_F(Netgame, TickMessageFromTheMasterPushesEveryPlayer) {
    game(3, 2, 0);
    apply(0, {MSG_TICK, 0x11, 0x01, 3, 4, 5});
    for (int p = 0; p < 3; p++) EXPECT_EQ(fifo_end[p], 1) << p;
    EXPECT_EQ(input_fifo[0][0].move_fwd, 3);
    EXPECT_EQ(input_fifo[0][1].move_fwd, 4);
    EXPECT_EQ(input_fifo[0][2].move_fwd, 5);
    EXPECT_EQ(tick_messages_applied, 1);
}

TEST_F(Netgame, MessagesFromTheWrongSenderOrRoleChangeNothing) {
    struct Case {
        int32 count, me, mode, from;
        Bytes msg;
    };
    const std::vector<Case> cases = {
        {3, 2, 0, 1, {MSG_TICK, 0x11, 0x01, 3, 4, 5}}, // a tick message not from the head
        {3, 0, 0, 1, {MSG_TICK, 0x11, 0x01, 3, 4, 5}}, // the master itself takes none
        {3, 0, 1, 1, {MSG_TICK, 0x11, 0x01, 3, 4, 5}}, // none in a peer-to-peer game
        {3, 1, 0, 0, {MSG_SLAVE, FIELD_FWD, 9}},       // slave input on a slave
        {3, 0, 0, 1, {MSG_PEER, 0, FIELD_FWD, 9}},     // peer input in master/slave
        {3, 0, 1, 0, {MSG_PEER, 0, FIELD_FWD, 9}},     // from oneself
        {3, 0, 1, 5, {MSG_PEER, 0, FIELD_FWD, 9}},     // from a player not in the game
        {3, 0, 1, -1, {MSG_PEER, 0, FIELD_FWD, 9}},    // no player at all
        {3, 0, 1, 1, {MSG_PEER, 0, FIELD_FWD}},        // a field missing
        {3, 0, 1, 1, {99, 1, 2, 3}},                   // an unknown type
    };
    for (size_t i = 0; i < cases.size(); i++) {
        const Case& c = cases[i];
        game(c.count, c.me, c.mode);
        apply(c.from, c.msg);
        for (int p = 0; p < PLAYER_LIMIT; p++) {
            EXPECT_EQ(fifo_end[p], 0) << "case " << i << " player " << p;
            EXPECT_EQ(latest_input[p].move_fwd, 0) << "case " << i;
        }
        EXPECT_EQ(tick_messages_applied, 0) << "case " << i;
    }
}

TEST_F(Netgame, SlaveInputUpdatesOnlyTheSendersLatest) {
    game(3, 0, 0);
    apply(2, {MSG_SLAVE, FIELD_TURN | FIELD_BUTTONS_HI, 0xF0, 0x20});
    EXPECT_EQ(latest_input[2].move_turn, -16);
    EXPECT_EQ(latest_input[2].buttons, 0x2000);
    EXPECT_EQ(fifo_end[2], 0); // the master's own sample pushes it
    EXPECT_EQ(inputs_applied[2], 1);
}

TEST_F(Netgame, ChatReadyAndQuit) {
    game(2, 0, 1);
    Bytes chat{MSG_CHAT};
    for (int i = 0; i < 200; i++) chat.push_back(uint8(i == 3 ? 10 : 'a' + i % 26));
    apply(1, chat);
    EXPECT_EQ(net_message_length, CHAT_TEXT_LIMIT);
    EXPECT_EQ(std::strlen(net_message), size_t(CHAT_TEXT_LIMIT));
    EXPECT_EQ(std::string(net_message, 5), "abc?e");
    EXPECT_EQ(net_message_deadline, clockticks + 360 + 16 * CHAT_TEXT_LIMIT);

    ready_count[0] = 1; // the own ready message went out
    EXPECT_FALSE(readydone());
    apply(1, {MSG_READY});
    EXPECT_TRUE(readydone());
    EXPECT_EQ(ready_count[1], 1);
}

TEST_F(Netgame, HandOverNeedsExactlyOnePressInAPeerGame) {
    game(4, 2, 1);
    current_input[1].buttons = IP_MASTER;
    current_input[3].buttons = IP_MASTER;
    masterhandover();
    EXPECT_EQ(connect_head, 0); // two presses: nobody

    current_input[1].buttons = 0;
    last_sent_local = InputPacket{5, 0, -1, 0, 0x00FF};
    game_clock = 300;
    masterhandover();
    ASSERT_EQ(connect_head, 3);
    std::vector<int32> order;
    for (int32 p = connect_head; p >= 0 && order.size() < 8; p = connect_next[p]) order.push_back(p);
    EXPECT_EQ(order, (std::vector<int32>{3, 0, 1, 2}));
    EXPECT_EQ(last_sent_local.move_fwd, 6);
    EXPECT_EQ(last_sent_local.move_side, 1);
    EXPECT_EQ(last_sent_local.move_turn, 0);
    EXPECT_EQ(last_sent_local.buttons, 0x0100);
    EXPECT_EQ(clockticks, 300);
    EXPECT_EQ(sample_clock, 300);
    EXPECT_STREQ(net_message, "Player 4 (Slave)");

    // The head again: nothing more happens.
    masterhandover();
    EXPECT_EQ(connect_head, 3);
    EXPECT_EQ(last_sent_local.move_fwd, 6);

    // The local player taking over is told it is first.
    current_input[3].buttons = 0;
    current_input[2].buttons = IP_MASTER;
    masterhandover();
    EXPECT_EQ(connect_head, 2);
    EXPECT_STREQ(net_message, "Player 1 (Master)");
}

TEST_F(Netgame, NoHandOverInAMasterSlaveGame) {
    game(3, 0, 0);
    current_input[2].buttons = IP_MASTER;
    masterhandover();
    EXPECT_EQ(connect_head, 0);
    EXPECT_EQ(connect_next[0], 1);
}

} // namespace
