// The sound effects by name and the wave bank file that holds them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The effects are made at the rate the game's mixer plays them (WAVE_RATE).
#include "game/sound/mixer.h"

struct GenWave {
    std::string name;
    std::vector<uint8_t> samples; // unsigned 8-bit, 128 silence, WAVE_RATE Hz mono
};

std::vector<GenWave> makewaves();
std::vector<uint8_t> wavebankfile(const std::vector<GenWave>& waves);
// A RIFF WAVE file of one effect, for listening.
std::vector<uint8_t> wavfile(const GenWave& w);
