// The game's sound effects: start-up of the mixer and the wave bank, playing waves by name on
// 16 voice slots, and shut-down. Music is in game/sound/music.h.
#pragma once

#include <cstdint>

constexpr int VOICE_SLOTS = 16;
constexpr int PITCH_NORMAL = 4096; // plays a wave at its natural 11025 Hz
constexpr int SOUND_RATE_MIN = 6000;
constexpr int SOUND_RATE_MAX = 48000;
constexpr double MIXER_VERSION = 1.00;

extern bool sound_ready;   // the output opened
extern bool music_enabled; // from the configuration
// Mixer channel handle per slot, -1 when free; a 17th sound replaces one of them.
extern int voice_slots[VOICE_SLOTS];

// Opens the output at `rate` Hz (clamped to 6000..48000) and loads "WAVES.KWV". Without an
// audio device the game runs on silently. Does nothing once started.
void soundinit(int music, int rate);
// Plays a wave at `pitch` (4096 is normal) and `volume` (0..255, larger is clamped). The
// position is accepted for the callers' sake and not used for mixing.
void soundplay(const char* name, int pitch, int volume, int32_t x, int32_t y, int flag);
// The same at volume (a x b) / 2.
void soundplayflat(const char* name, int pitch, int a, int b);
// The usual pitch of a game sound: 64 below normal plus a random 0..127, drawn from krandom
// (every machine draws alike).
int basepitch();
// Closes the music, the output and the bank.
void soundshutdown();
