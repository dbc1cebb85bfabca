// What the PNG decoder's parts share: the header as checked, the working palette and the
// transparent colour, and the row filters and conversions.
#pragma once

#include "engine/image/context.h"

constexpr int PNG_GREY = 0, PNG_RGB = 2, PNG_PALETTE = 3, PNG_GREY_ALPHA = 4, PNG_RGBA = 6;
// Filtered rows above this many bytes are refused, which bounds the decoder's own memory.
constexpr int64 PNG_ROW_LIMIT = 1 << 22;

struct PngImage {
    int64 width, height;
    int32 depth, colour, interlace;
    int32 channels;      // samples per pixel
    int32 pixel_bytes;   // byte distance of the filters: bytes per pixel, at least 1
    uint32 palette[256]; // colour types 0 (up to 8 bits) and 3: output pixel of each sample
    int32 palette_count;
    int32 has_key; // colour types 0 and 2: a transparent colour
    uint32 key[3]; // its samples at the image's depth
};

// Undoes the row filter in place; prior is the unfiltered previous row (zeros for the first).
// 0, or -1 for an unknown filter type.
int pngunfilter(int32 filter, uint8* row, const uint8* prior, int64 length, int32 pixel_bytes);

// Converts `count` pixels of an unfiltered row, from pixel `first` on, into output pixels at
// out[0], out[step], out[2 * step] ...
void pngconvert(const PngImage& p, const uint8* row, int64 first, int64 count, uint32* out, int32 step);
