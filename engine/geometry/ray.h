// Ray and proximity queries: the first surface, wall or sprite along a 3D ray (raycast), whether
// one point sees another through open portals (lineofsight), and the nearest tagged sector, wall
// and sprite in front of a viewer (findnearbytag). All three walk the shared clip sector list.
// Nearer always means a smaller |dx| + |dy| in the plane.
#pragma once

#include "engine/world/world.h"

// The point that stands for "nothing hit yet" (and the hit point of a ray that hits nothing).
constexpr int32 RAY_FAR = (1 << 29) - 1;

// Traces from (x, y, z) in `sector` along (vx, vy, vz). Ceilings and floors are found only within
// twice the vector; walls and sprites anywhere ahead. Walls whose flags share a bit with the low
// half of clipmask stop the ray even when they are portals; only sprites whose flags share a bit
// with the high half are tested. The outs name the nearest hit (sector always, wall or sprite
// when one was hit, else -1); 0, or -1 for a negative sector (outs -1, hit point unchanged).
int raycast(int32 x, int32 y, int32 z, int16 sector, int32 vx, int32 vy, int32 vz, int16* hit_sector,
            int16* hit_wall, int16* hit_sprite, int32* hit_x, int32* hit_y, int32* hit_z, uint32 clipmask);

// 1 when (x2, y2, z2) in sector2 can be seen from (x1, y1, z1) in sector1: the segment passes
// only through portals without the one-way bit, inside every opening it crosses.
int lineofsight(int32 x1, int32 y1, int32 z1, int16 sector1, int32 x2, int32 y2, int32 z2, int16 sector2);

// Which tags count for findnearbytag.
constexpr int NEAR_TAG_LO = 1;
constexpr int NEAR_TAG_HI = 2;

// Searches the segment of length `range` from (x, y) along `angle` at height z for tagged
// walls, tagged neighbour sectors and tagged sprites (which: 1 tag_lo, 2 tag_hi, 3 either).
// Each out holds the nearest of its kind found before the search end last moved; -1 for none,
// distance 0 when nothing was found, else the distance along the view direction.
void findnearbytag(int32 x, int32 y, int32 z, int16 sector, int16 angle, int16* near_sector, int16* near_wall,
                   int16* near_sprite, int32* near_distance, int32 range, int which);
