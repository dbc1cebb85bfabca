// Audio output service: one stream of signed 16-bit stereo frames at a chosen rate, filled by a
// mixing callback. In the SDL form the callback runs on SDL's audio thread; the caller's own
// state that the callback reads is changed only between audiolock and audiounlock, held
// briefly. The in-memory form runs the callback only inside audiopull.
#pragma once

#include <cstdint>

// Fills `frames` stereo frames (2 x int16 each, left first) at `out`.
using AudioMixFn = void (*)(void* user, int16_t* out, int frames);

// Opens the output at `rate` Hz; the callback starts at once. Returns 0, or -1 with audioerror()
// telling why (no device, driver failure). A second open closes the first.
int audioopen(int rate, AudioMixFn mix, void* user);
void audiolock();
void audiounlock();
void audioclose();

// The rate the output runs at (0 when closed); the output is converted by the service if the
// device needs another format.
int audiorate();
// Name of the output driver in use ("" when closed), the last failure's text, and the version of
// the service's own layer, e.g. "SDL 2.26.5".
const char* audiodriver();
const char* audioerror();
const char* audioversion();

// In-memory form: runs the callback for `frames` frames into `out` on the calling thread, the
// way a device would; returns the frames made (0 when closed). The SDL form returns 0.
// audioopen picks the in-memory form while the platform runs in memory or KOLTA_HEADLESS=1 is
// set, else SDL.
int audiopull(int16_t* out, int frames);

// Work that must run on the main thread to keep the output fed (decoding the music ahead from
// the file layer): the sound layer registers it, the platform's event pump calls audiopump on
// every pass.
extern void (*audio_pump_hook)();
inline void audiopump() {
    if (audio_pump_hook) audio_pump_hook();
}
