// What an audio form (SDL2 or in-memory) supplies behind the calls of platform/audio.h.
#pragma once

#include "platform/audio.h"

struct AudioForm {
    int (*open)(int rate, AudioMixFn mix, void* user); // 0, or -1 with the reason in `error`
    void (*lock)();
    void (*unlock)();
    void (*close)(); // safe to repeat
    const char* (*driver)();
    const char* (*version)();
    int (*pull)(int16_t* out, int frames);
    char error[256];
};

extern AudioForm sdl_audio;
extern AudioForm headless_audio;
