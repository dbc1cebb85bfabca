// The visible-span list: seeding from the view polygon, splitting, the visibility query, and
// painting an edge, which emits the polygons between the edge and the open region's boundary
// and moves that boundary. Boundaries moved by one paint share a tag, so their trapezoids merge
// back into one afterwards.
#include "engine/poly/visible.h"

#include <algorithm>
#include <cmath>

#include "engine/poly/poly.h"

// Nodes in use form a ring through node 0, so linking and unlinking need no special case at either
// end. Unused nodes are chained through next alone.
VisibleSpan visible_spans[VISIBLE_SPAN_LIMIT];
int32 visible_free = -1;
int32 paint_counter;
int32 paint_method;

namespace {

// Tags of the seeding are node numbers; paints count on from here.
constexpr int32 FIRST_PAINT = VISIBLE_SPAN_LIMIT;
// A line within this distance of a boundary counts as lying on it, so small rounding differences
// do not leave slivers open.
constexpr double TOLERANCE = 0.01;

VisibleSpan* const S = visible_spans;

inline double rightx(const VisibleSpan& s) {
    return S[s.next].x;
}

void freelistfrom(int first) {
    visible_free = first < VISIBLE_SPAN_LIMIT ? first : -1;
    for (int i = first; i < VISIBLE_SPAN_LIMIT; i++) S[i].next = i + 1 < VISIBLE_SPAN_LIMIT ? i + 1 : -1;
}

// With the head linked to itself every walk over the list stops at once, so nothing counts as
// visible and nothing is painted until nodes are linked in.
void emptylist() {
    S[0] = VisibleSpan{};
    S[0].next = S[0].prev = 0;
    S[0].top_tag = S[0].bottom_tag = -1;
    S[0].cut = -1;
    freelistfrom(1);
    paint_counter = FIRST_PAINT;
}

// Lowest and highest y of a convex polygon on the vertical line at x.
void extent(const double* xs, const double* ys, int n, double x, double& top, double& bottom) {
    // The reversed infinities survive when no polygon edge spans x; callers detect that by testing
    // top <= bottom.
    top = INFINITY;
    bottom = -INFINITY;
    for (int i = 0; i < n; i++) {
        const int j = i + 1 < n ? i + 1 : 0;
        const double ax = xs[i], ay = ys[i], bx = xs[j], by = ys[j];
        if (x < std::min(ax, bx) || x > std::max(ax, bx)) continue;
        // A vertical edge has no single y at x and would divide by zero below, so both of its ends
        // count.
        if (ax == bx) {
            top = std::min({top, ay, by});
            bottom = std::max({bottom, ay, by});
            continue;
        }
        const double y = ay + (x - ax) * (by - ay) / (bx - ax);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
}

// The neighbours are joined first, because next is then reused as the link of the free chain.
void unlink(int i) {
    S[S[i].prev].next = S[i].next;
    S[S[i].next].prev = S[i].prev;
    S[i].next = visible_free;
    visible_free = i;
}

void emit4(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
    const double xs[4] = {ax, bx, cx, dx}, ys[4] = {ay, by, cy, dy};
    emitpolygon(xs, ys, 4, paint_method);
}

void emit3(double ax, double ay, double bx, double by, double cx, double cy) {
    const double xs[3] = {ax, bx, cx}, ys[3] = {ay, by, cy};
    emitpolygon(xs, ys, 3, paint_method);
}

inline double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

// Where the edge (ex0, ey0)-(ex1, ey1) crosses the line (ax, ay)-(bx, by); false when parallel or
// outside the edge.
bool crossing(double ex0, double ey0, double ex1, double ey1, double ax, double ay, double bx, double by,
              double& x) {
    // Setting ey0 + (x - ex0) * se equal to ay + (x - ax) * sb and solving for x gives the formula
    // below. A vertical line has no finite slope and is rejected before x is written.
    const double se = (ey1 - ey0) / (ex1 - ex0), sb = (by - ay) / (bx - ax);
    if (se == sb || !std::isfinite(se) || !std::isfinite(sb)) return false;
    x = (ay - ey0 + ex0 * se - ax * sb) / (se - sb);
    const double t = (x - ex0) / (ex1 - ex0);
    return t >= 0 && t <= 1;
}

} // namespace

// Cuts the polygon at each distinct vertex x, so that between two cuts its upper and lower
// boundaries are straight. A triangle with x values 0, 100 and 200 gives node 1 at 0, node 2 at
// 100 and 200 in the head; free nodes then start at 3.
void initvisible(const double* xs, const double* ys, int n) {
    emptylist();
    if (!xs || !ys || n < 3 || n > 64) return;
    for (int i = 0; i < n; i++)
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i]) || std::fabs(xs[i]) > 1e30 ||
            std::fabs(ys[i]) > 1e30)
            return;
    double bx[64];
    for (int i = 0; i < n; i++) bx[i] = xs[i];
    std::sort(bx, bx + n);
    const int m = (int)(std::unique(bx, bx + n) - bx);
    if (m < 2) return;
    // One node per vertex x but the last, whose x closes the list (the head's x).
    int prev = 0;
    for (int k = 0; k + 1 < m; k++) {
        const int i = k + 1;
        VisibleSpan& s = S[i];
        double top, bottom;
        extent(xs, ys, n, bx[k], top, bottom);
        if (!(top <= bottom)) top = bottom = 0;
        s.x = (float)bx[k];
        s.top_left = (float)top;
        s.bottom_left = (float)bottom;
        s.prev = prev;
        s.cut = -1;
        // A separate tag per node keeps seeded trapezoids from merging with each other, since the
        // boundary can bend where they meet.
        s.top_tag = s.bottom_tag = i;
        S[prev].next = i;
        prev = i;
    }
    S[prev].next = 0;
    S[0].prev = prev;
    S[0].x = (float)bx[m - 1];
    double top, bottom;
    extent(xs, ys, n, bx[m - 1], top, bottom);
    if (!(top <= bottom)) top = bottom = 0;
    // Right heights are copied from the next node's left ones, so neighbours meet without a step;
    // the last node takes those measured at the head's x.
    for (int i = S[0].next; i != 0; i = S[i].next) {
        const int j = S[i].next;
        S[i].top_right = j ? S[j].top_left : (float)top;
        S[i].bottom_right = j ? S[j].bottom_left : (float)bottom;
    }
    freelistfrom(m);
}

// The copy keeps x, heights and tags, so both nodes describe the same trapezoid until the caller
// sets the new x and the heights at the cut. Splitting the last node also works: its next is the
// head, whose prev becomes the copy.
int spansplit(int node) {
    const int k = visible_free;
    if (k < 0 || node < 0 || node >= VISIBLE_SPAN_LIMIT) return -1;
    visible_free = S[k].next;
    S[k] = S[node];
    S[k].prev = node;
    S[k].next = S[node].next;
    S[S[node].next].prev = k;
    S[node].next = k;
    return k;
}

// Stops early because the list is ordered by x. Touching is not overlap: an open trapezoid from 0
// to 100 gives 0 for a query from 100 to 200.
int spanvisible(double x0, double x1) {
    for (int i = S[0].next; i != 0; i = S[i].next) {
        if (S[i].x >= x1) break;
        if (rightx(S[i]) > x0 && S[i].top_tag >= 0) return 1;
    }
    return 0;
}

// Each open trapezoid that the line overlaps in x is cut where the line starts, ends or crosses a
// boundary. Each piece is then classified by where the line passes at its two sides, emitted and
// shrunk. A final sweep closes and merges.
void paintedge(double x0, double y0, double x1, double y1) {
    if (!(x0 != x1) || !std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
        return;
    // Node positions are single precision; so are the edge's ends, so that a cut made at an end
    // lies exactly there.
    x0 = (float)x0;
    x1 = (float)x1;
    // Two different doubles can round to the same float, which would make the slope divide by
    // zero.
    if (!(x0 != x1)) return;
    const bool floor_edge = x0 < x1;
    if (floor_edge) {
        // Screen y grows downward, so this lifts a floor line slightly. After a ceiling painted to
        // y 100, a floor along the same line runs at 99.99, counts as on the upper boundary and
        // closes the region.
        y0 -= TOLERANCE;
        y1 -= TOLERANCE;
    } else {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const double slope = (y1 - y0) / (x1 - x0);
    // The edge's y at x, rounded as the boundaries store it.
    auto e = [&](double x) { return (double)(float)(y0 + (x - x0) * slope); };
    const int32 tag = paint_counter;

    for (int i = S[0].next; i != 0;) {
        // Taken before any split, so the pieces of node i are exactly those from i up to here. For
        // the last node this is the head, whose x is the right end.
        const int after = S[i].next;
        const double xl = S[i].x, xr = S[after].x;
        if (xl >= x1) break;
        if (xr <= x0 || S[i].top_tag < 1 || !(xr > xl)) {
            i = after;
            continue;
        }
        // Corners of the uncut trapezoid: every cut interpolates on these lines, even after a
        // split has changed node i.
        const double tl = S[i].top_left, tr = S[i].top_right, bl = S[i].bottom_left, br = S[i].bottom_right;
        auto top = [&](double x) { return (double)(float)lerp(tl, tr, (x - xl) / (xr - xl)); };
        auto bottom = [&](double x) { return (double)(float)lerp(bl, br, (x - xl) / (xr - xl)); };

        double cx[4];
        int ct[4], nc = 0;
        // An end of the line needs a cut only if painting would begin or stop there; a floor line
        // still below the lower boundary paints nothing at that x.
        auto painting_side = [&](double x) { return floor_edge ? e(x) < bottom(x) : e(x) > top(x); };
        if (x0 > xl && x0 < xr && painting_side(x0)) cx[nc] = x0, ct[nc++] = -1;
        double xu = 0, xb = 0;
        const bool cu = crossing(x0, y0, x1, y1, xl, tl, xr, tr, xu) && xu > xl && xu < xr;
        const bool cb = crossing(x0, y0, x1, y1, xl, bl, xr, br, xb) && xb > xl && xb < xr;
        // Cuts must be listed left to right, because the loop below always splits the rightmost
        // piece.
        if (cu && cb && xu > xb) {
            cx[nc] = xb, ct[nc++] = 1;
            cx[nc] = xu, ct[nc++] = 0;
        } else {
            if (cu) cx[nc] = xu, ct[nc++] = 0;
            if (cb) cx[nc] = xb, ct[nc++] = 1;
        }
        if (x1 > xl && x1 < xr && painting_side(x1)) cx[nc] = x1, ct[nc++] = -1;
        S[i].cut = -1;
        // The last piece reads this flag for its right side, so a value left by an earlier paint
        // must not remain.
        S[after].cut = -1;

        // Split at each cut, left to right; with no free node left the split is skipped.
        int piece = i;
        double last = xl;
        for (int c = 0; c < nc; c++) {
            const double at = (float)cx[c];
            // Rounding to float can put a cut on the previous one or on the right end; splitting
            // there would make a piece of no width.
            if (!(at > last) || !(at < xr)) continue;
            const int k = spansplit(piece);
            if (k < 0) break;
            const float t = (float)top(at), b = (float)bottom(at);
            S[piece].top_right = t;
            S[piece].bottom_right = b;
            S[k].x = (float)at;
            S[k].top_left = t;
            S[k].bottom_left = b;
            S[k].cut = ct[c];
            piece = k;
            last = at;
        }

        // Paint every piece that lies within the edge.
        for (int p = i; p != after;) {
            VisibleSpan& s = S[p];
            const int q = s.next;
            const double pl = s.x, pr = S[q].x;
            // Pieces reaching beyond the line's ends stay untouched, including those whose cut was
            // left out above.
            if (pl >= x0 && pr <= x1 && pr > pl) {
                const double el = e(pl), er = e(pr);
                const double ptl = s.top_left, ptr = s.top_right, pbl = s.bottom_left, pbr = s.bottom_right;
                // Gives 0 for a line at or above the upper boundary, 1 for between and 2 for at or
                // below the lower. A recorded crossing decides even if rounding misses the
                // tolerance, and a side where both boundaries meet counts as 1.
                auto side = [](double ev, double t, double b, int cut) {
                    const bool up = ev <= t + TOLERANCE || cut == 0;
                    const bool down = ev >= b - TOLERANCE || cut == 1;
                    return up && down ? 1 : up ? 0 : down ? 2 : 1;
                };
                // Left side plus three times right side. With upper boundary 0 and lower 100, a
                // line from y 40 to y 0 gives 1 + 3 * 0 = 1: a ceiling emits a triangle and its
                // upper left corner drops to 40.
                const int code = side(el, ptl, pbl, s.cut) + 3 * side(er, ptr, pbr, S[q].cut);
                if (!floor_edge) {
                    switch (code) {
                    case 1:
                    case 2:
                        emit3(pl, ptl, pr, ptr, pl, el);
                        s.top_left = (float)el;
                        s.top_tag = tag;
                        break;
                    case 3:
                    case 6:
                        emit3(pl, ptl, pr, ptr, pr, er);
                        s.top_right = (float)er;
                        s.top_tag = tag;
                        break;
                    case 4:
                    case 5:
                    case 7:
                        emit4(pl, ptl, pr, ptr, pr, er, pl, el);
                        s.top_left = (float)el;
                        s.top_right = (float)er;
                        s.top_tag = tag;
                        break;
                    case 8:
                        // The line lies at or below the lower boundary on both sides, so the
                        // ceiling fills the whole piece and closes it.
                        emit4(pl, ptl, pr, ptr, pr, pbr, pl, pbl);
                        s.top_tag = s.bottom_tag = -1;
                        break;
                    default: break;
                    }
                } else {
                    switch (code) {
                    case 0:
                        emit4(pl, ptl, pr, ptr, pr, pbr, pl, pbl);
                        s.top_tag = s.bottom_tag = -1;
                        break;
                    case 1:
                    case 3:
                    case 4:
                        emit4(pl, el, pr, er, pr, pbr, pl, pbl);
                        s.bottom_left = (float)el;
                        s.bottom_right = (float)er;
                        s.bottom_tag = tag;
                        break;
                    case 2:
                    case 5:
                        emit3(pl, pbl, pr, er, pr, pbr);
                        s.bottom_right = (float)er;
                        s.bottom_tag = tag;
                        break;
                    case 6:
                    case 7:
                        emit3(pl, el, pr, pbr, pl, pbl);
                        s.bottom_left = (float)el;
                        s.bottom_tag = tag;
                        break;
                    default: break;
                    }
                }
            }
            p = q;
        }
        i = after;
    }

    paint_counter++;
    for (int i = S[0].next; i != 0;) {
        VisibleSpan& s = S[i];
        // Closes what is left without height on both sides; a wedge still open on one side stays.
        if (s.top_tag >= 0 && s.top_left >= s.bottom_left && s.top_right >= s.bottom_right)
            s.top_tag = s.bottom_tag = -1;
        const int j = s.next;
        // Equal tags mean both boundaries continue on the same lines. If one paint tags only the
        // middle of a trapezoid 4096 and the next runs above all three parts, each gets 4097 and
        // they become one again. Staying on this node lets it absorb several neighbours.
        if (j != 0 && s.top_tag == S[j].top_tag && s.bottom_tag == S[j].bottom_tag) {
            s.top_right = S[j].top_right;
            s.bottom_right = S[j].bottom_right;
            unlink(j);
            continue;
        }
        i = j;
    }
}
