// Player processes for the networked game tests (see procs.h).
#include "tests/game/netgame/procs.h"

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
#include <thread>

// Runs player programs for a test: it picks loopback ports, builds command lines, starts each
// program with its output sent to a file, and reads the results back from that file. A Proc
// carries the state between calls: a pid of -1 means the start failed, a status of -1 that no end
// is recorded yet. waitall and waitfor both poll through reap, which stores a process's end so
// that it is collected once.
extern char** environ;

long long nowms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Probes by binding a UDP socket and closing it at once, which leaves the port for the player to
// bind. If no socket can be made, bind fails as well and the port counts as taken.
static bool portfree(int port) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

std::vector<int> gameports(int block, int n) {
    for (int attempt = 0; attempt < 64; attempt++) {
        // Process 1234 with block 2 tries 10000 + 34 * 256 + 32 = 18736 first, then 20528. The
        // step of 7 shares no factor with 80, so the 64 attempts try 64 different places.
        const int base = 10000 + ((getpid() + attempt * 7) % 80) * 256 + block * 16;
        std::vector<int> ports;
        for (int i = 0; i < n && portfree(base + i); i++) ports.push_back(base + i);
        if (int(ports.size()) == n) return ports;
    }
    ADD_FAILURE() << "no free block of UDP ports";
    // Zeros keep the vector at n entries, so indexing it by player stays in range after the
    // failure.
    return std::vector<int>(size_t(n), 0);
}

Proc spawn(const std::vector<std::string>& args, const std::string& out_path, const std::string& fault,
           const std::vector<std::string>& extra_env, const std::string& cwd) {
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
    // Pointers are taken only once env is complete, since a later push_back could move the
    // strings.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // File actions run in the order added: the output opens before any change of directory, so a
    // relative out_path is resolved from the parent's directory.
    posix_spawn_file_actions_addopen(&fa, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    if (posix_spawn(&p.pid, args[0].c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) p.pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return p;
}

bool reap(std::vector<Proc>& procs) {
    bool running = false;
    for (Proc& p : procs) {
        // A collected process must not be waited for again: waitpid would fail and it would count
        // as running.
        if (p.pid < 0 || p.status != -1) continue;
        int st = 0;
        if (waitpid(p.pid, &st, WNOHANG) == p.pid) {
            p.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
            p.ended_ms = nowms();
        } else {
            running = true;
        }
    }
    return !running;
}

void waitall(std::vector<Proc>& procs) {
    const long long end = nowms() + KILL_AFTER_MS;
    while (!reap(procs)) {
        if (nowms() > end) {
            for (Proc& p : procs)
                if (p.pid > 0 && p.status == -1) {
                    kill(p.pid, SIGCONT);
                    kill(p.pid, SIGKILL);
                    // Collects the killed process so that no zombie stays; 137 is 128 + 9, what
                    // reap records for SIGKILL.
                    waitpid(p.pid, nullptr, 0);
                    p.status = 137;
                    p.ended_ms = nowms();
                }
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool waitfor(Proc& p, const std::string& text, int timeout_ms) {
    const long long end = nowms() + timeout_ms;
    std::vector<Proc> one{p};
    for (;;) {
        if (slurp(p.out_path).find(text) != std::string::npos) return true;
        if (reap(one) || nowms() > end) {
            // reap worked on a copy, so an end it collected has to be carried back or p would
            // never show it.
            p = one[0];
            // Reads once more, because the text may have been written after the read above and
            // before the end.
            return slurp(p.out_path).find(text) != std::string::npos;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A file that cannot be opened gives an empty string, so waitfor can poll before the child has
// created it.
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

std::vector<std::string> playerargs(bool peer_to_peer, int players, int k, const std::vector<int>& ports,
                                    int ticks, int seed) {
    std::vector<std::string> a{NETGAME_PEER_BIN, std::to_string(ticks), std::to_string(seed),
                               std::to_string(PLAYER_DEADLINE_MS), "-net"};
    if (peer_to_peer) {
        // The player's own place in the list holds -n1: player 1 of 3 gets player 0's address,
        // -n1, then player 2's address.
        for (int i = 0; i < players; i++)
            a.push_back(i == k ? "-n1" : "127.0.0.1:" + std::to_string(ports[size_t(i)]));
    } else {
        a.push_back("-n0:" + std::to_string(players));
        if (k > 0) a.push_back("127.0.0.1:" + std::to_string(ports[0]));
    }
    a.push_back("-p" + std::to_string(ports[size_t(k)]));
    return a;
}

std::string reference(int ticks, int seed, int players, const std::vector<std::string>& idle) {
    std::string path = tempfile("ref");
    std::vector<std::string> args{NETGAME_PEER_BIN, std::to_string(ticks), std::to_string(seed),
                                  "--reference", std::to_string(players)};
    args.insert(args.end(), idle.begin(), idle.end());
    std::vector<Proc> procs{spawn(args, path, "")};
    waitall(procs);
    std::string out = slurp(path);
    std::remove(path.c_str());
    EXPECT_EQ(procs[0].status, 0) << out;
    return hashin(out);
}

bool havedata() {
    return bool(std::ifstream(std::string(KOLTA_DATA_DIR) + "/stuff.dat"));
}
