// Map writer for tools and tests: builds a world from code (sectors given as polygons,
// walls linked to the wall on their other side as sectors are added, sprites placed by
// position) and writes it as a version 7 or 8 map file. The engine itself never writes maps.
#pragma once

#include "engine/world/world.h"

#include <array>
#include <map>
#include <string>
#include <vector>

struct MapPoint {
    int32 x, y;
};

struct MapWriter {
    int32 start_x = 0, start_y = 0, start_z = 0;
    int16 start_angle = 0, start_sector = -1;
    // The records as they will be written; edit them freely after adding.
    std::vector<Sector> sectors;
    std::vector<Wall> walls;
    std::vector<Sprite> sprites;
    // Walls still without another side, by their directed edge (x1, y1, x2, y2).
    std::map<std::array<int32, 4>, int> open_edges;
};

// Adds a sector bounded by `loops`: the outer boundary first, then any holes. Either
// winding may be given; the writer orients the outer loop so the inside is on each wall's
// front side and holes the other way. Each wall is linked to a wall of an earlier sector
// that runs along the same edge in the opposite direction. Returns the sector number, or
// -1 when a loop has fewer than 3 points or the tables would exceed 32767 entries.
int mapaddsector(MapWriter& m, const std::vector<std::vector<MapPoint>>& loops, int32 ceil_z, int32 floor_z);
int mapaddsector(MapWriter& m, const std::vector<MapPoint>& outer, int32 ceil_z, int32 floor_z);
// The sector holding (x, y), the last added one when they overlap; -1 for none.
int mapfindsector(const MapWriter& m, int32 x, int32 y);
// Adds a sprite standing on the floor of the sector holding (x, y), in status list 0.
// Returns the sprite number, or -1 (nothing added) when no sector holds the point.
int mapaddsprite(MapWriter& m, int32 x, int32 y, int16 tile);
// Sets the start position; the start sector is the sector holding (x, y), or -1.
void mapsetstart(MapWriter& m, int32 x, int32 y, int32 z, int16 angle);

// The file image. Counts are written as they are, not checked against the version's
// limits, so tests can build over-limit files; an empty result means a count above 32767.
std::vector<uint8> mapbytes(const MapWriter& m, int version);
// Writes the file image to `path`; 0 on success, -1 on failure.
int mapwrite(const MapWriter& m, const std::string& path, int version);
