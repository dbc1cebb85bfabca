// Loopback handshakes: master/slave and peer-to-peer games of several sizes come together on
// 127.0.0.1, whichever side starts first, and every player can then reach every other.
#include "tests/net/loopback.h"

#include <gtest/gtest.h>

#include <set>

// Several endpoints in one process are started on the loopback harness, stepped until they are
// connected, and then made to send each other messages whose arrival is checked in the cluster's
// inboxes. Names such as my_player and player_count describe whichever endpoint netselect chose
// last, so the tests select an endpoint before reading them. The fixture owns the cluster and
// shuts it down after each test. The string here gathers what the net layer prints while a test
// has capture installed as the print hook.
static std::string printed;
static void capture(const char* text) {
    printed += text;
}

// TearDown also runs when an ASSERT leaves a test early, so ports and the clock hook are released
// before the next test starts.
class NetHandshake : public ::testing::Test {
  protected:
    Cluster c;
    void TearDown() override { clustershutdown(&c); }
};

static bool connected(Cluster* c) {
    return clusterconnected(c);
}

// Sends one message from every endpoint to all players it talks to, then checks that each
// arrived exactly once, from the right player.
static void exchange(Cluster* c, bool master_slave) {
    std::vector<std::set<int32>> expected(size_t(c->count));
    // Maps endpoint to player number. A slave gets its number from the master's welcome, so
    // endpoint k need not be player k.
    std::vector<int32> number(size_t(c->count));
    for (int32 k = 0; k < c->count; k++) {
        netselect(k);
        number[size_t(k)] = my_player;
        // Drops what arrived before, such as the peers' ready messages, which would otherwise
        // count towards this exchange.
        c->inbox[size_t(k)].clear();
    }
    for (int32 k = 0; k < c->count; k++) {
        netselect(k);
        uint8 m[2] = {uint8(my_player), 0x5A};
        ASSERT_EQ(netsendall(m, 2), 0);
        for (int32 p = 0; p < player_count; p++) {
            // A slave talks to player 0 alone. With four players the master therefore expects {1,
            // 2, 3} and each slave expects {0}; in a peer game each expects the three others.
            if (p == my_player || (master_slave && my_player != 0 && p != 0)) continue;
            for (int32 j = 0; j < c->count; j++)
                if (number[size_t(j)] == p) expected[size_t(j)].insert(my_player);
        }
    }
    // It captures nothing, so it converts to the plain function pointer clusterwait takes.
    auto all = [](Cluster* cl) {
        for (int32 k = 0; k < cl->count; k++) {
            netselect(k);
            int32 want = my_player == 0 || net_state == NET_PEER_TO_PEER ? player_count - 1 : 1;
            if (int32(cl->inbox[size_t(k)].size()) < want) return false;
        }
        return true;
    };
    // The result is not needed: after a timeout the comparison of sets below fails and names the
    // endpoint that lacks a message.
    clusterwait(c, all);
    for (int32 k = 0; k < c->count; k++) {
        std::set<int32> got;
        for (const Received& r : c->inbox[size_t(k)]) {
            EXPECT_EQ(r.bytes.size(), 2u);
            EXPECT_EQ(r.bytes[0], r.from) << "sender number inside the message";
            EXPECT_EQ(r.bytes[1], 0x5A);
            EXPECT_TRUE(got.insert(r.from).second) << "delivered twice";
        }
        EXPECT_EQ(got, expected[size_t(k)]) << "endpoint " << k;
    }
}

// One game size and start order. With head_last the master starts after its slaves, or the peers
// start in reverse, player 0 last.
struct SizeCase {
    int32 players;
    bool head_last;
};

// Two fixtures with the same content let each mode have its own list of sizes: up to 15 players
// for master/slave, up to 16 for peer to peer.
class NetMasterSlave : public NetHandshake, public ::testing::WithParamInterface<SizeCase> {};
class NetPeerToPeer : public NetHandshake, public ::testing::WithParamInterface<SizeCase> {};

static std::string casename(const ::testing::TestParamInfo<SizeCase>& info) {
    return std::to_string(info.param.players) + (info.param.head_last ? "HeadLast" : "HeadFirst");
}

TEST_P(NetMasterSlave, HandshakeAndExchange) {
    const int32 n = GetParam().players;
    clusterprepare(&c, n);
    std::string master = clusteraddress(&c, 0);
    // Slaves are told only the master's address; the result 1 says that they still have to wait
    // for it.
    auto startslaves = [&] {
        for (int32 k = 1; k < n; k++) EXPECT_EQ(clusterstart(&c, k, {master}), 1);
    };
    if (GetParam().head_last) {
        startslaves();
        for (int i = 0; i < 100; i++) clusterstep(&c); // half a second of unanswered hellos
        EXPECT_EQ(clusterstart(&c, 0, {"-n0:" + std::to_string(n)}), 1);
    } else {
        EXPECT_EQ(clusterstart(&c, 0, {"-n0:" + std::to_string(n)}), 1);
        startslaves();
    }
    ASSERT_TRUE(clusterwait(&c, connected));
    std::set<int32> numbers;
    for (int32 k = 0; k < n; k++) {
        netselect(k);
        EXPECT_EQ(player_count, n);
        EXPECT_EQ(net_state, NET_MASTER_SLAVE);
        EXPECT_EQ(connect_head, 0);
        numbers.insert(my_player);
        int32 length = 0;
        // Following connect_next from the head must give 0, 1, 2 and so on without gaps until a
        // negative entry ends the list, so length finishes at n.
        for (int32 p = connect_head; p >= 0; p = connect_next[p]) EXPECT_EQ(p, length++);
        EXPECT_EQ(length, n);
    }
    EXPECT_EQ(int32(numbers.size()), n) << "every player has its own number";
    exchange(&c, true);
}

// Counts messages without looking at senders; the test checks afterwards that they come from n - 1
// different players.
static bool allready(Cluster* c) {
    for (int32 k = 0; k < c->count; k++)
        if (int32(c->inbox[size_t(k)].size()) < c->count - 1) return false;
    return true;
}

TEST_P(NetPeerToPeer, HandshakeAndExchange) {
    const int32 n = GetParam().players;
    clusterprepare(&c, n);
    auto words = [&](int32 k) {
        std::vector<std::string> w;
        // Peers share one list of addresses, each with "-n1" in its own place, and that place
        // becomes its player number. For n = 4 and k = 2 the words are address 0, address 1,
        // "-n1", address 3.
        for (int32 j = 0; j < n; j++) w.push_back(j == k ? "-n1" : clusteraddress(&c, j));
        return w;
    };
    // Each peer queues its first message at once, as the game's ready message does, even
    // when the others are not up yet: only resends can bring it over.
    for (int32 i = 0; i < n; i++) {
        // With four players and head_last the order is 3, 2, 1, 0.
        int32 k = GetParam().head_last ? n - 1 - i : i;
        EXPECT_EQ(clusterstart(&c, k, words(k)), 1) << "every peer waits for the game's token";
        EXPECT_EQ(my_player, k);
        EXPECT_EQ(player_count, n);
        const uint8 ready = 250;
        for (int32 p = 0; p < n; p++)
            if (p != k) {
                // The send must be accepted although the connection is still pending; the message
                // stays queued until it can be delivered.
                EXPECT_EQ(netsend(p, &ready, 1), 0);
            }
        // Steps between the starts make the early peers send while later ones are not yet running.
        for (int i2 = 0; i2 < 10; i2++) clusterstep(&c);
    }
    ASSERT_TRUE(clusterwait(&c, connected));
    ASSERT_TRUE(clusterwait(&c, allready));
    for (int32 k = 0; k < n; k++) {
        std::set<int32> from;
        for (const Received& r : c.inbox[size_t(k)]) {
            EXPECT_EQ(r.bytes, std::vector<uint8>{250});
            from.insert(r.from);
        }
        EXPECT_EQ(int32(from.size()), n - 1) << "endpoint " << k;
    }
    // The numbers came from the command words, and agreeing on a token must not have changed them.
    for (int32 k = 0; k < n; k++) {
        netselect(k);
        EXPECT_EQ(my_player, k);
        EXPECT_EQ(player_count, n);
        EXPECT_EQ(net_state, NET_PEER_TO_PEER);
    }
    exchange(&c, false);
}

INSTANTIATE_TEST_SUITE_P(Sizes, NetMasterSlave,
                         ::testing::Values(SizeCase{2, false}, SizeCase{4, true}, SizeCase{15, true}),
                         casename);
INSTANTIATE_TEST_SUITE_P(Sizes, NetPeerToPeer,
                         ::testing::Values(SizeCase{2, false}, SizeCase{4, true}, SizeCase{16, true}),
                         casename);

// The welcome can number at most 15 players: a master asked for 16 says so and answers nobody.
TEST_F(NetHandshake, SixteenInMasterSlaveIsRefusedOnTheMaster) {
    clusterprepare(&c, 2);
    printed.clear();
    net_print_hook = capture;
    // The refused master still reports that it is waiting, so the caller has to ask netproblem()
    // for the reason.
    EXPECT_EQ(clusterstart(&c, 0, {"-n0:16"}), 1);
    net_print_hook = nullptr;
    ASSERT_NE(netproblem(), nullptr);
    EXPECT_NE(std::string(netproblem()).find("at most 15 players"), std::string::npos) << netproblem();
    EXPECT_EQ(printed, std::string(netproblem()) + "\n");
    clusterstart(&c, 1, {clusteraddress(&c, 0)});
    // Failure is the expected outcome, so a fixed number of steps is used; clusterwait would sit
    // out its full minute.
    EXPECT_FALSE(clusterrun(&c, 100, connected));
    netselect(0);
    EXPECT_EQ(netconnectpending(), 1);
    netselect(1);
    EXPECT_EQ(net_stats.datagrams_received, 0) << "nobody answers";
}

TEST_F(NetHandshake, ASinglePlayerNeedsNoSocket) {
    clusterprepare(&c, 2);
    printed.clear();
    net_print_hook = capture;
    for (int32 k = 0; k < 2; k++) {
        netselect(k);
        c.started[size_t(k)] = 1;
        // Called directly because clusterstart would add "-net" and a port, and this test needs a
        // start without any words.
        EXPECT_EQ(netinit(0, nullptr), 0);
        EXPECT_EQ(player_count, 1);
        EXPECT_EQ(netconnectpending(), 0);
        const uint8 m = 1;
        EXPECT_EQ(netsend(1, &m, 1), 0) << "no effect alone";
    }
    net_print_hook = nullptr;
    EXPECT_EQ(printed, "") << "two copies on one machine do not fight over the port";
}
