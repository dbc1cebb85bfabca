// Conversion of the 8-bit frame through a palette lookup into window pixels, scaled by
// nearest neighbour; repeated source rows are copied rather than converted again.
#include <cstring>
#include <vector>

#include "platform/sdl/sdlform.h"

void sdlscaleframe(const uint8* frame, int32 pitch, int32 w, int32 h, const uint32* map, uint8* dest,
                   int32 destpitch, int32 dw, int32 dh, int bytes) {
    if (w <= 0 || h <= 0 || dw <= 0 || dh <= 0) return;
    static std::vector<int32> column;
    column.resize((size_t)dw);
    for (int32 x = 0; x < dw; x++) column[(size_t)x] = (int32)((int64)x * w / dw);
    const int32* col = column.data();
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
            if (dw == w)
                for (int32 x = 0; x < dw; x++) d[x] = map[src[x]];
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
