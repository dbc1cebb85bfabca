// Vector angles, rotation about a point and the table-driven square root.
#include "engine/world/tables.h"

#include "engine/geometry/geometry.h"

// arctan_table is indexed by a signed offset from its centre entry.
static int32 arctanat(int64 i) {
    // Keeps the table index within 0..1279.
    if (i < -640) i = -640;
    if (i > 639) i = 639;
    return arctan_table[640 + i] >> 6;
}

int32 vecangle(int32 dx, int32 dy) {
    if (dx == 0 && dy == 0) return 0;
    if (dx == 0) return dy < 0 ? 1536 : 512;
    if (dy == 0) return dx < 0 ? 1024 : 0;
    if (dx == dy) return dx < 0 ? 1280 : 256;
    if ((int64)dx == -(int64)dy) return dx > 0 ? 1792 : 768;
    int64 ax = dx < 0 ? -(int64)dx : dx, ay = dy < 0 ? -(int64)dy : dy;
    // Divides the smaller component by the larger, so the table offset stays within 160 either
    // way: (100, 50) gives 80. The steep case swaps the two and measures from 512, a quarter turn.
    if (ax > ay) {
        int64 i = (160 * (int64)dy) / dx;
        return (arctanat(i) - (dx < 0 ? 1024 : 0)) & 2047;
    }
    int64 i = (160 * (int64)dx) / dy;
    return (arctanat(-i) - (dy < 0 ? 1024 : 0) + 512) & 2047;
}

void rotateabout(int32 cx, int32 cy, int32 px, int32 py, int16 angle, int32* ox, int32* oy) {
    int64 dx = (int64)px - cx, dy = (int64)py - cy;
    int64 c = sine_table[(angle + 512) & 2047], s = sine_table[angle & 2047];
    *ox = (int32)((uint32)cx + (uint32)(int32)((dx * c - dy * s) >> 14));
    *oy = (int32)((uint32)cy + (uint32)(int32)((dy * c + dx * s) >> 14));
}

uint32 intsqrt(uint32 n) {
    // Each shift entry packs two values: the low byte brings n down to an index into sqrt_table,
    // the high byte scales the value found there.
    uint16 shift = n < (1u << 24) ? sqrt_shift_small[n >> 12] : sqrt_shift_large[n >> 24];
    uint32 index = (n >> (shift & 255)) & 4095;
    return (uint32)sqrt_table[index] >> (shift >> 8);
}
