// Test fixture of the classic renderer: lookup tables, a palette with its shade and blend
// tables, a handful of tiles drawn from code, worlds from the map writer, and frame buffers
// wrapped in guard bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mapwriter/mapwriter.h"

// Tiles the fixture provides.
constexpr int TILE_WALL = 1;    // 64 x 64 bricks
constexpr int TILE_FLOOR = 2;   // 64 x 64 checks
constexpr int TILE_CEIL = 3;    // 32 x 32 grid
constexpr int TILE_SKY = 4;     // 128 x 256 skyline, four versions at 4..7
constexpr int TILE_MASK = 8;    // 64 x 64 bars with transparent gaps
constexpr int TILE_ODD = 9;     // 48 x 40 (neither side a power of two)
constexpr uint8 SENTINEL = 254; // a colour no tile uses
constexpr int GUARD = 4096;     // guard bytes before and after every frame

void fixtureinit();
// Replaces the world with the writer's records.
void worldload(const MapWriter& m);

struct TestFrame {
    std::vector<uint8> memory;
    int32 width = 0, height = 0, pitch = 0;
    uint8* pixels() { return memory.data() + GUARD; }
};
// A frame filled with the sentinel, guard bytes around it, made the drawing target.
TestFrame framemake(int32 width, int32 height);
bool guardsintact(const TestFrame& f);
int32 sentinelcount(TestFrame& f);
uint64_t framehash(TestFrame& f);
// Writes the frame through the fixture palette to tests/engine/classic/golden/<name>.png.
void framepng(TestFrame& f, const std::string& name);

// A square room with the fixture's tiles on every surface.
int roomadd(MapWriter& m, int32 x1, int32 y1, int32 x2, int32 y2, int32 ceil_z, int32 floor_z);
int roomadd(MapWriter& m, const std::vector<MapPoint>& outline, int32 ceil_z, int32 floor_z);
// The worlds several renderer tests share: a closed 4096 x 4096 room (ceiling -16384, floor 0);
// that room opening into room 1 through the wall at x = 4096 between y = 1024 and 3072, room 1
// with the given heights; and the same opening (equal heights) as a masked wall of TILE_MASK.
MapWriter closedroom();
MapWriter tworooms(int32 ceil2, int32 floor2);
MapWriter maskedportal();
