// Writes the wave bank reader's seed corpus: small banks with plain, looped and empty waves.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/common/seedfile.h"

namespace {

struct Wave {
    const char* name;
    int length, loop_start, loop_length;
};

void put32(std::vector<uint8_t>& b, int32_t v) {
    for (int i = 0; i < 4; i++) b.push_back((uint8_t)((uint32_t)v >> (8 * i)));
}

int writebank(const std::string& path, const std::vector<Wave>& waves) {
    std::vector<uint8_t> b;
    put32(b, 0);
    put32(b, (int32_t)waves.size());
    for (const Wave& w : waves) {
        char name[16] = {};
        std::snprintf(name, sizeof name, "%s", w.name);
        b.insert(b.end(), name, name + 16);
        put32(b, w.length);
        put32(b, w.loop_start);
        put32(b, w.loop_length);
        put32(b, 0);
    }
    for (const Wave& w : waves)
        for (int i = 0; i < w.length; i++) b.push_back((uint8_t)(128 + 100 * ((i / 8) % 2 ? 1 : -1)));
    return seedwrite(path, b);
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
