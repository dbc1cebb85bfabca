// Players who leave, fall silent or fall behind: the goodbye of a player leaving, how each mode
// carries on without a player who left, the waiting message for a player the game is waiting
// for, and the end of the game when it cannot go on.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "game/loop/loop.h"
#include "game/netgame/netgame.h"
#include "game/start/gamemain.h"
#include "platform/platform.h"
#include "platform/keys.h"

namespace {

uint32 over_since;    // when the game ended
uint32 progress_time; // when a tick last ran
int32 progress_done = -1;
bool quit_done;

// The players this machine hears from: everyone else, or for a slave only the master.
bool expected(int32 p) {
    if (p == my_player || p < 0 || p >= PLAYER_LIMIT || player_left[p]) return false;
    return !(net_mode == 0 && my_player != connect_head && p != connect_head);
}

bool masterhere() {
    return net_mode == 0 && my_player == connect_head;
}

void show(const char* text, int32 ticks) {
    netshowmessage(text, int32(std::strlen(text)), ticks);
}

// A silent player: a master goes on without the slave, everyone else has lost the game.
void silencelimit(int32 p) {
    char text[96];
    if (masterhere()) {
        std::snprintf(text, sizeof text, "Player %d stopped answering and left the game", int(p) + 1);
        netplayerleft(p, PLAYER_LOST, text);
        return;
    }
    if (net_mode == 0)
        std::snprintf(text, sizeof text, "Lost contact with player %d, the master: the game is over",
                      int(p) + 1);
    else
        std::snprintf(text, sizeof text, "Lost contact with player %d: the game is over", int(p) + 1);
    netplayerleft(p, PLAYER_LOST, nullptr);
    netgameend(text);
}

// The player the game waits for: one whose packets are missing for the next tick.
int32 blocker() {
    if (tickready()) return -1;
    if (net_mode == 0) return my_player == connect_head ? -1 : connect_head;
    for (int32 p = connect_head; p >= 0 && p < PLAYER_LIMIT; p = connect_next[p])
        if (expected(p) && fifo_end[p] == fifo_done) return p;
    return -1;
}

} // namespace

void netleavereset() {
    quit_done = false;
    progress_done = -1;
}

void netgameplay() {
    netheardreset();
    progress_time = netclock();
    progress_done = fifo_done;
}

void netgameend(const char* text) {
    if (net_game_over) return;
    net_game_over = 1;
    over_since = netclock();
    // Up for longer than the program stays, so it is what the last frames show.
    show(text, 4 * NET_OVER_SHOW_MS * TIMER_RATE / 1000);
    osdprint("%s\n", text);
}

void netplayerleft(int32 p, uint8 how, const char* text) {
    if (p < 0 || p >= PLAYER_LIMIT || p == my_player || player_left[p]) return;
    player_left[p] = how == PLAYER_QUIT ? PLAYER_QUIT : PLAYER_LOST;
    netdrop(p);
    if (masterhere()) {
        // The slave plays its last packet and idle after it; the other slaves are told who left.
        netslaveidle(p);
        const uint8 msg[2] = {MSG_LEFT, uint8(p)};
        for (int32 q = connect_head; q >= 0 && q < PLAYER_LIMIT; q = connect_next[q])
            if (expected(q)) netsend(q, msg, 2);
    }
    if (text) {
        show(text, 5 * TIMER_RATE);
        osdprint("%s\n", text);
    }
}

bool netwatch() {
    if (!multiplayer) return true;
    const uint32 now = netclock();
    if (net_game_over) {
        if (int32(now - over_since) >= NET_OVER_SHOW_MS) key_down[KEY_ESCAPE] = 1;
        return false;
    }
    const int32 by = netdroppedby();
    if (by >= 0) {
        char text[96];
        std::snprintf(text, sizeof text, "Player %d ended the game for this machine: it was not answering",
                      int(by) + 1);
        netgameend(text);
        return false;
    }
    if (fifo_done != progress_done) {
        progress_done = fifo_done;
        progress_time = now;
    }
    int32 waiting = -1;
    for (int32 p = connect_head; p >= 0 && p < PLAYER_LIMIT; p = connect_next[p]) {
        if (!expected(p)) continue;
        const int32 silent = netsilence(p);
        if (silent >= NET_SILENCE_LIMIT_MS) {
            silencelimit(p);
            if (net_game_over) return false;
            continue;
        }
        if (silent >= NET_QUIET_MS && waiting < 0) waiting = p;
    }
    if (waiting < 0 && int32(now - progress_time) >= NET_STALL_NOTICE_MS) waiting = blocker();
    if (waiting >= 0) {
        char text[40];
        std::snprintf(text, sizeof text, "Waiting for player %d...", int(waiting) + 1);
        // Shown while it lasts: each pass puts it up for a little longer.
        show(text, TIMER_RATE / 2);
    }
    return true;
}

void netgamequit(int32 wait_ms) {
    if (!multiplayer || quit_done) return;
    quit_done = true;
    const uint8 msg = MSG_QUIT;
    for (int32 p = connect_head; p >= 0 && p < PLAYER_LIMIT; p = connect_next[p])
        if (expected(p)) netsend(p, &msg, 1);
    // Bounded by the real clock: the transport's may be a test's, standing still.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(wait_ms);
    for (;;) {
        bool done = true;
        for (int32 p = connect_head; p >= 0 && p < PLAYER_LIMIT; p = connect_next[p])
            if (expected(p) && netunacked(p) > 0) done = false;
        if (done || Clock::now() >= end) return;
        sleepms(1);
        // Messages still count while leaving: a player that says goodbye too is not waited for.
        netprocess();
    }
}
