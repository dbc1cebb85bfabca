// Sprites, voxel objects and masked walls of the classic renderer: the per-frame depth and
// screen position of each render sprite, their far-to-near order with its tie rules, the
// interleaving with masked walls, and the drawing of face, wall-aligned, floor-aligned and
// voxel sprites clipped by the walls drawn in front of them.
#pragma once

#include "engine/classic/scene.h"

// Renderer settings read here; plain values until the console registers them.
extern int32 usevoxels; // 1: tiles with a voxel model draw it in 8-bit modes
extern int32 novoxmips; // 1: always the full-detail voxel level

// Filled by rendermasks for each render sprite.
extern int32 sprite_depth[RENDER_SPRITE_LIMIT];
extern int32 sprite_screen_x[RENDER_SPRITE_LIMIT]; // 1/256 pixel

// The polygonal renderer's sprite drawing; drawrendersprite hands over to it outside mode 0.
extern void (*polysprite_hook)(int index);
// Mode 3 only: draws and removes the opaque sprites and masked walls that have replacement
// textures before the sorted drawing.
extern void (*polyopaquefirst_hook)();

// Steps 1 to 3 of the sprite pass on the render sprite list: depths and screen positions,
// near face sprites dropped, the list sorted far last with ties broken. rendermasks calls it.
void spritesort();
// Sorts and draws every render sprite and masked wall of the frame, consuming both lists.
void rendermasks();
// Draws one render sprite with clipping.
void drawrendersprite(int index);
// A voxel model at a position; tops and bottoms are the open rows of every view column.
void voxelmodeldraw(int32 x, int32 y, int32 z, int32 angle, int32 repeat_x, int32 repeat_y, int slot,
                    int32 shade, int palette, const int16* tops, const int16* bottoms);
