// The polygonal renderer's back end: the per-frame projection constants, the current surface and
// its screen-to-texture mapping, polygon submission into the 8-bit frame with its depth buffer,
// the view roll and the clipped outline line.
#pragma once

#include "engine/world/world.h"

// Per-frame projection constants (untilted screen space: a level camera whose horizon is the
// middle row of the view; pitch and roll are applied inside emitpolygon).
struct PolyView {
    double half_width; // projection scale and screen x of the view centre
    double centre_y;   // screen y of the untilted horizon
    double pitch_sin, pitch_cos;
    double roll_cos, roll_sin;
    double vertex_scale; // 1 / (half_width * 1024)
};

// At untilted screen point (x, y): d = depth_dx x + depth_dy y + depth_0 (proportional to the
// reciprocal of the camera depth), u = (u_dx x + u_dy y + u_0) / d, v likewise, in texels.
struct PolyMapping {
    double depth_dx, depth_dy, depth_0;
    double u_dx, u_dy, u_0;
    double v_dx, v_dy, v_0;
};

// The surface the next polygon shows.
struct PolySurface {
    int16 tile;
    uint8 palette;
    int32 shade;      // below 0 counts as 0
    bool wrap_split;  // repeated non-power-of-two widths are split per repetition (hardware form)
    bool force_clamp; // fetch and draw the texture clamped
    int32 sky_face;   // 0, or 1..6 while a skybox face is drawn
};

// Method bits of emitpolygon.
constexpr int POLY_OPAQUE = 0;
constexpr int POLY_MASKED = 1;       // texel 255 is transparent
constexpr int POLY_TRANSLUCENT = 2;  // blended: table[frame * 256 + texel]
constexpr int POLY_TRANSREVERSE = 3; // blended: table[texel * 256 + frame]
constexpr int POLY_BLEND_MASK = 3;
constexpr int POLY_CLAMP = 4;

// Where the software forms draw: the frame buffer (the depth buffer is addressed by the pixel's
// offset from its start) and the view rectangle inside it.
struct PolyTarget {
    uint8* frame;
    int32 pitch;        // bytes per line
    int32 frame_height; // rows of the frame buffer
    int32 x1, y1;       // the view's top-left pixel in the frame
    int32 width, height;
    int32 mode;  // 1 flat-shaded, 2 textured; anything else draws nothing here
    bool world;  // the world pass: exact occlusion, so depth is written but not tested
    bool flat2d; // screen sprites: textured even in the flat-shaded mode, no depth at all
};

extern PolyView poly_view;
extern PolyMapping poly_mapping;
extern PolySurface poly_surface;
extern PolyTarget poly_target;
// The x vertex scale: vertex_scale, negated while a mirrored view is drawn.
extern double poly_xscale;
// The roll set by polyroll, in radians.
extern double poly_roll;

// Software depth buffer: one depth per frame-buffer byte (camera depth in 16.16), reallocated on a
// change of the frame's pitch or height, never cleared.
extern int32* depth_buffer;
extern int32 depth_pitch, depth_height;
// Makes the depth buffer fit the target's frame; false (with one message per failure) when it
// cannot be had, and then the software forms draw nothing.
bool depthbufferensure();
void depthbufferfree();

// Fills poly_view from the view size, the horizon row and the roll; mirror negates the roll's sine
// and the x vertex scale.
void polyviewcompute(int32 view_width, int32 view_height, int32 horizon_row, bool mirror);
// The view's roll, angle in 2048 units per turn (0 stores exactly 0).
void polyroll(int32 angle);

// Draws one convex polygon given clockwise on screen (untilted coordinates) with the current
// surface and mapping.
void emitpolygon(const double* xs, const double* ys, int count, int method);

// A one-pixel line of palette index colour, clipped to the view rectangle (view coordinates).
void drawclippedline(int32 x0, int32 y0, int32 x1, int32 y1, int32 colour);
