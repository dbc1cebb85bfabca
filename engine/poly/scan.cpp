// Scan conversion of the software forms: a polygon is cut to the view rectangle, each row takes
// the x of its two chains at the row's centre (rounded), and the span between goes to a filler.
// Edges are always evaluated from their upper end, so two polygons sharing an edge meet without
// a gap or an overlap.
#include <cmath>
#include <vector>

#include "engine/poly/raster.h"

namespace {

std::vector<int32> chain_a, chain_b;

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
    for (int32 r = rs; r < re; r++) {
        double x = std::floor(px + (r + 0.5 - py) * slope + 0.5);
        if (!(x >= 0)) x = 0;
        if (x > width) x = width;
        out[r] = (int32)x;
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

void scanpolygon(const double* xs, const double* ys, int count, int32 width, int32 height, SpanFn fn,
                 const SpanJob& job) {
    if (count < 3 || count > POLY_VERTEX_LIMIT || width <= 0 || height <= 0) return;
    double cx[POLY_CLIPPED_LIMIT], cy[POLY_CLIPPED_LIMIT];
    const int n = cliprect(xs, ys, count, width, height, cx, cy);
    if (n < 3) return;
    int top = 0, bottom = 0;
    for (int i = 1; i < n; i++) {
        if (cy[i] < cy[top]) top = i;
        if (cy[i] > cy[bottom]) bottom = i;
    }
    int32 r0 = (int32)std::ceil(cy[top] - 0.5), r1 = (int32)std::ceil(cy[bottom] - 0.5);
    if (r0 < 0) r0 = 0;
    if (r1 > height) r1 = height;
    if (r0 >= r1) return;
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
    for (int32 r = r0; r < r1; r++) {
        int32 a = chain_a[r], b = chain_b[r];
        if (a > b) std::swap(a, b);
        if (a < b) fn(job, r, a, b);
    }
}
