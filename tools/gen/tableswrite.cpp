// "tables.dat" writer. Sine: 16384 * sin(2 pi a / 2048), rounded. Arctangent: the angle
// lookups index the table at 640 + trunc(160 * dy / dx) and shift the entry right by 6 to
// get 2048ths of a turn, and the loader mirrors the stored half as entry 1279 - k = -entry
// k, which centres the table between entries 639 and 640. So entry k holds the angle of
// ratio (k - 639.5) / 160 in 64ths of an angle unit: 65536 / pi * atan((k - 639.5) / 160).
#include "tools/gen/writers.h"

#include <cmath>

int16_t sineentry(int angle) {
    return (int16_t)std::lround(16384.0 * std::sin(angle * (M_PI / 1024.0)));
}

int16_t arctanentry(int k) {
    if (k >= 640) return (int16_t)-arctanentry(1279 - k);
    return (int16_t)std::lround(65536.0 / M_PI * std::atan((k - 639.5) / 160.0));
}

std::vector<uint8_t> tablesbytes() {
    std::vector<uint8_t> out;
    for (int a = 0; a < 2048; a++) appendle16(out, sineentry(a));
    for (int k = 0; k < 640; k++) appendle16(out, arctanentry(k));
    return out;
}
