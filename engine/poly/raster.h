// Software rasterisation of the polygonal renderer: the planes a polygon's pixels sample, the
// per-polygon span job, the scan converter and the span fillers (the hot loops).
#pragma once

#include "engine/poly/poly.h"

// Largest vertex count emitpolygon accepts (more is refused), and the most a polygon can have
// after the four screen edges have cut it.
constexpr int POLY_VERTEX_LIMIT = 256;
constexpr int POLY_CLIPPED_LIMIT = POLY_VERTEX_LIMIT + 8;

// Depths are clamped below this, so that the opaque bias still fits.
constexpr int32 DEPTH_FAR = 0x7fff0000;
constexpr int32 DEPTH_BIAS = 16384;

// value(x, y) = a x + b y + c, at the centre of view pixel (x, y).
struct Plane {
    double a, b, c;
};

struct SpanJob {
    Plane d, u, v;
    const uint8* pixels; // column-major tile
    int32 width, height;
    int32 width_mask;    // power-of-two width (or clamped): the column mask; else -1
    int32 height_mask;   // power-of-two height: the row mask; else -1
    bool clamp_width;    // clamped non-power-of-two width: columns past the tile take its last
    int32 height_shift;  // log2 height when the height is a power of two
    const uint8* shades; // the shade row (256 entries) of the surface
    uint8 flat_colour;   // flat-shaded forms
    int32 bias;          // added to the depth an opaque span stores
    int blend;           // 0..3
    bool test;           // compare with the stored depth before drawing
    bool write;          // store the depth
    uint8* frame_row0;   // pixel (0, 0) of the view
    int32* depth_row0;   // its depth
    int32 pitch;
};

using SpanFn = void (*)(const SpanJob& job, int32 y, int32 x0, int32 x1);

// Picks the filler for a job (textured or flat, by blend and addressing).
SpanFn spanfiller(const SpanJob& job, bool textured);

// Scan-converts a polygon given in view pixel coordinates (any orientation, convex), clipped to
// the width x height view first; fn fills pixels x0 .. x1 - 1 of each covered row.
void scanpolygon(const double* xs, const double* ys, int count, int32 width, int32 height, SpanFn fn,
                 const SpanJob& job);

// Clips a polygon to the rectangle [0, width] x [0, height]; returns the new count (at most
// count + 4, written to ox, oy).
int cliprect(const double* xs, const double* ys, int count, double width, double height, double* ox,
             double* oy);
