// Scan conversion of the software forms: a polygon is cut to the view rectangle, each row takes
// the x of its two chains at the row's centre (rounded), and the span between goes to a filler.
// Edges are always evaluated from their upper end, so two polygons sharing an edge meet without
// a gap or an overlap.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/poly/raster.h"

namespace {

std::vector<int32> chain_a, chain_b, column_top;

// The point where the edge p-q meets the line where axis coordinate equals c; the ends are put
// in a fixed order first, so the shared edge of two polygons is cut at the same point.
void cutedge(double px, double py, double qx, double qy, bool on_x, double c, double& ox, double& oy) {
    if (px > qx || (px == qx && py > qy)) {
        std::swap(px, qx);
        std::swap(py, qy);
    }
    if (on_x) {
        const double t = (c - px) / (qx - px);
        ox = c;
        oy = py + t * (qy - py);
    } else {
        const double t = (c - py) / (qy - py);
        ox = px + t * (qx - px);
        oy = c;
    }
}

// One Sutherland-Hodgman pass: keeps the side where sign * (coordinate - c) >= 0.
int clipside(const double* xs, const double* ys, int n, bool on_x, double c, double sign, double* ox,
             double* oy) {
    int m = 0;
    for (int i = 0; i < n; i++) {
        const int j = i + 1 < n ? i + 1 : 0;
        const double ci = on_x ? xs[i] : ys[i], cj = on_x ? xs[j] : ys[j];
        const bool in_i = sign * (ci - c) >= 0, in_j = sign * (cj - c) >= 0;
        // A convex polygon gains at most one point per pass; anything else is cut short.
        if (m + 2 > POLY_CLIPPED_LIMIT) break;
        if (in_i) {
            ox[m] = xs[i];
            oy[m] = ys[i];
            m++;
        }
        if (in_i != in_j) {
            cutedge(xs[i], ys[i], xs[j], ys[j], on_x, c, ox[m], oy[m]);
            m++;
        }
    }
    return m;
}

void edgefill(std::vector<int32>& out, double px, double py, double qx, double qy, int32 r0, int32 r1,
              int32 width) {
    if (py == qy) return;
    if (py > qy) {
        std::swap(px, qx);
        std::swap(py, qy);
    }
    int32 rs = (int32)std::ceil(py - 0.5), re = (int32)std::ceil(qy - 0.5);
    if (rs < r0) rs = r0;
    if (re > r1) re = r1;
    const double slope = (qx - px) / (qy - py);
    int32* o = out.data();
    for (int32 r = rs; r < re; r++) {
        // Rounded to the nearest pixel edge: the truncation of a value kept at or above 0.
        const double x = px + (r + 0.5 - py) * slope + 0.5;
        o[r] = x >= 0 ? (x < width ? (int32)x : width) : 0;
    }
}

} // namespace

int cliprect(const double* xs, const double* ys, int count, double width, double height, double* ox,
             double* oy) {
    double ax[POLY_CLIPPED_LIMIT], ay[POLY_CLIPPED_LIMIT];
    bool inside = true;
    for (int i = 0; i < count && inside; i++)
        inside = xs[i] >= 0 && xs[i] <= width && ys[i] >= 0 && ys[i] <= height;
    if (inside) {
        for (int i = 0; i < count; i++) ox[i] = xs[i], oy[i] = ys[i];
        return count;
    }
    int n = clipside(xs, ys, count, true, 0, 1, ax, ay);
    n = clipside(ax, ay, n, true, width, -1, ox, oy);
    n = clipside(ox, oy, n, false, 0, 1, ax, ay);
    return clipside(ax, ay, n, false, height, -1, ox, oy);
}

namespace {

// Rows r0 .. r1 - 1 of the polygon (inside the view) that lie in [lo, hi), both chains' x per row;
// false when there are none.
bool chains(const double* cx, const double* cy, int n, int32 width, int32 height, int32 lo, int32 hi,
            int32& r0, int32& r1) {
    int top = 0, bottom = 0;
    for (int i = 1; i < n; i++) {
        if (cy[i] < cy[top]) top = i;
        if (cy[i] > cy[bottom]) bottom = i;
    }
    r0 = (int32)std::ceil(cy[top] - 0.5);
    r1 = (int32)std::ceil(cy[bottom] - 0.5);
    if (r0 < lo) r0 = lo;
    if (r1 > hi) r1 = hi;
    if (r0 < 0) r0 = 0;
    if (r1 > height) r1 = height;
    if (r0 >= r1) return false;
    if ((int32)chain_a.size() < height) {
        chain_a.resize(height);
        chain_b.resize(height);
    }
    for (int32 r = r0; r < r1; r++) chain_a[r] = chain_b[r] = 0;
    for (int i = top; i != bottom;) {
        const int j = i + 1 < n ? i + 1 : 0;
        edgefill(chain_a, cx[i], cy[i], cx[j], cy[j], r0, r1, width);
        i = j;
    }
    for (int i = top; i != bottom;) {
        const int j = i > 0 ? i - 1 : n - 1;
        edgefill(chain_b, cx[i], cy[i], cx[j], cy[j], r0, r1, width);
        i = j;
    }
    return true;
}

} // namespace

void scanpolygon(const double* xs, const double* ys, int count, int32 width, int32 height, SpanFn fn,
                 ColumnFn cfn, const SpanJob& job) {
    if (count < 3 || count > POLY_CLIPPED_LIMIT || width <= 0 || height <= 0) return;
    double cx[POLY_CLIPPED_LIMIT], cy[POLY_CLIPPED_LIMIT];
    const int n = cliprect(xs, ys, count, width, height, cx, cy);
    if (n < 3) return;
    int32 r0, r1;
    if (!chains(cx, cy, n, width, height, 0, height, r0, r1)) return;
    if (!cfn) {
        for (int32 r = r0; r < r1; r++) {
            int32 a = chain_a[r], b = chain_b[r];
            if (a > b) std::swap(a, b);
            if (a < b) fn(job, r, a, b);
        }
        return;
    }
    // The same pixels by columns: going down the rows, the columns a row's span gains over the
    // previous one start there, and those it loses end there and are filled.
    if ((int32)column_top.size() < width) column_top.resize(width);
    int32 pl = 0, pr = 0;
    for (int32 r = r0; r <= r1; r++) {
        int32 a = 0, b = 0;
        if (r < r1) {
            a = std::min(chain_a[r], chain_b[r]);
            b = std::max(chain_a[r], chain_b[r]);
            if (a >= b) a = b = 0;
        }
        for (int32 x = pl, e = std::min(pr, a); x < e; x++) cfn(job, x, column_top[x], r);
        for (int32 x = std::max(pl, b); x < pr; x++) cfn(job, x, column_top[x], r);
        for (int32 x = a, e = std::min(b, pl); x < e; x++) column_top[x] = r;
        for (int32 x = std::max(a, pr); x < b; x++) column_top[x] = r;
        pl = a, pr = b;
    }
    if (!job.column_depth) return;
    for (int32 r = r0; r < r1; r++) {
        const int32 a = std::min(chain_a[r], chain_b[r]), b = std::max(chain_a[r], chain_b[r]);
        if (a < b)
            depthcopy(job.depth_row0 + (intptr_t)r * job.pitch + a, job.column_depth + a, b - a, job.bias);
    }
}

void scanrange(const double* xs, const double* ys, int count, int32 width, int32 height, int32 x0, int32 y0,
               int32 x1, int32 y1, SpanFn fn, const SpanJob& job) {
    if (count < 3 || width <= 0 || height <= 0) return;
    int32 r0, r1;
    if (!chains(xs, ys, count, width, height, y0, y1, r0, r1)) return;
    for (int32 r = r0; r < r1; r++) {
        int32 a = std::min(chain_a[r], chain_b[r]), b = std::max(chain_a[r], chain_b[r]);
        if (a < x0) a = x0;
        if (b > x1) b = x1;
        if (a < b) fn(job, r, a, b);
    }
}
