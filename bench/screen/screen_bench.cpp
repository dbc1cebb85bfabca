// The 2D layer's speed on the generated art and map: screen sprites upright, rotated, scaled
// and translucent (pixels per second), text, and the textured overhead map of the whole map.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/common/nukeland.h"
#include "engine/render/render.h"
#include "engine/resource/tiles.h"
#include "engine/start/engine.h"

namespace {

constexpr int32 W = 640, H = 480;

// Tile 75 (the title plaque) across the screen: range 0 angle, 1 zoom in 1/16, 2 flags.
void Sprite(benchmark::State& state) {
    if (!benchmapready(state)) return;
    std::vector<uint8> frame((size_t)W * H);
    renderersregister();
    viewsetbuffer(frame.data(), W, H, W);
    const int16 angle = (int16)state.range(0);
    const int32 zoom = (int32)state.range(1) * 4096;
    const uint8 flags = (uint8)state.range(2);
    loadtile(75);
    const int64 pixels = (int64)tile_width[75] * tile_height[75] * zoom / 65536 * zoom / 65536;
    for (auto _ : state) {
        drawscreensprite(320 << 16, 240 << 16, zoom, angle, 75, 0, 0, flags | SS_WHOLESCREEN, 0, 0, W - 1,
                         H - 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels);
}
BENCHMARK(Sprite)
    ->Args({0, 16, 0})
    ->Args({0, 16, SS_OPAQUE})
    ->Args({300, 16, 0})
    ->Args({0, 32, 0})
    ->Args({300, 24, SS_TRANSLUCENT});

void Text(benchmark::State& state) {
    std::vector<uint8> frame((size_t)W * H);
    renderersregister();
    viewsetbuffer(frame.data(), W, H, W);
    const char* line = "The quick brown fox jumps over the lazy dog 0123456789 !?";
    for (auto _ : state) {
        for (int32 y = 0; y < 400; y += 8) drawtext8(0, y, 31, state.range(0) ? 0 : -1, line, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 50 * (int64)std::strlen(line));
}
BENCHMARK(Text)->Arg(0)->Arg(1);

// The whole map seen, drawn from above at a zoom (range 0) and turn (range 1).
void OverheadMap(benchmark::State& state) {
    if (!benchmapready(state)) return;
    const BenchStart& s = benchnukeland();
    std::vector<uint8> frame((size_t)W * H);
    renderersregister();
    viewsetbuffer(frame.data(), W, H, W);
    std::memset(sector_seen, 0xFF, sizeof sector_seen);
    for (auto _ : state) {
        drawoverheadmap(s.x, s.y, (int32)state.range(0), (int16)state.range(1));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * W * H);
}
BENCHMARK(OverheadMap)->Args({256, 0})->Args({1024, 300})->Args({4096, 1500});

} // namespace
