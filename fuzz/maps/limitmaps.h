// Seed maps at the format's limits, shared by the map fuzz targets: each version's full tables
// (a grid of square rooms joined by portals, four sprites in each) and a room whose corners,
// floor and ceiling sit at the largest values the loader accepts.
#pragma once

#include "engine/start/mapload.h"
#include "tools/mapwriter/mapwriter.h"

#include <string>

inline MapWriter limitgrid(int side, int sprites_per_room) {
    MapWriter m;
    for (int gy = 0; gy < side; gy++)
        for (int gx = 0; gx < side; gx++) {
            const int32 x = gx * 512, y = gy * 512;
            const int s = mapaddsector(m, {{x, y}, {x + 512, y}, {x + 512, y + 512}, {x, y + 512}},
                                       -16384 - 64 * ((gx + gy) & 7), 0);
            for (int k = 0; k < sprites_per_room; k++) {
                Sprite p{};
                p.x = x + 64 + 128 * k, p.y = y + 256, p.z = 0;
                p.flags = (int16)((k << 4) & SPR_ORIENT_MASK);
                p.tile = (int16)k;
                p.repeat_x = p.repeat_y = 32;
                p.clip_radius = 32;
                p.sector = (int16)s;
                p.status = (int16)k;
                p.owner = -1;
                m.sprites.push_back(p);
            }
        }
    mapsetstart(m, side * 256 + 10, side * 256 + 10, -8192, 512);
    return m;
}

inline int writelimitmaps(const std::string& dir) {
    int failures = 0;
    failures += mapwrite(limitgrid(64, 4), dir + "/full_v8.map", 8) != 0; // 4096, 16384, 16384
    failures += mapwrite(limitgrid(32, 4), dir + "/full_v7.map", 7) != 0; // 1024, 4096, 4096
    const int32 L = MAP_VALUE_LIMIT;
    MapWriter far;
    mapaddsector(far, {{-L, -L}, {L, -L}, {L, L}, {-L, L}}, -L, L);
    mapaddsector(far,
                 {{L - 4096, L - 4096}, {L - 1024, L - 4096}, {L - 1024, L - 1024}, {L - 4096, L - 1024}},
                 -L / 2, L / 2);
    mapsetstart(far, -L, L, L, 0);
    failures += mapwrite(far, dir + "/value_limits.map", 8) != 0;
    return failures;
}
