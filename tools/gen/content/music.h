// The game's music: a loopable piece composed in code, rendered and encoded as Ogg Vorbis.
#pragma once

#include <cstdint>
#include <vector>

const int MUSIC_RATE = 22050;

// Interleaved stereo samples, -1..1, exactly one loop long.
std::vector<float> rendermusic();
// Where the piece's sections lie in it, in frames.
struct MusicSection {
    const char* name;
    long start, frames;
};
std::vector<MusicSection> musicsections();
// The Ogg Vorbis stream of the piece; empty if the encoder fails.
std::vector<uint8_t> makemusic();
