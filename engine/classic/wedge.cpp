// View-wedge clipping and column projection.
#include "engine/classic/wedge.h"

#include "engine/classic/view.h"

using i128 = __int128;

// Cross-multiplies, which keeps the order only because both denominators are positive; 128 bits
// keep the products from overflowing.
bool fracless(Frac a, Frac b) {
    return (i128)a.num * b.den < (i128)b.num * a.den;
}

int64 lerpfrac(int64 a, int64 b, Frac t) {
    return a + (int64)((i128)(b - a) * t.num / t.den);
}

// With a half width of 400, lat 100 at depth 1000 gives q = 440: a span starts at 441 or ends at
// 440, so walls meeting there neither overlap nor leave a gap. depth must not be zero.
int32 projectcolumn(int64 lat, int64 depth, bool start) {
    int64 q = lat * view_half_width / depth + view_half_width;
    int64 x = start ? (lat >= 0 ? q + 1 : q) : (lat >= 0 ? q : q - 1);
    if (x > view_width - 1) x = view_width - 1;
    if (x < -1) x = -1;
    return (int32)x;
}

bool wedgeclip(int64 l1, int64 d1, int64 l2, int64 d2, WedgeClip* out) {
    // Constraints g(t) = p + q t >= 0 along the segment: right of the left edge, left of the
    // right edge, beyond the near depth.
    const int64 p[3] = {l1 + d1, d1 - l1, d1 - 256};
    const int64 q[3] = {(l2 + d2) - (l1 + d1), (d2 - l2) - (d1 - l1), d2 - d1};
    // Narrows the range t0..t1 one constraint at a time: a rising value moves the start, a falling
    // one the end. From (-1024, 512) to (0, 512) the left edge has p = -512 and q = 1024, so t0
    // becomes 1/2 and the start (-512, 512).
    Frac t0{0, 1}, t1{1, 1};
    int c0 = -1, c1 = -1;
    for (int k = 0; k < 3; k++) {
        if (q[k] == 0) {
            if (p[k] < 0) return false;
        } else if (q[k] > 0) {
            Frac t{-p[k], q[k]};
            if (fracless(t0, t)) t0 = t, c0 = k;
        } else {
            Frac t{p[k], -q[k]};
            if (fracless(t, t1)) t1 = t, c1 = k;
        }
    }
    if (fracless(t1, t0)) return false;
    WedgeClip& w = *out;
    w.t0 = t0;
    w.t1 = t1;
    w.c0 = c0;
    w.c1 = c1;
    w.sl = c0 < 0 ? l1 : lerpfrac(l1, l2, t0);
    w.sd = c0 < 0 ? d1 : lerpfrac(d1, d2, t0);
    w.el = c1 < 0 ? l2 : lerpfrac(l1, l2, t1);
    w.ed = c1 < 0 ? d2 : lerpfrac(d1, d2, t1);
    if (w.sd < 1) w.sd = 1;
    if (w.ed < 1) w.ed = 1;
    w.x1 = c0 == 0 ? 0 : projectcolumn(w.sl, w.sd, true);
    w.x2 = c1 == 1 ? view_width - 1 : projectcolumn(w.el, w.ed, false);
    return true;
}
