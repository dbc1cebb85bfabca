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
    bool shaded;         // opaque: pixels are shaded already (shades unused)
    uint8 flat_colour;   // flat-shaded forms
    int32 bias;          // added to the depth an opaque span stores
    int blend;           // 0..3
    bool test;           // compare with the stored depth before drawing
    bool write;          // store the depth
    uint8* frame_row0;   // pixel (0, 0) of the view
    int32* depth_row0;   // its depth
    int32 pitch;
    // Opaque columns leave their depth here (one per view column) for scanpolygon to store by rows.
    int32* column_depth;
};

// Fills pixels x0 .. x1 - 1 of row y (a span), or rows y0 .. y1 - 1 of column x (a column).
using SpanFn = void (*)(const SpanJob& job, int32 y, int32 x0, int32 x1);
using ColumnFn = void (*)(const SpanJob& job, int32 x, int32 y0, int32 y1);

// Picks the filler for a job (textured or flat, by blend and addressing).
SpanFn spanfiller(const SpanJob& job, bool textured);
// A textured job whose reciprocal depth and u do not change down a column (an upright wall seen
// level) is filled column by column: one reciprocal per column and one coordinate to step.
// Null when the job is not one.
ColumnFn columnfiller(const SpanJob& job, bool textured);

// Scan-converts a polygon given in view pixel coordinates (any orientation, convex), clipped to
// the width x height view first; the covered pixels of each row (each column with a column
// filler) go to the filler.
void scanpolygon(const double* xs, const double* ys, int count, int32 width, int32 height, SpanFn fn,
                 ColumnFn cfn, const SpanJob& job);

// Scan-converts a polygon already inside the width x height view, only over the rectangle
// [x0, x1) x [y0, y1), with the same pixels scanpolygon gives there.
void scanrange(const double* xs, const double* ys, int count, int32 width, int32 height, int32 x0, int32 y0,
               int32 x1, int32 y1, SpanFn fn, const SpanJob& job);

// World depths stored on demand: the world pass starts afresh, records its opaque polygons
// (inside the view, pixel centres folded into the plane; false when it must store them itself)
// and says where it wrote depths itself, and whatever reads depths first makes them stored over a
// rectangle of the view. A reader that only draws (and stores its depth) where it is not behind
// what is stored gives its reciprocal-depth plane as front: where it is nearer than all the
// world, the tile is cleared instead.
void depthdeferreset();
bool depthdefer(const double* xs, const double* ys, int n, const Plane& d, int32 bias);
void depthwritten(double x0, double y0, double x1, double y1);
void depthensure(double x0, double y0, double x1, double y1, const Plane* front);

// Stores the depths z + i sz (+ bias) of n pixels from zb.
void depthrun(int32* zb, int n, int32 z, int32 sz, int32 bias);
// The same, each kept only where it is nearer than what is stored.
void depthmerge(int32* zb, int n, int32 z, int32 sz, int32 bias);
// The same as depthrun for a row of depths given one per pixel.
void depthcopy(int32* zb, const int32* z, int n, int32 bias);

// Pre-shaded tiles: shadedreset starts a scene (tiles and palettes may have changed since the
// last); shadedtile gives the copy of a tile's texels through a shade row once that pair has been
// asked for at least as many pixels as it has texels in the scene, else null.
void shadedreset();
const uint8* shadedtile(const uint8* pixels, int32 texels, const uint8* shades, double wanted);

// Clips a polygon to the rectangle [0, width] x [0, height]; returns the new count (at most
// count + 4, written to ox, oy).
int cliprect(const double* xs, const double* ys, int count, double width, double height, double* ox,
             double* oy);
