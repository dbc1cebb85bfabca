// The inverse DCT of one 8 x 8 block: the separable integer transform with 13-bit constants,
// columns first (keeping two extra bits), then rows with the level shift and clamping. Columns
// and rows whose AC terms are all zero, the common case, take a short path.
#include "engine/image/jpeg.h"

namespace {

constexpr int32 CONST_BITS = 13;
constexpr int32 PASS1_BITS = 2;

// cos-derived constants scaled by 2^13
constexpr int64 C0_298 = 2446, C0_390 = 3196, C0_541 = 4433, C0_765 = 6270, C0_899 = 7373, C1_175 = 9633,
                C1_501 = 12299, C1_847 = 15137, C1_961 = 16069, C2_053 = 16819, C2_562 = 20995,
                C3_072 = 25172;

inline uint8 clampsample(int64 v) {
    return (uint8)(v < 0 ? 0 : v > 255 ? 255 : v);
}

// One 8-point inverse transform; in[k * step] are the inputs, out gets the 8 results unscaled.
template <typename T> inline void idct8(const T* in, int32 step, int64* out) {
    const int64 d0 = in[0], d1 = in[step], d2 = in[2 * step], d3 = in[3 * step], d4 = in[4 * step],
                d5 = in[5 * step], d6 = in[6 * step], d7 = in[7 * step];
    // Even part.
    const int64 z1 = (d2 + d6) * C0_541;
    const int64 e2 = z1 - d6 * C1_847;
    const int64 e3 = z1 + d2 * C0_765;
    const int64 e0 = (d0 + d4) * (1 << CONST_BITS);
    const int64 e1 = (d0 - d4) * (1 << CONST_BITS);
    const int64 t10 = e0 + e3, t13 = e0 - e3, t11 = e1 + e2, t12 = e1 - e2;
    // Odd part.
    const int64 s1 = d7 + d1, s2 = d5 + d3, s3 = d7 + d3, s4 = d5 + d1;
    const int64 z5 = (s3 + s4) * C1_175;
    const int64 o0 = d7 * C0_298, o1 = d5 * C2_053, o2 = d3 * C3_072, o3 = d1 * C1_501;
    const int64 m1 = -s1 * C0_899, m2 = -s2 * C2_562, m3 = -s3 * C1_961 + z5, m4 = -s4 * C0_390 + z5;
    const int64 p0 = o0 + m1 + m3, p1 = o1 + m2 + m4, p2 = o2 + m2 + m3, p3 = o3 + m1 + m4;
    out[0] = t10 + p3;
    out[7] = t10 - p3;
    out[1] = t11 + p2;
    out[6] = t11 - p2;
    out[2] = t12 + p1;
    out[5] = t12 - p1;
    out[3] = t13 + p0;
    out[4] = t13 - p0;
}

} // namespace

void jpegidct(const int32* in, uint8* out, int32 stride) {
    int32 ws[64];
    int64 v[8];
    for (int32 c = 0; c < 8; c++) {
        const int32* col = in + c;
        if ((col[8] | col[16] | col[24] | col[32] | col[40] | col[48] | col[56]) == 0) {
            const int32 dc = col[0] * (1 << PASS1_BITS);
            for (int32 r = 0; r < 8; r++) ws[r * 8 + c] = dc;
            continue;
        }
        idct8(col, 8, v);
        constexpr int32 shift = CONST_BITS - PASS1_BITS;
        for (int32 r = 0; r < 8; r++) ws[r * 8 + c] = (int32)((v[r] + (1 << (shift - 1))) >> shift);
    }
    for (int32 r = 0; r < 8; r++, out += stride) {
        const int32* row = ws + r * 8;
        if ((row[1] | row[2] | row[3] | row[4] | row[5] | row[6] | row[7]) == 0) {
            constexpr int32 shift = PASS1_BITS + 3;
            const uint8 s = clampsample((((int64)row[0] + (1 << (shift - 1))) >> shift) + 128);
            for (int32 k = 0; k < 8; k++) out[k] = s;
            continue;
        }
        idct8(row, 1, v);
        constexpr int32 shift = CONST_BITS + PASS1_BITS + 3;
        for (int32 k = 0; k < 8; k++) out[k] = clampsample(((v[k] + (1 << (shift - 1))) >> shift) + 128);
    }
}
