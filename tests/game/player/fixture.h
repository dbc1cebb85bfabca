// Worlds for the player tests: a map built with the map writer, loaded through the map loader
// from a per-process temporary file, and the game state reset for a single player.
#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>

#include "engine/start/mapload.h"
#include "tools/mapwriter/mapwriter.h"

inline bool loadworld(const MapWriter& m) {
    const std::string path = "/tmp/kolta_player_test_" + std::to_string(getpid()) + ".map";
    if (mapwrite(m, path, 8) != 0) return false;
    std::string name = path;
    int32 x, y, z;
    int16 a, s;
    const int rc = maploadfile(name.data(), 0, &x, &y, &z, &a, &s);
    std::remove(path.c_str());
    return rc == 0;
}

// The wall of sector s whose two ends both lie at x (vertical) or, with horizontal set, at y.
inline int wallat(int s, int32 v, bool horizontal) {
    for (int w = sectors[s].first_wall; w < sectors[s].first_wall + sectors[s].wall_count; w++) {
        const Wall& a = walls[w];
        const Wall& b = walls[a.next_point];
        if (!horizontal && a.x == v && b.x == v) return w;
        if (horizontal && a.y == v && b.y == v) return w;
    }
    return -1;
}
