// The view window's pixels in OpenGL, for effects the game works on the finished picture (the
// water reflection's flip): read back as RGB, and drawn back over the window.
#pragma once

#include <vector>

#include "engine/world/world.h"

// The view window as RGB rows, top row first (view_width x view_height); false when no OpenGL
// frame is being drawn.
bool glviewread(std::vector<uint8>& rgb);
// Draws view_width x view_height RGB rows (top row first) over the view window.
void glviewwrite(const uint8* rgb);
// The texture is deleted (with the context's reset) or only forgotten (no context left).
void glpixelsforget();
void glpixelsdrop();
