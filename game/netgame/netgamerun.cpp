// The headless scripted run of a multiplayer game. No clock drives it: each machine samples
// its next packet as soon as the protocol lets it run ahead, so a run takes as long as the
// messages take. A slave waits for the tick message of its previous packet and the master for
// every slave's packet of the tick, so each tick carries every player's scripted packet for
// that tick on every machine, whatever the network does.
#include <chrono>

#include "game/start/gamemain.h"
#include "game/loop/loop.h"
#include "game/netgame/netgame.h"
#include "game/loop/record.h"
#include "platform/platform.h"

namespace {

constexpr int32 PEER_LEAD = 8;   // packets a peer may sample ahead of its last tick
constexpr int32 LINGER_MS = 400; // answering peers after everyone is known to be done

using Clock = std::chrono::steady_clock;

bool ismaster() {
    return net_mode == 0 && my_player == connect_head;
}

bool mastermaysample(int32 samples) {
    for (int32 p = connect_head; p >= 0; p = connect_next[p])
        if (p != my_player && inputs_applied[p] < samples + 1) return false;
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

// Whether every other machine has certainly run `ticks` ticks: it has sent packets that it
// could only sample after that.
bool othersdone(int32 ticks) {
    if (net_mode == 1) {
        for (int32 p = connect_head; p >= 0; p = connect_next[p])
            if (p != my_player && inputs_applied[p] < ticks + PEER_LEAD + 1) return false;
        return true;
    }
    if (ismaster()) return mastermaysample(ticks);
    return tick_messages_applied >= ticks + 1;
}

} // namespace

uint64 netscriptedrun(const InputPacket* script, int32 count, int32 ticks, int32 deadline_ms, bool* ok) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(deadline_ms);
    *ok = true;
    readysend();
    while (!readydone()) {
        netprocess();
        if (Clock::now() > end) return *ok = false, worldhash();
        sleepms(1);
    }
    int32 samples = 0, ran = 0;
    uint64 hash = 0;
    bool hashed = false;
    Clock::time_point linger_end{};
    bool lingering = false;
    for (;;) {
        netprocess();
        bool busy = false;
        if (maysample(samples)) {
            samplelocal(samples < count ? script[samples] : InputPacket{});
            samples++;
            busy = true;
        }
        // Past the end the machine keeps ticking so that its peers may still run ahead.
        while (tickready()) {
            tickadvance();
            busy = true;
            if (++ran == ticks) hash = worldhash(), hashed = true;
        }
        if (hashed && !lingering && othersdone(ticks)) {
            lingering = true;
            linger_end = Clock::now() + std::chrono::milliseconds(LINGER_MS);
        }
        if (lingering && Clock::now() > linger_end) break;
        if (Clock::now() > end) break;
        if (!busy) sleepms(1);
    }
    *ok = hashed;
    return hashed ? hash : worldhash();
}
