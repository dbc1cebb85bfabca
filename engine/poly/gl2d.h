// The OpenGL form's 2D drawing: clears, text from the font texture, lines.
#pragma once

#include "engine/world/world.h"

// The whole screen (whole 1, depths too) or the view window to a palette colour, then the
// periodic call.
void glclear(int32 colour, int32 whole);
void gltext(int32 x, int32 y, int32 colour, int32 background, const char* text, int32 small, int32 scale);
// Darkens a screen rectangle (inclusive corners) as the shade table would.
void glshade(int32 x1, int32 y1, int32 x2, int32 y2, int32 shade);
// End points in 20.12 screen pixels, clipped to the view window.
void glline(int32 x1, int32 y1, int32 x2, int32 y2, int32 colour);
// The font texture is deleted (glfontforget) or, its context gone, only forgotten (glfontdrop);
// the next text makes it again.
void glfontforget();
void glfontdrop();
