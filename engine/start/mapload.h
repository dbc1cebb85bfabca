// Map files: loading a version 7 or 8 map into the world tables, and the link checks that
// keep a malformed file from ever letting later code index outside the tables.
#pragma once

#include "engine/world/world.h"

struct MapLimits {
    int sectors, walls, sprites;
};
// Table limits of a map version; all zero for a version other than 7 or 8.
MapLimits maplimits(int version);

// Called once per problem found by mapchecklinks, with a one-line description.
using MapReport = void (*)(void* ctx, const char* problem);

// Checks every link of a world: each sector's wall range, every wall loop closing within
// its sector, next_point, other_wall and other_sector, and each sprite's sector and status.
// Reports each problem (report may be null) and returns how many there were; 0 is sound.
int mapchecklinks(const Sector* sects, int nsectors, const Wall* wls, int nwalls, const Sprite* sprs,
                  int nsprites, MapReport report, void* ctx);

// Replaces the world with the map `name` (a trailing byte 0xFF is removed and selects
// search mode 1, the first group file only), links its sprites and returns the start
// position, its sector re-derived from the point. 0 on success, -1 on failure: a missing
// file or an unknown version leave the world unchanged; a malformed file (truncated,
// counts out of range, broken links) is refused with a message naming the file and the
// problem, and leaves an empty world.
int maploadfile(char* name, int search_mode, int32* start_x, int32* start_y, int32* start_z,
                int16* start_angle, int16* start_sector);
