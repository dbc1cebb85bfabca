// Helpers shared by the sprite and voxel drawing files of the classic renderer: the drawing
// state of the sprite being drawn, clipping against the drawn-wall list, and the shaded
// sprite column loop. Internal to the classic renderer.
#pragma once

#include "engine/classic/internal.h"
#include "engine/classic/sprites.h"

// State of the sprite being drawn, set by drawrendersprite.
struct SpriteDraw {
    int index;  // render sprite
    int tile;   // tile drawn (after animation), or the voxel slot for voxels
    int sector; // the sprite's sector, -1 when out of range
    const uint8* shades;
    int32 shade;
    int32 factor; // distance shading, scaled by the sector
    bool blend;   // translucent
};
extern SpriteDraw sprite_draw;

// Signed side of (px, py) against a wall's line: >= 0 in front (the wall's own sector side).
int64 wallside(int wall, int64 px, int64 py);

// Clips open rows tops/bottoms over columns x1..x2 by the drawn walls in front of a sprite at
// (px, py) with the given depth. Floor rule: a position on a wall's line counts as behind it
// only when that wall leads into the sprite's sector. False when every column is closed.
bool clipbydrawnwalls(int32 x1, int32 x2, int32 depth, int32 px, int32 py, bool floorrule, int16* tops,
                      int16* bottoms);

// One sprite column: rows [top, bottom) of screen column x show texture column texcol of the
// current tile, whose top edge lies at height ztop, with the given depth scale.
struct SpriteTexture {
    const uint8* pixels;
    int32 width, height;
    int32 shift;
    int32 repeat_y;
    int32 ztop;
    bool flipy;
};
void spritetexture(SpriteTexture& t, int tile, int32 repeat_y, int32 ztop, bool flipy);
void spritecolumn(const SpriteTexture& t, int32 x, int32 top, int32 bottom, int32 texcol, int32 scale);

void drawfacesprite(const Sprite& s);
void drawwallsprite(const Sprite& s);
void drawfloorsprite(const Sprite& s);
void drawvoxelsprite(const Sprite& s, int slot);
