// Turning unfiltered PNG rows into output pixels, one loop per colour type and depth.
#include "engine/image/png.h"

namespace {

// Each argument must lie in 0 to 255, or its high bits would spill into the neighbouring channel.
inline uint32 argb(uint32 a, uint32 r, uint32 g, uint32 b) {
    return a << 24 | r << 16 | g << 8 | b;
}

} // namespace

// Source pixels are consecutive while out advances by step, which lets an interlaced pass scatter
// its pixels over the full-width line.
void pngconvert(const PngImage& p, const uint8* row, int64 first, int64 count, uint32* out, int32 step) {
    const uint32* const pal = p.palette;
    const int64 end = first + count;
    // Depth is at most 16, so colour * 100 + depth is distinct for each pair.
    switch (p.colour * 100 + p.depth) {
    case PNG_GREY * 100 + 1:
    case PNG_GREY * 100 + 2:
    case PNG_GREY * 100 + 4:
    case PNG_PALETTE * 100 + 1:
    case PNG_PALETTE * 100 + 2:
    case PNG_PALETTE * 100 + 4: {
        const int32 depth = p.depth;
        const uint32 mask = (1u << depth) - 1;
        for (int64 i = first; i < end; i++, out += step) {
            // Samples are packed from the high bits down. At depth 2, pixel 5 starts at bit 10:
            // byte 1, shifted right by 8 - 2 - 2 = 4, then masked with 3.
            const int64 bit = i * depth;
            *out = pal[(row[bit >> 3] >> (8 - depth - (bit & 7))) & mask];
        }
        return;
    }
    case PNG_GREY * 100 + 8:
    case PNG_PALETTE * 100 + 8:
        // Grey needs no key test here: readtransparency has already cleared the alpha of the key's
        // palette entry.
        for (int64 i = first; i < end; i++, out += step) *out = pal[row[i]];
        return;
    case PNG_GREY * 100 + 16:
        for (int64 i = first; i < end; i++, out += step) {
            const uint8* s = row + 2 * i;
            const uint32 v = s[0];
            // The key is compared at all 16 bits although only the high byte is output: 0x1234 and
            // 0x1235 give the same grey, but only an exact match turns transparent.
            const bool clear = p.has_key && read16be(s) == p.key[0];
            *out = argb(clear ? 0 : 255, v, v, v);
        }
        return;
    case PNG_RGB * 100 + 8:
        if (p.has_key) {
            for (int64 i = first; i < end; i++, out += step) {
                const uint8* s = row + 3 * i;
                // Key samples are kept as 16-bit values, so one above 255 matches no 8-bit pixel.
                const bool clear = s[0] == p.key[0] && s[1] == p.key[1] && s[2] == p.key[2];
                *out = argb(clear ? 0 : 255, s[0], s[1], s[2]);
            }
        } else {
            for (int64 i = first; i < end; i++, out += step) {
                const uint8* s = row + 3 * i;
                *out = argb(255, s[0], s[1], s[2]);
            }
        }
        return;
    case PNG_RGB * 100 + 16:
        for (int64 i = first; i < end; i++, out += step) {
            const uint8* s = row + 6 * i;
            // Samples are big-endian, so offsets 0, 2 and 4 hold the high bytes used for output.
            const bool clear = p.has_key && read16be(s) == p.key[0] && read16be(s + 2) == p.key[1] &&
                               read16be(s + 4) == p.key[2];
            *out = argb(clear ? 0 : 255, s[0], s[2], s[4]);
        }
        return;
    case PNG_GREY_ALPHA * 100 + 8:
        for (int64 i = first; i < end; i++, out += step) {
            const uint8* s = row + 2 * i;
            *out = argb(s[1], s[0], s[0], s[0]);
        }
        return;
    case PNG_GREY_ALPHA * 100 + 16:
        for (int64 i = first; i < end; i++, out += step) {
            const uint8* s = row + 4 * i;
            *out = argb(s[2], s[0], s[0], s[0]);
        }
        return;
    case PNG_RGBA * 100 + 8:
        // Alpha is passed on as stored and the colours are not multiplied by it.
        for (int64 i = first; i < end; i++, out += step) {
            const uint8* s = row + 4 * i;
            *out = argb(s[3], s[0], s[1], s[2]);
        }
        return;
    case PNG_RGBA * 100 + 16:
        for (int64 i = first; i < end; i++, out += step) {
            const uint8* s = row + 8 * i;
            *out = argb(s[6], s[0], s[2], s[4]);
        }
        return;
    // Every pair that depthallowed accepts has a case above; any other would leave out untouched.
    default: return;
    }
}
