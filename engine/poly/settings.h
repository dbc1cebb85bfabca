// The render-mode switch and its console command.
#pragma once

#include "engine/world/world.h"

// In an 8-bit video mode the mode becomes value clamped to 0..2, in a deeper one the OpenGL mode
// (which, while nothing serves it, leaves the mode as it was). Returns 0.
int setrendermode(int32 value);
int32 getrendermode();
// The name printed for a mode.
const char* rendermodename(int32 mode);
// Registers "setrendermode" with the console.
void rendercommandsregister();
