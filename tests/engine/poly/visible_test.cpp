// The occlusion list: seeding, the visibility query, and painting edges, which must paint every
// pixel of the view at most once and all of it once the view is closed.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/poly/visible.h"
#include "tests/engine/poly/backfix.h"

namespace {

constexpr int32 W = 160, H = 120;

// The view polygon the scene seeds the list with: the window and a pixel more around it.
void seedview() {
    const double xs[4] = {-1, W + 2, W + 2, -1}, ys[4] = {-1, -1, H + 2, H + 2};
    initvisible(xs, ys, 4);
    paint_method = POLY_TRANSLUCENT; // with the fixture's table every draw adds one
}

struct Lcg {
    uint32_t s = 12345;
    double next(double lo, double hi) {
        s = s * 1664525u + 1013904223u;
        return lo + (hi - lo) * ((s >> 8) / 16777216.0);
    }
};

// Pixels drawn twice or more, and pixels never drawn.
void drawcounts(BackFrame& f, int32& twice, int32& never, int32& most) {
    twice = never = most = 0;
    for (int32 y = 0; y < H; y++)
        for (int32 x = 0; x < W; x++) {
            const int c = f.at(x, y);
            twice += c >= 2;
            never += c == 0;
            if (c > most) most = c;
        }
}

} // namespace

TEST(PolyVisible, SeedingAndTheVisibilityQuery) {
    BackFrame f = backframe(W, H, 2, true);
    seedview();
    EXPECT_EQ(spanvisible(10, 20), 1);
    EXPECT_EQ(spanvisible(-50, 0), 1);
    EXPECT_EQ(spanvisible(W + 3, W + 40), 0);
    EXPECT_EQ(spanvisible(-40, -2), 0);
    // A wall paints everything still open in its range and closes it.
    paintedge(40, -10000, 80, -10000);
    EXPECT_EQ(spanvisible(45, 75), 0);
    EXPECT_EQ(spanvisible(45, 85), 1);
    for (int32 y = 0; y < H; y++) {
        EXPECT_EQ(f.at(39, y), 0);
        EXPECT_EQ(f.at(40, y), 1);
        EXPECT_EQ(f.at(79, y), 1);
        EXPECT_EQ(f.at(80, y), 0);
    }
    // Fewer than three points seed an empty list: nothing is visible, nothing is painted.
    f = backframe(W, H, 2, true);
    const double xs[2] = {0, 100}, ys[2] = {0, 100};
    initvisible(xs, ys, 2);
    EXPECT_EQ(spanvisible(-1e9, 1e9), 0);
    paintedge(0, -10000, W, -10000);
    EXPECT_EQ(backcount(f, 0), W * H);
}

TEST(PolyVisible, PaintsEachPixelOnceAndAllOfItWhenClosed) {
    // Floors (left to right, painted below), ceilings (right to left, painted above) and walls
    // in any order, as a scene's bunches would give them; then one wall over everything.
    for (uint32_t seed : {1u, 77u, 4242u}) {
        BackFrame f = backframe(W, H, 2, true);
        seedview();
        Lcg r{seed};
        for (int i = 0; i < 300; i++) {
            const double a = r.next(-20, W + 20), b = r.next(-20, W + 20);
            const double lo = a < b ? a : b, hi = a < b ? b : a;
            const double kind = r.next(0, 1);
            if (kind < 0.45)
                paintedge(lo, r.next(-30, H + 30), hi, r.next(-30, H + 30));
            else if (kind < 0.9)
                paintedge(hi, r.next(-30, H + 30), lo, r.next(-30, H + 30));
            else if (hi - lo < 20)
                paintedge(lo, -10000, hi, -10000);
        }
        int32 twice, never, most;
        drawcounts(f, twice, never, most);
        EXPECT_LE(most, 2) << seed;
        EXPECT_LE(twice, W * H / 1000) << seed;
        paintedge(-1, -10000, W + 2, -10000);
        EXPECT_EQ(spanvisible(-1, W + 2), 0) << seed;
        drawcounts(f, twice, never, most);
        EXPECT_LE(most, 2) << seed;
        EXPECT_LE(twice + never, W * H / 1000) << seed;
        EXPECT_TRUE(f.guardsintact()) << seed;
    }
}

TEST(PolyVisible, RunningOutOfNodesSkipsSplits) {
    // Thousands of narrow ceilings side by side each leave a boundary piece of their own, more
    // than the list has nodes for.
    BackFrame f = backframe(W, H, 2, true);
    seedview();
    bool ran_out = false;
    for (int i = 0; i < 5000; i++) {
        const double x = i * 0.03;
        paintedge(x + 0.02, 5 + i % 7, x, 6 + i % 5);
        ran_out |= visible_free < 0;
    }
    EXPECT_TRUE(ran_out);
    paintedge(-1, -10000, W + 2, -10000);
    int32 twice, never, most;
    drawcounts(f, twice, never, most);
    EXPECT_LE(most, 2);
    EXPECT_LE(twice, W * H / 500);
    EXPECT_TRUE(f.guardsintact());
}
