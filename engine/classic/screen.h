// The 2D layer of the classic renderer: screen sprites (placed, zoomed, rotated, clipped, and
// optionally kept across page flips), the two built-in bitmap fonts, clipped lines, the
// textured overhead map and the screen capture.
#pragma once

#include "engine/classic/view.h"
#include "engine/world/world.h"

// drawscreensprite flags.
constexpr uint8 SS_TRANSLUCENT = 1;
constexpr uint8 SS_SCALE320 = 2; // x, y and zoom in 320 x 200 units
constexpr uint8 SS_FLIPY = 4;
constexpr uint8 SS_WHOLESCREEN = 8; // with SS_SCALE320: the whole screen; always: no view columns
constexpr uint8 SS_TOPLEFT = 16;
constexpr uint8 SS_SOURCEFIRST = 32;
constexpr uint8 SS_OPAQUE = 64;
constexpr uint8 SS_PERMANENT = 128;

// Returns the queue tail after the call (the new entry sits just before it when one was queued).
int32 drawscreensprite(int32 x, int32 y, int32 zoom, int16 angle, int16 tile, int8 shade, uint8 palette,
                       uint8 flags, int32 x1, int32 y1, int32 x2, int32 y2);
// The drawing step alone, for a queued entry (presentframe redraws the permanent queue with it).
void drawqueuedsprite(const QueuedScreenSprite* entry);

// Fonts: 256 glyphs of 8 row bytes. Large: 8 wide, bit 7 leftmost. Small: 4 wide from bits 6..3,
// drawn from one pixel left of x.
struct FontTable {
    uint8 glyph[256][8];
};
extern const FontTable font_large;
extern const FontTable font_small;
// background -1 leaves the unset pixels alone; small 0 large font, 1 small font. Pixels off the
// screen are dropped.
void drawtext8(int32 x, int32 y, int32 colour, int32 background, const char* text, int32 small);
// End points in 20.12 screen pixels, clipped to the view window and its column bounds.
void drawline(int32 x1, int32 y1, int32 x2, int32 y2, int32 colour);

// Sectors whose floor the last drawoverheadmap filled.
extern uint8 map_visited[(SECTOR_LIMIT + 7) >> 3];
void drawoverheadmap(int32 cx, int32 cy, int32 zoom, int16 angle);

// The console overlay drawn by presentframe: registers the font hooks once, then draws.
void consoleoverlay();

// Screen capture: 0 selects TGA, anything else PCX.
extern int32 screencaptureformat;
extern int16 capture_counter;
// The file name for a counter value from a template such as "captxxxx.tga"; false when the
// template has no room (no '.', or fewer than four characters before it).
bool capturename(const char* templ, int32 number, int32 format, char* out, int outsize);
int capturescreen(const char* templ, uint8 option);
// PCX run-length encoding of one plane row; returns the bytes written to out (at most 2n + 1).
int32 pcxencoderow(const uint8* row, int32 n, uint8* out);
