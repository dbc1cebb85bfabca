// Map files: loading a version 7 or 8 map into the world tables, and the link checks that
// keep a malformed file from ever letting later code index outside the tables.
#pragma once

#include "engine/world/world.h"

struct MapLimits {
    int sectors, walls, sprites;
};
// Table limits of a map version; all zero for a version other than 7 or 8.
MapLimits maplimits(int version);

// Called with a one-line description of each problem the checks find, until it returns false;
// the checks count every problem either way.
using MapReport = bool (*)(void* ctx, const char* problem);

// Checks every link of a world: each sector's wall range, every wall loop closing within
// its sector, next_point, other_wall and other_sector, and each sprite's sector and status.
// Reports each problem (report may be null) and returns how many there were; 0 is sound.
int mapchecklinks(const Sector* sects, int nsectors, const Wall* wls, int nwalls, const Sprite* sprs,
                  int nsprites, MapReport report, void* ctx);

// The largest magnitude of a coordinate or height the engine accepts from outside: a map
// point, wall, sprite or start position (x, y and z), a sector's ceiling or floor. The
// engine adds at most 2^26 to such a value before comparing or subtracting it (the tallest
// sprite spans 4 * 32767 * 255 < 2^25 z units, the widest sprite footprint and any clip
// reach under 2^23 units), so every sum stays within +-2^30, every difference of two sums
// fits an int32, and a cross product of two differences (the side tests of the clipper and
// the renderer, a - b with a, b < 2^62) fits an int64. Readers of saved worlds use it too.
constexpr int32 MAP_VALUE_LIMIT = (1 << 30) - (1 << 26);
inline bool mapvalueok(int64 v) {
    return v >= -MAP_VALUE_LIMIT && v <= MAP_VALUE_LIMIT;
}

// Checks every coordinate and height of a world against MAP_VALUE_LIMIT, reporting each
// value beyond it as mapchecklinks does; returns how many there were.
int mapcheckvalues(const Sector* sects, int nsectors, const Wall* wls, int nwalls, const Sprite* sprs,
                   int nsprites, MapReport report, void* ctx);

// Replaces the world with the map `name` (a trailing byte 0xFF is removed and selects
// search mode 1, the first group file only), links its sprites and returns the start
// position, its sector re-derived from the point. 0 on success, -1 on failure: a missing
// file or an unknown version leave the world unchanged; a malformed file (truncated,
// counts out of range, broken links, values beyond MAP_VALUE_LIMIT) is refused with a message naming the file
// and the problem, and leaves an empty world.
int maploadfile(char* name, int search_mode, int32* start_x, int32* start_y, int32* start_z,
                int16* start_angle, int16* start_sector);
