// Test fixtures for the sound layer: banks, group files and Ogg streams made in memory, files in
// a private temporary directory, and the sound layer's messages caught.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "game/sound/mixer.h"

struct TestWave {
    std::string name;
    std::vector<uint8_t> data;
    int32_t loop_start = 0;
    int32_t loop_length = 0;
    int32_t length = INT32_MIN; // stored length when not INT32_MIN, else data.size()
};

using Bytes = std::vector<uint8_t>;

// A wave bank file; `count` stores the number of waves given unless another is named.
constexpr int32_t COUNT_OF_WAVES = INT32_MIN;
Bytes makebank(const std::vector<TestWave>& waves, int32_t version = 0, int32_t count = COUNT_OF_WAVES);
// A group file holding the named entries in order (the generator's writer: names of 1 to 12
// printable characters).
Bytes makegroup(const std::vector<std::pair<std::string, Bytes>>& entries);
// An Ogg Vorbis stream of a sine tone, encoded with libvorbisenc.
Bytes makeogg(int rate, int channels, double seconds, double frequency);
// `count` samples of a constant 8-bit level, or a rising ramp from `first`.
std::vector<uint8_t> level(int count, uint8_t value);
std::vector<uint8_t> ramp(int count, uint8_t first);

// A fresh directory under the system's temporary directory; removed at exit.
std::string tempdir();
std::string writefile(const std::string& dir, const std::string& name, const Bytes& bytes);

// Messages of the sound layer since the last clear.
extern std::vector<std::string> sound_messages;
void catchmessages(); // installs the hook and clears
bool saidsomething(const std::string& part);

// Mixed output of the in-memory audio form: `frames` stereo frames.
std::vector<int16_t> pull(int frames);
// The left channel of pull.
std::vector<int16_t> pullleft(int frames);
// The left channel from the moment a sound just started reaches the output: the mixer's
// look-ahead first, then `frames` frames.
std::vector<int16_t> listen(int frames);
// The value an 8-bit sample mixes to at full volume, below the limiter's ceiling.
inline int32_t full(uint8_t sample) {
    return (int32_t)(((int32_t)sample - 128) * 256 * MIXER_EFFECT_GAIN);
}
