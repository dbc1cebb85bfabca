// Conversion of the 8-bit frame through a palette lookup into window pixels, scaled by
// nearest neighbour; repeated source rows are copied rather than converted again. Rows of the
// frame's own width and rows enlarged by a whole factor take loops without a column table.
#include <cstring>
#include <vector>

#include "platform/sdl/sdlform.h"

namespace {

// Eight source pixels at a time from one 64-bit read.
void rowsame(const uint8* src, uint32* d, int32 w, const uint32* map) {
    int32 x = 0;
    for (; x + 8 <= w; x += 8) {
        uint64 v;
        memcpy(&v, src + x, 8);
        d[x] = map[v & 255];
        d[x + 1] = map[(v >> 8) & 255];
        d[x + 2] = map[(v >> 16) & 255];
        d[x + 3] = map[(v >> 24) & 255];
        d[x + 4] = map[(v >> 32) & 255];
        d[x + 5] = map[(v >> 40) & 255];
        d[x + 6] = map[(v >> 48) & 255];
        d[x + 7] = map[v >> 56];
    }
    for (; x < w; x++) d[x] = map[src[x]];
}

// Each source pixel k times across.
void rowwhole(const uint8* src, uint32* d, int32 w, int32 k, const uint32* map) {
    if (k == 2) {
        for (int32 x = 0; x < w; x++) {
            const uint64 c = map[src[x]] * 0x100000001ull;
            memcpy(d + 2 * x, &c, 8);
        }
        return;
    }
    for (int32 x = 0; x < w; x++, d += k) {
        const uint32 c = map[src[x]];
        for (int32 i = 0; i < k; i++) d[i] = c;
    }
}

} // namespace

void sdlscaleframe(const uint8* frame, int32 pitch, int32 w, int32 h, const uint32* map, uint8* dest,
                   int32 destpitch, int32 dw, int32 dh, int bytes) {
    if (w <= 0 || h <= 0 || dw <= 0 || dh <= 0) return;
    static std::vector<int32> column;
    static int32 column_w;
    if (column.size() != (size_t)dw || column_w != w) {
        column.resize((size_t)dw);
        for (int32 x = 0; x < dw; x++) column[(size_t)x] = (int32)((int64)x * w / dw);
        column_w = w;
    }
    const int32* col = column.data();
    const int32 whole = dw % w == 0 ? dw / w : 0;
    int32 lastsrc = -1;
    const uint8* lastrow = nullptr;
    for (int32 y = 0; y < dh; y++) {
        int32 sy = (int32)((int64)y * h / dh);
        uint8* row = dest + (size_t)y * (size_t)destpitch;
        if (sy == lastsrc) {
            memcpy(row, lastrow, (size_t)dw * (size_t)bytes);
            continue;
        }
        const uint8* src = frame + (size_t)sy * (size_t)pitch;
        if (bytes == 4) {
            uint32* d = (uint32*)row;
            if (whole == 1)
                rowsame(src, d, w, map);
            else if (whole > 1)
                rowwhole(src, d, w, whole, map);
            else
                for (int32 x = 0; x < dw; x++) d[x] = map[src[col[x]]];
        } else if (bytes == 2) {
            uint16* d = (uint16*)row;
            for (int32 x = 0; x < dw; x++) d[x] = (uint16)map[src[col[x]]];
        } else {
            for (int32 x = 0; x < dw; x++)
                memcpy(row + (size_t)x * (size_t)bytes, &map[src[col[x]]], (size_t)bytes);
        }
        lastsrc = sy;
        lastrow = row;
    }
}
