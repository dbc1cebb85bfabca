// The cost of one game tick in the generated "nukeland.map": the player walking, turning and
// jumping through the map (clipping, heights, pick-ups), and the clipping queries on their own.
#include <benchmark/benchmark.h>

#include "bench/common/nukeland.h"
#include "engine/geometry/clip.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "game/start/mapprepare.h"

namespace {

void prepare() {
    mapprepare("nukeland.map");
    playerinit(0);
}

// A packet that keeps the player moving around the map: forward, turning, now and then running
// and jumping, so the walk covers the hall, the corridor and the courtyard.
InputPacket packet(int32 t) {
    InputPacket p{};
    p.move_fwd = 119;
    p.move_turn = (int8)((t / 50) % 3 == 0 ? 40 : 0);
    p.buttons = (uint16)((t % 64 == 0 ? IP_JUMP : 0) | ((t / 200) % 2 ? IP_RUN : 0));
    return p;
}

void Tick(benchmark::State& state) {
    if (!benchdataready(state)) return;
    prepare();
    int32 t = 0;
    for (auto _ : state) {
        latest_input[0] = packet(t++);
        fifopush();
        tickadvance();
        if ((t & 4095) == 0) {
            state.PauseTiming();
            prepare();
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(players[0].x);
}
BENCHMARK(Tick)->Unit(benchmark::kMicrosecond);

void Slidemove(benchmark::State& state) {
    if (!benchdataready(state)) return;
    prepare();
    const Player start = players[0];
    int32 i = 0;
    for (auto _ : state) {
        int32 x = start.x, y = start.y;
        int16 s = start.sector;
        const int32 a = (i++ * 97) & 2047;
        benchmark::DoNotOptimize(slidemove(&x, &y, start.z, &s, (4000 - (a & 1023) * 8) << 14,
                                           (a - 1024) << 14, 128, 1024, 1024, 0x00010001));
    }
}
BENCHMARK(Slidemove)->Unit(benchmark::kMicrosecond);

void Zrangeat(benchmark::State& state) {
    if (!benchdataready(state)) return;
    prepare();
    const Player& p = players[0];
    int32 cz, ch, fz, fh;
    for (auto _ : state) {
        zrangeat(p.x, p.y, p.z, p.sector, &cz, &ch, &fz, &fh, 128, 0x00010001);
        benchmark::DoNotOptimize(fz);
    }
}
BENCHMARK(Zrangeat)->Unit(benchmark::kMicrosecond);

} // namespace
