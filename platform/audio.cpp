// The audio output calls: the sound of the platform's form, picked at open time.
#include "platform/audio.h"

#include <cstring>

#include "platform/audioform.h"
#include "platform/form.h"

void (*audio_pump_hook)() = nullptr;

namespace {
AudioForm* form = nullptr; // the open form, null while closed
int out_rate = 0;
char error_text[256];

// Before the platform starts, the form it would try first.
AudioForm* chosen() {
    const PlatformForm* f =
        platform_form ? platform_form : platformfirstform(platform_forms, platform_form_count);
    return f ? f->audio : nullptr;
}
} // namespace

int audioopen(int rate, AudioMixFn mix, void* user) {
    audioclose();
    if (rate <= 0 || !mix) {
        std::strcpy(error_text, "bad output rate or callback");
        return -1;
    }
    AudioForm* f = chosen();
    if (!f) {
        std::strcpy(error_text, "no sound output on this system");
        return -1;
    }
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
    AudioForm* f = chosen();
    return f ? f->version() : "";
}
int audiopull(int16_t* out, int frames) {
    return form ? form->pull(out, frames) : 0;
}
