// Sector geometry queries: which sector holds a point, slope heights, the game's random numbers.
#pragma once

#include "engine/world/world.h"

// 1 inside, 0 outside, -1 for a sector number outside the table.
int pointinsector(int32 x, int32 y, int16 sector);
// Replaces *sector by the sector holding (x, y): it, then its neighbours, then every sector; -1 for none.
void findsector(int32 x, int32 y, int16* sector);
