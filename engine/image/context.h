// What the decoders share inside the library: the destination with its clipping, the decoding
// context and its per-format state, and the entry every public decoder goes through.
#pragma once

#include "engine/image/image.h"

#include <memory>
#include <vector>

struct Inflate;
struct JpegState;

// The caller's pixels and where the image goes in them.
struct ImageTarget {
    uint32* dest;
    int64 pitch; // bytes per line
    int32 width, height;
    int32 x, y; // destination position of the image's top-left pixel
};

// The destination line of image row r, or null when that row falls outside.
inline uint32* targetrow(const ImageTarget& t, int64 r) {
    const int64 y = t.y + r;
    if (y < 0 || y >= t.height) return nullptr;
    return (uint32*)((uint8*)t.dest + y * t.pitch);
}

// Image columns [*c0, *c1) of an image `width` wide that fall inside the destination; pixel c of
// an image row goes to line[t.x + c]. Empty (c0 >= c1) when none do.
inline void targetcolumns(const ImageTarget& t, int64 width, int32* c0, int32* c1) {
    int64 a = -(int64)t.x, b = (int64)t.width - t.x;
    if (a < 0) a = 0;
    if (b > width) b = width;
    if (a > b) a = b;
    *c0 = (int32)a;
    *c1 = (int32)b;
}

// True once image row r and every row after it fall below the destination.
inline bool targetbelow(const ImageTarget& t, int64 r) {
    return t.y + r >= t.height;
}

// Whether 18 header bytes read as a TGA header: a colour map type of 0 or 1, a picture type the
// decoder reads, whole-byte depths of 8 to 32 bits, and no reserved descriptor bits.
inline bool tgaheader(const uint8* d) {
    const uint8 type = d[2];
    if (d[1] > 1 || (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11))
        return false;
    return d[16] >= 8 && d[16] <= 32 && d[16] % 8 == 0 && d[17] < 64;
}

// The LZW code table of a GIF image.
struct LzwTable {
    uint16 prefix[4096];
    uint8 suffix[4096];
    uint8 first[4096];
    uint16 length[4096];
    uint8 stack[4096];
};

struct ImageContext {
    const char* fault = "";
    std::unique_ptr<Inflate> inflate;
    std::vector<uint8> rows; // PNG: the previous and the current row
    std::unique_ptr<JpegState> jpeg;
    LzwTable lzw;
    ~ImageContext();
};

// Records why the data is refused; returns -1.
inline int refuse(ImageContext* c, const char* why) {
    c->fault = why;
    return -1;
}

// The decoders proper: called with a checked destination and a context.
using ImageReader = int (*)(const uint8* data, int64 length, const ImageTarget& t, ImageContext* c);
int pngread(const uint8* data, int64 length, const ImageTarget& t, ImageContext* c);
int jpegread(const uint8* data, int64 length, const ImageTarget& t, ImageContext* c);
int gifread(const uint8* data, int64 length, const ImageTarget& t, ImageContext* c);
int celread(const uint8* data, int64 length, const ImageTarget& t, ImageContext* c);
int bmpread(const uint8* data, int64 length, const ImageTarget& t, ImageContext* c);
int pcxread(const uint8* data, int64 length, const ImageTarget& t, ImageContext* c);
int tgaread(const uint8* data, int64 length, const ImageTarget& t, ImageContext* c);

// Checks the destination, supplies a context when the caller gave none, and runs the reader.
int imagerun(ImageReader reader, const uint8* data, int32 length, uint32* dest, int32 bytes_per_line,
             int32 dest_width, int32 dest_height, int32 x, int32 y, ImageContext* context);
