// Voxel models of the player and the monster, and their file encoding.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/gen/content/content.h"

// A grid of palette indices, 255 empty; x across, y front (+y faces forward), z down.
struct VoxelGrid {
    int sx = 0, sy = 0, sz = 0;
    std::vector<uint8_t> cells;
    VoxelGrid(int x, int y, int z) : sx(x), sy(y), sz(z), cells(size_t(x) * y * z, 255) {}
    bool inside(int x, int y, int z) const {
        return x >= 0 && y >= 0 && z >= 0 && x < sx && y < sy && z < sz;
    }
    uint8_t get(int x, int y, int z) const {
        return inside(x, y, z) ? cells[(size_t(x) * sy + y) * sz + z] : 255;
    }
    void set(int x, int y, int z, uint8_t c) {
        if (inside(x, y, z)) cells[(size_t(x) * sy + y) * sz + z] = c;
    }
};

VoxelGrid voxelplayer();
VoxelGrid voxelmonster();
VoxelGrid voxelhalve(const VoxelGrid& g);                // next coarser mip level
std::vector<uint8_t> voxelencodemip(const VoxelGrid& g); // one mip level's data, pivot centred
// The whole file: each level with its length, then the palette.
std::vector<uint8_t> voxelfile(const VoxelGrid& full, int levels, const GenPalette& pal);
