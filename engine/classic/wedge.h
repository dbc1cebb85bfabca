// Clipping of a segment given in view space (lateral offset, depth) to the view wedge and the
// near depth, and its projection to screen columns: shared by walls and wall-aligned sprites.
// Internal to the classic renderer.
#pragma once

#include "engine/world/world.h"

struct Frac {
    int64 num, den; // den > 0
};

bool fracless(Frac a, Frac b);
// a + (b - a) * t, exact to the truncation.
int64 lerpfrac(int64 a, int64 b, Frac t);
// The screen column where a point at (lat, depth) starts (or ends) a span, within -1..view_width-1.
int32 projectcolumn(int64 lat, int64 depth, bool start);

struct WedgeClip {
    Frac t0, t1;  // kept part of the segment, 0..1
    int c0, c1;   // which constraint cut each end: -1 none, 0 left edge, 1 right edge, 2 near depth
    int64 sl, sd; // view-space start after the cut (depth at least 1)
    int64 el, ed; // view-space end after the cut (depth at least 1)
    int32 x1, x2; // columns before any caller adjustment
};

// False when nothing of the segment (l1, d1) -> (l2, d2) is in view.
bool wedgeclip(int64 l1, int64 d1, int64 l2, int64 d2, WedgeClip* out);
