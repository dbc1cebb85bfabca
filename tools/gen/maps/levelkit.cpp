// Building blocks for the demo levels (see levelkit.h).
#include "tools/gen/maps/levelkit.h"

#include <algorithm>
#include <cmath>

namespace {

// Walls facing north and south are lit a little less than those facing east and west, the
// ones facing west least: light seems to come from one side of the room.
int8 faceshade(const Wall& a, const Wall& b) {
    const int32 dx = b.x - a.x, dy = b.y - a.y;
    if (std::abs(dx) >= std::abs(dy)) return dx > 0 ? 0 : 3; // north side, south side
    return dy > 0 ? 2 : 5;                                   // east side, west side
}

} // namespace

// A negative result from mapaddsector is passed straight back, before any sector or wall is
// touched, so callers can test for it.
int room(MapWriter& m, const std::vector<std::vector<MapPoint>>& loops, int32 ceil_z, int32 floor_z,
         int16 wall, int16 floor, int16 ceil, int8 shade, uint8 vis) {
    const int s = mapaddsector(m, loops, ceil_z, floor_z);
    if (s < 0) return s;
    Sector& sec = m.sectors[s];
    sec.floor_tile = floor;
    sec.ceil_tile = ceil;
    sec.vis_factor = vis;
    for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) m.walls[w].tile = wall;
    light(m, s, shade);
    return s;
}

int room(MapWriter& m, const std::vector<MapPoint>& outer, int32 ceil_z, int32 floor_z, int16 wall,
         int16 floor, int16 ceil, int8 shade, uint8 vis) {
    return room(m, std::vector<std::vector<MapPoint>>{outer}, ceil_z, floor_z, wall, floor, ceil, shade, vis);
}

// Shade 6 gives floor 6, ceiling 10, and walls 6 (north), 8 (east), 9 (south) or 11 (west). Sums
// are capped at 40; there is no lower limit. s must be a valid sector index.
void light(MapWriter& m, int s, int8 shade) {
    Sector& sec = m.sectors[s];
    sec.floor_shade = shade;
    sec.ceil_shade = (int8)std::min(shade + 4, 40);
    for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) {
        Wall& a = m.walls[w];
        a.shade = (int8)std::min(shade + faceshade(a, m.walls[a.next_point]), 40);
    }
}

// Scans in wall order, so if two loops of the sector share a point, the lower-numbered wall wins.
int wallfrom(const MapWriter& m, int s, int32 x, int32 y) {
    const Sector& sec = m.sectors[s];
    for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++)
        if (m.walls[w].x == x && m.walls[w].y == y) return w;
    return -1;
}

// Direction counts: the ends must be given in the order the sector's own loop runs, so the
// neighbour's view of the same edge is not found with these arguments.
int wallalong(const MapWriter& m, int s, int32 x1, int32 y1, int32 x2, int32 y2) {
    const int w = wallfrom(m, s, x1, y1);
    if (w < 0) return -1;
    const Wall& b = m.walls[m.walls[w].next_point];
    return b.x == x2 && b.y == y2 ? w : -1;
}

int item(MapWriter& m, int32 x, int32 y, int16 tile, int16 status, int16 flags) {
    const int i = mapaddsprite(m, x, y, tile);
    if (i < 0) return i;
    m.sprites[i].status = status;
    m.sprites[i].flags = flags;
    m.sprites[i].clip_radius = 32;
    return i;
}

void squaretexels(MapWriter& m) {
    for (Wall& a : m.walls) {
        const Wall& b = m.walls[a.next_point];
        const double len = std::hypot((double)b.x - a.x, (double)b.y - a.y);
        // A wall 1024 long gets 8. The clamp keeps very short walls at 1 and stops long ones
        // wrapping in a uint8; 32640 units already reach 255. Any repeat_x set earlier is
        // overwritten, so hand-set values must come afterwards.
        a.repeat_x = (uint8)std::clamp((int)std::lround(len / WORLD_PER_REPEAT), 1, 255);
    }
}
