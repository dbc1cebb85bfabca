// Writes the ZIP fuzz target's seed corpus into the folder given: small archives (the ZIP tests'
// own writer) with stored and deflated entries, a data descriptor, a comment, and one without an
// end record.
#include "fuzz/common/seedfile.h"
#include "tests/engine/image/zipfix.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    Bytes text, noise;
    for (int i = 0; i < 20000; i++) text.push_back((uint8) "a map, a tile, a texture. "[i % 26]);
    for (uint32 i = 0, x = 1; i < 3000; i++) x = x * 1103515245u + 12345u, noise.push_back((uint8)(x >> 24));
    Bytes big;
    for (int i = 0; i < 19; i++) big.insert(big.end(), noise.begin(), noise.end());
    const std::vector<Bytes> files = {
        zipbytes({{"maps/one.map", text, 8, false}, {"tex/a.png", noise, 0, false}}, "", true),
        zipbytes({{"a", text, 8, true}, {"B/c.txt", Bytes(text.begin(), text.begin() + 300), 0, true}},
                 "note", true),
        zipbytes({{"x", noise, 8, false}, {"y", {}, 8, false}}, "", false),
        // Near 64 KiB, so the fuzzer's inputs may grow that large.
        zipbytes({{"big", big, 0, false}, {"text", text, 8, false}}, "", true),
    };
    int failures = 0;
    for (size_t i = 0; i < files.size(); i++) {
        failures += seedwrite(std::string(argv[1]) + "/seed" + std::to_string(i), files[i]);
    }
    return failures ? 1 : 0;
}
