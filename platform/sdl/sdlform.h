// Internals shared by the files of the SDL2 form.
#pragma once

#include <SDL2/SDL.h>

#include "platform/form.h"

int sdlkeycode(SDL_Scancode sc);    // PC scan code (0x80 set for extended keys), 0 for none
int sdlglstart(SDL_Window* window); // makes a context current and reads its capabilities; 0 or -1
void sdlglstop();
// The window the form shows into (null before the first mode switch); for tests.
SDL_Window* sdlwindow();
