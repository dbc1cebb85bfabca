// Internals shared by the files of the SDL2 form.
#pragma once

#include <SDL2/SDL.h>

#include "platform/form.h"

int sdlkeycode(SDL_Scancode sc); // PC scan code (0x80 set for extended keys), 0 for none
// Has SDL make its contexts with the driver library the table was loaded from; 0 or -1.
int sdlglload(const char* library);
int sdlglstart(SDL_Window* window); // makes a context current and reads its capabilities; 0 or -1
void sdlglstop();
// Converts a w x h frame through the 256-entry pixel map into dw x dh pixels of the given
// size in bytes (2, 3 or 4) at dest, scaling by nearest neighbour.
void sdlscaleframe(const uint8* frame, int32 pitch, int32 w, int32 h, const uint32* map, uint8* dest,
                   int32 destpitch, int32 dw, int32 dh, int bytes);
// The window the form shows into (null before the first mode switch); for tests.
SDL_Window* sdlwindow();
// The hints set before SDL's video starts, by whichever of the form and the start-up window
// starts it first.
void sdlvideohints();

// The start-up window (startwindow_sdl.cpp): whether an event belongs to it (also after it has
// gone), and its handling of one, 1 when it took the event.
int sdlstartupowns(const SDL_Event& e);
int sdlstartupevent(const SDL_Event& e);
SDL_Window* sdlstartupwindow(); // null when it is not open; for tests
