// Image file writers of the data generator, one per format the engine decodes: PNG (filtered
// and deflated), baseline JPEG, GIF (LZW, one transparent index), 24-bit BMP, three-plane PCX,
// run-length TGA with alpha, and CEL. The paletted formats choose their own palette from the
// picture. Integer arithmetic throughout, so every compiler writes the same bytes.
#pragma once

#include <cstdint>
#include <vector>

// Pictures are rows top to bottom of RGB (3 bytes) or RGBA (4 bytes) texels.
std::vector<uint8_t> pngdeflated(const uint8_t* pixels, int width, int height, int channels);
// quality 1..100 as the usual tables scale; full-resolution colour (no subsampling).
std::vector<uint8_t> jpegencode(const uint8_t* rgb, int width, int height, int quality);
// Alpha below 128 is the transparent index; at most 255 other colours.
std::vector<uint8_t> gifencode(const uint8_t* rgba, int width, int height);
std::vector<uint8_t> bmpencode(const uint8_t* rgb, int width, int height);
// Width must be even: each plane line is the width long.
std::vector<uint8_t> pcxencode(const uint8_t* rgb, int width, int height);
std::vector<uint8_t> tgaencode(const uint8_t* rgba, int width, int height);
// 256 colours of 6-bit components.
std::vector<uint8_t> celencode(const uint8_t* rgb, int width, int height);

// A palette of at most `colours` entries (RGB triples) for the opaque texels of a picture, by
// median cut, and the nearest entry for each texel (-1 for texels with alpha below 128).
struct Quantised {
    std::vector<uint8_t> palette;
    std::vector<int> index;
};
Quantised quantise(const uint8_t* pixels, int count, int channels, int colours, int bits);
