// Writes the voxel fuzz target's seed corpus: boxes with one, three and six levels.
#include <cstdio>
#include <string>

#include "tests/common/voxelbytes.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seeds_voxel DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // Each inner list is one file's levels, largest first in the second: 8x6x12 halves to 4x3x6,
    // then 2x2x3 with the odd 3 rounded up. The third list's levels do not halve at all.
    const std::vector<std::vector<std::vector<uint8_t>>> files = {
        {voxelboxmip(3, 2, 4)},
        {voxelboxmip(8, 6, 12), voxelboxmip(4, 3, 6), voxelboxmip(2, 2, 3)},
        {voxelboxmip(1, 1, 1), voxelboxmip(1, 2, 1), voxelboxmip(2, 1, 1), voxelboxmip(1, 1, 2),
         voxelboxmip(2, 2, 2), voxelboxmip(1, 1, 1)},
    };
    int failures = 0;
    for (size_t i = 0; i < files.size(); i++) {
        std::vector<uint8_t> bytes = voxelfilebytes(files[i]);
        std::FILE* f = std::fopen((dir + "/box" + std::to_string(i) + ".kvx").c_str(), "wb");
        // A file that cannot be opened is counted and skipped, so the remaining boxes are still
        // written.
        if (!f) {
            failures++;
            continue;
        }
        // A short write adds exactly one, since the comparison yields 0 or 1.
        failures += std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size();
        std::fclose(f);
    }
    return failures ? 1 : 0;
}
