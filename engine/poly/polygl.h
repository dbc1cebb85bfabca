// The polygonal renderer's OpenGL form: the frame's set-up and the switch to 2D drawing, the
// polygon submission emitpolygon hands over to, fog per sector, the red-blue views, and the
// pieces of OpenGL state it keeps track of, so that unchanged state is not set again (every
// change of state ends a batch of the driver's).
#pragma once

#include "engine/poly/poly.h"
#include "platform/gl.h"

// A context is current and the function table is loaded.
bool polyglready();

// Once per frame before any polygon of a scene: the red-blue switch, the 3D viewport with its
// projection (loaded again only when it changed), fog and the blend function.
void polyglprepare();
// The whole screen as a 2D target (pixel coordinates, top left origin), no depth testing,
// texturing or blending; the next 3D drawing loads its viewport again.
void polygl2d();
// The current scene's 3D viewport and projection again (sprites and masked walls).
void polygl3d();
// The whole screen with the projection screen sprites are drawn through, no depth or alpha
// testing.
void polyglscreen();
// Forgets every piece of state kept here (a new context, or state set behind its back).
void polyglforget();

// Fog for what lies in a sector: the colour of its floor palette, the density from its
// visibility; nothing while fog is off.
void polyglfog(int sector);
// Fog off around skies and on again; nothing while fog is off for the run.
void polyglfogenable(bool on);

// The world pass (depths always pass and are written, slightly farther) or the sprite pass
// (nearer or equal passes).
void polyglworldpass(bool world);
// Red-blue views: on odd frames the red view, on even ones the cyan view, each with its camera
// shift and viewport; the first frames after the switch clear the colour buffer.
void polyglredblue();

// Submits one polygon (untilted screen coordinates, clockwise on screen) with the current
// surface and mapping: the tile (valid, loaded when it can be), whether it has pixels, the
// method bits.
void polyglsubmit(const double* xs, const double* ys, int count, int method, int tile, bool pixels);

// State setters that skip unchanged values.
void glstatecap(GLenum cap, bool on);
void glstatetexture(uint32 name);
// A texture was bound behind the record's back (the texture cache making or filtering one).
void glstatetextureforget();
void glstatecolourmask(bool red, bool green, bool blue, bool alpha);
void glstatedepthfunc(GLenum func);
void glstatealpharef(float ref);
// Depths written at the far end (clearing the view window).
void glstatefardepth();
// The colour mask of the frame (red-blue views write only their channels into the 3D view).
void glstateframemask();
void glstateallmask();
