// Pixel art toolkit for the tile makers: a canvas of palette indices, tileable value noise,
// ramp colours with ordered dithering, embossed height lighting and simple shapes.
// Integer arithmetic throughout, so every compiler draws the same bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/gen/content/content.h"

// Ramp bases of the palette.
enum {
    R_GREY = 0,
    R_RED = 32,
    R_BLUE = 64,
    R_GOLD = 96,
    R_BROWN = 128,
    R_VIOLET = 160,
    R_GREEN = 192,
    R_STEEL = 224,
};
const uint8_t CLEAR = 255; // transparent texel

struct Canvas {
    int w = 0, h = 0;
    std::vector<uint8_t> px; // row-major while drawing
    Canvas() = default;
    Canvas(int w_, int h_, uint8_t fill = CLEAR) : w(w_), h(h_), px(size_t(w_) * h_, fill) {}
    uint8_t get(int x, int y) const { return px[size_t(y) * w + x]; }
    uint8_t getwrap(int x, int y) const { return px[size_t(((y % h) + h) % h) * w + ((x % w) + w) % w]; }
    void set(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * w + x] = c;
    }
};

// Material surface: per pixel a ramp, a brightness (0..511 = 16ths of a ramp step) and a
// height used for lighting. `finish` lights it from the upper left and dithers into the ramps.
struct Surface {
    int w, h;
    std::vector<uint8_t> ramp;
    std::vector<int> level, height;
    Surface(int w_, int h_, uint8_t r, int lv)
        : w(w_), h(h_), ramp(size_t(w_) * h_, r), level(size_t(w_) * h_, lv), height(size_t(w_) * h_, 0) {}
    size_t at(int x, int y) const { return size_t(((y % h) + h) % h) * w + ((x % w) + w) % w; }
};
// light: emboss strength in 1/16 (height differences times light/16 are added to the level).
Canvas finish(const Surface& s, int light, bool wrap = true);

uint32_t hash3(int x, int y, uint32_t seed);
// Smooth value noise 0..255 with lattice spacing `cell`, wrapping every `period` cells so
// that a texture of period * cell pixels tiles.
int valuenoise(int x, int y, int cell, int periodx, int periody, uint32_t seed);
// Sum of octaves from `cell` down, weights halving; result 0..255; tiles over w x h.
int fbm(int x, int y, int w, int h, int cell, int octaves, uint32_t seed);

// Palette index of ramp at brightness level (16ths of a step), ordered-dithered at (x, y).
uint8_t rampdither(int ramp, int level, int x, int y);
uint8_t rampat(int ramp, int step); // step 0..31 clamped, never 255

void fillrect(Canvas& c, int x0, int y0, int x1, int y1, uint8_t col); // inclusive
void line(Canvas& c, int x0, int y0, int x1, int y1, uint8_t col);
// Filled ellipse lit as a dome: shade from the upper left, levels lo..hi of ramp.
void dome(Canvas& c, int cx, int cy, int rx, int ry, int ramp, int lo, int hi);
void disc(Canvas& c, int cx, int cy, int rx, int ry, uint8_t col);
// A copy with n transparent pixels added on every side (room for an outline); sprites that
// stand on the floor keep their bottom row.
Canvas pad(const Canvas& c, int n, bool bottom = true);
// Darkest-neighbour outline around every opaque pixel (one pixel, into transparent space).
void outline(Canvas& c, uint8_t col);
// Text in the 8x8 font; returns the width drawn. scale 1 or 2.
int drawtext(Canvas& c, int x, int y, const char* s, uint8_t col, int scale = 1);
const uint8_t* fontglyph(int ch); // 8 rows, bit 7 leftmost

GenTile totile(int number, const Canvas& c, int32_t anim = 0);
int32_t animword(int frames_minus1, int kind, int xoff, int yoff, int speed);
