// Image files made into texture pixels: read whole through the resource handles, sized and
// refused when the padded texture would not fit the conversion buffer, decoded, put through the
// brightness table and a palette's tint effects. Replacement images and model skins share it.
#pragma once

#include <string>

#include "engine/world/world.h"

constexpr int TEXIMAGE_OK = 0;
constexpr int TEXIMAGE_MISSING = -1;  // the file cannot be opened
constexpr int TEXIMAGE_REFUSED = -2;  // too large, or not an image the decoders take
constexpr int TEXIMAGE_NOMEMORY = -3; // worth trying again later

// The largest side a texture image may have.
constexpr int32 TEXIMAGE_SIDE_LIMIT = 16384;

struct TexImage {
    uint8* pixels;       // padded_width x padded_height texels in the conversion buffer
    int32 width, height; // the image's own size
    int32 padded_width, padded_height;
    bool alpha;        // some texel is not fully opaque
    std::string fault; // why it was refused
};

// Reads `file` into the conversion buffer, blue, green, red, alpha per texel, zero outside the
// image; effects bit 0 makes it grey, bit 1 inverts it. Counts a decode in texture_decodes.
int textureimageread(const char* file, int effects, TexImage* out);
// Repeats the image into its padding: each row's start after the row, the first rows below.
void textureimagerepeat(TexImage* image);
// Red and blue swapped in every texel, for drivers without blue-first uploads.
void textureimageswap(TexImage* image);
