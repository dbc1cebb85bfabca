// Writes the wave bank reader's seed corpus: small banks (the sound tests' bank writer) with
// plain, looped and empty waves.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/common/seedfile.h"
#include "tests/game/sound/soundfixture.h"

namespace {

struct Wave {
    const char* name;
    int length, loop_start, loop_length;
};

// A bank of square waves of the given lengths.
int writebank(const std::string& path, const std::vector<Wave>& waves) {
    std::vector<TestWave> bank;
    for (const Wave& w : waves) {
        TestWave t{w.name, {}, w.loop_start, w.loop_length};
        for (int i = 0; i < w.length; i++) t.data.push_back((uint8_t)(128 + 100 * ((i / 8) % 2 ? 1 : -1)));
        bank.push_back(t);
    }
    return seedwrite(path, makebank(bank));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seeds_soundbank DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    int failures = 0;
    failures += writebank(dir + "/one.kwv", {{"zipguns.wav", 64, 0, 0}});
    failures += writebank(dir + "/looped.kwv", {{"hum.wav", 100, 20, 30}, {"empty.wav", 0, 0, 0}});
    failures += writebank(dir + "/several.kwv",
                          {{"a.wav", 10, 0, 0}, {"B.WAV", 20, 5, 100}, {"a.wav", 5, 0, 0}, {"c", 1, 0, 1}});
    return failures ? 1 : 0;
}
