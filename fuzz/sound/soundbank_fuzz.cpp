// Fuzz target: any bytes as a wave bank. Whatever loads must stay inside its own data, and
// playing every loaded wave through the mixer must read only that data.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/sound/mixer.h"
#include "game/sound/soundbank.h"
#include "game/sound/soundlog.h"

namespace {

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "wave bank reader let through: %s\n", what);
    std::abort();
}

void quiet(const char*) {}

volatile int sink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sound_print_hook = quiet;
    setenv("KOLTA_HEADLESS", "1", 1);
    int got = soundbankparse(std::vector<uint8_t>(data, data + size), "WAVES.KWV");
    require(got == -1 || got == wave_count, "result and wave count differ");
    require(wave_count >= 0 && wave_count <= WAVE_LIMIT, "wave count");
    if (mixeropen(WAVE_RATE) != 0) std::abort();
    int sum = 0;
    for (int i = 0; i < wave_count; i++) {
        const MixWave& w = waves[i].sample;
        require(waves[i].name[WAVE_NAME_LENGTH] == 0, "name terminated");
        if (!w.data) continue;
        require(w.length > 0, "length");
        require(w.loop_end == 0 || (w.loop_start >= 0 && w.loop_start < w.loop_end && w.loop_end <= w.length),
                "loop points");
        for (int k = 0; k < w.length; k++) sum += w.data[k]; // ASan checks every byte is the bank's
        require(wavefind(waves[i].name) >= i, "a wave cannot be found by its own name");
        // A fast play runs through the wave and its loop in a few blocks.
        mixerplay(w, WAVE_RATE * 16, 255);
    }
    int16_t out[2 * 512];
    for (int b = 0; b < 4; b++) mixrender(out, 512);
    sink = sum + out[0];
    mixerclose();
    soundbankfree();
    return 0;
}
