// Untrusted datagrams: the handshake hands out slots only as it should, and foreign,
// malformed, out-of-window or stale datagrams change nothing.
#include "net/datagram.h"
#include "net/netlocal.h"
#include "tests/net/loopback.h"

#include <gtest/gtest.h>

// A bare UDP socket on 127.0.0.1 standing in for a remote player.
struct Raw {
    int32 socket = NET_NO_SOCKET;
    uint16 port = 0;
};

static Raw rawopen() {
    Raw r;
    r.socket = netsocketopen();
    uint32 address = 0;
    EXPECT_EQ(netsocketbind(r.socket, NET_LOOPBACK, 0), 0);
    EXPECT_EQ(netsocketaddress(r.socket, &address, &r.port), 0);
    return r;
}

static void rawsend(const Raw& r, int32 to_port, const uint8* bytes, int32 length) {
    netsocketsend(r.socket, NET_LOOPBACK, uint16(to_port), bytes, length);
}

// Every datagram waiting on the raw socket, parsed (malformed ones would fail the test).
static std::vector<std::vector<uint8>> rawreadall(const Raw& r) {
    std::vector<std::vector<uint8>> all;
    uint8 buffer[512];
    for (int i = 0; i < 1000; i++) {
        uint32 address = 0;
        uint16 port = 0;
        int32 n = netsocketreceive(r.socket, buffer, sizeof buffer, &address, &port);
        if (n < 0) break;
        all.emplace_back(buffer, buffer + n);
    }
    return all;
}

static std::vector<NetDatagram> kindsof(const std::vector<std::vector<uint8>>& all, int32 kind) {
    std::vector<NetDatagram> out;
    for (const auto& d : all) {
        NetDatagram g;
        EXPECT_EQ(netparse(d.data(), int32(d.size()), &g), 0);
        if (g.kind == kind) out.push_back(g);
    }
    return out;
}

struct Record {
    int32 sequence;
    std::vector<uint8> bytes;
};

static std::vector<uint8> datamessage(int32 ack_base, const std::vector<Record>& records,
                                      uint32 bitmap0 = 0) {
    uint8 out[NET_DATAGRAM_LIMIT];
    uint8 bitmap[32] = {};
    bitmap[0] = uint8(bitmap0);
    int32 used = netbuildbegin(out, ack_base, bitmap);
    for (const Record& r : records)
        used = netbuildrecord(out, used, r.sequence, r.bytes.data(), int32(r.bytes.size()));
    int32 n = netbuildend(out, used);
    return std::vector<uint8>(out, out + n);
}

class NetUntrusted : public ::testing::Test {
  protected:
    Cluster c;
    Raw a, b, x;
    void SetUp() override {
        clusterprepare(&c, 1);
        a = rawopen();
        b = rawopen();
        x = rawopen();
    }
    void TearDown() override {
        clustershutdown(&c);
        for (Raw* r : {&a, &b, &x}) netsocketclose(r->socket);
    }
    // Lets the endpoint poll a few times with the clock moving on.
    void poll(int times = 3) {
        netselect(0);
        for (int i = 0; i < times; i++) {
            fake_clock += 30;
            netreceive(nullptr, nullptr);
        }
    }
    void hello(const Raw& r) {
        uint8 d[NET_HELLO_BYTES];
        rawsend(r, c.ports[0], d, netbuildhello(d));
        poll();
    }
    std::vector<Received> drain() {
        netselect(0);
        std::vector<Received> got;
        uint8 buffer[NET_MESSAGE_LIMIT];
        int32 from;
        for (int32 n; (n = netreceive(&from, buffer)) > 0;)
            got.push_back({from, std::vector<uint8>(buffer, buffer + n)});
        return got;
    }
};

TEST_F(NetUntrusted, HelloGetsAFreeSlotOrItsOldOneAndAFullTableAnswersNothing) {
    clusterstart(&c, 0, {"-n0:3"});
    hello(a);
    hello(b);
    hello(a); // restarted: same slot again
    hello(x); // table full
    std::vector<NetDatagram> wa = kindsof(rawreadall(a), NET_KIND_WELCOME);
    std::vector<NetDatagram> wb = kindsof(rawreadall(b), NET_KIND_WELCOME);
    ASSERT_EQ(wa.size(), 2u);
    EXPECT_EQ(wa[0].welcome_player, 1);
    EXPECT_EQ(wa[1].welcome_player, 1);
    EXPECT_EQ(wa[0].welcome_count, 3);
    ASSERT_EQ(wb.size(), 1u);
    EXPECT_EQ(wb[0].welcome_player, 2);
    EXPECT_TRUE(rawreadall(x).empty()) << "neither a welcome nor data for an unknown player";
    netselect(0);
    EXPECT_EQ(netconnectpending(), 0);
}

TEST_F(NetUntrusted, ForeignMalformedAndOutOfWindowDataChangesNothing) {
    clusterstart(&c, 0, {"-n0:3"});
    hello(a);
    netselect(0);
    const int64 dropped = net_stats.datagrams_dropped;
    auto feed = [](const std::vector<uint8>& d, const Raw& from) {
        netfeed(d.data(), int32(d.size()), NET_LOOPBACK, from.port);
    };
    // From a player nobody knows, and from a known one acknowledging messages never sent:
    // both dropped whole, records included.
    feed(datamessage(0, {{0, {1}}}), x);
    feed(datamessage(5, {{0, {2}}}), a);
    std::vector<uint8> bad = datamessage(0, {{0, {3}}});
    bad[bad.size() - 1] ^= 0x40;
    feed(bad, a);
    EXPECT_EQ(net_stats.datagrams_dropped, dropped + 3);
    EXPECT_TRUE(drain().empty());

    // A record so far ahead that its slot would stand for another sequence is left out; the
    // rest of the datagram counts. A second copy delivers nothing more.
    std::vector<uint8> good = datamessage(0, {{0, {4}}, {NET_SLOT_COUNT, {5}}, {1, {6}}});
    feed(good, a);
    feed(good, a);
    std::vector<Received> got = drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].from, 1);
    EXPECT_EQ(got[0].bytes, std::vector<uint8>{4});
    EXPECT_EQ(got[1].bytes, std::vector<uint8>{6});
    feed(datamessage(0, {{0, {7}}, {1, {8}}}), a); // below the next expected sequence
    EXPECT_TRUE(drain().empty());
}

TEST_F(NetUntrusted, AcknowledgedMessagesAreNotSentAgain) {
    clusterstart(&c, 0, {"-n0:2"});
    hello(a);
    rawreadall(a);
    netselect(0);
    for (uint8 i = 0; i < 4; i++) ASSERT_EQ(netsend(1, &i, 1), 0);
    // Player 1 holds 0 (ack base 1) and, out of order, 2 (bit 1 of the bitmap).
    std::vector<uint8> ack = datamessage(1, {}, 1u << 1);
    netfeed(ack.data(), int32(ack.size()), NET_LOOPBACK, a.port);
    rawreadall(a);
    poll(1);
    std::vector<NetDatagram> sent = kindsof(rawreadall(a), NET_KIND_DATA);
    ASSERT_FALSE(sent.empty());
    const NetDatagram& last = sent.back();
    ASSERT_EQ(last.record_count, 2);
    EXPECT_EQ(last.records[0].sequence, 1);
    EXPECT_EQ(last.records[1].sequence, 3);
}

TEST_F(NetUntrusted, OnlyAWaitingPlayerTakesAFittingWelcome) {
    clusterstart(&c, 0, {"127.0.0.1:" + std::to_string(a.port)});
    netselect(0);
    auto welcome = [&](int32 number, int32 count) {
        uint8 d[NET_WELCOME_BYTES];
        int32 n = netbuildwelcome(d, number, count);
        netfeed(d, n, NET_LOOPBACK, a.port);
    };
    welcome(0, 3);  // the master's own number
    welcome(3, 3);  // not below the count
    welcome(1, 16); // more players than master/slave can hold
    EXPECT_EQ(my_player, 1);
    EXPECT_EQ(player_count, 2);
    EXPECT_EQ(netconnectpending(), 1);
    welcome(2, 4);
    EXPECT_EQ(my_player, 2);
    EXPECT_EQ(player_count, 4);
    EXPECT_EQ(netconnectpending(), 0);
    welcome(3, 5); // a late copy once playing
    EXPECT_EQ(my_player, 2);
    EXPECT_EQ(player_count, 4);
    int32 length = 0;
    for (int32 p = connect_head; p >= 0; p = connect_next[p]) length++;
    EXPECT_EQ(length, 4);
}

TEST_F(NetUntrusted, MasterIgnoresWelcomesAndSlavesIgnoreHellos) {
    clusterstart(&c, 0, {"-n0:3"});
    netselect(0);
    uint8 d[NET_WELCOME_BYTES];
    int32 n = netbuildwelcome(d, 1, 3);
    netfeed(d, n, NET_LOOPBACK, a.port);
    EXPECT_EQ(my_player, 0);
    EXPECT_EQ(player_count, 3);
    netshutdown();
    clusterstart(&c, 0, {"127.0.0.1:" + std::to_string(a.port)});
    hello(b);
    EXPECT_TRUE(kindsof(rawreadall(b), NET_KIND_WELCOME).empty());
}

TEST(NetStore, AMessageWrittenOverIsRecognised) {
    static NetEndpoint ep; // the store is allocated on first use
    uint8 m[200] = {1, 2, 3};
    uint64 first = netstoreput(&ep, m, 3);
    ASSERT_NE(first, 0u);
    uint8 out[200];
    ASSERT_EQ(netstoreget(&ep, first, out), 3);
    EXPECT_EQ(out[2], 3);
    // Just over one lap of the ring later the first message is gone, the last is intact.
    uint64 last = 0;
    for (int64 written = 0; written <= NET_STORE_SIZE; written += 202) last = netstoreput(&ep, m, 200);
    EXPECT_EQ(netstoreget(&ep, first, out), -1);
    EXPECT_EQ(netstoreget(&ep, last, out), 200);
    EXPECT_EQ(netstoreget(&ep, 0, out), -1);
    std::free(ep.store);
}
