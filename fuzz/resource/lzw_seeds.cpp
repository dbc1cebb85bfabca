// Writes the LZW fuzz target's seed corpus: streams of several record shapes, compressible
// and not, each behind the three bytes that name its shape.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/resource/lzw.h"
#include "fuzz/common/seedfile.h"
#include "fuzz/resource/lzw_shape.h"

// For each table row, builds the records in memory, packs them behind their three-byte head and
// writes the result. The head goes through the target's own shape function, so the records have
// the size and count the target will work out from it.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seeds_lzw DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    struct Seed {
        uint8_t shape;
        int32_t count;
        bool noisy;
    };
    const Seed seeds[] = {{0, 3, false}, {0, 3000, true}, {1, 700, false}, {4, 400, false},
                          {4, 30, true}, {5, 20, false},  {6, 3, false},   {7, 1, false}};
    int failures = 0;
    uint32_t noise = 12345;
    for (const Seed& s : seeds) {
        // The count is stored low byte first: 3000 becomes 184 and 11, since 11 * 256 + 184 =
        // 3000.
        const uint8_t head[3] = {s.shape, (uint8_t)s.count, (uint8_t)(s.count >> 8)};
        const LzwFuzzShape shape = lzwfuzzshape(head);
        std::vector<uint8_t> records((size_t)shape.size * shape.count);
        for (size_t i = 0; i < records.size(); i++) {
            noise = noise * 1103515245u + 12345u;
            // Plain records hold i / 97 in their first three bytes and zeros after; records of one
            // or two bytes thus form runs of 97 equal bytes.
            records[i] =
                s.noisy ? (uint8_t)(noise >> 16) : (uint8_t)(i % (size_t)shape.size < 3 ? i / 97 : 0);
        }
        std::vector<uint8_t> bytes(head, head + 3);
        failures += lzwappendblocks(records.data(), shape.size, shape.count, bytes) != 0;
        failures +=
            seedwrite(dir + "/s" + std::to_string(s.shape) + "_" + std::to_string(s.count) + ".lzw", bytes);
    }
    return failures ? 1 : 0;
}
