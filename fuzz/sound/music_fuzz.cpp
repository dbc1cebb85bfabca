// Fuzz target: any bytes as the music file. Opening, decoding ahead and mixing a damaged or
// strange stream (any channel count, rate or chaining) must end cleanly or play; never overrun.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "fuzz/common/scratch.h"
#include "game/sound/mixer.h"
#include "game/sound/music.h"
#include "game/sound/sound.h"
#include "game/sound/soundlog.h"
#include "platform/audio.h"

namespace {
void quiet(const char*) {}
volatile int sink;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzzscratch("music") + "/in.ogg";
    if (!sound_ready) {
        sound_print_hook = quiet;
        setenv("KOLTA_HEADLESS", "1", 1);
        soundinit(1, 22050);
        if (!sound_ready) std::abort();
    }
    fuzzwrite(path, data, size);
    musicopen(path.c_str());
    musicplay();
    int16_t out[2 * 1024];
    for (int i = 0; i < 32 && mixerstreamplaying(); i++) {
        audiopull(out, 1024);
        audiopump();
        sink = out[0];
    }
    musicclose();
    std::remove(path.c_str());
    return 0;
}
