// The OpenGL renderer's settings: the texture group of console variables and commands (filtering,
// anisotropy, compression, the texture size limit, alpha testing, models, replacement images,
// red-blue views), and the engine group's "glinfo" and "dumpbuildinfo".
#pragma once

#include "engine/world/world.h"

// Settings (console variables and commands of the texture group).
extern int32 gltexture_filter;     // 0..5, initially 3
extern int32 gltexture_anisotropy; // initially 1; below 1 means the driver's maximum
extern int32 glusetexcompr;        // compressed internal formats where the driver has them
extern int32 gltexturemaxsize;     // size limit exponent; 0 or below: asked of the driver, stored back
extern int32 usehightile;          // replacement images and skyboxes
extern int32 usegoodalpha;         // masked texels pass from alpha 0 instead of 0.32
extern int32 usemodels;            // models for sprites and screen tiles
extern int32 glredbluemode;        // red-blue stereo views

// Registers the texture group (engine start-up), and the engine group (at process start): the
// render-mode switch, the build and OpenGL information, the capture format and the voxel
// switches.
void texturesettingsregister();
void enginecommandsregister();
// Hands an extension list to `line` two names at a time, as "glinfo" prints it.
void glextensionlines(const char* list, void (*line)(const char* text));
