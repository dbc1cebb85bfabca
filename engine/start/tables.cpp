// Filling the lookup tables: sine and arctangent from "tables.dat", the square-root,
// reciprocal, voxel reciprocal and brightness tables computed here.
#include "engine/world/tables.h"

#include "engine/resource/file.h"
#include "engine/start/engine.h"
#include "platform/platform.h"

#include <cmath>

// tablesload computes the arithmetic tables, reads sine and arctangent from the file, then
// computes brightness. The flag is set last, so a failed read returns 1 and a later call starts
// over.
bool tables_loaded = false;

namespace {

uint32 isqrt64(uint64 n) {
    // The floating-point estimate is only a start; the loops settle on the exact floor of the
    // root.
    uint64 r = (uint64)std::sqrt((double)n);
    while (r * r > n) r--;
    while ((r + 1) * (r + 1) <= n) r++;
    return (uint32)r;
}

// Base-4 digits of k (0 for 0).
int quaternarydigits(int k) {
    int a = 0;
    while (k > 0) {
        a++;
        k >>= 2;
    }
    return a;
}

void computetables() {
    // The odd factor takes the root at the middle of each step; entry 0 is 724.
    for (int i = 0; i < 4096; i++) sqrt_table[i] = (uint16)(isqrt64((uint64)(2 * i + 1) << 19) & ~1u);
    for (int k = 0; k < 4096; k++) {
        int a = quaternarydigits(k);
        // Post-shift plus half the pre-shift is 10 in both shift tables: k = 5 has two digits,
        // giving 8 and 4.
        sqrt_shift_small[k] = (uint16)((10 - a) * 256 + 2 * a);
    }
    for (int k = 0; k < 256; k++) {
        int a = quaternarydigits(k);
        sqrt_shift_large[k] = (uint16)((4 - a) * 256 + 12 + 2 * a);
    }
    for (int i = 0; i < 2048; i++) reciprocal_table[i] = (int32)((1ll << 41) / (i + 2048));
    voxel_reciprocal[0] = 0;
    for (int k = 1; k < 1024; k++) voxel_reciprocal[k] = 16777215 / k;
}

void computebrightness() {
    for (int level = 0; level < 16; level++) {
        // Level 0 has exponent 1 and changes nothing; level 8 has 0.5, lifting 64 to 127.
        double p = 8.0 / (level + 8);
        double top = std::pow(255.0, p);
        for (int c = 0; c < 256; c++)
            brightness_table[level * 256 + c] = (uint8)(std::pow((double)c, p) * 255.0 / top);
    }
}

int16 read16(const uint8* p) {
    return (int16)(p[0] | (p[1] << 8));
}

} // namespace

int tablesload() {
    if (tables_loaded) return 0;
    computetables();
    int h = fileopen("tables.dat", 0);
    uint8 bytes[4096 + 1280];
    bool whole = h >= 0 && fileread(h, bytes, (int)sizeof bytes) == (int)sizeof bytes;
    fileclose(h);
    if (!whole) {
        logprintf("ERROR: %s\n", "Failed to load TABLES.DAT!");
        return 1;
    }
    for (int a = 0; a < 2048; a++) sine_table[a] = read16(bytes + 2 * a);
    for (int k = 0; k < 640; k++) {
        arctan_table[k] = read16(bytes + 4096 + 2 * k);
        // The upper half mirrors the lower with its sign flipped, so entry 640 is minus entry 639.
        arctan_table[1279 - k] = (int16)-arctan_table[k];
    }
    computebrightness();
    tables_loaded = true;
    return 0;
}
