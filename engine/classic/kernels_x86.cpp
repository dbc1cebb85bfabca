// The x86-64 forms of the span, quad and sloped kernels: coordinates step four lanes at a time
// and turn into texel indices with one shift and mask per lane group; the fetches and shade
// lookups stay scalar, which on these processors beats gathering them.
#include "engine/classic/kernels_x86.h"

#if KOLTA_KERNELS_X86
#include <emmintrin.h>

#include <cstring>

#include "engine/classic/kernels.h"

namespace {

// Lane i holds v + i * step modulo 2^32, so a negated step walks down: lanes(10, 0u - 3) gives 10,
// 7, 4, 1.
inline __m128i lanes(uint32 v, uint32 step) {
    return _mm_setr_epi32((int)v, (int)(v + step), (int)(v + 2 * step), (int)(v + 3 * step));
}

// The shift reads its count from the low 64 bits of a and b, so the callers load those with
// _mm_cvtsi32_si128. Splatting a nonzero count over all lanes, as is right for m, would make it
// exceed 31 and zero the result.
inline __m128i indices(__m128i x, __m128i y, __m128i a, __m128i m, __m128i b) {
    return _mm_or_si128(_mm_and_si128(_mm_srl_epi32(x, a), m), _mm_srl_epi32(y, b));
}

// The four lanes as two 64-bit words: lane 0 low in q[0], lane 1 high in q[0], and so on.
inline void split(__m128i v, uint64& q0, uint64& q1) {
    q0 = (uint64)_mm_cvtsi128_si64(v);
    q1 = (uint64)_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v));
}

} // namespace

void spanopaquex86(int32 count, uint32 xstep, uint32 ystep, uint32 y, uint32 x, uint8* dest,
                   const uint8* shades, const uint8* texture, uint32 a, uint32 m, uint32 b) {
    int32 n = count + 1;
    if (n >= 8) {
        // Both steps are negated because lane 1 is the pixel to the left of lane 0.
        __m128i vx = lanes(x, 0u - xstep), vy = lanes(y, 0u - ystep);
        const __m128i sx = _mm_set1_epi32((int)(4 * xstep)), sy = _mm_set1_epi32((int)(4 * ystep));
        const __m128i va = _mm_cvtsi32_si128((int)a), vb = _mm_cvtsi32_si128((int)b),
                      vm = _mm_set1_epi32((int)m);
        do {
            const __m128i i0 = indices(vx, vy, va, vm, vb);
            vx = _mm_sub_epi32(vx, sx);
            vy = _mm_sub_epi32(vy, sy);
            const __m128i i1 = indices(vx, vy, va, vm, vb);
            vx = _mm_sub_epi32(vx, sx);
            vy = _mm_sub_epi32(vy, sy);
            uint64 q0, q1, q2, q3;
            split(i0, q0, q1);
            split(i1, q2, q3);
            dest[0] = shades[texture[(uint32)q0]];
            dest[-1] = shades[texture[q0 >> 32]];
            dest[-2] = shades[texture[(uint32)q1]];
            dest[-3] = shades[texture[q1 >> 32]];
            dest[-4] = shades[texture[(uint32)q2]];
            dest[-5] = shades[texture[q2 >> 32]];
            dest[-6] = shades[texture[(uint32)q3]];
            dest[-7] = shades[texture[q3 >> 32]];
            dest -= 8;
            n -= 8;
        } while (n >= 8);
        // Lane 0 now holds the coordinate of the next undrawn pixel, where the scalar loop takes
        // over. With count 20, n is 21: two blocks draw 16 pixels and the loop draws the last 5.
        x = (uint32)_mm_cvtsi128_si32(vx);
        y = (uint32)_mm_cvtsi128_si32(vy);
    }
    for (; n > 0; n--) {
        *dest-- = shades[texture[((x >> a) & m) | (y >> b)]];
        x -= xstep;
        y -= ystep;
    }
}

void column4opaquex86(int32 rows, uint8* dest, uint32 shift, int32 pitch) {
    __m128i c = _mm_loadu_si128((const __m128i*)quad_coord);
    const __m128i step = _mm_loadu_si128((const __m128i*)quad_step), s = _mm_cvtsi32_si128((int)shift);
    // Local copies can stay in registers: a byte store may alias quad_texture or quad_shade, so
    // reading those in the loop could force reloads.
    const uint8 *t0 = quad_texture[0], *t1 = quad_texture[1], *t2 = quad_texture[2], *t3 = quad_texture[3];
    const uint8 *h0 = quad_shade[0], *h1 = quad_shade[1], *h2 = quad_shade[2], *h3 = quad_shade[3];
    for (int32 r = 0; r < rows; r++) {
        uint64 q0, q1;
        split(_mm_srl_epi32(c, s), q0, q1);
        c = _mm_add_epi32(c, step);
        // Column 0 goes in the lowest byte, which little-endian x86 stores at dest[0].
        const uint32 v = (uint32)h0[t0[(uint32)q0]] | ((uint32)h1[t1[q0 >> 32]] << 8) |
                         ((uint32)h2[t2[(uint32)q1]] << 16) | ((uint32)h3[t3[q1 >> 32]] << 24);
        std::memcpy(dest, &v, 4);
        dest += pitch;
    }
    _mm_storeu_si128((__m128i*)quad_coord, c);
}

void slopedcolumnx86(uint8* dest, int32 r0, const uint8* const* shades, int32 count, uint32 x, uint32 y,
                     float d, float step, uint32 gx, uint32 gy, const uint8* texture, uint32 a, uint32 m,
                     uint32 b, int32 pitch) {
    const __m128i va = _mm_cvtsi32_si128((int)a), vb = _mm_cvtsi32_si128((int)b), vm = _mm_set1_epi32((int)m);
    while (count > 0) {
        const int32 r1 = slopereciprocal(d);
        // The reciprocal is worked out once per block and the texture runs linearly between. x
        // comes in advanced by 8 * gx * r0, so adding 8 * gx * (r1 - r0) over eight pixels leaves
        // it advanced by 8 * gx * r1, and no error builds up from block to block. With r0 100, r1
        // 108 and gx 2, ix is 16 and x gains 128.
        const uint32 dr = (uint32)r1 - (uint32)r0;
        const uint32 ix = gx * dr, iy = gy * dr;
        r0 = r1;
        d += step;
        // A short last block keeps the per-pixel step of a full one, so count 11 draws eight
        // pixels, then three along the next block's slope.
        if (count < 8) {
            for (; count > 0; count--) {
                *dest = (*shades)[texture[((x >> a) & m) | (y >> b)]];
                x += ix;
                y += iy;
                shades--;
                dest += pitch;
            }
            return;
        }
        const __m128i vx = lanes(x, ix), vy = lanes(y, iy);
        const __m128i i0 = indices(vx, vy, va, vm, vb);
        const __m128i i1 = indices(_mm_add_epi32(vx, _mm_set1_epi32((int)(4 * ix))),
                                   _mm_add_epi32(vy, _mm_set1_epi32((int)(4 * iy))), va, vm, vb);
        uint64 q0, q1, q2, q3;
        split(i0, q0, q1);
        split(i1, q2, q3);
        const uint32 k[8] = {(uint32)q0, (uint32)(q0 >> 32), (uint32)q1, (uint32)(q1 >> 32),
                             (uint32)q2, (uint32)(q2 >> 32), (uint32)q3, (uint32)(q3 >> 32)};
        // Each pixel has its own shade table pointer, read backwards, so the array must reach
        // count - 1 entries below the shades passed in.
        for (int i = 0; i < 8; i++) {
            *dest = shades[-i][texture[k[i]]];
            dest += pitch;
        }
        shades -= 8;
        x += 8 * ix;
        y += 8 * iy;
        count -= 8;
    }
}
#endif
