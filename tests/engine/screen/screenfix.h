// Shared helpers of the screen tests: golden hashes with their PNGs under tests/engine/screen/golden,
// and a tile made for screen sprites (an arrow with transparent corners, offsets set).
#pragma once

#include <cstdint>
#include <string>

#include "tests/engine/classic/fixture.h"

constexpr int TILE_ARROW = 10; // 24 x 32, texel 255 around an upward arrow, x/y offsets 3 and -2

void screenfixinit();
// Compares the frame's hash with the expected one; with KOLTA_GOLDEN_WRITE=1 writes the PNG.
void goldencheck(TestFrame& f, const std::string& name, uint64_t expected);
