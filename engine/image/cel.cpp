// The CEL decoder: 8-bit paletted pictures of animation tools, a 256-entry palette of 6-bit
// components and one byte per pixel, row by row.
#include "engine/image/context.h"

int celread(const uint8* d, int64 n, const ImageTarget& t, ImageContext* c) {
    if (n < 12 || d[0] != 0x19 || d[1] != 0x91 || d[10] != 8 || d[11] != 0)
        return refuse(c, "does not start with a CEL header");
    const int64 w = read16le(d + 2), h = read16le(d + 4);
    if (w == 0 || h == 0) return refuse(c, "has a width or height of 0");
    if (n < 800) return refuse(c, "has its palette cut short");
    uint32 palette[256];
    for (int32 i = 0; i < 256; i++) {
        uint32 rgb[3];
        for (int k = 0; k < 3; k++) {
            const uint32 v = d[32 + 3 * i + k] * 4u;
            rgb[k] = v > 255 ? 255 : v; // components past 63 are out of range: as bright as it gets
        }
        palette[i] = 0xFF000000u | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
    }
    int32 c0, c1;
    targetcolumns(t, w, &c0, &c1);
    for (int64 r = 0; r < h && !targetbelow(t, r); r++) {
        const int64 start = 800 + r * w;
        if (start >= n) break;
        uint32* line = targetrow(t, r);
        if (!line) continue;
        const int64 present = n - start;
        const int32 end = present < c1 ? (int32)present : c1;
        const uint8* s = d + start;
        for (int32 x = c0; x < end; x++) line[t.x + x] = palette[s[x]];
    }
    return 0;
}
