// The demo content, made from code: what the data generator packs into the game's data.
// Every function is deterministic: the same sources give the same bytes.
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
    std::string name;           // name inside the group file
    std::vector<uint8_t> bytes;
};

GenPalette makepalette();
std::vector<GenTile> maketiles(const GenPalette& pal);
// Other content files, each already in its file format: "voxel000.kvx", "voxel001.kvx",
// "WAVES.KWV", "neatsong.ogg".
std::vector<GenFile> makecontentfiles(const GenPalette& pal);
