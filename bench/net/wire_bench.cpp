// Bytes on the wire and lag: players on 127.0.0.1 send one game-sized input message per tick
// (46.67 ticks per second) for a simulated minute, with and without 10% datagram loss. The
// clock is simulated, so the figures depend only on the transport, not on this machine's load.
// Counters: wire bytes per tick per player (UDP payload, and with 28 bytes of IPv4 and UDP
// headers), and the delay from send to delivery in ticks (mean, 99th percentile, worst).
#include "bench/common/netbench.h"
#include "net/net.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

static uint32 sim_clock = 1000;
static uint32 simclock() {
    return sim_clock;
}

static int init(const std::vector<std::string>& words) {
    std::vector<const char*> argv = {"-net"};
    for (const std::string& w : words) argv.push_back(w.c_str());
    return netinit(int(argv.size()), argv.data());
}

// Size of the per-tick message the game sends: an input with a couple of changed fields and
// one sync byte; the master's message carries every player's input.
static int32 messagesize(bool peer_to_peer, bool master, int32 players) {
    if (peer_to_peer) return 1 + 1 + 1 + 3 + 1;
    if (master) return 1 + (players + 1) / 2 + 3 * players + 1;
    return 1 + 1 + 3;
}

static void run(benchmark::State& state, bool peer_to_peer) {
    const int32 n = int32(state.range(0));
    const int32 loss = int32(state.range(1));
    const int32 ticks = 2800; // one minute
    net_clock_hook = simclock;
    std::vector<double> lag;
    int64 bytes = 0, datagrams = 0;
    for (auto _ : state) {
        std::vector<int32> ports;
        for (int32 k = 0; k < n; k++) ports.push_back(benchfreeport(ports));
        auto address = [&](int32 k) { return "127.0.0.1:" + std::to_string(ports[size_t(k)]); };
        std::vector<int> waiting(static_cast<size_t>(n));
        for (int32 k = 0; k < n; k++) {
            netselect(k);
            std::vector<std::string> w = {"-p" + std::to_string(ports[size_t(k)])};
            if (peer_to_peer) {
                for (int32 j = 0; j < n; j++) w.push_back(j == k ? "-n1" : address(j));
            } else {
                w.push_back(k == 0 ? "-n0:" + std::to_string(n) : address(0));
            }
            waiting[size_t(k)] = init(w);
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
        for (int32 k = 0; k < n; k++) {
            netselect(k);
            net_stats = NetStats{};
            NetFault f{uint32(77 + k), loss, 0, 0, 0, 0};
            netfaultset(&f);
        }
        // Each message carries the clock at which it was sent.
        uint32 start = sim_clock;
        for (uint32 ms = 0; ms < uint32(ticks) * 3000 / 140 + 2000; ms++) {
            sim_clock = start + ms;
            bool tick = ms * 140 / 3000 != (ms + 1) * 140 / 3000 && ms * 140 / 3000 < uint32(ticks);
            for (int32 k = 0; k < n; k++) {
                netselect(k);
                if (tick) {
                    for (int32 p = 0; p < n; p++) {
                        if (p == my_player || (!peer_to_peer && my_player != 0 && p != 0)) continue;
                        uint8 m[NET_MESSAGE_LIMIT] = {};
                        int32 size = messagesize(peer_to_peer, my_player == 0, n);
                        std::memcpy(m, &sim_clock, 4);
                        netsend(p, m, size);
                    }
                }
                uint8 buffer[NET_MESSAGE_LIMIT];
                int32 from;
                for (int32 len; (len = netreceive(&from, buffer)) > 0;) {
                    uint32 sent;
                    std::memcpy(&sent, buffer, 4);
                    lag.push_back(double(sim_clock - sent) * 140.0 / 3000.0);
                }
            }
        }
        benchnetclose(n, bytes, datagrams);
    }
    net_clock_hook = nullptr;
    double runs = double(state.iterations());
    state.counters["wire_bytes_per_tick_player"] = double(bytes) / runs / ticks / n;
    state.counters["with_headers"] = double(bytes + 28 * datagrams) / runs / ticks / n;
    benchlagcounters(state, lag);
}

static void BM_MasterSlave(benchmark::State& state) {
    run(state, false);
}
static void BM_PeerToPeer(benchmark::State& state) {
    run(state, true);
}

BENCHMARK(BM_MasterSlave)
    ->ArgsProduct({{2, 4, 15}, {0, 10}})
    ->ArgNames({"players", "loss"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerToPeer)
    ->ArgsProduct({{2, 4, 16}, {0, 10}})
    ->ArgNames({"players", "loss"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
