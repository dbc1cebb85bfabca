// Cost of mixing on the audio thread: 16 voices (plain and looped) and the music stream, one
// device buffer at a time, through the in-memory audio form.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "game/sound/mixer.h"

namespace {

std::vector<uint8_t> tone(int length) {
    std::vector<uint8_t> s((size_t)length);
    for (int i = 0; i < length; i++) s[(size_t)i] = (uint8_t)(128 + 100 * std::sin(i * 0.07));
    return s;
}

// Args: output rate, voices, music on. Four voices and more go over the ceiling, so the limiter
// works all the time.
void BM_MixBuffer(benchmark::State& state) {
    setenv("KOLTA_HEADLESS", "1", 1);
    const int rate = (int)state.range(0), voices = (int)state.range(1);
    const bool music = state.range(2) != 0;
    mixeropen(rate);
    std::vector<uint8_t> data = tone(40000);
    MixWave looped = {data.data(), (int32_t)data.size(), 1000, 39000};
    for (int v = 0; v < voices; v++) mixerplay(looped, 11025 + 300 * v, 200);
    std::vector<int16_t> chunk(2 * 4096, 1000);
    if (music) mixerstreamstart(44100, 0.3f);
    const int frames = 1024;
    std::vector<int16_t> out(2 * frames);
    for (auto _ : state) {
        if (music && mixerstreamspace() >= 4096) mixerstreamwrite(chunk.data(), 4096);
        mixrender(out.data(), frames);
        benchmark::DoNotOptimize(out.data());
    }
    // Items are output frames: 44100 a second is real time.
    state.SetItemsProcessed(state.iterations() * frames);
    mixerclose();
}
BENCHMARK(BM_MixBuffer)
    ->Args({44100, 16, 1})
    ->Args({44100, 4, 0})
    ->Args({44100, 2, 1}) // under the ceiling: the limiter stands by
    ->Args({22050, 16, 1})
    ->Args({48000, 16, 1});

} // namespace
