// Drawing the start-up window into plain 32-bit pixels (0x00RRGGBB), without a window system:
// the SDL form shows the result, tests look at it directly.
#pragma once

#include <cstddef>

#include "platform/startform.h"

struct PaintTarget {
    uint32* px; // row-major, w pixels a row
    int32 w, h;
};

// Drawing is kept inside [x0, x1) x [y0, y1) and the target.
struct PaintClip {
    int32 x0, y0, x1, y1;
};

inline void paintpixel(PaintTarget& t, int32 x, int32 y, uint32 colour, const PaintClip& c) {
    if (x < c.x0 || y < c.y0 || x >= c.x1 || y >= c.y1 || x < 0 || y < 0 || x >= t.w || y >= t.h) return;
    t.px[(size_t)y * (size_t)t.w + (size_t)x] = colour;
}

// The font: glyphs of FONT_ROWS rows start FONT_TOP rows into a text row of STARTUP_LINE_HEIGHT;
// the first FONT_BASELINE of them stand above the baseline.
constexpr int FONT_ROWS = 9;
constexpr int FONT_TOP = 3;
constexpr int FONT_BASELINE = 7;
int32 fontcharwidth(int c);
// Width of a text in pixels; with mnemonics set, '&' marks the next letter and takes no room.
int32 fonttextwidth(const char* text, int mnemonics);
// Draws a text row with its top at y; a mnemonic letter is underlined. Returns the x after it.
int32 fontdraw(PaintTarget& t, int32 x, int32 y, const char* text, uint32 colour, const PaintClip& clip,
               int mnemonics);

// Where a control's text may go within its rectangle r (for a drop-down list, the chosen item's);
// text past it is cut off.
StartupRect painttextarea(DialogKind kind, const StartupRect& r);

// The whole start-up window as the state has it, into a target of its client size.
void startpaint(PaintTarget& t);
