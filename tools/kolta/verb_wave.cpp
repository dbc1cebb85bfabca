// `kolta wave list` and `kolta wave export NAME OUT.wav`: the effects of the wave bank
// "WAVES.KWV", read and looked up by name as the game does, listed or written out as a WAV
// file to listen to.
#include "game/sound/soundbank.h"
#include "game/sound/soundlog.h"
#include "tools/gen/content/sounds.h"
#include "tools/gen/writers.h"
#include "tools/kolta/datafiles.h"
#include "tools/kolta/verbs.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

int verb_wave(int argc, char** argv) {
    bool list = argc == 2 && !std::strcmp(argv[1], "list");
    bool exportone = argc == 4 && !std::strcmp(argv[1], "export");
    if (!list && !exportone) {
        std::fprintf(stderr, "usage: kolta wave list\n       kolta wave export NAME OUT.wav\n");
        return 2;
    }
    std::vector<uint8_t> bank;
    if (!readnamed("wave", "WAVES.KWV", bank)) return 1;
    // The bank reader's own messages: a damaged wave is reported and stays silent.
    sound_print_hook = [](const char* text) { std::fprintf(stderr, "kolta wave: %s", text); };
    const int count = soundbankparse(std::move(bank), "WAVES.KWV");
    if (count < 0) return 1;
    if (list) {
        for (int i = 0; i < count; i++) {
            const MixWave& s = waves[i].sample;
            std::printf("%-16s %6d bytes  %.2f s%s\n", waves[i].name, s.length, s.length / double(WAVE_RATE),
                        s.data ? "" : "  (damaged)");
        }
        return 0;
    }
    const int found = wavefind(argv[2]);
    if (found < 0 || !waves[found].sample.data) {
        std::fprintf(stderr, "kolta wave: no wave named \"%s\"\n", argv[2]);
        return 1;
    }
    const MixWave& s = waves[found].sample;
    if (writefile(argv[3], wavfile({waves[found].name, {s.data, s.data + s.length}})) != 0) {
        std::fprintf(stderr, "kolta wave: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
