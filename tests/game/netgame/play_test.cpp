// Networked games on loopback: headless player processes play their scripted inputs through
// the protocol and must all end with the world hash of the same inputs played on one machine,
// in master/slave and peer-to-peer games, through a lossy network, and with the master
// starting last. Every process has a deadline and is killed when it overstays.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr int DEADLINE_MS = 60000; // each player's own
constexpr int KILL_AFTER_MS = DEADLINE_MS + 10000;

struct Proc {
    pid_t pid = -1;
    std::string out_path;
    int status = -1;
};

bool portfree(int port) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

// UDP ports on 127.0.0.1 for one game: a block of 16 of its own per game (`block`, unique
// among the games of this program, which ctest runs side by side), placed by the process id
// below the kernel's range for automatic ports so that other test programs do not take them
// between the choice and the players' start. A block with a port in use is passed over.
std::vector<int> gameports(int block, int n) {
    for (int attempt = 0; attempt < 64; attempt++) {
        const int base = 10000 + ((getpid() + attempt * 7) % 80) * 256 + block * 16;
        std::vector<int> ports;
        for (int i = 0; i < n && portfree(base + i); i++) ports.push_back(base + i);
        if (int(ports.size()) == n) return ports;
    }
    ADD_FAILURE() << "no free block of UDP ports";
    return std::vector<int>(size_t(n), 0);
}

Proc spawn(const std::vector<std::string>& args, const std::string& out_path, const std::string& fault,
           const std::vector<std::string>& extra_env = {}, const std::string& cwd = "") {
    Proc p;
    p.out_path = out_path;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; e++)
        if (std::string(*e).rfind("KOLTA_NETFAULT=", 0) != 0) env.emplace_back(*e);
    if (!fault.empty()) env.push_back("KOLTA_NETFAULT=" + fault);
    for (const std::string& e : extra_env) env.push_back(e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    if (posix_spawn(&p.pid, args[0].c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) p.pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return p;
}

// Waits for every process; one still running past the bound is killed (by its own id).
void waitall(std::vector<Proc>& procs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(KILL_AFTER_MS);
    for (;;) {
        bool running = false;
        for (Proc& p : procs) {
            if (p.pid < 0 || p.status != -1) continue;
            int st = 0;
            if (waitpid(p.pid, &st, WNOHANG) == p.pid)
                p.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
            else
                running = true;
        }
        if (!running) return;
        if (std::chrono::steady_clock::now() > end) {
            for (Proc& p : procs)
                if (p.pid > 0 && p.status == -1) {
                    kill(p.pid, SIGKILL);
                    waitpid(p.pid, nullptr, 0);
                    p.status = 137;
                }
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string slurp(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string hashin(const std::string& out) {
    const std::string key = "world hash ";
    size_t at = out.find(key);
    return at == std::string::npos ? "" : out.substr(at + key.size(), 16);
}

std::string tempfile(const std::string& tag) {
    return testing::TempDir() + "netgame_" + std::to_string(getpid()) + "_" + tag + ".txt";
}

std::string reference(int ticks, int seed, int players) {
    std::string path = tempfile("ref");
    std::vector<Proc> procs{spawn({NETGAME_PEER_BIN, std::to_string(ticks), std::to_string(seed),
                                   "--reference", std::to_string(players)},
                                  path, "")};
    waitall(procs);
    std::string out = slurp(path);
    std::remove(path.c_str());
    EXPECT_EQ(procs[0].status, 0) << out;
    return hashin(out);
}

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
        if (!std::ifstream(std::string(KOLTA_DATA_DIR) + "/stuff.dat")) GTEST_SKIP() << "no generated data";
    }
};

// The command line of player k.
std::vector<std::string> playerargs(const PlayCase& c, int k, const std::vector<int>& ports, int ticks,
                                    int seed) {
    std::vector<std::string> a{NETGAME_PEER_BIN, std::to_string(ticks), std::to_string(seed),
                               std::to_string(DEADLINE_MS), "-net"};
    if (c.peer_to_peer) {
        for (int i = 0; i < c.players; i++)
            a.push_back(i == k ? "-n1" : "127.0.0.1:" + std::to_string(ports[size_t(i)]));
    } else {
        a.push_back("-n0:" + std::to_string(c.players));
        if (k > 0) a.push_back("127.0.0.1:" + std::to_string(ports[0]));
    }
    a.push_back("-p" + std::to_string(ports[size_t(k)]));
    return a;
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
    if (!std::ifstream(std::string(KOLTA_DATA_DIR) + "/stuff.dat")) GTEST_SKIP() << "no generated data";
    // Seed 0 gives empty scripts: the played inputs must matter, or the hashes above prove nothing.
    EXPECT_NE(reference(80, 9, 2), reference(80, 0, 2));
}

// One machine whose seed bytes go wrong from tick 30 on: the machine comparing with it reports
// the difference (and keeps reporting it, as every later byte differs too).
TEST(NetgameSync, ADriftingMachineIsReported) {
    if (!std::ifstream(std::string(KOLTA_DATA_DIR) + "/stuff.dat")) GTEST_SKIP() << "no generated data";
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
    if (!std::ifstream(std::string(KOLTA_DATA_DIR) + "/stuff.dat")) GTEST_SKIP() << "no generated data";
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
