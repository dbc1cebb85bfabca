// The PCX decoder: 8-bit run-length coded pictures, one plane of palette indices with the
// palette at the end of the file, three planes of red, green and blue, or four with alpha. Each
// plane line is as long as the header's bytes-per-line count, which pads odd widths.
#include "engine/image/context.h"

#include <cstring>
#include <vector>

int pcxread(const uint8* d, int64 n, const ImageTarget& t, ImageContext* c) {
    if (n < 128 || d[0] != 0x0A || d[1] != 0x05 || d[2] != 0x01 || d[3] != 0x08)
        return refuse(c, "does not start with a PCX header");
    const int64 w = (int64)(int16)read16le(d + 8) - (int16)read16le(d + 4) + 1;
    const int64 h = (int64)(int16)read16le(d + 10) - (int16)read16le(d + 6) + 1;
    const int32 planes = d[65];
    const int64 line_bytes = read16le(d + 66);
    if (w <= 0 || h <= 0) return refuse(c, "has a maximum below its minimum");
    if (planes != 1 && planes != 3 && planes != 4) return refuse(c, "has other than 1, 3 or 4 planes");
    if (line_bytes < w) return refuse(c, "has lines shorter than its width");
    uint32 palette[256];
    if (planes == 1) {
        if (n < 128 + 768) return refuse(c, "has no room for its palette");
        const uint8* p = d + n - 768;
        for (int32 i = 0; i < 256; i++)
            palette[i] = 0xFF000000u | (uint32)p[3 * i] << 16 | (uint32)p[3 * i + 1] << 8 | p[3 * i + 2];
    }
    int32 c0, c1;
    targetcolumns(t, w, &c0, &c1);
    if (planes == 3) {
        // The area the image covers is opaque from the start, whatever the data holds.
        for (int64 r = 0; r < h && !targetbelow(t, r); r++)
            if (uint32* line = targetrow(t, r))
                for (int32 x = c0; x < c1; x++) line[t.x + x] |= 0xFF000000u;
    }
    std::vector<uint8>& buffer = c->rows;
    if ((int64)buffer.size() < line_bytes * planes) buffer.resize((size_t)(line_bytes * planes));
    int64 at = 128;
    int32 run = 0;
    uint8 value = 0;
    for (int64 r = 0; r < h && !targetbelow(t, r); r++) {
        // One row: each plane's line in turn; runs may carry over from one line to the next.
        int64 filled = 0;
        const int64 total = line_bytes * planes;
        uint8* out = buffer.data();
        while (filled < total) {
            if (run > 0) {
                const int64 k = run < total - filled ? run : total - filled;
                std::memset(out + filled, value, (size_t)k);
                filled += k;
                run -= (int32)k;
                continue;
            }
            // A stretch of bytes that stand for themselves.
            while (filled < total && at < n && d[at] < 0xC0) out[filled++] = d[at++];
            if (filled == total || at >= n) break;
            if (at + 1 >= n) {
                at = n;
                break;
            }
            run = d[at] & 0x3F;
            value = d[at + 1];
            at += 2;
        }
        uint32* line = targetrow(t, r);
        if (line) {
            const uint8* p = buffer.data();
            const int32 end = filled >= total ? c1 : (int32)(filled < c1 ? filled : c1);
            if (planes == 1) {
                for (int32 x = c0; x < end; x++) line[t.x + x] = palette[p[x]];
            } else if (filled >= total) {
                const uint8* a = planes == 4 ? p + 3 * line_bytes : nullptr;
                for (int32 x = c0; x < c1; x++)
                    line[t.x + x] = (a ? (uint32)a[x] << 24 : 0xFF000000u) | (uint32)p[x] << 16 |
                                    (uint32)p[line_bytes + x] << 8 | p[2 * line_bytes + x];
            }
        }
        if (filled < total) break; // the data ran out
    }
    return 0;
}
