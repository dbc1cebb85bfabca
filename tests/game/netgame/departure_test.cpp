// Players who stall, die or leave in the middle of a networked game on loopback: a player
// stopped (SIGSTOP) for less than the silence limit is waited for, shown as such, and the game
// ends with the hash of the same inputs played on one machine; one stopped for longer, or
// killed, is dropped by its master (the others play on) or ends the game for the others with a
// message, within the limit; one who quits is shown to the others, who play on with it idle
// (a master quitting ends its slaves' games). Every wait is bounded.
#include "tests/game/netgame/procs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int SILENCE_LIMIT_MS = 8000; // the game's, as its messages state it
// What a loaded two-core machine may add to a stated time.
constexpr int SLACK_MS = 12000;

enum class Action { STOP, KILL, QUIT };
enum class End {
    REFERENCE, // the hash of the scripted inputs (with the quitter idle after it left)
    SAME,      // a hash, the same as every other player's with SAME
    ENDED,     // exit 3, the game over with a message
    LEFT,      // exit 4, left as asked
    ANY,       // ended by itself, any way
    KILLED,    // the victim of a kill
};

struct DepartureCase {
    const char* name;
    bool peer_to_peer;
    int players, victim;
    Action action;
    int stop_ms; // STOP: how long
    End others, victim_end;
    const char* others_say; // text every other player prints; %d is the victim's player number
    int within_ms;          // the others end within this of the action (0: no bound but the deadline)
    int block;
};

std::ostream& operator<<(std::ostream& o, const DepartureCase& c) {
    return o << c.name;
}

class NetgameDeparture : public testing::TestWithParam<DepartureCase> {
  protected:
    void SetUp() override {
        if (!havedata()) GTEST_SKIP() << "no generated data";
    }
};

// A master/slave scripted run waits for a round trip per tick, a peer-to-peer one does not: the
// games are of about the same length in time. The stop, kill or quit comes early in the game.
constexpr int ACT_AT = 50, QUIT_AT = 80;
int tickscount(bool peer_to_peer) {
    return peer_to_peer ? 400 : 200;
}

TEST_P(NetgameDeparture, EndsOrCarriesOnAsTheModeSays) {
    const DepartureCase& c = GetParam();
    const int seed = 31 + c.players;
    const int ticks = tickscount(c.peer_to_peer);
    const std::vector<int> ports = gameports(c.block, c.players);
    std::vector<Proc> procs(size_t(c.players));
    for (int k = 0; k < c.players; k++) {
        std::vector<std::string> env{"NETGAME_PACE_MS=5"};
        if (k == c.victim && c.action == Action::QUIT)
            env.push_back("NETGAME_QUIT_AT=" + std::to_string(QUIT_AT));
        procs[size_t(k)] = spawn(playerargs(c.peer_to_peer, c.players, k, ports, ticks, seed),
                                 tempfile(std::to_string(k)), "", env);
        ASSERT_GT(procs[size_t(k)].pid, 0);
    }
    Proc& victim = procs[size_t(c.victim)];
    // A slave's number is the order of its welcome: what the messages and the script say.
    ASSERT_TRUE(waitfor(victim, "playing as player ", PLAYER_DEADLINE_MS)) << slurp(victim.out_path);
    const std::string playing = slurp(victim.out_path);
    const int number = std::atoi(playing.c_str() + playing.find("playing as player ") + 18);
    ASSERT_GE(number, 1);
    long long acted = nowms(), resumed = 0;
    if (c.action != Action::QUIT) {
        ASSERT_TRUE(waitfor(victim, "at tick " + std::to_string(ACT_AT), PLAYER_DEADLINE_MS))
            << slurp(victim.out_path);
        acted = nowms();
        kill(victim.pid, c.action == Action::STOP ? SIGSTOP : SIGKILL);
        if (c.action == Action::STOP) {
            // The stop lasts as long as the case says.
            const long long end = acted + c.stop_ms;
            while (nowms() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            kill(victim.pid, SIGCONT);
            resumed = nowms();
        }
    }
    waitall(procs);
    std::vector<std::string> idle;
    if (c.action == Action::QUIT) idle.push_back(std::to_string(number - 1) + ":" + std::to_string(QUIT_AT));
    const std::string want = reference(ticks, seed, c.players, idle);
    ASSERT_EQ(want.size(), 16u);
    char say[128];
    std::snprintf(say, sizeof say, c.others_say, number);

    std::vector<std::string> outs;
    for (Proc& p : procs) {
        outs.push_back(slurp(p.out_path));
        std::remove(p.out_path.c_str());
    }
    std::string same;
    for (int k = 0; k < c.players; k++) {
        const std::string& out = outs[size_t(k)];
        const Proc& p = procs[size_t(k)];
        const bool is_victim = k == c.victim;
        const End end = is_victim ? c.victim_end : c.others;
        const std::string who =
            (is_victim ? "the victim, player process " : "player process ") + std::to_string(k);
        switch (end) {
        case End::REFERENCE:
            EXPECT_EQ(p.status, 0) << who << ":\n" << out;
            EXPECT_EQ(hashin(out), want) << who << ":\n" << out;
            EXPECT_NE(out.find("sync agrees"), std::string::npos) << who << ":\n" << out;
            break;
        case End::SAME:
            EXPECT_EQ(p.status, 0) << who << ":\n" << out;
            EXPECT_EQ(hashin(out).size(), 16u) << who << ":\n" << out;
            if (same.empty()) same = hashin(out);
            EXPECT_EQ(hashin(out), same) << who << ":\n" << out;
            EXPECT_NE(out.find("sync agrees"), std::string::npos) << who << ":\n" << out;
            break;
        case End::ENDED:
            EXPECT_EQ(p.status, 3) << who << ":\n" << out;
            EXPECT_NE(out.find("game over"), std::string::npos) << who << ":\n" << out;
            break;
        case End::LEFT: EXPECT_EQ(p.status, 4) << who << ":\n" << out; break;
        case End::ANY: EXPECT_LT(p.status, 128) << who << ":\n" << out; break;
        case End::KILLED: EXPECT_EQ(p.status, 128 + SIGKILL) << who << ":\n" << out; break;
        }
        if (is_victim) {
            // After a long stop it learns soon enough that the game went on without it.
            if (resumed && c.stop_ms > SILENCE_LIMIT_MS) {
                EXPECT_LT(p.ended_ms - resumed, SILENCE_LIMIT_MS + SLACK_MS) << who << ":\n" << out;
            }
            continue;
        }
        if (*say) {
            EXPECT_NE(out.find(say), std::string::npos) << who << ":\n" << out;
        }
        if (c.within_ms) {
            EXPECT_LT(p.ended_ms - acted, c.within_ms + SLACK_MS) << who << ":\n" << out;
        }
    }
}

const DepartureCase cases[] = {
    {"PeerStopped5s", true, 3, 2, Action::STOP, 5000, End::REFERENCE, End::REFERENCE,
     "Waiting for player %d...", 0, 0},
    {"PeerStopped15s", true, 3, 1, Action::STOP, 15000, End::ENDED, End::ENDED,
     "Lost contact with player %d: the game is over", SILENCE_LIMIT_MS, 1},
    {"MasterStopped5s", false, 3, 0, Action::STOP, 5000, End::REFERENCE, End::REFERENCE,
     "Waiting for player %d...", 0, 2},
    {"SlaveStopped5s", false, 3, 2, Action::STOP, 5000, End::REFERENCE, End::REFERENCE, "", 0, 3},
    {"SlaveStopped15s", false, 3, 2, Action::STOP, 15000, End::SAME, End::ENDED, "Player %d ", 0, 4},
    {"MasterStopped15s", false, 3, 0, Action::STOP, 15000, End::ENDED, End::ANY,
     "Lost contact with player %d, the master: the game is over", SILENCE_LIMIT_MS, 5},
    {"SlaveKilled", false, 3, 1, Action::KILL, 0, End::SAME, End::KILLED, "Player %d ", 0, 6},
    {"MasterKilled", false, 3, 0, Action::KILL, 0, End::ENDED, End::KILLED,
     "Lost contact with player %d, the master: the game is over", SILENCE_LIMIT_MS, 7},
    {"PeerKilled", true, 4, 3, Action::KILL, 0, End::ENDED, End::KILLED,
     "Lost contact with player %d: the game is over", SILENCE_LIMIT_MS, 8},
    {"PeerQuits", true, 4, 2, Action::QUIT, 0, End::REFERENCE, End::LEFT, "Player %d left the game", 0, 9},
    {"SlaveQuits", false, 3, 1, Action::QUIT, 0, End::REFERENCE, End::LEFT, "Player %d left the game", 0, 10},
    {"MasterQuits", false, 3, 0, Action::QUIT, 0, End::ENDED, End::LEFT,
     "Player %d, the master, left the game", 0, 11},
};

INSTANTIATE_TEST_SUITE_P(Departures, NetgameDeparture, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<DepartureCase>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
