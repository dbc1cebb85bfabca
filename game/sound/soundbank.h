// The wave bank: up to 256 named 8-bit waves read from one bank file, and lookup by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/sound/mixer.h"

constexpr int WAVE_LIMIT = 256;
constexpr int WAVE_NAME_LENGTH = 16;
constexpr int WAVE_HEADER_SIZE = 32;
// Larger bank files are refused rather than read into memory.
constexpr int BANK_SIZE_LIMIT = 64 << 20;

struct SoundWave {
    char name[WAVE_NAME_LENGTH + 1]; // NUL-terminated copy of the 16-byte field
    MixWave sample;                  // data null when the wave could not be loaded
};

extern int wave_count;
extern SoundWave waves[WAVE_LIMIT];

// Takes a whole bank file; `label` names it in messages. Returns the number of waves, or -1 when
// the file is unusable as a whole (the bank is then left as it was). Problems with single waves
// leave those waves silent, each with a message.
int soundbankparse(std::vector<uint8_t> bytes, const char* label);
// Reads the bank through the file layer; a missing file gives an empty bank. Same result.
int soundbankload(const char* name);
void soundbankfree();

// Names are compared over at most 16 characters, the letters a-z and '{' folded to upper case.
bool wavenamematch(const char* a, const char* b);
// Index of the last wave of that name, or -1.
int wavefind(const char* name);
