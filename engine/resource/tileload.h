// Tile loading state that the engine's shutdown and the tile tools reach beyond tiles.h.
#pragma once

#include "engine/world/world.h"

extern int32 art_file_count; // art files found by the last loadpics

// size_bits value of a tile of the given size.
uint8 tilesizebits(int width, int height);
// Bytes of pixels a tile of the given size holds (0 when either side is 0 or below).
inline int32 tilebytes(int width, int height) {
    return (width > 0 && height > 0) ? width * height : 0;
}
// Closes the art file kept open by loadtile and frees the arena reserved by loadpics; every
// tile loses its pixels and the cache is left empty until the next loadpics.
void tilesshutdown();
