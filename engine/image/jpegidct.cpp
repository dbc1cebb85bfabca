// The inverse DCT of one 8 x 8 block: the scaled separable transform (five multiplications per
// line), in floats on vectors of four lines, so it runs fast on any machine with 4-wide float
// arithmetic and needs no wide integer multiplies. Dequantisation comes for free: each
// coefficient is multiplied by its quantiser and the transform's scale factor in one step.
// Against the exact integer transform the samples differ by at most 1.
#include "engine/image/jpeg.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

typedef float v4f __attribute__((vector_size(16)));

// The scaled transform on x[0..7]: input k of four lines each; the outputs replace them.
inline void idct8(v4f* x) {
    v4f t0 = x[0], t1 = x[2], t2 = x[4], t3 = x[6];
    const v4f t10 = t0 + t2, t11 = t0 - t2, t13 = t1 + t3, t12 = (t1 - t3) * 1.414213562f - t13;
    t0 = t10 + t13;
    t3 = t10 - t13;
    t1 = t11 + t12;
    t2 = t11 - t12;
    const v4f z13 = x[5] + x[3], z10 = x[5] - x[3], z11 = x[1] + x[7], z12 = x[1] - x[7];
    const v4f t7 = z11 + z13;
    const v4f u11 = (z11 - z13) * 1.414213562f;
    const v4f z5 = (z10 + z12) * 1.847759065f;
    const v4f u10 = z12 * 1.082392200f - z5;
    const v4f u12 = z5 - z10 * 2.613125930f;
    const v4f t6 = u12 - t7, t5 = u11 - t6, t4 = u10 + t5;
    x[0] = t0 + t7;
    x[7] = t0 - t7;
    x[1] = t1 + t6;
    x[6] = t1 - t6;
    x[2] = t2 + t5;
    x[5] = t2 - t5;
    x[4] = t3 + t4;
    x[3] = t3 - t4;
}

// The same with inputs 4 to 7 zero.
inline void idct8low(v4f* x) {
    const v4f t0 = x[0], t1 = x[2];
    const v4f t12 = t1 * 1.414213562f - t1;
    const v4f e0 = t0 + t1, e3 = t0 - t1, e1 = t0 + t12, e2 = t0 - t12;
    const v4f z10 = -x[3], z12 = x[1];
    const v4f t7 = x[1] + x[3];
    const v4f u11 = (x[1] - x[3]) * 1.414213562f;
    const v4f z5 = (z10 + z12) * 1.847759065f;
    const v4f u10 = z12 * 1.082392200f - z5;
    const v4f u12 = z5 - z10 * 2.613125930f;
    const v4f t6 = u12 - t7, t5 = u11 - t6, t4 = u10 + t5;
    x[0] = e0 + t7;
    x[7] = e0 - t7;
    x[1] = e1 + t6;
    x[6] = e1 - t6;
    x[2] = e2 + t5;
    x[5] = e2 - t5;
    x[4] = e3 + t4;
    x[3] = e3 - t4;
}

inline void transpose4(v4f& a, v4f& b, v4f& c, v4f& d) {
    const v4f t0 = __builtin_shufflevector(a, b, 0, 4, 1, 5), t1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const v4f t2 = __builtin_shufflevector(c, d, 0, 4, 1, 5), t3 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    b = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    c = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    d = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// The block as left[r] (columns 0-3 of row r) and right[r] (columns 4-7), transposed in place.
inline void transpose8(v4f* left, v4f* right) {
    transpose4(left[0], left[1], left[2], left[3]);
    transpose4(left[4], left[5], left[6], left[7]);
    transpose4(right[0], right[1], right[2], right[3]);
    transpose4(right[4], right[5], right[6], right[7]);
    for (int32 i = 0; i < 4; i++) {
        const v4f t = left[4 + i];
        left[4 + i] = right[i];
        right[i] = t;
    }
}

// Eight samples from level-shifted values: rounded to nearest, clamped to 0..255.
inline void storerow(v4f a, v4f b, uint8* out) {
#if defined(__SSE2__)
    const __m128i w = _mm_packs_epi32(_mm_cvtps_epi32((__m128)a), _mm_cvtps_epi32((__m128)b));
    _mm_storel_epi64((__m128i*)out, _mm_packus_epi16(w, w));
#else
    for (int32 k = 0; k < 4; k++) {
        out[k] = jpegsample(a[k]);
        out[4 + k] = jpegsample(b[k]);
    }
#endif
}

} // namespace

uint8 jpegsample(float v) {
#if defined(__SSE2__)
    const int32 i = _mm_cvtss_si32(_mm_set_ss(v));
#else
    const float r = std::nearbyint(v < -1.0f ? -1.0f : v > 256.0f ? 256.0f : v);
    const int32 i = (int32)r;
#endif
    return (uint8)(i < 0 ? 0 : i > 255 ? 255 : i);
}

void jpegscales(const uint16* quant, float* scale) {
    // 1, and sqrt(2) cos(k pi / 16) for k = 1..7, per row and column; / 8 for the two passes.
    static const double aan[8] = {1.0, 1.387039845, 1.306562965, 1.175875602,
                                  1.0, 0.785694958, 0.541196100, 0.275899379};
    for (int32 i = 0; i < 64; i++) scale[i] = (float)(quant[i] * aan[i / 8] * aan[i % 8] / 8.0);
}

void jpegidct(const int16* coefs, const float* scale, int low, uint8* out, int32 stride) {
    alignas(16) float in[64];
    for (int32 i = 0; i < 64; i++) in[i] = (float)coefs[i] * scale[i];
    v4f left[8], right[8];
    for (int32 r = 0; r < 8; r++) {
        std::memcpy(&left[r], in + 8 * r, 16);
        std::memcpy(&right[r], in + 8 * r + 4, 16);
    }
    if (low) {
        // Only rows and columns 0 to 3 hold coefficients: the right half stays zero through the
        // column pass, and both passes see four inputs.
        idct8low(left);
        for (int32 r = 0; r < 8; r++) right[r] = v4f{0.0f, 0.0f, 0.0f, 0.0f};
        transpose8(left, right);
        idct8low(left);
        idct8low(right);
    } else {
        idct8(left); // columns
        idct8(right);
        transpose8(left, right);
        idct8(left); // rows
        idct8(right);
    }
    transpose8(left, right);
    const v4f shift = {128.0f, 128.0f, 128.0f, 128.0f};
    for (int32 r = 0; r < 8; r++, out += stride) storerow(left[r] + shift, right[r] + shift, out);
}
