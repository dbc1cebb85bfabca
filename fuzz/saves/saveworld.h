// The game the saved-game fuzz target loads into, and its seeds come from: a small map of rooms
// with a door, a moving platform, a swinging door, a train and a warp, prepared for one player
// (the lookup tables from their formulas, tests/common/tables.cpp).
#pragma once

#include <string>
#include <vector>

#include "engine/world/tables.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "game/start/gamemain.h"
#include "game/start/mapprepare.h"
#include "net/net.h"
#include "tests/common/tables.h"
#include "tools/mapwriter/mapwriter.h"

namespace saveworld {

inline std::vector<MapPoint> rect(int32 x1, int32 y1, int32 x2, int32 y2) {
    return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

inline int wallat(const MapWriter& m, int s, int32 x, int32 y) {
    const Sector& sec = m.sectors[(size_t)s];
    for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++)
        if (m.walls[(size_t)w].x == x && m.walls[(size_t)w].y == y) return w;
    return 0;
}

inline MapWriter map() {
    MapWriter m;
    mapaddsector(m, {rect(0, 0, 4096, 4096), rect(1024, 1024, 2048, 2048)}, -16384, 0);
    const int p = mapaddsector(m, rect(1024, 1024, 2048, 2048), -16384, -1024);
    m.sectors[(size_t)p].tag_lo = 12;
    m.walls[(size_t)wallat(m, p, 2048, 2048)].tag_lo = 3;
    const int door = mapaddsector(m, rect(4096, 0, 4352, 1024), -16384, -16384);
    m.sectors[(size_t)door].tag_lo = 6;
    const int sw = mapaddsector(m, {rect(4352, 0, 5632, 1024), rect(4368, 8, 4400, 1016)}, -16384, 0);
    m.sectors[(size_t)sw].tag_lo = 13;
    m.walls[(size_t)wallat(m, sw, 4400, 8)].tag_lo = 4;
    const std::vector<MapPoint> car = {{512, 8448}, {1024, 8448}, {1536, 8448}, {1536, 8960}, {512, 8960}};
    const int track = mapaddsector(
        m, {{{0, 8192}, {1024, 8192}, {6144, 8192}, {8192, 8192}, {8192, 9216}, {0, 9216}}, car}, -16384, 0);
    mapaddsector(m, car, -16384, -512);
    m.sectors[(size_t)track].tag_lo = 15;
    for (MapPoint stop : {MapPoint{1024, 8192}, MapPoint{6144, 8192}, MapPoint{1024, 8448}})
        m.walls[(size_t)wallat(m, track, stop.x, stop.y)].tag_lo = 5;
    const int warp = mapaddsector(m, rect(0, 12288, 1024, 13312), -16384, 0);
    m.sectors[(size_t)warp].tag_lo = 10;
    for (int k = 0; k < 6; k++) mapaddsprite(m, 256 + 512 * k, 3584, (int16)(76 + k));
    mapsetstart(m, 3072, 3072, -8192, 0);
    return m;
}

// Writes the map to `path` and prepares it for play; false when it cannot be written.
inline bool prepare(const std::string& path) {
    if (mapwrite(map(), path, 8) != 0) return false;
    worldtables();
    num_shades = 32;
    connect_head = 0;
    connect_next[0] = -1;
    player_count = 1;
    my_player = 0;
    std::snprintf(map_name, sizeof(map_name), "saveworld.map");
    mapprepare(path.c_str());
    playerinit(0);
    return true;
}

// One tick with a packet for the player.
inline void tick(InputPacket in) {
    latest_input[0] = in;
    fifopush();
    tickadvance();
}

} // namespace saveworld
