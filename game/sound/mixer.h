// The game's own mixer: 16 channels of 8-bit unsigned mono waves (128 is silence) resampled to
// the output rate with linear interpolation, plus one stereo music stream fed through a
// lock-free ring, summed with headroom through a look-ahead peak limiter into the audio output
// service.
#pragma once

#include <cstdint>

constexpr int MIXER_CHANNELS = 16;
constexpr int WAVE_RATE = 11025;
constexpr int MIXER_VOLUME_MAX = 255;
// Music ring capacity in stereo frames (about 3 s at 44100 Hz).
constexpr int STREAM_RING_FRAMES = 1 << 17;
// Share of full scale one wave at full volume reaches: half, so one loud effect peaks near
// -6 dBFS and two together still fit before the limiter acts.
constexpr float MIXER_EFFECT_GAIN = 0.5f;
// No output sample goes above this level (about -1.4 dBFS, safely below -1 dBFS).
constexpr int MIXER_CEILING = 28000;
// The limiter looks this many output frames ahead, so it turns a peak down smoothly before it
// arrives instead of flattening it; every sound reaches the output this much later.
constexpr int MIXER_LOOKAHEAD = 32;

struct MixWave {
    const uint8_t* data; // unsigned 8-bit samples, 128 silence
    int32_t length;      // samples
    int32_t loop_start;  // the loop is [loop_start, loop_end) when loop_end > loop_start
    int32_t loop_end;
};

// Opens the audio output at `rate` Hz and starts mixing; 0, or -1 (audioerror() says why).
int mixeropen(int rate);
void mixerclose();
// Output rate in Hz, 0 when closed.
int mixerrate();

// Starts a wave at `frequency` Hz (11025 is the natural rate) and `volume` 0..255 (clamped) on a
// free channel. Returns a channel handle, or -1 when the wave is empty or every channel plays.
// Handles carry a generation, so a handle whose sound ended never names a later sound.
int mixerplay(const MixWave& wave, int frequency, int volume);
bool mixerplaying(int handle);
// Sample offset of the playing sound within its wave; 0 for a handle that is not playing.
int mixerposition(int handle);
// Stops the sound with a short fade so that cutting it makes no click.
void mixerstop(int handle);
void mixerstopall();

// Music stream. The producer (main thread) writes interleaved stereo frames; the audio thread
// reads them at `rate` Hz resampled to the output rate.
void mixerstreamstart(int rate, float gain);
void mixerstreamstop();
// Frames the producer may write now.
int mixerstreamspace();
void mixerstreamwrite(const int16_t* stereo, int frames);
// No more data follows: the stream ends when the ring has drained.
void mixerstreamend();
bool mixerstreamplaying();

// The mixing callback's body: `frames` stereo frames into `out`. Called by the audio service.
void mixrender(int16_t* out, int frames);
