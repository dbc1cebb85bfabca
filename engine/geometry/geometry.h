// Sector geometry queries: which sector holds a point, slope heights, angles, rotation, the
// integer square root, wall loop and neighbour queries, vertex moves and the game's random
// numbers. Pure integer functions of the world tables and the lookup tables.
#pragma once

#include "engine/world/world.h"

// 1 inside, 0 outside, -1 for a sector number outside the table.
int pointinsector(int32 x, int32 y, int16 sector);
// Replaces *sector by the sector holding (x, y): it, then its neighbours, then every sector
// from the highest number down; -1 for none.
void findsector(int32 x, int32 y, int16* sector);
// As findsector, but a sector counts only if z lies between its ceiling and floor at (x, y).
void findsectorz(int32 x, int32 y, int32 z, int16* sector);

// Surface heights at a point, following the slope of a sloped surface (sector must be valid).
int32 ceilzat(int16 sector, int32 x, int32 y);
int32 floorzat(int16 sector, int32 x, int32 y);
void ceilfloorzat(int16 sector, int32 x, int32 y, int32* ceil_height, int32* floor_height);

// Signed side of (px, py) against the line (x1, y1) -> (x2, y2): positive on its front side (the
// side a wall's own sector lies on), 0 on the line.
inline int64 lineside(int64 x1, int64 y1, int64 x2, int64 y2, int64 px, int64 py) {
    return (py - y1) * (x2 - x1) - (px - x1) * (y2 - y1);
}

// Angle of a vector, 0..2047 (0 along +x, 512 along +y).
int32 vecangle(int32 dx, int32 dy);
// Rotates (px, py) about (cx, cy) by the angle.
void rotateabout(int32 cx, int32 cy, int32 px, int32 py, int16 angle, int32* ox, int32* oy);
// Table-driven square root: exact for small values, within about 0.03 % for large ones.
uint32 intsqrt(uint32 n);

// The wall whose next_point is w; w itself when its loop does not close.
int16 wallbefore(int16 w);
// The neighbour whose floor (surface 1) or ceiling (other) is next below (direction 1) or
// next above (other) the reference height; -1 for none.
int16 adjacentsectorbyz(int16 sector, int32 refz, int16 surface, int16 direction);
// Moves wall w's start point and every wall end point that coincides with it.
void vertexmove(int16 w, int32 x, int32 y);

// The game's deterministic random numbers, 0..65535; the seed is saved, loaded and compared
// between peers (the game sets it to 17 at the start of a game).
extern uint32 random_seed;
int32 krandom();
