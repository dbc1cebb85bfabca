// Span fillers of the software forms, the renderer's innermost loops. The mapping is evaluated
// exactly every 16 pixels (one reciprocal per run) and stepped in 16.16 fixed point between;
// power-of-two tiles address texels with masks, others wrap their coordinate into the tile.
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/poly/raster.h"
#include "engine/world/tables.h"

namespace {

constexpr int RUN = 16;

// 65536 / n for the run lengths, as a double and as an integer.
struct RunTables {
    double scale[RUN + 1];
    int32 recip[RUN + 1];
    RunTables() {
        scale[0] = recip[0] = 0;
        for (int n = 1; n <= RUN; n++) scale[n] = 65536.0 / n, recip[n] = 65536 / n;
    }
};
const RunTables runs;

// The depth of a reciprocal depth r = 1 / d: 65536 / d, clamped; NaN and r at or behind zero are
// farthest.
inline int32 depthof(double r) {
    const double z = r * 65536.0;
    if (!(z > 0 && z < DEPTH_FAR)) return DEPTH_FAR;
    return (int32)z;
}

// 16.16 of a texel coordinate, saturated (NaN gives 0).
inline int64 fixed16(double t) {
    const double f = t * 65536.0;
    return std::fabs(f) < 4.0e18 ? (int64)f : 0;
}

// The 16.16 step of a run from its change in texels times 65536 / n, kept within +-2^30 (beyond
// that a pixel skips thousands of texels and any texel is as good as another).
inline int64 runstep(double scaled) {
    constexpr double LIMIT = 1073741824.0;
    if (std::fabs(scaled) < LIMIT) return (int64)scaled;
    return scaled > 0 ? (int64)LIMIT : -(int64)LIMIT;
}

inline int32 depthstep(int32 z0, int32 z1, int n) {
    return (int32)((((int64)z1 - z0) * runs.recip[n]) >> 16);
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

// The exact mapping at the start of a span and at the end of each run of it.
template <bool DEPTH> struct Runner {
    double da, ua, va;
    double d, ud, vd;
    double u, v; // texels at the current point
    double r;    // 1 / d there
    double rn;   // 1 / d at the end of the coming run, worked out one run ahead so that the
                 // division runs while the pixels of the run before are drawn
    int32 z;
    void start(const SpanJob& j, int32 x, int32 y, int32 total) {
        da = j.d.a, ua = j.u.a, va = j.v.a;
        d = da * x + j.d.b * y + j.d.c;
        ud = ua * x + j.u.b * y + j.u.c;
        vd = va * x + j.v.b * y + j.v.c;
        r = 1.0 / d;
        u = ud * r, v = vd * r;
        z = DEPTH ? depthof(r) : 0;
        rn = 1.0 / (d + da * (total < RUN ? total : RUN));
    }
    // A row along which the reciprocal depth does not change (a level floor, a face sprite): the
    // texture coordinates are linear along it and one run covers it all.
    bool linear() const { return da == 0; }
    void linearsteps(int64& su, int64& sv) const {
        su = runstep(ua * r * 65536.0);
        sv = runstep(va * r * 65536.0);
    }
    // Moves n pixels on (left more after them); the texel and depth steps of the run in 16.16.
    void next(int n, int32 left, int64& su, int64& sv, int32& sz) {
        d += da * n;
        ud += ua * n;
        vd += va * n;
        const double r = rn, u1 = ud * r, v1 = vd * r, k = runs.scale[n];
        rn = 1.0 / (d + da * (left < RUN ? left : RUN));
        su = runstep((u1 - u) * k);
        sv = runstep((v1 - v) * k);
        u = u1, v = v1;
        if (DEPTH) {
            const int32 z1 = depthof(r);
            sz = depthstep(z, z1, n);
            z = z1;
        } else {
            sz = 0;
        }
    }
};

// Texels of a tile whose sides are powers of two, addressed by masks from wrapping 32-bit
// coordinates. For tiles of at most 65536 texels u is kept scaled by the tile's height, so that
// both coordinates are masked in place and one shift gives the texel's index.
template <bool SMALL> struct Texels {
    const uint8* pix;
    uint32 umask, vmask, ushift;
    uint32 index(uint32 cu, uint32 cv) const {
        if (SMALL) return ((cu & umask) | (cv & vmask)) >> 16;
        return ((cu >> ushift) & umask) | ((cv >> 16) & vmask);
    }
};

#if defined(__SSE2__)
// Texels<SMALL>::index of four coordinate pairs at once.
template <bool SMALL>
inline __m128i index4(__m128i u, __m128i v, __m128i umask, __m128i vmask, __m128i ushift) {
    if (SMALL) return _mm_srli_epi32(_mm_or_si128(_mm_and_si128(u, umask), _mm_and_si128(v, vmask)), 16);
    return _mm_or_si128(_mm_and_si128(_mm_srl_epi32(u, ushift), umask),
                        _mm_and_si128(_mm_srli_epi32(v, 16), vmask));
}
#endif

// The texel indices of n pixels stepping (su, sv) from (cu, cv), four at a time where the
// processor has the vector operations for it.
template <bool SMALL>
inline void texelindices(uint32* idx, int n, uint32 cu, uint32 cv, uint32 su, uint32 sv,
                         const Texels<SMALL>& tx) {
    int i = 0;
#if defined(__SSE2__)
    if (n >= 4) {
        __m128i u = _mm_setr_epi32((int)cu, (int)(cu + su), (int)(cu + 2 * su), (int)(cu + 3 * su));
        __m128i v = _mm_setr_epi32((int)cv, (int)(cv + sv), (int)(cv + 2 * sv), (int)(cv + 3 * sv));
        const __m128i u4 = _mm_set1_epi32((int)(4 * su)), v4 = _mm_set1_epi32((int)(4 * sv));
        const __m128i um = _mm_set1_epi32((int)tx.umask), vm = _mm_set1_epi32((int)tx.vmask);
        const __m128i shift = _mm_cvtsi32_si128((int)tx.ushift);
        for (; i + 4 <= n; i += 4) {
            _mm_storeu_si128((__m128i*)(idx + i), index4<SMALL>(u, v, um, vm, shift));
            u = _mm_add_epi32(u, u4);
            v = _mm_add_epi32(v, v4);
        }
        cu += (uint32)i * su;
        cv += (uint32)i * sv;
    }
#endif
    for (; i < n; i++, cu += su, cv += sv) idx[i] = tx.index(cu, cv);
}

// Up to four runs of a span side by side: their exact starting coordinates and steps, and the
// texel index of pixel i of run k at idx[4 i + k] (16 pixels each, whatever their length).
struct Runs {
    uint32 cu[4], cv[4], su[4], sv[4];
    int32 cz[4], sz[4];
    int n[4];
    int count;
};

template <bool SMALL> inline void runindices(uint32* idx, const Runs& r, const Texels<SMALL>& tx) {
#if defined(__SSE2__)
    __m128i u = _mm_loadu_si128((const __m128i*)r.cu), v = _mm_loadu_si128((const __m128i*)r.cv);
    const __m128i su = _mm_loadu_si128((const __m128i*)r.su), sv = _mm_loadu_si128((const __m128i*)r.sv);
    const __m128i um = _mm_set1_epi32((int)tx.umask), vm = _mm_set1_epi32((int)tx.vmask);
    const __m128i shift = _mm_cvtsi32_si128((int)tx.ushift);
    for (int i = 0; i < RUN; i++) {
        _mm_storeu_si128((__m128i*)(idx + 4 * i), index4<SMALL>(u, v, um, vm, shift));
        u = _mm_add_epi32(u, su);
        v = _mm_add_epi32(v, sv);
    }
#else
    for (int k = 0; k < 4; k++) {
        uint32 cu = r.cu[k], cv = r.cv[k];
        for (int i = 0; i < RUN; i++, cu += r.su[k], cv += r.sv[k]) idx[4 * i + k] = tx.index(cu, cv);
    }
#endif
}

// A texel through the shade row, or as it is in a pre-shaded tile.
template <bool SHADED> inline uint8 shade(const uint8* shades, uint8 texel) {
    if (SHADED) return texel;
    return shades[texel];
}

// Pixels are worked out in batches of this many texel indices.
constexpr int BATCH = 64;

// Both sides powers of two.
template <int BLEND, bool TEST, bool WRITE, bool SMALL, bool SHADED = false>
void spanpow2(const SpanJob& j, int32 y, int32 x0, int32 x1) {
    constexpr bool DEPTH = TEST || WRITE;
    // Opaque spans store their depths apart from their pixels.
    constexpr bool SPLIT = BLEND == 0 && WRITE;
    uint8* dst = j.frame_row0 + (intptr_t)y * j.pitch + x0;
    int32* zb = DEPTH ? j.depth_row0 + (intptr_t)y * j.pitch + x0 : nullptr;
    const uint8* shades = j.shades;
    const int32 bias = j.bias;
    const int hs = j.height_shift;
    Texels<SMALL> tx{j.pixels, 0, 0, 0};
    if (SMALL) {
        tx.umask = ((uint32)j.width_mask << hs) << 16;
        tx.vmask = (uint32)j.height_mask << 16;
    } else {
        tx.umask = (uint32)j.width_mask << hs;
        tx.vmask = (uint32)j.height_mask;
        tx.ushift = 16 - hs;
    }
    // Small tiles: u times 2^hs, column bits already in place.
    const double uscale = SMALL ? (double)(1 << hs) : 1.0;
    const int ushl = SMALL ? hs : 0;
    Runner<DEPTH> run;
    run.start(j, x0, y, x1 - x0);
    const uint8* pix = j.pixels;
    uint32 idx[BATCH];
    auto texels = [&](int32 at, int n, uint32 cu, uint32 cv, uint32 su, uint32 sv, int32 cz, int32 sz) {
        if (SPLIT) depthrun(zb + at, n, cz, sz, bias);
        for (int from = 0; from < n; from += BATCH) {
            const int m = n - from < BATCH ? n - from : BATCH;
            texelindices<SMALL>(idx, m, cu, cv, su, sv, tx);
            cu += (uint32)m * su;
            cv += (uint32)m * sv;
            uint8* d = dst + at + from;
            if constexpr (BLEND == 0) {
                int i = 0;
                for (; i + 4 <= m; i += 4) {
                    d[i] = shade<SHADED>(shades, pix[idx[i]]);
                    d[i + 1] = shade<SHADED>(shades, pix[idx[i + 1]]);
                    d[i + 2] = shade<SHADED>(shades, pix[idx[i + 2]]);
                    d[i + 3] = shade<SHADED>(shades, pix[idx[i + 3]]);
                }
                for (; i < m; i++) d[i] = shade<SHADED>(shades, pix[idx[i]]);
            } else {
                int32* z = DEPTH ? zb + at + from : nullptr;
                for (int i = 0; i < m; i++, cz += sz)
                    plot<BLEND, TEST, WRITE>(d + i, DEPTH ? z + i : nullptr, cz, pix[idx[i]], shades, bias);
            }
        }
    };
    if (run.linear()) {
        int64 su, sv;
        run.linearsteps(su, sv);
        texels(0, x1 - x0, (uint32)fixed16(run.u * uscale), (uint32)fixed16(run.v),
               (uint32)((uint64)su << ushl), (uint32)sv, run.z, 0);
        return;
    }
    // Perspective: the exact points of up to four runs, then their pixels.
    Runs rs{};
    uint32 lanes[4 * RUN];
    for (int32 at = 0, total = x1 - x0; at < total;) {
        rs.count = 0;
        const int32 first = at;
        while (rs.count < 4 && at < total) {
            const int n = total - at < RUN ? total - at : RUN;
            const int k = rs.count++;
            rs.cu[k] = (uint32)fixed16(run.u * uscale);
            rs.cv[k] = (uint32)fixed16(run.v);
            rs.cz[k] = run.z;
            rs.n[k] = n;
            int64 su, sv;
            run.next(n, total - at - n, su, sv, rs.sz[k]);
            rs.su[k] = (uint32)((uint64)su << ushl);
            rs.sv[k] = (uint32)sv;
            at += n;
        }
        runindices<SMALL>(lanes, rs, tx);
        for (int k = 0; k < rs.count; k++) {
            const int32 from = first + k * RUN;
            const int n = rs.n[k];
            const uint32* li = lanes + k;
            uint8* d = dst + from;
            if (SPLIT) depthrun(zb + from, n, rs.cz[k], rs.sz[k], bias);
            if constexpr (BLEND == 0) {
                int i = 0;
                for (; i + 4 <= n; i += 4) {
                    d[i] = shade<SHADED>(shades, pix[li[4 * i]]);
                    d[i + 1] = shade<SHADED>(shades, pix[li[4 * i + 4]]);
                    d[i + 2] = shade<SHADED>(shades, pix[li[4 * i + 8]]);
                    d[i + 3] = shade<SHADED>(shades, pix[li[4 * i + 12]]);
                }
                for (; i < n; i++) d[i] = shade<SHADED>(shades, pix[li[4 * i]]);
            } else {
                int32* z = DEPTH ? zb + from : nullptr;
                int32 cz = rs.cz[k];
                const int32 sz = rs.sz[k];
                for (int i = 0; i < n; i++, cz += sz)
                    plot<BLEND, TEST, WRITE>(d + i, DEPTH ? z + i : nullptr, cz, pix[li[4 * i]], shades,
                                             bias);
            }
        }
    }
}

template <int BLEND, bool TEST, bool WRITE> void spanfast(const SpanJob& j, int32 y, int32 x0, int32 x1) {
    if ((j.width_mask + 1) << j.height_shift <= 65536)
        spanpow2<BLEND, TEST, WRITE, true>(j, y, x0, x1);
    else
        spanpow2<BLEND, TEST, WRITE, false>(j, y, x0, x1);
}

// Opaque spans of a pre-shaded tile.
template <bool WRITE> void spanshaded(const SpanJob& j, int32 y, int32 x0, int32 x1) {
    if ((j.width_mask + 1) << j.height_shift <= 65536)
        spanpow2<0, false, WRITE, true, true>(j, y, x0, x1);
    else
        spanpow2<0, false, WRITE, false, true>(j, y, x0, x1);
}

// Any size: each axis either masks (a power of two, or a clamped width) or wraps into the tile.
template <int BLEND, bool TEST, bool WRITE> void spanany(const SpanJob& j, int32 y, int32 x0, int32 x1) {
    constexpr bool DEPTH = TEST || WRITE;
    uint8* dst = j.frame_row0 + (intptr_t)y * j.pitch + x0;
    int32* zb = DEPTH ? j.depth_row0 + (intptr_t)y * j.pitch + x0 : nullptr;
    const uint8* pix = j.pixels;
    const uint8* shades = j.shades;
    const int32 bias = j.bias;
    const int32 w = j.width, h = j.height, wm = j.width_mask, hm = j.height_mask;
    Runner<DEPTH> run;
    run.start(j, x0, y, x1 - x0);
    WrapAxis au{}, av{};
    au.period = w;
    av.period = h;
    while (x0 < x1) {
        const int n = x1 - x0 < RUN ? x1 - x0 : RUN;
        const int64 fu = fixed16(run.u), fv = fixed16(run.v);
        int32 cz = run.z, sz;
        int64 su, sv;
        run.next(n, x1 - x0 - n, su, sv, sz);
        uint32 mu = (uint32)fu, mv = (uint32)fv;
        if (wm < 0) au.start(fu, su);
        if (hm < 0) av.start(fv, sv);
        for (int i = 0; i < n; i++) {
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
            plot<BLEND, TEST, WRITE>(dst + i, DEPTH ? zb + i : nullptr, cz, pix[(intptr_t)col * h + row],
                                     shades, bias);
            cz += sz;
        }
        dst += n;
        if (DEPTH) zb += n;
        x0 += n;
    }
}

// Flat-shaded: one colour, the depth still stepped so that sprites hide behind walls.
template <bool TEST, bool WRITE> void spanflat(const SpanJob& j, int32 y, int32 x0, int32 x1) {
    uint8* dst = j.frame_row0 + (intptr_t)y * j.pitch + x0;
    const uint8 c = j.flat_colour;
    if (!TEST) std::memset(dst, c, (size_t)(x1 - x0));
    if (!WRITE) return;
    int32* zb = j.depth_row0 + (intptr_t)y * j.pitch + x0;
    const int32 bias = j.bias;
    const double da = j.d.a;
    double d = da * x0 + j.d.b * y + j.d.c;
    int32 z = depthof(1.0 / d);
    while (x0 < x1) {
        const int n = x1 - x0 < RUN ? x1 - x0 : RUN;
        d += da * n;
        const int32 z1 = depthof(1.0 / d);
        const int32 sz = depthstep(z, z1, n);
        if (TEST) {
            int32 cz = z;
            for (int i = 0; i < n; i++, cz += sz) {
                if (cz > zb[i]) continue;
                dst[i] = c;
                zb[i] = cz + bias;
            }
            dst += n;
        } else {
            depthrun(zb, n, z, sz, bias);
        }
        zb += n;
        x0 += n;
        z = z1;
    }
}

// Columns of an upright wall seen level: the reciprocal depth and u are the column's own, only v
// steps down it.
template <int BLEND, bool TEST, bool WRITE, bool SHADED = false>
void columnfill(const SpanJob& j, int32 x, int32 y0, int32 y1) {
    // Opaque columns leave their one depth to be stored by rows afterwards.
    constexpr bool SPLIT = BLEND == 0 && WRITE && !TEST;
    constexpr bool DEPTH = TEST || (WRITE && !SPLIT);
    const intptr_t pitch = j.pitch;
    uint8* dst = j.frame_row0 + (intptr_t)y0 * pitch + x;
    int32* zb = DEPTH ? j.depth_row0 + (intptr_t)y0 * pitch + x : nullptr;
    const int32 w = j.width, h = j.height, wm = j.width_mask, hm = j.height_mask;
    const double r = 1.0 / (j.d.a * x + j.d.c);
    const int32 z = depthof(r);
    if (SPLIT) j.column_depth[x] = z;
    const int64 ci = fixed16((j.u.a * x + j.u.c) * r) >> 16;
    int32 col;
    if (wm >= 0) {
        col = (int32)ci & wm;
        if (col >= w) col = w - 1;
    } else {
        col = (int32)(ci % w);
        if (col < 0) col += w;
    }
    const uint8* column = j.pixels + (intptr_t)col * h;
    const uint8* shades = j.shades;
    const int32 bias = j.bias;
    const int64 fv = fixed16((j.v.a * x + j.v.b * y0 + j.v.c) * r), sv = runstep(j.v.b * r * 65536.0);
    if (hm >= 0) {
        uint32 cv = (uint32)fv;
        if constexpr (SHADED) {
            const uint32 mask = (uint32)hm << 16;
            for (int32 y = y0; y < y1; y++, dst += pitch, cv += (uint32)sv) *dst = column[(cv & mask) >> 16];
            return;
        }
        for (int32 y = y0; y < y1; y++) {
            plot<BLEND, TEST, DEPTH>(dst, zb, z, column[(cv >> 16) & (uint32)hm], shades, bias);
            cv += (uint32)sv;
            dst += pitch;
            if (DEPTH) zb += pitch;
        }
        return;
    }
    WrapAxis av{};
    av.period = h;
    av.start(fv, sv);
    for (int32 y = y0; y < y1; y++) {
        plot<BLEND, TEST, DEPTH>(dst, zb, z, column[av.i], shades, bias);
        av.advance();
        dst += pitch;
        if (DEPTH) zb += pitch;
    }
}

template <int B, bool T, bool W> struct FastF { static constexpr SpanFn fn = spanfast<B, T, W>; };
template <int B, bool T, bool W> struct AnyF { static constexpr SpanFn fn = spanany<B, T, W>; };

template <int B, bool T, bool W> struct ColumnF { static constexpr ColumnFn fn = columnfill<B, T, W>; };

template <template <int, bool, bool> class F, typename Fn = SpanFn>
Fn pick(int blend, bool test, bool write) {
    static const Fn table[4][2][2] = {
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
    if (job.shaded) return job.write ? spanshaded<true> : spanshaded<false>;
    return fast ? pick<FastF>(job.blend, job.test, job.write) : pick<AnyF>(job.blend, job.test, job.write);
}

ColumnFn columnfiller(const SpanJob& job, bool textured) {
    if (!textured || job.d.b != 0 || job.u.b != 0) return nullptr;
    if (job.shaded) return job.write ? columnfill<0, false, true, true> : columnfill<0, false, false, true>;
    return pick<ColumnF, ColumnFn>(job.blend, job.test, job.write);
}
