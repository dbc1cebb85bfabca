// Wall loop queries, neighbour sectors by height and moving a shared vertex.
#include <cstdint>

#include "engine/geometry/geometry.h"

constexpr int WALK_LIMIT = 16384;

static bool validwall(int w) {
    return w >= 0 && w < num_walls;
}

int16 wallbefore(int16 w) {
    if (w > 0 && validwall(w - 1) && walls[w - 1].next_point == w) return (int16)(w - 1);
    int cur = w;
    for (int i = 0; i < WALK_LIMIT; i++) {
        if (!validwall(cur)) return w;
        int next = walls[cur].next_point;
        if (next == w) return (int16)cur;
        cur = next;
    }
    return w;
}

int16 adjacentsectorbyz(int16 sect, int32 refz, int16 surface, int16 direction) {
    if (sect < 0 || sect >= num_sectors) return -1;
    const Sector& s = sectors[sect];
    int16 kept = -1;
    int32 best = direction == 1 ? INT32_MAX : INT32_MIN;
    for (int i = 0; i < s.wall_count; i++) {
        int w = s.first_wall + i;
        if (!validwall(w)) break;
        int16 o = walls[w].other_sector;
        if (o < 0 || o >= num_sectors) continue;
        int32 h = surface == 1 ? sectors[o].floor_z : sectors[o].ceil_z;
        if (direction == 1 ? (h > refz && h < best) : (h < refz && h > best)) {
            best = h;
            kept = o;
        }
    }
    return kept;
}

void vertexmove(int16 w, int32 x, int32 y) {
    if (!validwall(w)) return;
    walls[w].x = x;
    walls[w].y = y;
    // Around the vertex one way: through the other side, then on to the next wall there.
    int cur = w, steps = 0;
    for (;;) {
        if (++steps > WALK_LIMIT) return; // the walk used every step: the other way is not tried
        int other = walls[cur].other_wall;
        if (!validwall(other)) break; // a solid wall ends this way round
        cur = walls[other].next_point;
        if (!validwall(cur) || cur == w) return;
        walls[cur].x = x;
        walls[cur].y = y;
    }
    // The other way: back through the wall before, across to its other side.
    cur = w;
    while (steps++ < WALK_LIMIT) {
        int before = wallbefore((int16)cur);
        int other = walls[before].other_wall;
        if (!validwall(other) || other == w) return;
        cur = other;
        walls[cur].x = x;
        walls[cur].y = y;
    }
}
