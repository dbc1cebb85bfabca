// The lookup tables from their defining formulas: sine and arctangent as "tables.dat" holds
// them, the square-root and reciprocal tables as the engine computes them at start-up. Fuzz
// targets and benchmarks that need the tables compile this file on its own.
#include "tests/common/tables.h"

#include <cmath>

#include "engine/world/tables.h"

namespace {

// Base-4 digits of k (0 for 0).
int base4digits(int k) {
    int a = 0;
    while (k) {
        a++;
        k >>= 2;
    }
    return a;
}

} // namespace

void worldtables() {
    static bool done = false;
    if (done) return;
    done = true;
    for (int a = 0; a < 2048; a++) sine_table[a] = (int16)std::lround(16384.0 * std::sin(a * M_PI / 1024.0));
    for (int k = 0; k < 640; k++) {
        arctan_table[k] = (int16)std::lround(65536.0 / M_PI * std::atan((k - 639.5) / 160.0));
        arctan_table[1279 - k] = (int16)-arctan_table[k];
    }
    for (int i = 0; i < 4096; i++)
        sqrt_table[i] = (uint16)((uint32)std::floor(std::sqrt((double)((2 * i + 1) * (1u << 19)))) & ~1u);
    for (int k = 0; k < 4096; k++) {
        const int a = base4digits(k);
        sqrt_shift_small[k] = (uint16)((10 - a) * 256 + 2 * a);
    }
    for (int k = 0; k < 256; k++) {
        const int a = base4digits(k);
        sqrt_shift_large[k] = (uint16)((4 - a) * 256 + 12 + 2 * a);
    }
    for (int i = 0; i < 2048; i++) reciprocal_table[i] = (int32)((1ll << 41) / (i + 2048));
    voxel_reciprocal[0] = 0;
    for (int k = 1; k < 1024; k++) voxel_reciprocal[k] = 16777215 / k;
}
