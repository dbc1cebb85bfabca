// Networked games under attack, on loopback: a stranger's socket sends welcomes, hellos, data
// with valid checksums and floods at every player, and each player is fed datagrams in its
// peers' names as a sender that forges source addresses but cannot see the game would send
// them. Every game must end as if nothing had happened: every player reaches the hash of the
// same inputs played on one machine, in sync, within its deadline.
#include "tests/game/netgame/procs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "net/datagram.h"
#include "net/socket.h"

namespace {

enum class Stranger { NONE, WELCOMES, HELLOS, DATA, FLOOD };

struct AttackCase {
    const char* name;
    bool peer_to_peer;
    int players;
    Stranger stranger;
    const char* forge; // NETGAME_FORGE for every player, or ""
    bool early;        // the stranger starts before the head (the others wait for it)
    int block;
};

std::ostream& operator<<(std::ostream& o, const AttackCase& c) {
    return o << c.name;
}

uint32 roll(uint32* s) {
    *s = *s * 1664525u + 1013904223u;
    return *s;
}

// One datagram of the stranger's kind, well formed and sealed.
int32 strangerdatagram(Stranger kind, uint32* s, uint8* d) {
    switch (kind) {
    case Stranger::WELCOMES:
        return netbuildwelcome(d, 1 + int32(roll(s) % 3), 2 + int32(roll(s) % 4), roll(s), roll(s));
    case Stranger::HELLOS: return netbuildhello(d, roll(s));
    case Stranger::DATA: {
        uint8 bitmap[32];
        for (uint8& b : bitmap) b = uint8(roll(s));
        int32 used = netbuildbegin(d, int32(roll(s) % 1024), roll(s), bitmap);
        const uint8 messages[][5] = {
            {0, 0x33, 1, 2, 3}, {1, 7, 9, 9, 9}, {17, 1, 7, 1, 2}, {255, 0, 0, 0, 0}, {250, 0, 0, 0, 0}};
        for (int k = 0; k < 6; k++)
            used =
                netbuildrecord(d, used, int32(roll(s) % 600), messages[roll(s) % 5], 1 + int32(roll(s) % 5));
        return netbuildend(d, used);
    }
    case Stranger::FLOOD: {
        // Mostly junk, now and then a sealed datagram of any kind.
        if (roll(s) % 4 == 0) return strangerdatagram(Stranger(1 + roll(s) % 3), s, d);
        const int32 n = 1 + int32(roll(s) % NET_DATAGRAM_LIMIT);
        for (int32 i = 0; i < n; i++) d[i] = uint8(roll(s));
        return n;
    }
    case Stranger::NONE: return 0;
    }
    return 0;
}

// Sends to every player's port until told to stop: about per_ms datagrams a millisecond.
void strangerloop(Stranger kind, std::vector<int> ports, int per_ms, std::atomic<bool>* stop) {
    int32 sock = netsocketopen();
    if (netsocketbind(sock, NET_LOOPBACK, 0) != 0) return;
    uint32 s = 99;
    uint8 d[NET_DATAGRAM_LIMIT];
    while (!stop->load()) {
        for (int i = 0; i < per_ms; i++)
            for (int port : ports) {
                const int32 n = strangerdatagram(kind, &s, d);
                if (n > 0) netsocketsend(sock, NET_LOOPBACK, uint16(port), d, n);
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        uint32 a;
        uint16 p;
        while (netsocketreceive(sock, d, sizeof d, &a, &p) >= 0) {
        }
    }
    netsocketclose(sock);
}

class NetgameAttack : public testing::TestWithParam<AttackCase> {
  protected:
    void SetUp() override {
        if (!havedata()) GTEST_SKIP() << "no generated data";
    }
};

TEST_P(NetgameAttack, EndsWithTheHashOfTheSameInputsAndNoFreeze) {
    const AttackCase& c = GetParam();
    // A master/slave scripted run waits for a round trip per tick: fewer ticks, as long a game.
    const int ticks = c.peer_to_peer ? 360 : 100, seed = 21 + c.players;
    const std::string want = reference(ticks, seed, c.players);
    ASSERT_EQ(want.size(), 16u);
    const std::vector<int> ports = gameports(c.block, c.players);
    std::vector<std::string> env{"NETGAME_PACE_MS=3"};
    if (*c.forge) env.push_back(std::string("NETGAME_FORGE=") + c.forge);

    std::atomic<bool> stop{false};
    std::thread stranger;
    const int rate = c.stranger == Stranger::FLOOD ? 8 : 1;
    std::vector<Proc> procs(size_t(c.players));
    // The head last when the stranger starts early, so that the others wait under fire.
    for (int step = 0; step < c.players; step++) {
        const int k = c.early ? (step + 1) % c.players : step;
        if (c.early && k == 0) {
            stranger = std::thread(strangerloop, c.stranger, ports, rate, &stop);
            for (int j = 1; j < c.players; j++)
                ASSERT_TRUE(waitfor(procs[size_t(j)], "waiting to join", PLAYER_DEADLINE_MS));
        }
        procs[size_t(k)] = spawn(playerargs(c.peer_to_peer, c.players, k, ports, ticks, seed),
                                 tempfile(std::to_string(k)), "", env);
        ASSERT_GT(procs[size_t(k)].pid, 0);
    }
    if (!c.early && c.stranger != Stranger::NONE) {
        // Once every player is playing: before that a stranger may take a free place fairly.
        for (Proc& p : procs) waitfor(p, "playing", PLAYER_DEADLINE_MS);
        stranger = std::thread(strangerloop, c.stranger, ports, rate, &stop);
    }
    waitall(procs);
    stop = true;
    if (stranger.joinable()) stranger.join();
    for (int k = 0; k < c.players; k++) {
        const std::string out = slurp(procs[size_t(k)].out_path);
        std::remove(procs[size_t(k)].out_path.c_str());
        EXPECT_EQ(procs[size_t(k)].status, 0) << "player process " << k << ":\n" << out;
        EXPECT_EQ(hashin(out), want) << "player process " << k << ":\n" << out;
        EXPECT_NE(out.find("sync agrees"), std::string::npos) << out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Attacks, NetgameAttack,
    testing::Values(AttackCase{"StrangerWelcomesAtPeers", true, 4, Stranger::WELCOMES, "", false, 0},
                    AttackCase{"StrangerHellosAtPeers", true, 3, Stranger::HELLOS, "", false, 1},
                    AttackCase{"StrangerHellosAtAFullMaster", false, 3, Stranger::HELLOS, "", false, 2},
                    AttackCase{"StrangerDataAtPeers", true, 4, Stranger::DATA, "", false, 3},
                    AttackCase{"StrangerDataAtMasterAndSlaves", false, 3, Stranger::DATA, "", false, 4},
                    AttackCase{"StrangerFloodAtPeers", true, 3, Stranger::FLOOD, "", false, 5},
                    AttackCase{"WelcomesAtSlavesWaitingForTheMaster", false, 3, Stranger::WELCOMES, "", true,
                               6},
                    AttackCase{"ForgedAcksAtMasterAndSlaves", false, 3, Stranger::NONE, "acks", false, 7},
                    AttackCase{"ForgedAcksAtPeers", true, 4, Stranger::NONE, "acks", false, 8},
                    AttackCase{"ForgedInputsAtMasterAndSlaves", false, 3, Stranger::NONE, "inputs", false, 9},
                    AttackCase{"ForgedInputsAtPeers", true, 4, Stranger::NONE, "inputs", false, 10},
                    AttackCase{"ForgedWelcomesAtPeers", true, 4, Stranger::NONE, "welcomes", false, 11},
                    AttackCase{"ForgedNoticesAtMasterAndSlaves", false, 3, Stranger::NONE, "gone", false, 12},
                    AttackCase{"ForgedNoticesAtPeers", true, 3, Stranger::NONE, "gone", false, 13},
                    AttackCase{"ForgedHellosAtTheMaster", false, 3, Stranger::NONE, "hellos", false, 14}),
    [](const testing::TestParamInfo<AttackCase>& i) { return std::string(i.param.name); });

// A stranger greeting a game that has every place taken hears why, and the master says so.
TEST(NetgameRefusal, AFullGameRefusesAStrangerWithAMessage) {
    if (!havedata()) GTEST_SKIP() << "no generated data";
    const std::vector<int> ports = gameports(15, 2);
    std::vector<Proc> procs(2);
    for (int k = 0; k < 2; k++) {
        procs[size_t(k)] = spawn(playerargs(false, 2, k, ports, 200, 3), tempfile("full" + std::to_string(k)),
                                 "", {"NETGAME_PACE_MS=5"});
        ASSERT_GT(procs[size_t(k)].pid, 0);
    }
    for (Proc& p : procs) ASSERT_TRUE(waitfor(p, "playing", PLAYER_DEADLINE_MS)) << slurp(p.out_path);
    int32 sock = netsocketopen();
    uint32 address = 0;
    uint16 port = 0;
    ASSERT_EQ(netsocketbind(sock, NET_LOOPBACK, 0), 0);
    ASSERT_EQ(netsocketaddress(sock, &address, &port), 0);
    NetDatagram refusal{};
    bool refused = false;
    const long long end = nowms() + PLAYER_DEADLINE_MS;
    uint8 d[NET_DATAGRAM_LIMIT + 1];
    while (!refused && nowms() < end) {
        netsocketsend(sock, NET_LOOPBACK, uint16(ports[0]), d, netbuildhello(d, 4242));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        uint32 a;
        uint16 p;
        for (int32 n; !refused && (n = netsocketreceive(sock, d, NET_DATAGRAM_LIMIT, &a, &p)) >= 0;)
            refused = netparse(d, n, &refusal) == 0 && refusal.kind == NET_KIND_REFUSE;
    }
    netsocketclose(sock);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refusal.reason, NET_REFUSED_FULL);
    EXPECT_EQ(refusal.nonce, 4242u);
    const std::string said =
        "Refused the player at 127.0.0.1:" + std::to_string(port) + ": every place in the game is taken";
    EXPECT_TRUE(waitfor(procs[0], said, PLAYER_DEADLINE_MS)) << slurp(procs[0].out_path);
    waitall(procs);
    for (const Proc& p : procs) {
        const std::string out = slurp(p.out_path);
        std::remove(p.out_path.c_str());
        EXPECT_EQ(p.status, 0) << out;
    }
}

} // namespace
