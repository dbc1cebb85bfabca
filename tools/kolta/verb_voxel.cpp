// `kolta voxel info FILE`: a voxel file's mip levels with their sizes, pivots and slab counts,
// or the reason it would be refused.
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/resource/voxel.h"
#include "tools/kolta/datafiles.h"
#include "tools/kolta/verbs.h"

// Reads a voxel file whole, has voxelfilecheck judge it, and prints one table row per mip level
// from the description the check fills in. Only a file that passes reaches the table. Usage errors
// return 2, a file that can't be read or is refused returns 1.
int verb_voxel(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "info") != 0) {
        std::fprintf(stderr, "usage: kolta voxel info FILE\n");
        return 2;
    }
    const char* path = argv[2];
    std::vector<uint8> bytes;
    if (!readnamed("voxel", path, bytes)) return 1;
    VoxelFileInfo info;
    // Null means the file passed; otherwise the result is the reason, worded to follow the path in
    // the message.
    if (const char* fault = voxelfilecheck(bytes.data(), (int64)bytes.size(), &info)) {
        std::fprintf(stderr, "kolta voxel: %s %s\n", path, fault);
        return 1;
    }
    std::printf("%s: %zu bytes, %d mip level%s", path, bytes.size(), info.levels,
                info.levels == 1 ? "" : "s");
    if (info.ignored_levels) std::printf(" (%d more ignored)", info.ignored_levels);
    std::printf("\n");
    std::printf("level  size x*y*z      pivot x,y,z (cells)      slabs  voxels  bytes\n");
    for (int l = 0; l < info.levels; l++) {
        const VoxelLevelInfo& v = info.level[l];
        char size[32], pivot[48];
        std::snprintf(size, sizeof size, "%dx%dx%d", v.size_x, v.size_y, v.size_z);
        // Pivots are stored in 1/256 of a cell, so 640 prints as 2.50.
        std::snprintf(pivot, sizeof pivot, "%.2f,%.2f,%.2f", v.pivot_x / 256.0, v.pivot_y / 256.0,
                      v.pivot_z / 256.0);
        std::printf("%5d  %-14s  %-23s  %5d  %6d  %5d\n", l, size, pivot, v.slabs, v.voxels, v.length);
    }
    return 0;
}
