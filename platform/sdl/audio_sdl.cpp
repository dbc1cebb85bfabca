// Audio output on SDL2: a device opened for 16-bit stereo at the asked rate (SDL converts when the
// hardware differs); the mixing callback runs on SDL's audio thread.
#include "platform/audioform.h"

#include <SDL.h>

#include <cstdio>

namespace {
SDL_AudioDeviceID device = 0;
AudioMixFn mix_fn = nullptr;
void* mix_user = nullptr;
char driver_name[64];
char version_text[32];

void SDLCALL feed(void*, Uint8* stream, int len) {
    mix_fn(mix_user, reinterpret_cast<int16_t*>(stream), len / (int)(2 * sizeof(int16_t)));
}

void seterror(const char* what) {
    std::snprintf(sdl_audio.error, sizeof sdl_audio.error, "%s (%s)", what, SDL_GetError());
}

void sdlclose() {
    if (!device) return;
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    driver_name[0] = 0;
}

int sdlopen(int rate, AudioMixFn mix, void* user) {
    sdlclose();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        seterror("no audio driver");
        return -1;
    }
    mix_fn = mix;
    mix_user = user;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // About 20 ms per callback: effects start promptly and the mixing cost stays even.
    int samples = 256;
    while (samples < 4096 && samples * 50 < rate) samples *= 2;
    want.samples = (Uint16)samples;
    want.callback = feed;
    SDL_AudioSpec have{};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        seterror("no audio device");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return -1;
    }
    const char* name = SDL_GetCurrentAudioDriver();
    std::snprintf(driver_name, sizeof driver_name, "%s", name ? name : "");
    SDL_PauseAudioDevice(device, 0);
    return 0;
}

void sdllock() {
    if (device) SDL_LockAudioDevice(device);
}

void sdlunlock() {
    if (device) SDL_UnlockAudioDevice(device);
}

const char* sdldriver() {
    return driver_name;
}

const char* sdlversion() {
    SDL_version v;
    SDL_GetVersion(&v);
    std::snprintf(version_text, sizeof version_text, "SDL %d.%d.%d", v.major, v.minor, v.patch);
    return version_text;
}

int sdlpull(int16_t*, int) {
    return 0;
}
} // namespace

AudioForm sdl_audio = {sdlopen, sdllock, sdlunlock, sdlclose, sdldriver, sdlversion, sdlpull, {}};
