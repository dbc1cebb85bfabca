// The TGA decoder: colour-mapped, true-colour and grey pictures, plain or run-length coded, in
// any of the four orientations the descriptor byte names.
#include "engine/image/context.h"

namespace {

// A pixel value of `size` bytes as an output pixel: grey, 5-5-5, BGR or BGRA.
inline uint32 colourof(const uint8* p, int32 size) {
    switch (size) {
    case 1: return 0xFF000000u | (uint32)p[0] * 0x010101u;
    case 2: {
        const uint32 v = read16le(p);
        return 0xFF000000u | ((v >> 10) & 31) << 19 | ((v >> 5) & 31) << 11 | (v & 31) << 3;
    }
    case 3: return 0xFF000000u | (uint32)p[2] << 16 | (uint32)p[1] << 8 | p[0];
    default: return (uint32)p[3] << 24 | (uint32)p[2] << 16 | (uint32)p[1] << 8 | p[0];
    }
}

// A stored value: a colour, or in colour-mapped pictures an index (the low 16 bits of wider ones).
inline uint32 pixelof(const uint8* p, int32 size, bool mapped, const uint32* palette) {
    if (!mapped) return colourof(p, size);
    const uint32 index = size == 1 ? p[0] : read16le(p);
    return index < 256 ? palette[index] : 0xFF000000u;
}

} // namespace

int tgaread(const uint8* d, int64 n, const ImageTarget& t, ImageContext* c) {
    if (n < 18) return refuse(c, "has its header cut short");
    const int32 map_type = d[1], type = d[2];
    const int64 map_first = read16le(d + 3), map_length = read16le(d + 5);
    const int32 map_bits = d[7];
    const int64 w = read16le(d + 12), h = read16le(d + 14);
    const int32 depth = d[16], descriptor = d[17];
    if (!tgaheader(d)) return refuse(c, "does not have a TGA header");
    if (w == 0 || h == 0) return refuse(c, "has a width or height of 0");
    const bool mapped = type == 1 || type == 9;
    if (mapped && map_type != 1) return refuse(c, "is colour-mapped without a colour map");
    int64 at = 18 + d[0];

    // The colour map: entries at their index, as many as fit in 256 and in the file.
    uint32 palette[256];
    for (uint32& p : palette) p = 0xFF000000u;
    if (map_type == 1) {
        const int32 entry = (map_bits + 7) / 8;
        if (entry < 1 || entry > 4) return refuse(c, "has a colour map entry of a bad size");
        for (int64 i = 0; i < map_length && mapped; i++) {
            const int64 index = map_first + i;
            if (index >= 256 || at + (i + 1) * entry > n) break;
            palette[index] = colourof(d + at + i * entry, entry);
        }
        at += map_length * entry;
    }

    const int32 size = depth / 8;
    const bool runs = type >= 9;
    const bool top_first = descriptor & 0x20, right_first = descriptor & 0x10;
    int32 c0, c1;
    targetcolumns(t, w, &c0, &c1);
    int32 run = 0;       // pixels left in the current packet
    bool repeat = false; // the packet repeats one value
    uint32 value = 0;
    for (int64 s = 0; s < h; s++) {
        const int64 r = top_first ? s : h - 1 - s;
        if (top_first && targetbelow(t, r)) break;
        uint32* line = targetrow(t, r);
        if (!runs) {
            // Plain data: whole rows, so rows outside are skipped without reading them.
            const int64 start = at + s * w * size;
            if (start >= n) break;
            if (!line) continue;
            const int64 present = (n - start) / size;
            for (int64 k = 0; k < w && k < present; k++) {
                const int64 x = right_first ? w - 1 - k : k;
                if (x < c0 || x >= c1) continue;
                line[t.x + x] = pixelof(d + start + k * size, size, mapped, palette);
            }
            continue;
        }
        for (int64 k = 0; k < w; k++) {
            if (run == 0) {
                if (at >= n) return 0;
                const uint8 head = d[at++];
                run = (head & 0x7F) + 1;
                repeat = head & 0x80;
                if (repeat) {
                    if (at + size > n) return 0;
                    value = pixelof(d + at, size, mapped, palette);
                    at += size;
                }
            }
            uint32 v = value;
            if (!repeat) {
                if (at + size > n) return 0;
                v = pixelof(d + at, size, mapped, palette);
                at += size;
            }
            run--;
            const int64 x = right_first ? w - 1 - k : k;
            if (line && x >= c0 && x < c1) line[t.x + x] = v;
        }
    }
    return 0;
}
