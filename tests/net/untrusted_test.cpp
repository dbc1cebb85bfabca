// Untrusted datagrams: the handshake hands out places only as it should and answers only its
// own hellos, and datagrams from strangers, without the game's token, acknowledging what was
// never sent, out of the window or stale change nothing and never make a real peer refused.
#include "net/datagram.h"
#include "net/netlocal.h"
#include "tests/net/loopback.h"

#include <gtest/gtest.h>

#include <string>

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
static std::vector<NetDatagram> rawread(const Raw& r, int32 kind, std::vector<std::vector<uint8>>* keep) {
    std::vector<NetDatagram> out;
    keep->clear();
    keep->reserve(1000);
    uint8 buffer[512];
    for (int i = 0; i < 1000; i++) {
        uint32 address = 0;
        uint16 port = 0;
        int32 n = netsocketreceive(r.socket, buffer, sizeof buffer, &address, &port);
        if (n < 0) break;
        keep->emplace_back(buffer, buffer + n);
        NetDatagram g;
        EXPECT_EQ(netparse(keep->back().data(), n, &g), 0);
        if (g.kind == kind) out.push_back(g);
    }
    return out;
}

struct Record {
    int32 sequence;
    std::vector<uint8> bytes;
};

static std::vector<uint8> datamessage(uint32 token, int32 ack_base, const std::vector<Record>& records,
                                      uint32 bitmap0 = 0) {
    uint8 out[NET_DATAGRAM_LIMIT];
    uint8 bitmap[32] = {};
    bitmap[0] = uint8(bitmap0);
    int32 used = netbuildbegin(out, ack_base, token, bitmap);
    for (const Record& r : records)
        used = netbuildrecord(out, used, r.sequence, r.bytes.data(), int32(r.bytes.size()));
    int32 n = netbuildend(out, used);
    return std::vector<uint8>(out, out + n);
}

static std::string printed;
static void capture(const char* text) {
    printed += text;
}

class NetUntrusted : public ::testing::Test {
  protected:
    Cluster c;
    Raw a, b, x;
    std::vector<std::vector<uint8>> bytes; // what the last rawread saw
    void SetUp() override {
        clusterprepare(&c, 1);
        a = rawopen();
        b = rawopen();
        x = rawopen();
        printed.clear();
        net_print_hook = capture;
    }
    void TearDown() override {
        net_print_hook = nullptr;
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
    void hello(const Raw& r, uint32 nonce) {
        uint8 d[NET_HELLO_BYTES];
        rawsend(r, c.ports[0], d, netbuildhello(d, nonce));
        poll();
    }
    std::vector<NetDatagram> read(const Raw& r, int32 kind) { return rawread(r, kind, &bytes); }
    void feed(const std::vector<uint8>& d, const Raw& from) {
        netselect(0);
        netfeed(d.data(), int32(d.size()), NET_LOOPBACK, from.port);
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
    uint32 token() {
        netselect(0);
        return net_current->token;
    }
};

TEST_F(NetUntrusted, TheMasterWelcomesAsManyAsItHasPlacesAndRefusesTheRest) {
    clusterstart(&c, 0, {"-n0:3"});
    hello(a, 11);
    hello(b, 22);
    hello(a, 11); // its welcome was lost: the same place again
    hello(x, 33); // every place taken
    hello(x, 33);
    std::vector<NetDatagram> wa = read(a, NET_KIND_WELCOME);
    std::vector<NetDatagram> wb = read(b, NET_KIND_WELCOME);
    ASSERT_EQ(wa.size(), 2u);
    EXPECT_EQ(wa[0].welcome_player, 1);
    EXPECT_EQ(wa[1].welcome_player, 1);
    EXPECT_EQ(wa[0].welcome_count, 3);
    EXPECT_EQ(wa[0].nonce, 11u) << "the answer echoes the hello";
    EXPECT_EQ(wa[0].token, token());
    EXPECT_NE(token(), 0u);
    ASSERT_EQ(wb.size(), 1u);
    EXPECT_EQ(wb[0].welcome_player, 2);
    std::vector<NetDatagram> rx = read(x, NET_KIND_REFUSE);
    ASSERT_EQ(rx.size(), 2u);
    EXPECT_EQ(rx[0].reason, NET_REFUSED_FULL);
    EXPECT_EQ(rx[0].nonce, 33u);
    EXPECT_EQ(bytes.size(), 2u) << "neither a welcome nor data for the stranger";
    EXPECT_EQ(printed, "Refused the player at 127.0.0.1:" + std::to_string(x.port) +
                           ": every place in the game is taken\n")
        << "told once";
    netselect(0);
    EXPECT_EQ(netconnectpending(), 0);
}

TEST_F(NetUntrusted, ARestartedPlayerHasItsPlaceAgainOnlyUntilItHasPlayed) {
    clusterstart(&c, 0, {"-n0:2"});
    hello(a, 1);
    hello(a, 2); // a new process on the same port before it sent anything
    std::vector<NetDatagram> w = read(a, NET_KIND_WELCOME);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[1].nonce, 2u);
    feed(datamessage(token(), 0, {{0, {250}}}), a);
    hello(a, 3); // and again, now that its place holds a game in progress
    std::vector<NetDatagram> r = read(a, NET_KIND_REFUSE);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].reason, NET_REFUSED_PLAYING);
    EXPECT_TRUE(read(a, NET_KIND_WELCOME).empty());
}

TEST_F(NetUntrusted, DataNeedsTheTokenAndAKnownAddressAndNoAckCanMakeItRefused) {
    clusterstart(&c, 0, {"-n0:3"});
    hello(a, 1);
    const uint32 t = token();
    const int64 dropped = net_stats.datagrams_dropped;
    // From a player nobody knows, with a wrong token, with no token: dropped whole.
    feed(datamessage(t, 0, {{0, {1}}}), x);
    feed(datamessage(t ^ 1, 0, {{0, {2}}}), a);
    feed(datamessage(0, 0, {{0, {2}}}), a);
    std::vector<uint8> bad = datamessage(t, 0, {{0, {3}}});
    bad[bad.size() - 1] ^= 0x40;
    feed(bad, a);
    netselect(0);
    EXPECT_EQ(net_stats.datagrams_dropped, dropped + 4);
    EXPECT_TRUE(drain().empty());

    // Acknowledging messages never sent says nothing, but the records still count: no datagram
    // can make the endpoint refuse its real peer. A record so far ahead that its slot would
    // stand for another sequence is left out; a second copy delivers nothing more.
    std::vector<uint8> good = datamessage(t, 5, {{0, {4}}, {NET_SLOT_COUNT, {5}}, {1, {6}}});
    feed(good, a);
    feed(good, a);
    std::vector<Received> got = drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].from, 1);
    EXPECT_EQ(got[0].bytes, std::vector<uint8>{4});
    EXPECT_EQ(got[1].bytes, std::vector<uint8>{6});
    feed(datamessage(t, 0, {{0, {7}}, {1, {8}}}), a); // below the next expected sequence
    EXPECT_TRUE(drain().empty());
}

TEST_F(NetUntrusted, AnAcknowledgementFreesOnlyWhatWasSent) {
    clusterstart(&c, 0, {"-n0:2"});
    hello(a, 1);
    read(a, NET_KIND_DATA);
    const uint32 t = token();
    netselect(0);
    fake_clock += 30;
    for (uint8 i = 0; i < 4; i++) ASSERT_EQ(netsend(1, &i, 1), 0);
    // Only message 0 went out (the next datagram is not due yet): an acknowledgement of all
    // four, by base or by bitmap, frees no more than that one.
    ASSERT_EQ(read(a, NET_KIND_DATA).size(), 1u);
    feed(datamessage(t, 4, {}), a);
    feed(datamessage(t, 1, {}, 0x0F), a);
    EXPECT_EQ(netunacked(1), 3);
    poll(1);
    std::vector<NetDatagram> sent = read(a, NET_KIND_DATA);
    ASSERT_FALSE(sent.empty());
    ASSERT_EQ(sent.back().record_count, 3);
    EXPECT_EQ(sent.back().records[0].sequence, 1);
    // Player 1 holds 1 (ack base 2) and, out of order, 3 (bit 1 of the bitmap).
    feed(datamessage(t, 2, {}, 1u << 1), a);
    poll(1);
    sent = read(a, NET_KIND_DATA);
    ASSERT_FALSE(sent.empty());
    ASSERT_EQ(sent.back().record_count, 1);
    EXPECT_EQ(sent.back().records[0].sequence, 2);
}

TEST_F(NetUntrusted, OnlyAWaitingSlaveTakesItsOwnWelcomeFromItsMaster) {
    clusterstart(&c, 0, {"127.0.0.1:" + std::to_string(a.port)});
    netselect(0);
    const uint32 nonce = net_current->nonce;
    auto welcome = [&](const Raw& from, int32 number, int32 count, uint32 n, uint32 t) {
        uint8 d[NET_WELCOME_BYTES];
        int32 length = netbuildwelcome(d, number, count, n, t);
        netselect(0);
        netfeed(d, length, NET_LOOPBACK, from.port);
    };
    welcome(b, 2, 4, nonce, 77);     // not from the master's address and port
    welcome(a, 2, 4, nonce + 1, 77); // not an answer to this slave's hellos
    welcome(a, 0, 3, nonce, 77);     // the master's own number
    welcome(a, 3, 3, nonce, 77);     // not below the count
    welcome(a, 1, 16, nonce, 77);    // more players than master/slave can hold
    welcome(a, 1, 3, nonce, 0);      // no token
    netselect(0);
    EXPECT_EQ(my_player, 1);
    EXPECT_EQ(player_count, 2);
    EXPECT_EQ(netconnectpending(), 1);
    welcome(a, 2, 4, nonce, 77);
    netselect(0);
    EXPECT_EQ(my_player, 2);
    EXPECT_EQ(player_count, 4);
    EXPECT_EQ(netconnectpending(), 0);
    welcome(a, 3, 5, nonce, 78); // a late copy once playing
    netselect(0);
    EXPECT_EQ(my_player, 2);
    EXPECT_EQ(player_count, 4);
    EXPECT_EQ(net_current->token, 77u);
}

TEST_F(NetUntrusted, ARefusalFromTheMasterIsShownToTheWaitingSlave) {
    clusterstart(&c, 0, {"127.0.0.1:" + std::to_string(a.port)});
    netselect(0);
    const uint32 nonce = net_current->nonce;
    uint8 d[NET_REFUSE_BYTES];
    int32 n = netbuildrefuse(d, NET_REFUSED_FULL, nonce + 1);
    netfeed(d, n, NET_LOOPBACK, a.port);
    EXPECT_EQ(netproblem(), nullptr) << "not an answer to this slave";
    n = netbuildrefuse(d, NET_REFUSED_FULL, nonce);
    netfeed(d, n, NET_LOOPBACK, a.port);
    ASSERT_NE(netproblem(), nullptr);
    EXPECT_EQ(std::string(netproblem()), "The game at 127.0.0.1:" + std::to_string(a.port) +
                                             " refused this machine: every place is taken");
}

// The fault this guards against: welcomes from any port renumbered a peer of a running game.
TEST_F(NetUntrusted, APeerTakesOnlyTheHeadsWelcomeForItsOwnNumber) {
    clusterstart(&c, 0,
                 {"127.0.0.1:" + std::to_string(a.port), "-n1", "127.0.0.1:" + std::to_string(b.port)});
    netselect(0);
    ASSERT_EQ(my_player, 1);
    const uint32 nonce = net_current->nonce;
    auto welcome = [&](const Raw& from, int32 number, int32 count) {
        uint8 d[NET_WELCOME_BYTES];
        int32 length = netbuildwelcome(d, number, count, nonce, 99);
        netselect(0);
        netfeed(d, length, NET_LOOPBACK, from.port);
    };
    for (int i = 0; i < 3; i++) welcome(x, 2, 3);
    welcome(b, 1, 3); // from another peer, not the head
    netselect(0);
    EXPECT_EQ(netconnectpending(), 1);
    welcome(a, 2, 3); // the head, but the command lines disagree
    netselect(0);
    EXPECT_EQ(my_player, 1);
    ASSERT_NE(netproblem(), nullptr);
    EXPECT_NE(std::string(netproblem()).find("in the same order"), std::string::npos);
    welcome(a, 1, 3);
    netselect(0);
    EXPECT_EQ(netconnectpending(), 0);
    EXPECT_EQ(netproblem(), nullptr);
    for (int i = 0; i < 3; i++) welcome(a, 2, 4);
    netselect(0);
    EXPECT_EQ(my_player, 1);
    EXPECT_EQ(player_count, 3);
    EXPECT_EQ(net_current->token, 99u);
}

TEST_F(NetUntrusted, ADepartedPlayerIsOnlyAcknowledgedAndToldItIsOut) {
    clusterstart(&c, 0, {"-n0:2"});
    hello(a, 1);
    const uint32 t = token();
    feed(datamessage(t, 0, {{0, {9}}}), a);
    netselect(0);
    ASSERT_EQ(netsend(1, "x", 1), 0);
    netdrop(1);
    EXPECT_EQ(netunacked(1), 0);
    EXPECT_EQ(netsend(1, "y", 1), 0) << "nothing queued, nothing refused";
    EXPECT_TRUE(drain().empty()) << "what came before the goodbye is forgotten";
    read(a, NET_KIND_DATA);
    // Its goodbye arrives again (the acknowledgement was lost): acknowledged, nothing else.
    fake_clock += 200;
    feed(datamessage(t, 0, {{0, {9}}, {1, {255}}}), a);
    std::vector<NetDatagram> acks = read(a, NET_KIND_DATA);
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].ack_base, 2);
    EXPECT_EQ(acks[0].record_count, 0);
    NetDatagram g;
    int32 gone = 0;
    for (const auto& d : bytes)
        gone += netparse(d.data(), int32(d.size()), &g) == 0 && g.kind == NET_KIND_GONE;
    EXPECT_EQ(gone, 1);
    poll(3);
    EXPECT_TRUE(read(a, NET_KIND_DATA).empty()) << "no more resends to it";
}

TEST_F(NetUntrusted, ANoticeCountsOnlyWithTheTokenFromAPlayer) {
    clusterstart(&c, 0, {"-n0:2"});
    hello(a, 1);
    const uint32 t = token();
    uint8 d[NET_GONE_BYTES];
    int32 n = netbuildgone(d, t);
    netselect(0);
    netfeed(d, n, NET_LOOPBACK, x.port);
    n = netbuildgone(d, t + 1);
    netfeed(d, n, NET_LOOPBACK, a.port);
    EXPECT_EQ(netdroppedby(), -1);
    n = netbuildgone(d, t);
    netfeed(d, n, NET_LOOPBACK, a.port);
    EXPECT_EQ(netdroppedby(), 1);
}

TEST_F(NetUntrusted, SilenceIsMeasuredFromTheLastDatagramOfTheGame) {
    clusterstart(&c, 0, {"-n0:2"});
    hello(a, 1);
    netselect(0);
    netheardreset();
    fake_clock += 3000;
    feed(datamessage(token() + 1, 0, {}), a); // forged: says nothing of the player
    EXPECT_EQ(netsilence(1), 3000);
    feed(datamessage(token(), 0, {}), a);
    EXPECT_EQ(netsilence(1), 0);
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
