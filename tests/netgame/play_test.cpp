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
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Each case first runs one process with --reference and keeps its world hash, then starts one
// process per player and expects that hash from all of them. freeports picks the ports, playerargs
// turns them into command lines, spawn starts a process with its output going to a file, and
// waitall fills in how it ended. Only then are the files read, through slurp and hashin, and
// removed. A Proc carries the process id, output path and result between these steps, so its
// status means nothing before waitall returns.
extern char** environ;

namespace {

constexpr int DEADLINE_MS = 60000; // each player's own
// The extra ten seconds let a player reach the deadline on its own command line, and exit with its
// own status and output, before it is killed from here. The reference run is given no deadline, so
// this bound alone limits it.
constexpr int KILL_AFTER_MS = DEADLINE_MS + 10000;

// A status of -1 means not yet collected; waitall replaces it with the exit code, 128 after a
// signal, or 137 when it had to kill. A failed start leaves both pid and status at -1, so a check
// for status 0 fails.
struct Proc {
    pid_t pid = -1;
    std::string out_path;
    int status = -1;
};

// Distinct UDP ports on 127.0.0.1 that nobody holds right now.
std::vector<int> freeports(int n) {
    std::vector<int> fds, ports;
    for (int i = 0; i < n; i++) {
        int fd = socket(AF_INET, SOCK_DGRAM, 0);
        // Zero initialisation leaves the port at 0, which asks the system to choose a free one;
        // getsockname then reads back the choice.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        fds.push_back(fd);
        ports.push_back(ntohs(a.sin_port));
    }
    // Closed only once every port is known: a socket closed inside the loop could have its port
    // handed out again, giving duplicates.
    for (int fd : fds) close(fd);
    return ports;
}

Proc spawn(const std::vector<std::string>& args, const std::string& out_path, const std::string& fault) {
    Proc p;
    p.out_path = out_path;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env;
    // An inherited KOLTA_NETFAULT is left out, so the fault argument alone decides, and an empty
    // one means the variable is not set at all.
    for (char** e = environ; *e; e++)
        if (std::string(*e).rfind("KOLTA_NETFAULT=", 0) != 0) env.emplace_back(*e);
    if (!fault.empty()) env.push_back("KOLTA_NETFAULT=" + fault);
    std::vector<char*> envp;
    // Pointers are taken only after env is complete, because a later push_back could move the
    // strings and leave them dangling.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the open: descriptor 2 then shares the file and its offset with 1, so the two
    // streams do not overwrite each other.
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    if (posix_spawn(&p.pid, NETGAME_PEER_BIN, &fa, nullptr, argv.data(), envp.data()) != 0) p.pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return p;
}

// Waits for every process; one still running past the bound is killed (by its own id).
void waitall(std::vector<Proc>& procs) {
    // One bound shared by the whole group, not a fresh one for each process.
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
                    // Blocks until the killed process is reaped, so no zombie stays behind; 137 is
                    // 128 plus SIGKILL's 9.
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
    // The first 16 characters after the key are the hash; output without the key gives an empty
    // string.
    const std::string key = "world hash ";
    size_t at = out.find(key);
    return at == std::string::npos ? "" : out.substr(at + key.size(), 16);
}

// The process id keeps test processes running side by side from sharing a file; the tag separates
// players within one.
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

// The name also becomes the test's suffix, so it must be unique and made of letters and digits.
struct PlayCase {
    const char* name;
    bool peer_to_peer;
    int players;
    int ticks;
    bool faulty;
    bool master_last;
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
        // All players list the same order and mark their own place with -n1, so position gives the
        // number: player 1 of 3 gets port 0's address, "-n1", then port 2's address.
        for (int i = 0; i < c.players; i++)
            a.push_back(i == k ? "-n1" : "127.0.0.1:" + std::to_string(ports[size_t(i)]));
    } else {
        // Every player is told the count, but only the others name an address, that of player 0,
        // the master.
        a.push_back("-n0:" + std::to_string(c.players));
        if (k > 0) a.push_back("127.0.0.1:" + std::to_string(ports[0]));
    }
    a.push_back("-p" + std::to_string(ports[size_t(k)]));
    return a;
}

TEST_P(NetgamePlay, EveryPlayerReachesTheHashOfTheSameInputsOnOneMachine) {
    const PlayCase& c = GetParam();
    // Never 0, since that seed gives empty scripts; 2 to 16 players give seeds 9 to 23.
    const int seed = 7 + c.players;
    const std::string want = reference(c.ticks, seed, c.players);
    // Stops here because an empty reference would equal the empty hash of a player that printed
    // none.
    ASSERT_EQ(want.size(), 16u);

    const std::vector<int> ports = freeports(c.players);
    std::vector<Proc> procs(size_t(c.players));
    // The master (player 0) last when asked, after the others have begun greeting it.
    for (int step = 0; step < c.players; step++) {
        // With three players and the master last, steps 0, 1, 2 start players 1, 2, 0.
        const int k = c.master_last ? (step + 1) % c.players : step;
        if (c.master_last && k == 0) std::this_thread::sleep_for(std::chrono::milliseconds(700));
        // The first number differs per player, so player 2 gets "1002,10,5,10,20,10".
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
                         testing::Values(PlayCase{"MasterSlave2", false, 2, 80, false, false},
                                         PlayCase{"MasterSlave4", false, 4, 80, false, false},
                                         PlayCase{"MasterSlave15", false, 15, 60, false, false},
                                         PlayCase{"PeerToPeer2", true, 2, 300, false, false},
                                         PlayCase{"PeerToPeer4", true, 4, 300, false, false},
                                         PlayCase{"PeerToPeer16", true, 16, 200, false, false},
                                         PlayCase{"MasterSlave4Lossy", false, 4, 60, true, false},
                                         PlayCase{"MasterSlave15Lossy", false, 15, 40, true, false},
                                         PlayCase{"PeerToPeer4Lossy", true, 4, 200, true, false},
                                         PlayCase{"PeerToPeer16Lossy", true, 16, 150, true, false},
                                         PlayCase{"MasterStartsLast", false, 3, 40, false, true},
                                         PlayCase{"MasterStartsLastLossy", false, 2, 40, true, true}),
                         [](const testing::TestParamInfo<PlayCase>& i) { return std::string(i.param.name); });

// Seed 9 with two players and 80 ticks is exactly what the MasterSlave2 case plays.
TEST(NetgameReference, ScriptsChangeTheWorld) {
    if (!std::ifstream(std::string(KOLTA_DATA_DIR) + "/stuff.dat")) GTEST_SKIP() << "no generated data";
    // Seed 0 gives empty scripts: the played inputs must matter, or the hashes above prove nothing.
    EXPECT_NE(reference(80, 9, 2), reference(80, 0, 2));
}

} // namespace
