// The headless scripted run of a multiplayer game. No clock drives it: each machine samples
// its next packet as soon as the protocol lets it run ahead (or its pace allows), so a run
// takes as long as the messages take. A slave waits for the tick message of its previous packet
// and the master for every slave's packet of the tick, so each tick carries every player's
// scripted packet for that tick on every machine, whatever the network does. A machine that has
// run its ticks says goodbye and ends: the others play a departed player's last packets and go
// on without it, so nobody waits for a machine that has finished.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "game/start/gamemain.h"
#include "game/loop/loop.h"
#include "game/netgame/netgame.h"
#include "game/loop/record.h"
#include "platform/platform.h"

namespace {

constexpr int32 PEER_LEAD = 8; // packets a peer may sample ahead of its last tick
// A machine that has finished waits this long at most for its last messages to arrive.
constexpr int32 FINISH_WAIT_MS = 10000;

using Clock = std::chrono::steady_clock;

bool ismaster() {
    return net_mode == 0 && my_player == connect_head;
}

bool mastermaysample(int32 samples) {
    for (int32 p = connect_head; p >= 0; p = connect_next[p])
        if (p != my_player && !player_left[p] && inputs_applied[p] < samples + 1) return false;
    return true;
}

bool maysample(int32 samples) {
    if (net_mode == 1) return ((fifo_end[my_player] - fifo_done) & (FIFO_SIZE - 1)) < PEER_LEAD;
    if (ismaster()) return mastermaysample(samples);
    return samples <= tick_messages_applied;
}

// The sampler's tail for a packet that did not come from the keyboard.
void samplelocal(const InputPacket& local) {
    const int32 me = my_player;
    if (net_mode == 1) {
        netsendinput(MSG_PEER, &local);
        last_sent_local = local;
        input_fifo[fifo_end[me]][me] = local;
        fifo_end[me] = (fifo_end[me] + 1) & (FIFO_SIZE - 1);
        return;
    }
    if (me != connect_head) {
        netsendinput(MSG_SLAVE, &local);
        last_sent_local = local;
        return;
    }
    latest_input[me] = local;
    netsendinput(MSG_TICK, &local);
    fifopush();
}

// What the screen would show, printed once each time it changes.
void printmessage(char* last, size_t size) {
    if (net_message_length <= 0 || std::strcmp(last, net_message) == 0) return;
    std::snprintf(last, size, "%s", net_message);
    std::printf("message: %s\n", net_message);
    std::fflush(stdout);
}

} // namespace

uint64 netscriptedrun(const NetScriptRun& run, int* outcome) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(run.deadline_ms);
    char shown[CHAT_TEXT_LIMIT_BYTES] = "";
    *outcome = NET_RUN_TIMEOUT;
    readysend();
    while (!readydone()) {
        netprocess();
        if (net_game_over) {
            printmessage(shown, sizeof shown);
            *outcome = NET_RUN_ENDED;
            return worldhash();
        }
        if (Clock::now() > end) return worldhash();
        sleepms(1);
    }
    netgameplay();
    std::printf("playing as player %d of %d\n", int(my_player) + 1, int(player_count));
    std::fflush(stdout);
    int32 samples = 0, ran = 0;
    uint64 hash = 0;
    Clock::time_point next_sample = Clock::now();
    for (;;) {
        netprocess();
        const bool going = netwatch();
        printmessage(shown, sizeof shown);
        bool busy = false;
        // Ticks whose packets arrived count even when the game ended after them.
        while (tickready() && ran < run.ticks) {
            tickadvance();
            busy = true;
            if (++ran == run.ticks) hash = worldhash();
        }
        if (ran >= run.ticks) {
            netgamequit(FINISH_WAIT_MS);
            *outcome = NET_RUN_DONE;
            return hash;
        }
        if (!going) {
            *outcome = NET_RUN_ENDED;
            return worldhash();
        }
        if (run.each_pass) run.each_pass();
        if (run.quit_at > 0 && samples == run.quit_at) {
            netgamequit(FINISH_WAIT_MS);
            *outcome = NET_RUN_LEFT;
            return worldhash();
        }
        if (maysample(samples) && Clock::now() >= next_sample) {
            samplelocal(samples < run.count ? run.script[samples] : InputPacket{});
            samples++;
            busy = true;
            next_sample = Clock::now() + std::chrono::milliseconds(run.pace_ms);
        }
        if (Clock::now() > end) return worldhash();
        if (!busy) sleepms(1);
    }
}
