// Preparing a map for play: loading it (a map that cannot load ends the program with "Board
// not found"), its companion file, the view, the players, the effect tables and the seen bits.
#pragma once

#include "engine/world/world.h"

void mapprepare(const char* name);
// Marks every sector reachable through portals from `start` as seen on the overhead map.
void markreachable(int16 start);
// The companion file's name: the map name with its extension replaced by ".mhk" (appended
// when there is no '.'), cut to fit `size` bytes.
void maphackname(const char* name, char* out, int size);
