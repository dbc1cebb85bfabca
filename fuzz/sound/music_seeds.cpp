// Writes the music fuzz target's seed corpus: short Ogg Vorbis tones in mono, stereo and five
// channels at several rates, encoded with libvorbisenc.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/common/seedfile.h"
#include "tests/game/sound/soundfixture.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seeds_music DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    struct Seed {
        int rate, channels;
        double seconds;
    } seeds[] = {{8000, 1, 0.2}, {22050, 2, 0.3}, {44100, 5, 0.1}};
    int failures = 0;
    for (const Seed& s : seeds) {
        Bytes ogg = makeogg(s.rate, s.channels, s.seconds, 330);
        failures +=
            seedwrite(dir + "/tone" + std::to_string(s.rate) + "x" + std::to_string(s.channels) + ".ogg",
                      ogg.data(), ogg.size());
    }
    return failures ? 1 : 0;
}
