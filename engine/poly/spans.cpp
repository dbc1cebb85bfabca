// Span fillers of the software forms, the renderer's innermost loops. The mapping is evaluated
// exactly every 16 pixels (one reciprocal per run) and stepped in 16.16 fixed point between;
// power-of-two tiles address texels with masks, others wrap their coordinate into the tile.
#include <cmath>

#include "engine/poly/raster.h"
#include "engine/world/tables.h"

namespace {

constexpr int RUN = 16;

inline int32 depthof(double d) {
    // Also catches NaN and a reciprocal depth at or behind zero: farthest.
    if (!(d > 65536.0 / DEPTH_FAR)) return DEPTH_FAR;
    return (int32)(65536.0 / d);
}

// 16.16 of a texel coordinate, saturated (NaN gives 0).
inline int64 fixed16(double t) {
    const double f = t * 65536.0;
    if (!(f > -4.0e18 && f < 4.0e18)) return 0;
    return (int64)f;
}

// One texel axis that is not a power of two: an index kept inside [0, period) and its 16-bit
// fraction.
struct WrapAxis {
    int32 i, step_i, period;
    uint32 f, step_f;
    void start(int64 coord, int64 step) {
        i = (int32)(((coord >> 16) % period + period) % period);
        f = (uint32)(coord & 0xffff);
        step_i = (int32)(step >> 16);
        step_f = (uint32)(step & 0xffff);
    }
    void advance() {
        f += step_f;
        i += step_i + (int32)(f >> 16);
        f &= 0xffff;
        if ((uint32)i >= (uint32)period) {
            i %= period;
            if (i < 0) i += period;
        }
    }
};

// The step of a coordinate over n pixels, kept within +-2^30 in 16.16 (beyond that a pixel skips
// thousands of texels and any texel is as good as another).
inline int64 runstep(int64 a, int64 b, int n) {
    int64 s = (b - a) / n;
    const int64 lim = (int64)1 << 30;
    return s > lim ? lim : s < -lim ? -lim : s;
}

template <int BLEND, bool TEST, bool WRITE>
inline void plot(uint8* dst, int32* zb, int32 z, uint8 texel, const uint8* shades, int32 bias) {
    if (BLEND == 0) {
        *dst = shades[texel];
        if (WRITE) *zb = z + bias;
        return;
    }
    if (texel == 255) {
        // Seen through in the world pass: whatever lies behind is never drawn there.
        if (!TEST && WRITE) *zb = DEPTH_FAR;
        return;
    }
    if (TEST && z > *zb) return;
    const uint8 c = shades[texel];
    if (BLEND == 1)
        *dst = c;
    else if (BLEND == 2)
        *dst = translucency_table[(*dst << 8) + c];
    else
        *dst = translucency_table[(c << 8) + *dst];
    if (WRITE) *zb = z;
}

// Both sides powers of two: mask-and-shift addressing with wrapping 32-bit coordinates.
template <int BLEND, bool TEST, bool WRITE> void spanfast(const SpanJob& j, int32 y, int32 x0, int32 x1) {
    uint8* dst = j.frame_row0 + (intptr_t)y * j.pitch + x0;
    constexpr bool DEPTH = TEST || WRITE;
    int32* zb = DEPTH ? j.depth_row0 + (intptr_t)y * j.pitch + x0 : nullptr;
    const uint8* pix = j.pixels;
    const uint8* shades = j.shades;
    const uint32 wm = (uint32)j.width_mask, hm = (uint32)j.height_mask;
    const int hs = j.height_shift;
    const double yd = y;
    double d = j.d.a * x0 + j.d.b * yd + j.d.c;
    double ud = j.u.a * x0 + j.u.b * yd + j.u.c;
    double vd = j.v.a * x0 + j.v.b * yd + j.v.c;
    double r = 1.0 / d;
    int64 u = fixed16(ud * r), v = fixed16(vd * r);
    int32 z = depthof(d);
    while (x0 < x1) {
        const int n = x1 - x0 < RUN ? x1 - x0 : RUN;
        d += j.d.a * n;
        ud += j.u.a * n;
        vd += j.v.a * n;
        r = 1.0 / d;
        const int64 u1 = fixed16(ud * r), v1 = fixed16(vd * r);
        const int32 z1 = depthof(d);
        const uint32 su = (uint32)runstep(u, u1, n), sv = (uint32)runstep(v, v1, n);
        const int32 sz = (int32)(((int64)z1 - z) / n);
        uint32 cu = (uint32)u, cv = (uint32)v;
        int32 cz = z;
        for (int k = 0; k < n; k++) {
            const uint8 t = pix[((((cu >> 16) & wm) << hs) | ((cv >> 16) & hm))];
            plot<BLEND, TEST, WRITE>(dst + k, DEPTH ? zb + k : nullptr, cz, t, shades, j.bias);
            cu += su;
            cv += sv;
            cz += sz;
        }
        dst += n;
        if (DEPTH) zb += n;
        x0 += n;
        u = u1;
        v = v1;
        z = z1;
    }
}

// Any size: each axis either masks (a power of two, or a clamped width) or wraps into the tile.
template <int BLEND, bool TEST, bool WRITE> void spanany(const SpanJob& j, int32 y, int32 x0, int32 x1) {
    uint8* dst = j.frame_row0 + (intptr_t)y * j.pitch + x0;
    constexpr bool DEPTH = TEST || WRITE;
    int32* zb = DEPTH ? j.depth_row0 + (intptr_t)y * j.pitch + x0 : nullptr;
    const uint8* pix = j.pixels;
    const uint8* shades = j.shades;
    const int32 w = j.width, h = j.height, wm = j.width_mask, hm = j.height_mask;
    const double yd = y;
    double d = j.d.a * x0 + j.d.b * yd + j.d.c;
    double ud = j.u.a * x0 + j.u.b * yd + j.u.c;
    double vd = j.v.a * x0 + j.v.b * yd + j.v.c;
    double r = 1.0 / d;
    int64 u = fixed16(ud * r), v = fixed16(vd * r);
    int32 z = depthof(d);
    WrapAxis au{}, av{};
    au.period = w;
    av.period = h;
    while (x0 < x1) {
        const int n = x1 - x0 < RUN ? x1 - x0 : RUN;
        d += j.d.a * n;
        ud += j.u.a * n;
        vd += j.v.a * n;
        r = 1.0 / d;
        const int64 u1 = fixed16(ud * r), v1 = fixed16(vd * r);
        const int32 z1 = depthof(d);
        const int64 su = runstep(u, u1, n), sv = runstep(v, v1, n);
        const int32 sz = (int32)(((int64)z1 - z) / n);
        uint32 mu = (uint32)u, mv = (uint32)v;
        if (wm < 0) au.start(u, su);
        if (hm < 0) av.start(v, sv);
        int32 cz = z;
        for (int k = 0; k < n; k++) {
            int32 col, row;
            if (wm >= 0) {
                col = (int32)(mu >> 16) & wm;
                if (col >= w) col = w - 1;
                mu += (uint32)su;
            } else {
                col = au.i;
                au.advance();
            }
            if (hm >= 0) {
                row = (int32)(mv >> 16) & hm;
                mv += (uint32)sv;
            } else {
                row = av.i;
                av.advance();
            }
            plot<BLEND, TEST, WRITE>(dst + k, DEPTH ? zb + k : nullptr, cz, pix[(intptr_t)col * h + row],
                                     shades, j.bias);
            cz += sz;
        }
        dst += n;
        if (DEPTH) zb += n;
        x0 += n;
        u = u1;
        v = v1;
        z = z1;
    }
}

// Flat-shaded: one colour, the depth still stepped so that sprites hide behind walls.
template <bool TEST, bool WRITE> void spanflat(const SpanJob& j, int32 y, int32 x0, int32 x1) {
    uint8* dst = j.frame_row0 + (intptr_t)y * j.pitch + x0;
    const uint8 c = j.flat_colour;
    if (!WRITE) {
        for (int32 x = x0; x < x1; x++) *dst++ = c;
        return;
    }
    int32* zb = j.depth_row0 + (intptr_t)y * j.pitch + x0;
    double d = j.d.a * x0 + j.d.b * y + j.d.c;
    int32 z = depthof(d);
    while (x0 < x1) {
        const int n = x1 - x0 < RUN ? x1 - x0 : RUN;
        d += j.d.a * n;
        const int32 z1 = depthof(d);
        const int32 sz = (int32)(((int64)z1 - z) / n);
        int32 cz = z;
        for (int k = 0; k < n; k++, cz += sz) {
            if (TEST && cz > zb[k]) continue;
            dst[k] = c;
            zb[k] = cz + j.bias;
        }
        dst += n;
        zb += n;
        x0 += n;
        z = z1;
    }
}

template <int B, bool T, bool W> struct FastF { static constexpr SpanFn fn = spanfast<B, T, W>; };
template <int B, bool T, bool W> struct AnyF { static constexpr SpanFn fn = spanany<B, T, W>; };

template <template <int, bool, bool> class F> SpanFn pick(int blend, bool test, bool write) {
    static const SpanFn table[4][2][2] = {
        {{F<0, false, false>::fn, F<0, false, true>::fn}, {F<0, false, false>::fn, F<0, false, true>::fn}},
        {{F<1, false, false>::fn, F<1, false, true>::fn}, {F<1, true, false>::fn, F<1, true, true>::fn}},
        {{F<2, false, false>::fn, F<2, false, true>::fn}, {F<2, true, false>::fn, F<2, true, true>::fn}},
        {{F<3, false, false>::fn, F<3, false, true>::fn}, {F<3, true, false>::fn, F<3, true, true>::fn}},
    };
    return table[blend & 3][test ? 1 : 0][write ? 1 : 0];
}

} // namespace

SpanFn spanfiller(const SpanJob& job, bool textured) {
    if (!textured) {
        if (!job.write) return spanflat<false, false>;
        return job.test ? spanflat<true, true> : spanflat<false, true>;
    }
    const bool fast = job.width_mask >= 0 && job.height_mask >= 0 && !job.clamp_width;
    return fast ? pick<FastF>(job.blend, job.test, job.write) : pick<AnyF>(job.blend, job.test, job.write);
}
