// Sector geometry queries: which sector holds a point, slope heights, the game's random numbers.
#pragma once

#include "engine/world/world.h"

// 1 when (x, y) lies inside sector sect (even-odd rule over all its loops), else 0.
int insidesector(int32 x, int32 y, int sect);
// The sector holding (x, y): the hint first, then its neighbours, then every sector; -1 for none.
int findsector(int32 x, int32 y, int hint);
