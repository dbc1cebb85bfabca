// The start-up window's picture, "startup.bmp", drawn from code in the game's palette.
#pragma once

#include "tools/gen/records.h"

#include <cstdint>
#include <vector>

// The picture (240 x 320) as an uncompressed 8-bit BMP file.
std::vector<uint8_t> startpicturefile(const GenPalette& pal);
