// The BMP decoder: uncompressed and bit-field pictures of 1, 4, 8, 16, 24 and 32 bits, and
// run-length coded ones of 4 and 8 bits, with the 12-byte header or any of the larger ones; rows
// bottom-up, or top-down for a negative height.
#include "engine/image/context.h"

namespace {

// One channel of a bit-field pixel: where its bits are, and each value brought to 8 bits.
struct Channel {
    uint32 mask;
    int32 shift;
    int32 bits;
    uint8 scale[256]; // channels of up to 8 bits: the value with its bits repeated to fill 8
};

void channelof(uint32 mask, Channel* ch) {
    ch->mask = mask;
    ch->shift = ch->bits = 0;
    if (!mask) return;
    while (!(mask >> ch->shift & 1)) ch->shift++;
    for (uint32 m = mask >> ch->shift; m; m >>= 1) ch->bits += (int32)(m & 1);
    if (ch->bits > 8) return;
    for (uint32 v = 0; v < 256; v++) {
        uint32 r = 0;
        for (int32 at = 8 - ch->bits; at > -ch->bits; at -= ch->bits) r |= at >= 0 ? v << at : v >> -at;
        ch->scale[v] = (uint8)r;
    }
}

// The channel scaled by its own width, so its largest value becomes 255.
inline uint32 channelvalue(const Channel& ch, uint32 pixel) {
    const uint32 v = (pixel & ch.mask) >> ch.shift;
    return ch.bits > 8 ? v >> (ch.bits - 8) : ch.scale[v & 255];
}

// Run-length coded 8-bit (two bytes: count, index) or 4-bit (count, two indices taking turns)
// data, with escapes for the end of a line, the end of the picture, a jump and literal runs.
// Pixels it never reaches are left as they were.
void readruns(const uint8* d, int64 n, int64 at, int32 bits, int64 w, int64 h, bool top_down,
              const uint32* palette, const ImageTarget& t) {
    int32 c0, c1;
    targetcolumns(t, w, &c0, &c1);
    int64 x = 0, s = 0; // column, and stored row (0 first in the file)
    uint32* line = targetrow(t, top_down ? 0 : h - 1);
    auto put = [&](uint32 index) {
        if (line && x >= c0 && x < c1) line[t.x + x] = palette[index];
        x++;
    };
    auto row = [&](int64 next) {
        s = next;
        line = s < h ? targetrow(t, top_down ? s : h - 1 - s) : nullptr;
    };
    while (at + 1 < n && s < h) {
        const uint32 count = d[at], value = d[at + 1];
        at += 2;
        if (count > 0) {
            for (uint32 i = 0; i < count && x < w; i++)
                put(bits == 8 ? value : (i & 1 ? value & 15 : value >> 4));
            continue;
        }
        if (value == 0) {
            x = 0;
            row(s + 1);
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            if (at + 1 >= n) return;
            x += d[at];
            row(s + d[at + 1]);
            at += 2;
        } else {
            // value literal pixels, their bytes padded to an even count
            const int64 bytes = bits == 8 ? value : (value + 1) / 2;
            if (at + bytes > n) return;
            for (uint32 i = 0; i < value && x < w; i++)
                put(bits == 8 ? d[at + i] : (i & 1 ? d[at + i / 2] & 15 : d[at + i / 2] >> 4));
            at += bytes + (bytes & 1);
        }
    }
}

} // namespace

int bmpread(const uint8* d, int64 n, const ImageTarget& t, ImageContext* c) {
    if (n < 18 || d[0] != 'B' || d[1] != 'M') return refuse(c, "does not start with a BMP header");
    const int64 offset = read32le(d + 10);
    const int64 header = read32le(d + 14);
    int64 w, h;
    int32 bits;
    uint32 compression = 0;
    if (header == 12) {
        if (n < 26) return refuse(c, "has its header cut short");
        w = read16le(d + 18);
        h = read16le(d + 20);
        if (read16le(d + 22) != 1) return refuse(c, "has other than one plane");
        bits = (int32)read16le(d + 24);
    } else {
        if (header < 16 || n < 14 + (header < 40 ? header : 40)) return refuse(c, "has its header cut short");
        w = (int32)read32le(d + 18);
        h = (int32)read32le(d + 22);
        if (read16le(d + 26) != 1) return refuse(c, "has other than one plane");
        bits = (int32)read16le(d + 28);
        if (header >= 20) compression = read32le(d + 30);
    }
    if (w <= 0 || h == 0) return refuse(c, "has a width or height of 0 or below");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return refuse(c, "has a bit count other than 1, 4, 8, 16, 24 or 32");
    const bool fields = compression == 3 || compression == 6;
    const bool runs = (compression == 1 && bits == 8) || (compression == 2 && bits == 4);
    if (compression != 0 && !runs && !(fields && (bits == 16 || bits == 32)))
        return refuse(c, "is compressed in a way this decoder does not read");
    const bool top_down = h < 0;
    if (top_down) h = -h;

    // Bit fields: the defaults, or the masks at byte 54 (after a 40-byte header, or inside the
    // larger ones); the alpha mask comes with headers of 56 bytes and more, or compression 6.
    Channel red, green, blue, alpha;
    channelof(bits == 16 ? 0x7C00 : 0xFF0000, &red);
    channelof(bits == 16 ? 0x03E0 : 0xFF00, &green);
    channelof(bits == 16 ? 0x001F : 0xFF, &blue);
    channelof(0, &alpha);
    if (fields) {
        if (n < 66) return refuse(c, "has its bit-field masks cut short");
        channelof(read32le(d + 54), &red);
        channelof(read32le(d + 58), &green);
        channelof(read32le(d + 62), &blue);
        if ((header >= 56 || compression == 6) && n >= 70) channelof(read32le(d + 66), &alpha);
    }

    // Palette: from the end of the header to the pixel data, never more than 256 entries nor
    // past the end of the file. Entries it does not give are opaque black.
    uint32 palette[256];
    for (uint32& p : palette) p = 0xFF000000u;
    if (bits <= 8) {
        const int64 entry = header == 12 ? 3 : 4;
        const int64 start = 14 + header;
        int64 end = offset < n ? offset : n;
        int64 count = end > start ? (end - start) / entry : 0;
        if (count > 256) count = 256;
        for (int64 i = 0; i < count; i++) {
            const uint8* e = d + start + i * entry;
            palette[i] = 0xFF000000u | (uint32)e[2] << 16 | (uint32)e[1] << 8 | e[0];
        }
    }

    if (runs) {
        if (offset < n) readruns(d, n, offset, bits, w, h, top_down, palette, t);
        return 0;
    }
    const int64 stride = (w * bits + 31) / 32 * 4;
    int32 c0, c1;
    targetcolumns(t, w, &c0, &c1);
    for (int64 s = 0; s < h; s++) {
        const int64 r = top_down ? s : h - 1 - s;
        if (top_down && targetbelow(t, r)) break;
        const int64 start = offset + s * stride;
        if (start >= n) break;
        uint32* line = targetrow(t, r);
        if (!line || c0 >= c1) continue;
        // Only whole pixels that are in the file.
        const int64 present = (n - start) * 8 / bits;
        const int32 end = present < c1 ? (int32)present : c1;
        const uint8* p = d + start;
        uint32* out = line + t.x + c0; // out[x - c0] is image column x
        switch (bits) {
        case 1:
        case 4: {
            const uint32 mask = (1u << bits) - 1;
            for (int32 x = c0; x < end; x++) {
                const int64 bit = (int64)x * bits;
                out[x - c0] = palette[(p[bit >> 3] >> (8 - bits - (bit & 7))) & mask];
            }
            break;
        }
        case 8:
            for (int32 x = c0; x < end; x++) out[x - c0] = palette[p[x]];
            break;
        case 24:
            for (int32 x = c0; x < end; x++) {
                const uint8* q = p + 3 * (int64)x;
                out[x - c0] = 0xFF000000u | (uint32)q[2] << 16 | (uint32)q[1] << 8 | q[0];
            }
            break;
        default:
            for (int32 x = c0; x < end; x++) {
                const uint32 v = bits == 16 ? read16le(p + 2 * (int64)x) : read32le(p + 4 * (int64)x);
                const uint32 a = alpha.mask ? channelvalue(alpha, v) : 255;
                out[x - c0] = a << 24 | channelvalue(red, v) << 16 | channelvalue(green, v) << 8 |
                              channelvalue(blue, v);
            }
            break;
        }
    }
    return 0;
}
