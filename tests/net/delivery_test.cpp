// Reliable in-order delivery: message streams survive a network that drops, duplicates,
// delays and reorders datagrams, and every player resends on its own, whatever its role.
#include "tests/net/loopback.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// Message s from player a to player b: its length and bytes follow from (a, b, s) alone.
static std::vector<uint8> streammessage(int32 a, int32 b, int32 s) {
    int32 length = 3 + (s * 37 + a * 11 + b) % 60;
    if (s % 50 == 49) length = NET_MESSAGE_LIMIT; // now and then one that fills a datagram
    std::vector<uint8> m(static_cast<size_t>(length));
    m[0] = uint8(a);
    m[1] = uint8(s);
    m[2] = uint8(s >> 8);
    for (int32 i = 3; i < length; i++) m[size_t(i)] = uint8(a * 31 + b * 7 + s + i);
    return m;
}

struct StreamCase {
    const char* name;
    bool peer_to_peer;
    int32 players;
    NetFault fault;
};

class NetStreams : public ::testing::TestWithParam<StreamCase> {
  protected:
    Cluster c;
    void TearDown() override { clustershutdown(&c); }
};

static int32 stream_length = 300;

static bool streamsdone(Cluster* c) {
    for (int32 k = 0; k < c->count; k++) {
        netselect(k);
        int32 peers = my_player == 0 || net_state == NET_PEER_TO_PEER ? player_count - 1 : 1;
        if (int32(c->inbox[size_t(k)].size()) < peers * stream_length) return false;
    }
    return true;
}

TEST_P(NetStreams, EveryMessageArrivesOnceAndInOrder) {
    const StreamCase& sc = GetParam();
    const int32 n = sc.players;
    clusterprepare(&c, n);
    for (int32 k = 0; k < n; k++) {
        std::vector<std::string> words;
        if (sc.peer_to_peer) {
            for (int32 j = 0; j < n; j++) words.push_back(j == k ? "-n1" : clusteraddress(&c, j));
        } else {
            words.push_back(k == 0 ? "-n0:" + std::to_string(n) : clusteraddress(&c, 0));
        }
        clusterstart(&c, k, words);
        NetFault f = sc.fault;
        f.seed += uint32(k) * 7919;
        netfaultset(&f);
    }
    ASSERT_TRUE(clusterwait(&c, clusterconnected));

    // One message per game tick (about 20 ms) to every player each endpoint talks to.
    for (int32 s = 0; s < stream_length; s++) {
        for (int32 k = 0; k < n; k++) {
            netselect(k);
            for (int32 p = 0; p < player_count; p++) {
                if (p == my_player || (!sc.peer_to_peer && my_player != 0 && p != 0)) continue;
                std::vector<uint8> m = streammessage(my_player, p, s);
                ASSERT_EQ(netsend(p, m.data(), int32(m.size())), 0);
            }
        }
        for (int i = 0; i < 4; i++) clusterstep(&c);
    }
    ASSERT_TRUE(clusterwait(&c, streamsdone));

    for (int32 k = 0; k < n; k++) {
        netselect(k);
        std::vector<int32> next(PLAYER_LIMIT, 0);
        for (const Received& r : c.inbox[size_t(k)]) {
            ASSERT_TRUE(r.from >= 0 && r.from < n && r.from != my_player);
            int32 s = next[size_t(r.from)]++;
            ASSERT_EQ(r.bytes, streammessage(r.from, my_player, s)) << "endpoint " << k << " from " << r.from;
        }
    }
    if (sc.fault.drop_percent > 0) {
        int64 sent = 0, accepted = 0;
        for (int32 k = 0; k < n; k++) {
            netselect(k);
            sent += net_stats.datagrams_sent;
            accepted += net_stats.datagrams_received;
        }
        EXPECT_LT(accepted, sent) << "the fault layer did lose datagrams";
    }
    // Nothing more trickles in afterwards (no late duplicate is delivered).
    for (int i = 0; i < 100; i++) clusterstep(&c);
    EXPECT_TRUE(streamsdone(&c));
    for (int32 k = 0; k < n; k++) {
        netselect(k);
        int32 peers = my_player == 0 || sc.peer_to_peer ? n - 1 : 1;
        EXPECT_EQ(int32(c.inbox[size_t(k)].size()), peers * stream_length);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, NetStreams,
                         ::testing::Values(StreamCase{"MasterSlaveClean", false, 4, {}},
                                           StreamCase{
                                               "MasterSlaveFaulty", false, 4, {11, 20, 10, 20, 80, 20}},
                                           StreamCase{"PeerToPeerFaulty", true, 4, {5, 20, 10, 20, 80, 20}},
                                           StreamCase{"PeerToPeerHeavyLoss", true, 3, {9, 50, 0, 0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

class NetResend : public ::testing::Test {
  protected:
    Cluster c;
    void TearDown() override { clustershutdown(&c); }
};

static bool slavegotone(Cluster* c) {
    return c->inbox[1].size() == 1;
}

// The master queues a message while every datagram it sends is lost, and then only polls:
// it has nothing further to send, yet its resends must bring the message over.
TEST_F(NetResend, MasterResendsWithoutSendingAgain) {
    clusterprepare(&c, 2);
    clusterstart(&c, 0, {"-n0"});
    clusterstart(&c, 1, {clusteraddress(&c, 0)});
    ASSERT_TRUE(clusterwait(&c, clusterconnected));
    netselect(0);
    NetFault lose_all{1, 100, 0, 0, 0, 0};
    netfaultset(&lose_all);
    const uint8 ready = 250;
    ASSERT_EQ(netsend(1, &ready, 1), 0);
    for (int i = 0; i < 20; i++) clusterstep(&c);
    EXPECT_TRUE(c.inbox[1].empty());
    netselect(0);
    netfaultset(nullptr);
    ASSERT_TRUE(clusterwait(&c, slavegotone));
    EXPECT_EQ(c.inbox[1][0].bytes, std::vector<uint8>{250});
}

TEST_F(NetResend, SendIsRefusedWhenItCouldNeverArrive) {
    clusterprepare(&c, 2);
    clusterstart(&c, 0, {"-n0"});
    uint8 big[NET_MESSAGE_LIMIT + 1] = {};
    EXPECT_EQ(netsend(1, big, NET_MESSAGE_LIMIT), 0);
    EXPECT_EQ(netsend(1, big, NET_MESSAGE_LIMIT + 1), -1) << "too long for a datagram";
    EXPECT_EQ(netsend(1, big, 0), -1);
    EXPECT_EQ(netsend(0, big, 1), -1) << "to itself";
    EXPECT_EQ(netsend(PLAYER_LIMIT, big, 1), -1);
    EXPECT_EQ(netsend(-1, big, 1), -1);
    // Nobody acknowledges: the 512 sequence slots fill up, and the next send is refused
    // instead of writing over an unacknowledged message.
    for (int i = 1; i < 512; i++) ASSERT_EQ(netsend(1, big, 1), 0) << i;
    EXPECT_EQ(netsend(1, big, 1), -1);
}

TEST(NetFaultText, ParsesSixNumbersOrNothing) {
    NetFault f{};
    ASSERT_EQ(netfaultparse("7,10,5,20,80,15", &f), 0);
    EXPECT_EQ(f.seed, 7u);
    EXPECT_EQ(f.drop_percent, 10);
    EXPECT_EQ(f.duplicate_percent, 5);
    EXPECT_EQ(f.delay_percent, 20);
    EXPECT_EQ(f.delay_max_ms, 80);
    EXPECT_EQ(f.reorder_percent, 15);
    for (const char* bad :
         {"", "1,2,3", "1,2,3,4,5,6,7", "1,101,0,0,0,0", "x,1,1,1,1,1", "1,-1,0,0,0,0", "1,2,3,4,5,6 "})
        EXPECT_EQ(netfaultparse(bad, &f), -1) << bad;
}

TEST_F(NetResend, EnvironmentTurnsTheFaultLayerOn) {
    clusterprepare(&c, 2);
    setenv("KOLTA_NETFAULT", "3,100,0,0,0,0", 1);
    clusterstart(&c, 0, {"-n0"});
    unsetenv("KOLTA_NETFAULT");
    clusterstart(&c, 1, {clusteraddress(&c, 0)});
    EXPECT_FALSE(clusterrun(&c, 100, clusterconnected)) << "every welcome is lost";
    netselect(0);
    netfaultset(nullptr);
    EXPECT_TRUE(clusterwait(&c, clusterconnected));
}

// The same resend with no clock hook: the transport's own clock must move on by itself.
TEST_F(NetResend, OwnClockDrivesResends) {
    clusterprepare(&c, 2);
    net_clock_hook = nullptr;
    clusterstart(&c, 0, {"-n0"});
    clusterstart(&c, 1, {clusteraddress(&c, 0)});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto pollfor = [&](bool (*done)(Cluster*)) {
        while (!done(&c) && std::chrono::steady_clock::now() < deadline) {
            clusterstep(&c);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done(&c);
    };
    ASSERT_TRUE(pollfor(clusterconnected));
    netselect(0);
    NetFault lose_all{1, 100, 0, 0, 0, 0};
    netfaultset(&lose_all);
    const uint8 ready = 250;
    ASSERT_EQ(netsend(1, &ready, 1), 0);
    netfaultset(nullptr);
    EXPECT_TRUE(pollfor(slavegotone));
}
