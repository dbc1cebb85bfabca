// The audio output calls: picks the SDL or the in-memory form at open time.
#include "platform/audio.h"

#include <cstring>

#include "platform/audioform.h"
#include "platform/form.h"

void (*audio_pump_hook)() = nullptr;

namespace {
AudioForm* form = nullptr; // the open form, null while closed
int out_rate = 0;
char error_text[256];

bool wantheadless() {
    return platform_headless || headlessrequested();
}
} // namespace

int audioopen(int rate, AudioMixFn mix, void* user) {
    audioclose();
    if (rate <= 0 || !mix) {
        std::strcpy(error_text, "bad output rate or callback");
        return -1;
    }
    AudioForm* f = wantheadless() ? &headless_audio : &sdl_audio;
    if (f->open(rate, mix, user) != 0) {
        std::memcpy(error_text, f->error, sizeof error_text);
        return -1;
    }
    form = f;
    out_rate = rate;
    error_text[0] = 0;
    return 0;
}

void audiolock() {
    if (form) form->lock();
}

void audiounlock() {
    if (form) form->unlock();
}

void audioclose() {
    if (form) form->close();
    form = nullptr;
    out_rate = 0;
}

int audiorate() {
    return out_rate;
}
const char* audiodriver() {
    return form ? form->driver() : "";
}
const char* audioerror() {
    return error_text;
}
const char* audioversion() {
    return (wantheadless() ? headless_audio : sdl_audio).version();
}
int audiopull(int16_t* out, int frames) {
    return form ? form->pull(out, frames) : 0;
}
