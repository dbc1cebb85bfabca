// Which frames of a model to show and where its vertices lie between them: the animation clock
// of a sprite's model, frame interpolation, and the shared vertex buffer of the drawing code.
#pragma once

#include "engine/poly/model/model.h"

// Sets m's current frame, next frame and fraction for a sprite showing `tile`, whose model
// record is *extra, at model clock `clock` (milliseconds). The tile's frame starts the first
// animation of the model's list that begins there; *extra keeps when that animation started.
void modelanimate(Model* m, int32 tile, SpriteExtra* extra, int32 clock);

// Interpolated model coordinates (x, y, z per vertex) between m's current and next frame at
// its fraction: an MD2 model's vertex_count vertices, or one MD3 surface's vertices.
void md2interpolate(const Model* m, float* out);
void md3interpolate(const Model* m, int surface, float* out);

// The vertex buffer, grown to model_vertex_max vertices of 3 floats: null when memory runs out.
float* modelvertexbuffer();
void modelvertexfree();
