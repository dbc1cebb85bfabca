// Audio output without a device: the stream is made only when audiopull asks for it, on the
// caller's thread, so tests read exactly what a device would have played.
#include "platform/audioform.h"

namespace {
AudioMixFn mix_fn = nullptr;
void* mix_user = nullptr;

int memopen(int, AudioMixFn mix, void* user) {
    mix_fn = mix;
    mix_user = user;
    return 0;
}

// Single-threaded: nothing runs the callback behind the caller's back.
void memlock() {}
void memunlock() {}

void memclose() {
    mix_fn = nullptr;
    mix_user = nullptr;
}

const char* memdriver() {
    return "memory";
}
const char* memversion() {
    return "in-memory output";
}

int mempull(int16_t* out, int frames) {
    if (!mix_fn || frames <= 0) return 0;
    mix_fn(mix_user, out, frames);
    return frames;
}
} // namespace

AudioForm headless_audio = {memopen, memlock, memunlock, memclose, memdriver, memversion, mempull, {}};
