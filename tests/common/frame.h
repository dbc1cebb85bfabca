// The renderers' test fixture: a palette with its shade and blend tables, tiles drawn from
// code, textured rooms on the common test worlds, frame buffers wrapped in guard bytes, and
// golden frames kept as hashes with PNGs beside the tests that check them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/common/world.h"

// Tiles the fixture provides.
constexpr int TILE_WALL = 1;    // 64 x 64 bricks
constexpr int TILE_FLOOR = 2;   // 64 x 64 checks
constexpr int TILE_CEIL = 3;    // 32 x 32 grid
constexpr int TILE_SKY = 4;     // 128 x 256 skyline, four versions at 4..7
constexpr int TILE_MASK = 8;    // 64 x 64 bars with transparent gaps
constexpr int TILE_ODD = 9;     // 48 x 40 (neither side a power of two)
constexpr int TILE_ARROW = 10;  // 24 x 32, texel 255 around an upward arrow, x/y offsets 3 and -2
constexpr uint8 SENTINEL = 254; // a colour no tile uses
constexpr int GUARD = 4096;     // guard bytes before and after every frame

// The renderers registered, the lookup tables, the palette and the tiles 0 to 9.
void fixtureinit();
// The fixture and the arrow the screen-sprite tests draw.
void screenfixinit();
// A tile of w x h texels all `fill`, kept by the fixture; its pixels.
uint8* tilemake(int tile, int w, int h, uint8 fill);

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

// KOLTA_GOLDEN_WRITE=1 asks the golden tests to write their frames as PNGs (look at them when a
// hash changes).
bool goldenrewrite();
// With goldenrewrite(), writes the frame through the fixture palette (the sentinel magenta) to
// golden/<name>.png beside the source file of the test that calls it.
void goldenpng(TestFrame& f, const std::string& name, const char* caller = __builtin_FILE());
// The guard bytes intact and the frame's hash the expected one; the PNG as goldenpng writes it,
// with the hash printed.
void goldencheck(TestFrame& f, const std::string& name, uint64_t expected,
                 const char* caller = __builtin_FILE());

// A room with the fixture's tiles on every surface.
int roomadd(MapWriter& m, int32 x1, int32 y1, int32 x2, int32 y2, int32 ceil_z, int32 floor_z);
int roomadd(MapWriter& m, const std::vector<MapPoint>& outline, int32 ceil_z, int32 floor_z);
// The worlds several renderer tests share: a closed 4096 x 4096 room (ceiling -16384, floor 0);
// that room opening into room 1 through the wall at x = 4096 between y = 1024 and 3072, room 1
// with the given heights; and the same opening (equal heights) as a masked wall of TILE_MASK.
MapWriter closedroom();
MapWriter tworooms(int32 ceil2, int32 floor2);
MapWriter maskedportal();
