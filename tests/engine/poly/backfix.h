// Fixture of the polygonal back-end tests: a frame wrapped in guard bytes made the target, an
// identity shade table, a translucency table that counts how often a pixel was drawn, and tiles
// whose texels tell their column and row.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/poly/poly.h"

constexpr int BACK_GUARD = 4096;
constexpr uint8 BACK_SENTINEL = 254;
constexpr int TILE_COUNT = 10;   // 1 x 1, texel 0: with method 2 every draw adds one
constexpr int TILE_GRID = 11;    // 64 x 64, texel (column + 3 row) & 127
constexpr int TILE_ODDSIZE = 12; // 48 x 40 inside a padded buffer whose padding shows BACK_GUARDTEXEL
constexpr uint8 BACK_GUARDTEXEL = 200;

struct BackFrame {
    std::vector<uint8> memory;
    int32 width = 0, height = 0, pitch = 0;
    uint8* pixels() { return memory.data() + BACK_GUARD; }
    uint8 at(int32 x, int32 y) { return pixels()[y * pitch + x]; }
    bool guardsintact() const;
};

// Tables and tiles once; then a frame of width x height filled with fill, the target of mode
// `mode` (world pass: no depth test), a level view without roll, the surface TILE_COUNT.
void backinit();
BackFrame backframe(int32 width, int32 height, int32 mode, bool world, uint8 fill = 0);
// u = x, v = y at d = 1 (one texel per pixel).
void mappingscreen();
// The number of pixels equal to value inside the frame.
int32 backcount(BackFrame& f, uint8 value);
