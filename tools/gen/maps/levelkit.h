// Building blocks for the demo levels: rooms with their textures and light, walls found by
// their points, sprites with their roles, and the wall repeats that keep texels square.
#pragma once

#include "tools/mapwriter/mapwriter.h"

#include <vector>

// Texels stay square when a 64-texel tile spans 1024 world units across and 16384 z units
// up: repeat_x follows the wall's length, repeat_y stays 8.
constexpr int WORLD_PER_REPEAT = 128;

// A sector with one texture for its walls, floor and ceiling, lit by `shade`: the floor takes
// it, the ceiling a little darker, and each wall more or less by which way it faces, so
// corners read. vis sets how quickly the room fades into the distance.
int room(MapWriter& m, const std::vector<std::vector<MapPoint>>& loops, int32 ceil_z, int32 floor_z,
         int16 wall, int16 floor, int16 ceil, int8 shade, uint8 vis = 0);
int room(MapWriter& m, const std::vector<MapPoint>& outer, int32 ceil_z, int32 floor_z, int16 wall,
         int16 floor, int16 ceil, int8 shade, uint8 vis = 0);
// Relights a sector after room() (the walls of later neighbours are untouched).
void light(MapWriter& m, int s, int8 shade);

// The wall of sector s that starts at (x, y), or -1.
int wallfrom(const MapWriter& m, int s, int32 x, int32 y);
// The wall of sector s from (x1, y1) to (x2, y2), or -1.
int wallalong(const MapWriter& m, int s, int32 x1, int32 y1, int32 x2, int32 y2);

// A sprite on the floor at (x, y) with its role; -1 when no sector holds the point.
int item(MapWriter& m, int32 x, int32 y, int16 tile, int16 status = 0, int16 flags = 0);

// Sets every wall's repeat_x from its length (1..255) so its texels come out square.
void squaretexels(MapWriter& m);
