// Writes a fuzz target's seed corpus into the folder given: small valid files of every kind
// (SEED_FORMAT 0, the dispatch), of one kind (1 to 7, the IMAGE_ numbers), or raw deflate
// streams of every block type (-1).
#include "fuzz/common/seedfile.h"
#include "tests/engine/image/samples.h"
#include "tests/engine/image/zipfix.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    std::vector<Bytes> files;
    if (SEED_FORMAT < 0) {
        for (const Sample& s : samples(23, 17)) {
            const int levels[] = {0, 1, 6, 9};
            for (int level : levels) files.push_back(zlibdeflate(s.file, level));
            files.push_back(zlibdeflate(s.file, 6, Z_FIXED));
            files.push_back(zlibdeflate(s.file, 6, Z_RLE));
        }
        // A few near 64 KiB, so inputs may grow that large.
        for (const Sample& s : samples(128, 120))
            if (s.file.size() > 40000 && s.file.size() < 65000) files.push_back(zlibdeflate(s.file, 0));
    } else {
        // The largest, near 64 KiB for most kinds, lets the fuzzer's inputs grow that large.
        const int sizes[][2] = {{1, 1}, {7, 5}, {23, 17}, {64, 40}, {128, 120}};
        for (auto& sz : sizes)
            for (const Sample& s : samples(sz[0], sz[1]))
                if (SEED_FORMAT == 0 || imageformat(s.file.data(), (int32)s.file.size()) == SEED_FORMAT)
                    if (s.file.size() <= 65536) files.push_back(s.file);
    }
    int failures = 0;
    for (size_t i = 0; i < files.size(); i++) {
        failures += seedwrite(std::string(argv[1]) + "/seed" + std::to_string(i), files[i]);
    }
    return failures ? 1 : 0;
}
