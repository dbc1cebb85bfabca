// The start-up window's picture: an uncompressed BMP (8 bits with a palette, 24 or 32 bits,
// bottom-up or top-down) read into 0x00RRGGBB pixels. Every size and offset is checked before
// it is used; anything else is refused with the reason.
#include <cstddef>
#include <cstdint>

#include "platform/bytes.h"
#include "platform/startform.h"

// Checks a BMP's headers, palette and pixel range in turn, and only then writes pixels, so a
// refusal leaves out untouched with *w and *h at 0. The result is packed at the picture's own
// width, top row first, and out must have room for limit x limit pixels. The least size of 54
// covers the fixed header fields read before the later checks.
int startuppicturedecode(const uint8* bytes, int32 size, uint32* out, int32 limit, int32* w, int32* h,
                         const char** why) {
    *w = *h = 0;
    if (!bytes || size < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
        *why = "not a BMP picture";
        return -1;
    }
    uint32 offset = readle32(bytes + 10), header = readle32(bytes + 14);
    if (header < 40 || header > (uint32)size - 14) {
        *why = "a BMP header this reader does not know";
        return -1;
    }
    int32 width = (int32)readle32(bytes + 18), height = (int32)readle32(bytes + 22);
    uint16 planes = readle16(bytes + 26), bpp = readle16(bytes + 28);
    uint32 compression = readle32(bytes + 30), colours = readle32(bytes + 46);
    int topdown = height < 0;
    // A negative height means the rows are stored top first. INT32_MIN has no positive
    // counterpart, so it becomes 0 and the size check below refuses it.
    if (topdown) height = height == INT32_MIN ? 0 : -height;
    if (planes != 1 || (bpp != 8 && bpp != 24 && bpp != 32) || compression != 0) {
        *why = "only uncompressed pictures of 8, 24 or 32 bits are shown";
        return -1;
    }
    if (width < 1 || height < 1 || width > limit || height > limit) {
        *why = "the picture must be 1 to 640 pixels wide and high";
        return -1;
    }
    uint32 palette[256] = {};
    if (bpp == 8) {
        // A count of 0 stands for the full 256 entries, and larger counts are cut to the table's
        // size.
        if (colours == 0 || colours > 256) colours = 256;
        uint64 at = 14 + (uint64)header;
        if (at + 4 * (uint64)colours > (uint64)size) {
            *why = "the palette is cut short";
            return -1;
        }
        for (uint32 i = 0; i < colours; i++) {
            const uint8* p = bytes + at + 4 * i;
            palette[i] = (uint32)p[2] << 16 | (uint32)p[1] << 8 | p[0];
        }
    }
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 * 4 = 16
    // bytes for 15 used. The 64-bit sums keep a huge offset from wrapping past the check.
    uint64 stride = ((uint64)width * bpp + 31) / 32 * 4;
    if ((uint64)offset + stride * (uint64)height > (uint64)size) {
        *why = "the pixels are cut short";
        return -1;
    }
    for (int32 y = 0; y < height; y++) {
        const uint8* row = bytes + offset + stride * (uint64)(topdown ? y : height - 1 - y);
        uint32* dst = out + (size_t)y * (size_t)width;
        for (int32 x = 0; x < width; x++) {
            if (bpp == 8) {
                dst[x] = palette[row[x]]; // colours past the palette's end stay black
            } else {
                // Bytes are stored blue, green, red; the fourth byte of a 32-bit pixel is ignored.
                const uint8* p = row + (size_t)x * (bpp / 8);
                dst[x] = (uint32)p[2] << 16 | (uint32)p[1] << 8 | p[0];
            }
        }
    }
    *w = width;
    *h = height;
    return 0;
}
