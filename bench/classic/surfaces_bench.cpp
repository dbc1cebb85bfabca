// Floors alone: a frame of 1920x1080 filled by the floor of one wide room, flat and sloped, with
// the generated art of nukeland's hall; what a sloped floor costs against a flat one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/common/nukeland.h"
#include "engine/render/render.h"
#include "engine/start/engine.h"
#include "tools/mapwriter/mapwriter.h"

namespace {

void Floor(benchmark::State& state) {
    const BenchStart& s = benchnukeland();
    if (!s.ok) {
        state.SkipWithError("generated data (stuff.dat with nukeland.map) not found; build kolta_data");
        return;
    }
    const int16 floor_tile = sectors[0].floor_tile, ceil_tile = sectors[0].ceil_tile,
                wall_tile = walls[0].tile;
    MapWriter m;
    mapaddsector(m, {{-32768, -32768}, {32768, -32768}, {32768, 32768}, {-32768, 32768}}, -65536, 0);
    Sector& sec = m.sectors[0];
    sec.floor_tile = floor_tile;
    sec.ceil_tile = ceil_tile;
    for (Wall& w : m.walls) w.tile = wall_tile;
    if (state.range(0)) {
        sec.floor_flags |= SURF_SLOPED;
        sec.floor_slope = -300;
    }
    num_sectors = (int16)m.sectors.size();
    num_walls = (int16)m.walls.size();
    std::copy(m.sectors.begin(), m.sectors.end(), sectors);
    std::copy(m.walls.begin(), m.walls.end(), walls);
    spritelistsreset();
    const int32 w = 1920, h = 1080;
    std::vector<uint8> frame((size_t)w * h);
    widescreen = 1;
    renderersregister();
    viewsetbuffer(frame.data(), w, h, w);
    for (auto _ : state) {
        renderscene(0, 0, -12000, 300, -80, 0);
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["pixels/s"] =
        benchmark::Counter((double)w * h, benchmark::Counter::kIsIterationInvariantRate);
    renderstop();
}
BENCHMARK(Floor)->ArgName("sloped")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
