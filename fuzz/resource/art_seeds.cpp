// Writes the art fuzz target's seed corpus with the generator's art writer.
#include "tools/gen/writers.h"

#include <cstdio>
#include <string>

// Builds six small patterned tiles in memory, then packs them all into one file and a single one
// into another.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seeds_art DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    int failures = 0;
    std::vector<GenTile> tiles;
    for (int t = 0; t < 6; t++) {
        // Doubling t leaves the odd numbers unused; t = 5 gives number 10 and 8 by 32, so 256
        // pixels.
        GenTile g{t * 2, 3 + t, 1 << t, (int32_t)(0x43 + t * 0x1000040), {}};
        for (int i = 0; i < g.width * g.height; i++) g.pixels.push_back((uint8_t)(i * 13 + t));
        tiles.push_back(g);
    }
    failures += writefile(dir + "/gaps.art", artbytes(tiles, 0, 12)) != 0;
    failures += writefile(dir + "/one.art", artbytes({tiles[2]}, 4, 4)) != 0;
    return failures ? 1 : 0;
}
