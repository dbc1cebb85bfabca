// Player processes for the networked game tests: started with their own output files and
// environment, watched for what they print, stopped, continued or killed by their own ids, and
// waited for with deadlines. Every wait is for an event, bounded in real time.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

constexpr int PLAYER_DEADLINE_MS = 60000; // each player's own
constexpr int KILL_AFTER_MS = PLAYER_DEADLINE_MS + 10000;

struct Proc {
    pid_t pid = -1;
    std::string out_path;
    int status = -1;         // exit code once it ended, 128 + signal when killed
    long long ended_ms = -1; // steady clock of the end, as seen by the waits
};

long long nowms(); // steady clock

// UDP ports on 127.0.0.1 for one game: a block of 16 of its own per game (`block`, unique among
// the games of one test program), placed by the process id below the kernel's range for
// automatic ports. A block with a port in use is passed over.
std::vector<int> gameports(int block, int n);

// Starts a program with its standard output and error into out_path; KOLTA_NETFAULT is set to
// fault (or removed when empty), extra_env added.
Proc spawn(const std::vector<std::string>& args, const std::string& out_path, const std::string& fault,
           const std::vector<std::string>& extra_env = {}, const std::string& cwd = "");
// Notes every process that has ended; true when none is running.
bool reap(std::vector<Proc>& procs);
// Waits for every process; one still running past KILL_AFTER_MS is killed.
void waitall(std::vector<Proc>& procs);
// Waits until the process's output holds text (true) or it has ended or timeout_ms passed.
bool waitfor(Proc& p, const std::string& text, int timeout_ms);

std::string slurp(const std::string& path);
std::string hashin(const std::string& out); // the 16 digits after "world hash ", or ""
std::string tempfile(const std::string& tag);

// netgame_peer's command line for player k of a game (master/slave or peer-to-peer).
std::vector<std::string> playerargs(bool peer_to_peer, int players, int k, const std::vector<int>& ports,
                                    int ticks, int seed);
// The hash of every player's script played on one machine; "k:n" words make player k idle
// from tick n.
std::string reference(int ticks, int seed, int players, const std::vector<std::string>& idle = {});
bool havedata();
