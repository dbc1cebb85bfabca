// Worlds for the tests, built from code: the lookup tables from their defining formulas, maps
// from the map writer put into the world tables directly or through the engine's map loader,
// rooms, walls found by where they lie, and a hash of what the sector effects move.
#pragma once

#include <string>
#include <vector>

#include "tests/common/tables.h"
#include "tools/mapwriter/mapwriter.h"

// Replaces the world tables with the writer's records and links its sprites in table order
// (the lookup tables are filled first).
void worldload(const MapWriter& m);
// Writes the map as a per-process file in the test's temporary folder; its path, or "" when
// it cannot be written.
std::string worldwrite(const MapWriter& m, const std::string& name, int version);
// Loads the map through the engine's map loader from such a file; false when it is refused.
bool worldloadfile(const MapWriter& m, int version = 8);

constexpr int32 ROOM_CEIL = -16384;
constexpr int32 ROOM_FLOOR = 0;

// An axis-aligned rectangle as a loop.
std::vector<MapPoint> rectangle(int32 x1, int32 y1, int32 x2, int32 y2);
// A rectangular sector with tile 0 on every surface; its number.
int room(MapWriter& m, int32 x1, int32 y1, int32 x2, int32 y2, int32 ceil_z = ROOM_CEIL,
         int32 floor_z = ROOM_FLOOR);

// The wall of the writer's sector s that starts at (x, y); -1 for none.
int wallat(const MapWriter& m, int s, int32 x, int32 y);
// The wall of the world's sector s that starts at (x, y); -1 for none.
int worldwallat(int s, int32 x, int32 y);
// The wall of the world's sector s whose two ends both lie at x (vertical) or, with
// horizontal set, at y; -1 for none.
int wallalong(int s, int32 v, bool horizontal);

// A hash of the world's sectors and walls (what the sector effects move).
uint64 geometryhash();
