// The whole game protocol on the wire: players on 127.0.0.1 play a minute of scripted input
// (46.67 ticks per second) with the game's own messages, their field deltas and sync bytes,
// through the transport on a simulated clock, with and without 10% datagram loss. Counters:
// wire bytes per tick per player (UDP payload, and with 28 bytes of IPv4 and UDP headers),
// message bytes per tick per player, and the ticks from a tick's sampling on the machine that
// makes it (the master, or each peer) until every other machine has its input for that tick.
#include "game/netgame/netmsg.h"
#include "bench/common/netbench.h"
#include "net/net.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

uint32 sim_clock = 1000;
uint32 simclock() {
    return sim_clock;
}

// Keyboard play: runs of a few ticks holding keys; the accumulators ramp and decay, so the
// movement fields change on most ticks while the buttons change rarely.
struct Player {
    uint32 seed;
    int32 fwd = 0, side = 0, turn = 0, hold = 0;
    int32 want_fwd = 0, want_side = 0, want_turn = 0;
    uint16 buttons = 0;
    InputPacket sent{};                      // last copy sent (slave, peer)
    InputPacket latest[PLAYER_LIMIT] = {};   // master: everyone's latest input
    InputPacket sent_all[PLAYER_LIMIT] = {}; // master: last copies sent
    int32 sync_unsent = 0;                   // own sync bytes not sent yet (master, slave)
    int32 sync_unsent_to[PLAYER_LIMIT] = {}; // the same per receiver (peer)
    uint32 next() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; }
    InputPacket sample() {
        if (hold-- <= 0) {
            hold = 10 + int32(next() % 40);
            want_fwd = int32(next() % 3) - 1, want_side = int32(next() % 5 == 0),
            want_turn = int32(next() % 3) - 1;
            buttons = uint16((next() % 4 == 0 ? IP_RUN : 0) | ((next() % 5) << IP_WEAPON_SHIFT));
        }
        auto step = [](int32 v, int32 dir, int32 add, int32 dec) {
            v = std::clamp(v + dir * add, -128, 127);
            return v > 0 ? std::max(v - dec, 0) : std::min(v + dec, 0);
        };
        fwd = step(fwd, want_fwd, 24, 6), side = step(side, want_side, 24, 6),
        turn = step(turn, want_turn, 48, 36);
        uint16 b = buttons;
        if (next() % 12 == 0) b |= IP_FIRE;
        return InputPacket{int8(std::clamp(fwd, -120, 119)), int8(std::clamp(side, -120, 119)),
                           int8(std::clamp(turn, -112, 111)), 0, b};
    }
};

struct Arrival {
    int32 made = -1; // ms at which the tick was sampled
    int32 missing = 0;
    int32 last = 0;
};

void run(benchmark::State& state, bool peer_to_peer) {
    const int32 n = int32(state.range(0));
    const int32 loss = int32(state.range(1));
    const int32 ticks = 2800; // one minute
    net_clock_hook = simclock;
    std::vector<double> lag;
    int64 bytes = 0, datagrams = 0, message_bytes = 0;
    for (auto _ : state) {
        std::vector<int32> ports;
        for (int32 k = 0; k < n; k++) ports.push_back(benchfreeport(ports));
        auto address = [&](int32 k) { return "127.0.0.1:" + std::to_string(ports[size_t(k)]); };
        std::vector<int> waiting(size_t(n), 0);
        for (int32 k = 0; k < n; k++) {
            netselect(k);
            std::vector<std::string> w = {"-net", "-p" + std::to_string(ports[size_t(k)])};
            if (peer_to_peer)
                for (int32 j = 0; j < n; j++) w.push_back(j == k ? "-n1" : address(j));
            else
                w.push_back(k == 0 ? "-n0:" + std::to_string(n) : address(0));
            std::vector<const char*> argv;
            for (const std::string& s : w) argv.push_back(s.c_str());
            waiting[size_t(k)] = netinit(int(argv.size()), argv.data());
        }
        for (int step = 0; step < 5000; step++) {
            sim_clock += 5;
            bool any = false;
            for (int32 k = 0; k < n; k++) {
                netselect(k);
                if (waiting[size_t(k)]) waiting[size_t(k)] = netconnectpending();
                any = any || waiting[size_t(k)];
            }
            if (!any) break;
        }
        std::vector<Player> players(static_cast<size_t>(n));
        for (int32 k = 0; k < n; k++) {
            players[size_t(k)].seed = uint32(1234 + k);
            netselect(k);
            net_stats = NetStats{};
            NetFault f{uint32(77 + k), loss, 0, 0, 0, 0};
            netfaultset(&f);
        }
        // Per tick and per making machine: when it was made and how many machines still lack it.
        std::vector<std::vector<Arrival>> arrival(size_t(peer_to_peer ? n : 1),
                                                  std::vector<Arrival>(size_t(ticks)));
        std::vector<std::vector<int32>> received(size_t(n), std::vector<int32>(size_t(n), 0));
        const uint32 start = sim_clock;
        int32 sampled = 0;
        for (uint32 ms = 0; ms < uint32(ticks) * 3000 / 140 + 3000; ms++) {
            sim_clock = start + ms;
            const bool tick = sampled < ticks && int32(ms * 140 / 3000) > sampled;
            for (int32 k = 0; k < n; k++) {
                netselect(k);
                Player& pl = players[size_t(k)];
                uint8 m[NET_MESSAGE_LIMIT];
                uint8 sync[NET_MESSAGE_LIMIT];
                std::memset(sync, 0x5A, sizeof sync);
                if (tick) {
                    const InputPacket in = pl.sample();
                    pl.sync_unsent++; // every machine ran one more tick
                    for (int32& u : pl.sync_unsent_to) u++;
                    if (peer_to_peer) {
                        arrival[size_t(k)][size_t(sampled)] = Arrival{int32(ms), n - 1, 0};
                        for (int32 p = 0; p < n; p++) {
                            if (p == k) continue;
                            InputPacket s = pl.sent;
                            // Every peer's sync bytes go to every other peer.
                            int32 used = 0;
                            const int32 len = msgbuildpeer(m, 0, in, &s, sync, pl.sync_unsent_to[p], &used);
                            pl.sync_unsent_to[p] -= used;
                            message_bytes += len;
                            netsend(p, m, len);
                        }
                        pl.sent = in;
                    } else if (k == 0) {
                        pl.latest[0] = in;
                        int32 order[PLAYER_LIMIT];
                        for (int32 p = 0; p < n; p++) order[p] = p;
                        int32 used = 0;
                        const int32 len =
                            msgbuildtick(m, order, n, pl.latest, pl.sent_all, sync, pl.sync_unsent, &used);
                        pl.sync_unsent -= used;
                        arrival[0][size_t(sampled)] = Arrival{int32(ms), n - 1, 0};
                        for (int32 p = 1; p < n; p++) {
                            message_bytes += len;
                            netsend(p, m, len);
                        }
                    } else {
                        InputPacket s = pl.sent;
                        int32 used = 0;
                        const int32 len = msgbuildslave(m, in, &s, sync, pl.sync_unsent, &used);
                        pl.sent = in;
                        pl.sync_unsent -= used;
                        message_bytes += len;
                        netsend(0, m, len);
                    }
                }
                uint8 buffer[NET_MESSAGE_LIMIT];
                int32 from;
                for (int32 len; (len = netreceive(&from, buffer)) > 0;) {
                    if (buffer[0] == MSG_SLAVE) {
                        msgreadslave(buffer, len, &players[0].latest[from]);
                        continue;
                    }
                    const int32 maker = peer_to_peer ? from : 0;
                    int32& r = received[size_t(k)][size_t(maker)];
                    if (r < ticks) {
                        Arrival& a = arrival[size_t(peer_to_peer ? from : 0)][size_t(r)];
                        if (--a.missing == 0) lag.push_back(double(int32(ms) - a.made) * 140.0 / 3000.0);
                    }
                    r++;
                }
            }
            if (tick) sampled++;
        }
        benchnetclose(n, bytes, datagrams);
    }
    net_clock_hook = nullptr;
    const double runs = double(state.iterations());
    state.counters["wire_bytes_per_tick_player"] = double(bytes) / runs / ticks / n;
    state.counters["with_headers"] = double(bytes + 28 * datagrams) / runs / ticks / n;
    state.counters["message_bytes_per_tick_player"] = double(message_bytes) / runs / ticks / n;
    benchlagcounters(state, lag);
}

void BM_ProtocolMasterSlave(benchmark::State& state) {
    run(state, false);
}
void BM_ProtocolPeerToPeer(benchmark::State& state) {
    run(state, true);
}

} // namespace

BENCHMARK(BM_ProtocolMasterSlave)
    ->ArgsProduct({{2, 4, 15}, {0, 10}})
    ->ArgNames({"players", "loss"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProtocolPeerToPeer)
    ->ArgsProduct({{2, 4, 16}, {0, 10}})
    ->ArgNames({"players", "loss"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
