// The game started in-process on a real display for the OpenGL tests: nukeland with the
// generated art, the player placed by hand, frames composed by drawframe and taken with the F12
// key, read back by ImageMagick.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/world/world.h"

// The game's data, the engine on SDL (x11 when DISPLAY is set, else the offscreen driver) and
// the map; false when the data is missing. Once per process.
bool glgamestart();
// Whether a deep mode with an OpenGL context can be had here. The test is skipped with a
// message when not, or fails when KOLTA_REQUIRE_GL is set (CI has OpenGL).
bool glgameopengl();

// The game's video mode (through changevideomode) with the view laid out again; 0 or -1.
int glgamemode(int32 width, int32 height, int32 bpp);

struct Place {
    int32 x, y, z, angle, horizon;
    uint8 view_mode; // 3 the 3D view, 2 the maps, 1 3D with the line map
};
// Puts the player there (no motion to interpolate).
void glgameplace(const Place& p);

struct Shot {
    int32 width = 0, height = 0;
    std::vector<uint8_t> rgb; // rows top first
    bool ok() const { return width > 0 && !rgb.empty(); }
};
// Draws frames of the player's view with F12 pressed in the first and returns the screenshot
// the game saved (the working directory is a temporary one).
Shot glgameshot();
// Share of pixels of a within `tolerance` (every channel) of b's pixel at the same place; 0 when
// the shots differ in size or are empty.
double agreement(const Shot& a, const Shot& b, int tolerance);
// Writes a shot as PNG into KOLTA_GLGAME_PNG (a directory) when that is set, for looking at.
void glgamepng(const Shot& s, const std::string& name);
// A file as RGB through ImageMagick (empty when it cannot be read).
Shot magickread(const std::string& file);
