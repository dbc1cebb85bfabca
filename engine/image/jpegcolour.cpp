// From component planes to output pixels: subsampled components brought to full resolution
// (triangle filters for halved widths and heights, repetition otherwise), then grey, YCbCr, RGB,
// CMYK or YCCK turned into opaque output pixels.
#include "engine/image/jpeg.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

inline uint32 clampsample(int32 v) {
    return (uint32)(v < 0 ? 0 : v > 255 ? 255 : v);
}

// YCbCr to RGB with the usual 16-bit fixed-point factors (1.402, 0.34414, 0.71414, 1.772),
// rounded to nearest. Every product and sum is an integer below 2^24, so computing them in
// floats is exact, and lets the loop run on vectors without wide integer multiplies.
inline void ycc(int32 y, int32 cb, int32 cr, uint32* r, uint32* g, uint32* b) {
    const float fb = (float)(cb - 128), fr = (float)(cr - 128);
    *r = clampsample(y + ((int32)(fr * 91881.0f + 32768.0f) >> 16));
    *g = clampsample(y + ((int32)(fb * -22554.0f + fr * -46802.0f + 32768.0f) >> 16));
    *b = clampsample(y + ((int32)(fb * 116130.0f + 32768.0f) >> 16));
}

// YCbCr to output pixels for image columns [x, end); returns where it stopped (eight at a time
// with SSE2, so the caller finishes the last few).
int32 yccrun(const uint8* py, const uint8* pb, const uint8* pr, int32 x, int32 end, uint32* out) {
#if defined(__SSE2__)
    // The same factors split so 16-bit multiply-adds give the same results: 1.402 = 1 + 26345/2^16,
    // 1.772 = 2 - 14942/2^16, 0.71414 = 1 - 18734/2^16; the 2 * 16384 terms are the rounding.
    const __m128i zero = _mm_setzero_si128(), c128 = _mm_set1_epi16(128), two = _mm_set1_epi16(2);
    const __m128i kr = _mm_set1_epi32(16384 << 16 | 26345), kb = _mm_set1_epi32(16384 << 16 | (uint16)-14942);
    const __m128i kg = _mm_set1_epi32(18734 << 16 | (uint16)-22554), half = _mm_set1_epi32(32768);
    const __m128i alpha = _mm_set1_epi16(255);
    for (; x + 8 <= end; x += 8, out += 8) {
        const __m128i y = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)(py + x)), zero);
        const __m128i cb =
            _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)(pb + x)), zero), c128);
        const __m128i cr =
            _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)(pr + x)), zero), c128);
        auto scaled = [](__m128i lo, __m128i hi, __m128i k, __m128i add) {
            return _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(lo, k), add), 16),
                                   _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(hi, k), add), 16));
        };
        const __m128i r = _mm_add_epi16(
            _mm_add_epi16(y, cr), scaled(_mm_unpacklo_epi16(cr, two), _mm_unpackhi_epi16(cr, two), kr, zero));
        const __m128i b =
            _mm_add_epi16(_mm_add_epi16(y, _mm_add_epi16(cb, cb)),
                          scaled(_mm_unpacklo_epi16(cb, two), _mm_unpackhi_epi16(cb, two), kb, zero));
        const __m128i g = _mm_add_epi16(
            _mm_sub_epi16(y, cr), scaled(_mm_unpacklo_epi16(cb, cr), _mm_unpackhi_epi16(cb, cr), kg, half));
        const __m128i bg = _mm_unpacklo_epi8(_mm_packus_epi16(b, b), _mm_packus_epi16(g, g));
        const __m128i ra = _mm_unpacklo_epi8(_mm_packus_epi16(r, r), _mm_packus_epi16(alpha, alpha));
        _mm_storeu_si128((__m128i*)out, _mm_unpacklo_epi16(bg, ra));
        _mm_storeu_si128((__m128i*)(out + 4), _mm_unpackhi_epi16(bg, ra));
    }
#else
    (void)py, (void)pb, (void)pr, (void)end, (void)out;
#endif
    return x;
}

inline int32 clampindex(int32 v, int32 hi) {
    return v < 0 ? 0 : v > hi ? hi : v;
}

// Output row y of component k at full resolution: straight from its plane, or filled into out.
const uint8* componentrow(const JpegState* s, const JpegComponent& k, int32 y, uint8* out, int16* colsum) {
    const int32 hr = s->hmax / k.h, vr = s->vmax / k.v;
    // Rows the plane holds real samples for: decoded so far, and inside the component.
    int32 rows = s->planes_rows * k.v / s->vmax;
    if (rows > k.height) rows = k.height;
    const int32 last_row = rows > 0 ? rows - 1 : 0;
    if (hr == 1 && vr == 1) return k.plane + (int64)clampindex(y, last_row) * k.stride;
    const int32 w = k.width;
    if (vr == 2 && (hr == 1 || hr == 2)) {
        const int32 j = clampindex(y >> 1, last_row);
        const int32 far = clampindex(y & 1 ? j + 1 : j - 1, last_row);
        const uint8* near_row = k.plane + (int64)j * k.stride;
        const uint8* far_row = k.plane + (int64)far * k.stride;
        for (int32 i = 0; i < w; i++) colsum[i] = (int16)(3 * near_row[i] + far_row[i]);
        if (hr == 1) {
            const int32 bias = y & 1 ? 2 : 1;
            for (int32 i = 0; i < w; i++) out[i] = (uint8)((colsum[i] + bias) >> 2);
            return out;
        }
        if (w == 1) {
            out[0] = (uint8)((colsum[0] * 4 + 8) >> 4);
            out[1] = (uint8)((colsum[0] * 4 + 7) >> 4);
            return out;
        }
        out[0] = (uint8)((colsum[0] * 4 + 8) >> 4);
        out[1] = (uint8)((colsum[0] * 3 + colsum[1] + 7) >> 4);
        for (int32 i = 1; i < w - 1; i++) {
            out[2 * i] = (uint8)((colsum[i] * 3 + colsum[i - 1] + 8) >> 4);
            out[2 * i + 1] = (uint8)((colsum[i] * 3 + colsum[i + 1] + 7) >> 4);
        }
        out[2 * w - 2] = (uint8)((colsum[w - 1] * 3 + colsum[w - 2] + 8) >> 4);
        out[2 * w - 1] = (uint8)((colsum[w - 1] * 4 + 7) >> 4);
        return out;
    }
    const uint8* in = k.plane + (int64)clampindex(y / vr, last_row) * k.stride;
    if (hr == 2 && vr == 1) {
        if (w == 1) {
            out[0] = out[1] = in[0];
            return out;
        }
        out[0] = in[0];
        out[1] = (uint8)((in[0] * 3 + in[1] + 2) >> 2);
        for (int32 i = 1; i < w - 1; i++) {
            out[2 * i] = (uint8)((in[i] * 3 + in[i - 1] + 1) >> 2);
            out[2 * i + 1] = (uint8)((in[i] * 3 + in[i + 1] + 2) >> 2);
        }
        out[2 * w - 2] = (uint8)((in[w - 1] * 3 + in[w - 2] + 1) >> 2);
        out[2 * w - 1] = in[w - 1];
        return out;
    }
    for (int32 i = 0; i < s->width; i++) out[i] = in[i / hr];
    return out;
}

} // namespace

void jpegwriterows(JpegState* s, const ImageTarget& t, int32 rows) {
    if (rows > s->height) rows = s->height;
    int32 c0, c1;
    targetcolumns(t, s->width, &c0, &c1);
    // Scratch: one full-resolution row per component (with room for a doubled odd width).
    const int64 row_bytes = (int64)s->mcus_x * s->mcu_w + 16;
    if ((int64)s->upsampled.size() < row_bytes * s->count)
        s->upsampled.resize((size_t)(row_bytes * s->count));
    if ((int64)s->colsum.size() < row_bytes) s->colsum.resize((size_t)row_bytes);
    // Components as colour: 3 are YCbCr unless an Adobe marker or the identifiers say RGB; 4 are
    // CMYK, or YCCK by the Adobe marker, stored inverted as Adobe writes them.
    const bool rgb = s->count == 3 &&
                     ((s->adobe && s->transform == 0) ||
                      (!s->adobe && s->comp[0].id == 'R' && s->comp[1].id == 'G' && s->comp[2].id == 'B'));
    const bool ycck = s->count == 4 && s->adobe && s->transform == 2;
    for (int32 y = s->rows_done; y < rows; y++) {
        uint32* line = targetrow(t, y);
        if (!line || c0 >= c1) continue;
        const uint8* src[JPEG_COMPONENT_LIMIT];
        for (int32 i = 0; i < s->count; i++)
            src[i] = componentrow(s, s->comp[i], y, s->upsampled.data() + row_bytes * i, s->colsum.data());
        uint32* out = line + t.x + c0; // out[x - c0] is image column x
        if (s->count == 1) {
            const uint8* g = src[0];
            for (int32 x = c0; x < c1; x++) out[x - c0] = 0xFF000000u | (uint32)g[x] * 0x010101u;
        } else if (rgb) {
            for (int32 x = c0; x < c1; x++)
                out[x - c0] = 0xFF000000u | (uint32)src[0][x] << 16 | (uint32)src[1][x] << 8 | src[2][x];
        } else if (s->count == 3 || ycck) {
            const uint8 *py = src[0], *pb = src[1], *pr = src[2];
            if (!ycck) {
                for (int32 x = yccrun(py, pb, pr, c0, c1, out); x < c1; x++) {
                    uint32 r, g, b;
                    ycc(py[x], pb[x], pr[x], &r, &g, &b);
                    out[x - c0] = 0xFF000000u | r << 16 | g << 8 | b;
                }
            } else {
                const uint8* pk = src[3];
                for (int32 x = c0; x < c1; x++) {
                    uint32 r, g, b;
                    ycc(py[x], pb[x], pr[x], &r, &g, &b);
                    const uint32 k = pk[x];
                    out[x - c0] = 0xFF000000u | (255 - r) * k / 255 << 16 | (255 - g) * k / 255 << 8 |
                                  (255 - b) * k / 255;
                }
            }
        } else {
            for (int32 x = c0; x < c1; x++) {
                const uint32 k = src[3][x];
                const uint32 r = src[0][x] * k / 255, g = src[1][x] * k / 255, b = src[2][x] * k / 255;
                out[x - c0] = 0xFF000000u | r << 16 | g << 8 | b;
            }
        }
    }
    if (rows > s->rows_done) s->rows_done = rows;
}
