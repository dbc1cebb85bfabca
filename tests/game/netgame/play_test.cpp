// Networked games on loopback: headless player processes play their scripted inputs through
// the protocol and must all end with the world hash of the same inputs played on one machine,
// in master/slave and peer-to-peer games, through a lossy network, and with the master
// starting last. Every process has a deadline and is killed when it overstays.
#include "tests/game/netgame/procs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct PlayCase {
    const char* name;
    bool peer_to_peer;
    int players;
    int ticks;
    bool faulty;
    bool master_last;
    int block; // its own ports (see gameports)
};

std::ostream& operator<<(std::ostream& o, const PlayCase& c) {
    return o << c.name;
}

class NetgamePlay : public testing::TestWithParam<PlayCase> {
  protected:
    void SetUp() override {
        if (!havedata()) GTEST_SKIP() << "no generated data";
    }
};

std::vector<std::string> playerargs(const PlayCase& c, int k, const std::vector<int>& ports, int ticks,
                                    int seed) {
    return ::playerargs(c.peer_to_peer, c.players, k, ports, ticks, seed);
}

TEST_P(NetgamePlay, EveryPlayerReachesTheHashOfTheSameInputsOnOneMachine) {
    const PlayCase& c = GetParam();
    const int seed = 7 + c.players;
    const std::string want = reference(c.ticks, seed, c.players);
    ASSERT_EQ(want.size(), 16u);

    const std::vector<int> ports = gameports(c.block, c.players);
    std::vector<Proc> procs(size_t(c.players));
    // The master (player 0) last when asked, after the others have begun greeting it.
    for (int step = 0; step < c.players; step++) {
        const int k = c.master_last ? (step + 1) % c.players : step;
        if (c.master_last && k == 0) std::this_thread::sleep_for(std::chrono::milliseconds(700));
        const std::string fault = c.faulty ? std::to_string(1000 + k) + ",10,5,10,20,10" : std::string();
        procs[size_t(k)] = spawn(playerargs(c, k, ports, c.ticks, seed), tempfile(std::to_string(k)), fault);
        ASSERT_GT(procs[size_t(k)].pid, 0);
    }
    waitall(procs);
    for (int k = 0; k < c.players; k++) {
        const std::string out = slurp(procs[size_t(k)].out_path);
        std::remove(procs[size_t(k)].out_path.c_str());
        EXPECT_EQ(procs[size_t(k)].status, 0) << "player process " << k << ":\n" << out;
        EXPECT_EQ(hashin(out), want) << "player process " << k << ":\n" << out;
        EXPECT_EQ(out.find("sync differs"), std::string::npos) << out;
    }
}

// 10% dropped, 5% duplicated, 10% delayed up to 20 ms, 10% reordered, each seeded per player.
INSTANTIATE_TEST_SUITE_P(Games, NetgamePlay,
                         testing::Values(PlayCase{"MasterSlave2", false, 2, 80, false, false, 0},
                                         PlayCase{"MasterSlave4", false, 4, 80, false, false, 1},
                                         PlayCase{"MasterSlave15", false, 15, 60, false, false, 2},
                                         PlayCase{"PeerToPeer2", true, 2, 300, false, false, 3},
                                         PlayCase{"PeerToPeer4", true, 4, 300, false, false, 4},
                                         PlayCase{"PeerToPeer16", true, 16, 200, false, false, 5},
                                         PlayCase{"MasterSlave2Lossy", false, 2, 60, true, false, 12},
                                         PlayCase{"PeerToPeer2Lossy", true, 2, 200, true, false, 13},
                                         PlayCase{"MasterSlave4Lossy", false, 4, 60, true, false, 6},
                                         PlayCase{"MasterSlave15Lossy", false, 15, 40, true, false, 7},
                                         PlayCase{"PeerToPeer4Lossy", true, 4, 200, true, false, 8},
                                         PlayCase{"PeerToPeer16Lossy", true, 16, 150, true, false, 9},
                                         PlayCase{"MasterStartsLast", false, 3, 40, false, true, 10},
                                         PlayCase{"MasterStartsLastLossy", false, 2, 40, true, true, 11}),
                         [](const testing::TestParamInfo<PlayCase>& i) { return std::string(i.param.name); });

TEST(NetgameReference, ScriptsChangeTheWorld) {
    if (!havedata()) GTEST_SKIP() << "no generated data";
    // Seed 0 gives empty scripts: the played inputs must matter, or the hashes above prove nothing.
    EXPECT_NE(reference(80, 9, 2), reference(80, 0, 2));
}

// One machine whose seed bytes go wrong from tick 30 on: the machine comparing with it reports
// the difference (and keeps reporting it, as every later byte differs too).
TEST(NetgameSync, ADriftingMachineIsReported) {
    if (!havedata()) GTEST_SKIP() << "no generated data";
    struct Case {
        bool peer;
        int drifting, reporting;
    };
    for (const Case& c : {Case{true, 1, 0}, Case{false, 0, 1}}) {
        PlayCase game{"sync", c.peer, 2, 80, false, false, 0};
        const std::vector<int> ports = gameports(c.peer ? 16 : 17, 2);
        std::vector<Proc> procs(2);
        for (int k = 0; k < 2; k++) {
            std::vector<std::string> env;
            if (k == c.drifting) env.push_back("NETGAME_DIVERGE=30");
            procs[size_t(k)] =
                spawn(playerargs(game, k, ports, 80, 5), tempfile("sync" + std::to_string(k)), "", env);
        }
        waitall(procs);
        const std::string out = slurp(procs[size_t(c.reporting)].out_path);
        for (const Proc& p : procs) std::remove(p.out_path.c_str());
        EXPECT_EQ(procs[size_t(c.reporting)].status, 0) << out;
        EXPECT_NE(out.find("sync differs"), std::string::npos)
            << (c.peer ? "peer to peer" : "master/slave") << out;
    }
}

// The game's own executable, headless, as two machines of a network game: each plays a
// script file of its own and both print the same world hash.
TEST(NetgameTamkolta, TwoGameProcessesAgree) {
    if (!havedata()) GTEST_SKIP() << "no generated data";
    const std::string base = testing::TempDir() + "netgame_tk_" + std::to_string(getpid());
    const char* scripts[2] = {"60 0 0 256 20\n0 0 80 0 15\n90 -40 0 2304 30\n0 0 0 1 5\n",
                              "-50 30 0 0 25\n0 0 -100 256 10\n70 0 20 2048 40\n"};
    for (bool peer : {true, false}) {
        const std::vector<int> ports = gameports(peer ? 14 : 15, 2);
        std::vector<Proc> procs(2);
        for (int k = 1; k >= 0; k--) { // the master last
            const std::string dir = base + "_" + std::to_string(k);
            std::filesystem::create_directories(dir);
            std::ofstream(dir + "/script.txt") << scripts[k];
            std::vector<std::string> args{TAMKOLTA_BIN, "-net"};
            const std::string other = "127.0.0.1:" + std::to_string(ports[size_t(1 - k)]);
            if (peer) {
                args.push_back(k == 0 ? "-n1" : other);
                args.push_back(k == 0 ? other : "-n1");
            } else {
                args.push_back("-n0:2");
                if (k == 1) args.push_back(other);
            }
            args.push_back("-p" + std::to_string(ports[size_t(k)]));
            procs[size_t(k)] =
                spawn(args, dir + "/out.txt", "",
                      {"KOLTA_HEADLESS=1", "KOLTA_TICKS=150", "KOLTA_SCRIPT=" + dir + "/script.txt"}, dir);
            ASSERT_GT(procs[size_t(k)].pid, 0);
        }
        waitall(procs);
        std::string hashes[2];
        for (int k = 0; k < 2; k++) {
            const std::string out = slurp(procs[size_t(k)].out_path);
            EXPECT_EQ(procs[size_t(k)].status, 0) << out;
            hashes[k] = hashin(out);
            EXPECT_EQ(hashes[k].size(), 16u) << out;
            std::filesystem::remove_all(base + "_" + std::to_string(k));
        }
        EXPECT_EQ(hashes[0], hashes[1]) << (peer ? "peer to peer" : "master/slave");
    }
}

} // namespace
