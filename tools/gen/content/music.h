// The game's music: a loopable piece composed in code, rendered and encoded as Ogg Vorbis.
#pragma once

#include <cstdint>
#include <vector>

const int MUSIC_RATE = 22050;

// Interleaved stereo samples, -1..1, exactly one loop long.
std::vector<float> rendermusic();
// The Ogg Vorbis stream of the piece; empty if the encoder fails.
std::vector<uint8_t> makemusic();
