// From component planes to output pixels: subsampled components brought to full resolution
// (triangle filters for halved widths and heights, repetition otherwise), then grey, YCbCr, RGB,
// CMYK or YCCK turned into opaque output pixels.
#include "engine/image/jpeg.h"

namespace {

struct ColourTables {
    int32 cr_r[256], cb_b[256], cr_g[256], cb_g[256]; // 1/2^20 fixed point, rounding in cb_g
    uint8 range[1024];                               // clamps index - 384 to 0..255
};

const ColourTables& colourtables() {
    static const ColourTables* tables = [] {
        static ColourTables t;
        constexpr int64 one = 1 << 20;
        for (int32 i = 0; i < 256; i++) {
            const int64 x = i - 128;
            t.cr_r[i] = (int32)((x * (int64)(1.40200 * one + 0.5) + one / 2) >> 20);
            t.cb_b[i] = (int32)((x * (int64)(1.77200 * one + 0.5) + one / 2) >> 20);
            t.cr_g[i] = (int32)(-x * (int64)(0.71414 * one + 0.5));
            t.cb_g[i] = (int32)(-x * (int64)(0.34414 * one + 0.5) + one / 2);
        }
        for (int32 i = 0; i < 1024; i++) t.range[i] = (uint8)(i < 384 ? 0 : i > 639 ? 255 : i - 384);
        return &t;
    }();
    return *tables;
}

inline int32 clampindex(int32 v, int32 hi) {
    return v < 0 ? 0 : v > hi ? hi : v;
}

// Output row y of component k at full resolution: straight from its plane, or filled into out.
const uint8* componentrow(const JpegState* s, const JpegComponent& k, int32 y, uint8* out, int32* colsum) {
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
        for (int32 i = 0; i < w; i++) colsum[i] = 3 * near_row[i] + far_row[i];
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
    const ColourTables& ct = colourtables();
    const uint8* const range = ct.range + 384;
    // Scratch: one full-resolution row per component (with room for a doubled odd width).
    const int64 row_bytes = (int64)s->mcus_x * s->mcu_w + 16;
    if ((int64)s->upsampled.size() < row_bytes * s->count) s->upsampled.resize((size_t)(row_bytes * s->count));
    if ((int64)s->colsum.size() < row_bytes) s->colsum.resize((size_t)row_bytes);
    // Components as colour: 3 are YCbCr unless an Adobe marker or the identifiers say RGB; 4 are
    // CMYK, or YCCK by the Adobe marker, stored inverted as Adobe writes them.
    const bool rgb = s->count == 3 && ((s->adobe && s->transform == 0) ||
                                       (!s->adobe && s->comp[0].id == 'R' && s->comp[1].id == 'G' &&
                                        s->comp[2].id == 'B'));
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
            for (int32 x = c0; x < c1; x++) {
                const int32 yy = py[x], cb = pb[x], cr = pr[x];
                uint32 r = range[yy + ct.cr_r[cr]];
                uint32 g = range[yy + ((ct.cb_g[cb] + ct.cr_g[cr]) >> 20)];
                uint32 b = range[yy + ct.cb_b[cb]];
                if (ycck) {
                    const uint32 k = src[3][x];
                    r = (255 - r) * k / 255;
                    g = (255 - g) * k / 255;
                    b = (255 - b) * k / 255;
                }
                out[x - c0] = 0xFF000000u | r << 16 | g << 8 | b;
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
