// Polygonal renderer speed in the software forms: whole frames, world and sprites, of the
// generated "nukeland.map" from the renderer benchmarks' common views at 640x480, 1024x768 and
// 1600x1200, flat-shaded and textured, beside the classic renderer drawing the same frames; and
// the textured span filler and the occlusion list on their own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/common/nukeland.h"
#include "engine/poly/poly.h"
#include "engine/poly/visible.h"
#include "engine/render/render.h"
#include "engine/resource/tiles.h"
#include "engine/start/engine.h"
#include "engine/world/tables.h"

namespace {

// range(0..2): width, height, view; range(3): render mode.
void Frame(benchmark::State& state) {
    if (!benchmapready(state)) return;
    const BenchStart& s = benchnukeland();
    const int32 w = (int32)state.range(0), h = (int32)state.range(1);
    const BenchView& v = bench_views[state.range(2)];
    std::vector<uint8> frame((size_t)w * h);
    renderersregister();
    viewsetbuffer(frame.data(), w, h, w);
    rendermode = (int32)state.range(3);
    for (auto _ : state) {
        renderscene(s.x + v.dx, s.y + v.dy, s.z + v.dz, s.angle + v.dangle, v.pitch, s.sector);
        rendermasks();
        benchmark::DoNotOptimize(frame.data());
    }
    rendermode = RENDER_CLASSIC;
    state.counters["pixels/s"] =
        benchmark::Counter((double)w * h, benchmark::Counter::kIsIterationInvariantRate);
    renderstop();
}

void frameargs(benchmark::internal::Benchmark* b) {
    for (int32 mode : {RENDER_CLASSIC, RENDER_POLYFLAT, RENDER_POLYTEXTURED})
        for (auto size : {std::pair{640, 480}, std::pair{1024, 768}, std::pair{1600, 1200}})
            for (int v = 0; v < 3; v++) b->Args({size.first, size.second, v, mode});
}
BENCHMARK(Frame)->Apply(frameargs)->ArgNames({"w", "h", "view", "mode"})->Unit(benchmark::kMillisecond);

// The classic and the textured frame drawn in turn on one view, each frame timed: the least time
// of each (the least disturbed by whatever else the machine runs) and their ratio.
void TexturedAgainstClassic(benchmark::State& state) {
    if (!benchmapready(state)) return;
    const BenchStart& s = benchnukeland();
    const int32 w = (int32)state.range(0), h = (int32)state.range(1);
    const BenchView& v = bench_views[state.range(2)];
    std::vector<uint8> frame((size_t)w * h);
    renderersregister();
    viewsetbuffer(frame.data(), w, h, w);
    double best[2] = {1e30, 1e30};
    for (auto _ : state)
        for (int k = 0; k < 2; k++) {
            rendermode = k ? RENDER_POLYTEXTURED : RENDER_CLASSIC;
            const auto t0 = std::chrono::steady_clock::now();
            renderscene(s.x + v.dx, s.y + v.dy, s.z + v.dz, s.angle + v.dangle, v.pitch, s.sector);
            rendermasks();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            if (ms < best[k]) best[k] = ms;
            benchmark::DoNotOptimize(frame.data());
        }
    rendermode = RENDER_CLASSIC;
    state.counters["classic_ms"] = best[0];
    state.counters["textured_ms"] = best[1];
    state.counters["ratio"] = best[1] / best[0];
    renderstop();
}
BENCHMARK(TexturedAgainstClassic)
    ->Args({1600, 1200, 0})
    ->Args({1600, 1200, 1})
    ->Args({1600, 1200, 2})
    ->ArgNames({"w", "h", "view"})
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

// One perspective quad over the whole 1600x1200 target with a 64x64 tile.
void TexturedSpans(benchmark::State& state) {
    constexpr int W = 1600, H = 1200;
    static std::vector<uint8> frame(W * H), tile(64 * 64), shades(32 * 256);
    for (size_t i = 0; i < tile.size(); i++) tile[i] = (uint8)(i * 37);
    for (size_t i = 0; i < shades.size(); i++) shades[i] = (uint8)i;
    palette_lookups[0] = shades.data();
    num_shades = 32;
    tile_width[1] = tile_height[1] = 64;
    tile_pixels[1] = tile.data();
    tile_lock[1] = 255;
    poly_target = PolyTarget{frame.data(), W, H, 0, 0, W, H, (int32)state.range(0), true, false};
    polyroll(0);
    polyviewcompute(W, H, H / 2, false);
    poly_surface = PolySurface{1, 0, 0, false, false, 0};
    poly_mapping = PolyMapping{0.0002, 0.0001, 0.5, 0.05, 0.01, 3, -0.01, 0.06, 1};
    const double xs[4] = {0, W, W, 0}, ys[4] = {0, 0, H, H};
    for (auto _ : state) {
        emitpolygon(xs, ys, 4, POLY_OPAQUE);
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["pixels/s"] =
        benchmark::Counter((double)W * H, benchmark::Counter::kIsIterationInvariantRate);
    depthbufferfree();
}
BENCHMARK(TexturedSpans)->Arg(1)->Arg(2)->ArgName("mode")->Unit(benchmark::kMillisecond);

// Seeding the occlusion list and painting a wall's worth of edges (no pixels: no frame).
void OcclusionList(benchmark::State& state) {
    poly_target = PolyTarget{};
    const double xs[4] = {-1, 1602, 1602, -1}, ys[4] = {-1, -1, 1202, 1202};
    for (auto _ : state) {
        initvisible(xs, ys, 4);
        for (int i = 0; i < 200; i++) {
            const double x0 = i * 8, x1 = x0 + 8;
            paintedge(x0, 700 + (i % 7) * 3, x1, 702 + (i % 5) * 3);
            paintedge(x1, 400 - (i % 3) * 4, x0, 398 - (i % 4) * 4);
            if (i % 3 == 0) paintedge(x0, -10000, x1, -10000);
        }
        benchmark::DoNotOptimize(visible_spans);
    }
}
BENCHMARK(OcclusionList)->Unit(benchmark::kMicrosecond);

} // namespace
