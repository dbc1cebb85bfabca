// Cost of turning the 8-bit frame into window pixels: palette lookup and whole-factor or
// aspect-keeping enlargement, for the common mode and window sizes; and the whole presentation
// of a frame by the window form (conversion and upload) on SDL's software-only dummy driver.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/platform.h"

#include "platform/sdl/sdlform.h"

static void BM_ScaleFrame(benchmark::State& state) {
    int32 w = (int32)state.range(0), h = (int32)state.range(1), dw = (int32)state.range(2),
          dh = (int32)state.range(3);
    int32 pitch = w | 4;
    std::vector<uint8> frame((size_t)pitch * h);
    for (size_t i = 0; i < frame.size(); i++) frame[i] = (uint8)(i * 7 + i / 640);
    uint32 map[256];
    for (int i = 0; i < 256; i++) map[i] = (uint32)i * 0x010203u;
    std::vector<uint8> dest((size_t)dw * dh * 4);
    for (auto _ : state) {
        sdlscaleframe(frame.data(), pitch, w, h, map, dest.data(), dw * 4, dw, dh, 4);
        benchmark::DoNotOptimize(dest.data());
    }
    state.SetItemsProcessed(state.iterations() * (int64)dw * dh);
}
BENCHMARK(BM_ScaleFrame)
    ->Args({320, 200, 1280, 800})
    ->Args({640, 480, 640, 480})
    ->Args({640, 480, 1440, 1080})
    ->Args({1024, 768, 1920, 1080})
    ->Args({1600, 1200, 1600, 1200})
    ->Args({1920, 1080, 1920, 1080})
    ->Args({1920, 1080, 3840, 2160})
    ->Args({3840, 2160, 3840, 2160})
    ->Unit(benchmark::kMicrosecond);

static void BM_ShowFrame(benchmark::State& state) {
    const int32 w = (int32)state.range(0), h = (int32)state.range(1);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    unsetenv("KOLTA_HEADLESS");
    if (platformstart() != 0 || videomodeset(w, h, 8, 0) != 0) {
        state.SkipWithError("no window form");
        return;
    }
    framelock();
    for (int32 y = 0; y < h; y++) std::memset(frame_base + (size_t)y * bytes_per_line, y & 255, (size_t)w);
    frameunlock();
    for (auto _ : state) showframe();
    state.SetItemsProcessed(state.iterations() * (int64)w * h);
}
BENCHMARK(BM_ShowFrame)
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);
