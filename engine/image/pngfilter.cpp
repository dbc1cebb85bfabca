// PNG's five row filters, undone in place. The byte distance is a template argument so each
// loop runs with its pixel's bytes unrolled.
#include "engine/image/png.h"

#include <cstdlib>

namespace {

template <int B> void sub(uint8* row, int64 n) {
    // Ascending order matters: row[i - B] must already be restored. The first B bytes have no left
    // neighbour and stay as stored. Sums wrap modulo 256, so 200 + 100 gives 44.
    for (int64 i = B; i < n; i++) row[i] = (uint8)(row[i] + row[i - B]);
}

void up(uint8* row, const uint8* prior, int64 n) {
    for (int64 i = 0; i < n; i++) row[i] = (uint8)(row[i] + prior[i]);
}

template <int B> void average(uint8* row, const uint8* prior, int64 n) {
    for (int64 i = 0; i < B && i < n; i++) row[i] = (uint8)(row[i] + (prior[i] >> 1));
    // The sum is formed as int, so 255 + 255 keeps its ninth bit until the halving.
    for (int64 i = B; i < n; i++) row[i] = (uint8)(row[i] + ((row[i - B] + prior[i]) >> 1));
}

inline uint8 paeth(int a, int b, int c) {
    // Distances of the estimate a + b - c from a, b and c. With a = 10, b = 20, c = 12 they are 8,
    // 2 and 6, so b is returned.
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    // The strict comparisons settle ties in the order a, b, c, which PNG requires.
    const int ab = pb < pa ? b : a;
    const int pab = pb < pa ? pb : pa;
    return (uint8)(pc < pab ? c : ab);
}

template <int B> void paethrow(uint8* row, const uint8* prior, int64 n) {
    // With left and upper left taken as 0, the predictor reduces to the byte above.
    for (int64 i = 0; i < B && i < n; i++) row[i] = (uint8)(row[i] + prior[i]);
    for (int64 i = B; i < n; i++) row[i] = (uint8)(row[i] + paeth(row[i - B], prior[i], prior[i - B]));
}

template <int B> int unfilter(int32 filter, uint8* row, const uint8* prior, int64 n) {
    switch (filter) {
    case 0: return 0;
    case 1: sub<B>(row, n); return 0;
    case 2: up(row, prior, n); return 0;
    case 3: average<B>(row, prior, n); return 0;
    case 4: paethrow<B>(row, prior, n); return 0;
    default: return -1;
    }
}

} // namespace

int pngunfilter(int32 filter, uint8* row, const uint8* prior, int64 length, int32 pixel_bytes) {
    switch (pixel_bytes) {
    case 1: return unfilter<1>(filter, row, prior, length);
    case 2: return unfilter<2>(filter, row, prior, length);
    case 3: return unfilter<3>(filter, row, prior, length);
    case 4: return unfilter<4>(filter, row, prior, length);
    case 6: return unfilter<6>(filter, row, prior, length);
    // readheader yields only 1, 2, 3, 4, 6 or 8, so this is 8: 16-bit RGBA.
    default: return unfilter<8>(filter, row, prior, length);
    }
}
