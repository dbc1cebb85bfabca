// The polygonal renderer as the engine sees it: the records it registers for the software modes
// and the OpenGL mode, its entry points, and the drawing target the forms draw into.
#pragma once

#include "engine/render/render.h"

// Registers the software forms for render modes 1 and 2.
void polyregister();
// Registers the OpenGL form for render mode 3.
void polyglregister();

// Draws the world for the camera renderscene set up and fills the frame's lists.
void renderscenepoly();
// One render sprite (face, wall or floor sprite) and one masked wall (an index into
// masked_walls), hidden by the world's depth.
void polysprite(int index);
void polymaskedwall(int index);
// A screen sprite: x, y and zoom in 16.16, the clip rectangle inclusive; identity selects the
// screen sprite's model state (0..255).
void polyscreensprite(int32 x, int32 y, int32 zoom, int32 angle, int tile, int32 shade, int palette,
                      int32 flags, int32 clip_x1, int32 clip_y1, int32 clip_x2, int32 clip_y2,
                      int32 identity);

// poly_target for the view window of the locked frame; false when there is nothing to draw into.
bool polytargetview();
