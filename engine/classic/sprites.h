// Sprites, voxel objects and masked walls of the classic renderer: the drawing of face,
// wall-aligned, floor-aligned and voxel sprites clipped by the walls drawn in front of them.
// The order they are drawn in is rendermasks' (engine/render). Internal to the classic renderer.
#pragma once

#include "engine/classic/scene.h"

// Draws one render sprite with clipping.
void classicsprite(int index);
// A voxel model at a position; tops and bottoms are the open rows of every view column.
void voxelmodeldraw(int32 x, int32 y, int32 z, int32 angle, int32 repeat_x, int32 repeat_y, int slot,
                    int32 shade, int palette, const int16* tops, const int16* bottoms);
