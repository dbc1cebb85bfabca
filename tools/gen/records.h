// The records the data generator passes from its content makers to its file writers: a palette
// with its shade and translucency tables, a tile, and a named file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GenPalette {
    uint8_t rgb[768];                  // 256 x (red, green, blue), 0..63
    int num_shades;                    // shade levels
    std::vector<uint8_t> shades;       // num_shades x 256: shade s of colour c at s * 256 + c
    std::vector<uint8_t> translucency; // 65536 blends
};

struct GenTile {
    int number;
    int width, height;
    int32_t anim;                // animation word
    std::vector<uint8_t> pixels; // column-major, width * height
};

struct GenFile {
    std::string name; // name inside the group file
    std::vector<uint8_t> bytes;
};
