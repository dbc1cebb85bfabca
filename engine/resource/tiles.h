// Tile art: per-tile tables, on-demand loading of pixels through the cache, permanent
// tiles and animation.
#pragma once

#include "engine/world/world.h"

constexpr int TILE_LIMIT = 9216;

extern int16 tile_width[TILE_LIMIT];
extern int16 tile_height[TILE_LIMIT];
extern int32 tile_anim[TILE_LIMIT];
extern uint8* tile_pixels[TILE_LIMIT]; // column-major; null when not loaded
extern uint8 tile_lock[TILE_LIMIT];
extern uint8 tile_size_bits[TILE_LIMIT];
extern uint8 tile_file[TILE_LIMIT];
extern int32 tile_offset[TILE_LIMIT];
extern uint8 tile_drawn[(TILE_LIMIT + 7) >> 3];
extern int32 anim_clock; // clockticks captured at the start of each scene

// A tile number that indexes the tables: numbers outside them become tile 0.
inline int validtile(int tile) {
    return tile >= 0 && tile < TILE_LIMIT ? tile : 0;
}
// The picture's offset from its anchor in texels: bits 8-15 (x) and 16-23 (y) of tile_anim.
inline int tilexoffset(int tile) {
    return (int8)(tile_anim[tile] >> 8);
}
inline int tileyoffset(int tile) {
    return (int8)(tile_anim[tile] >> 16);
}

int loadpics(const char* name, int32 cache_size);
void loadtile(int tile);
uint8* tileallocpermanent(int tile, int width, int height);
void tilecopypiece(int src, int sx, int sy, int w, int h, int dst, int dx, int dy);
int tileanimoffset(int tile);
