// Pieces the ray queries share: wide products, the segment crossing test and the face-sprite
// closest-approach test. Internal to the geometry library.
#pragma once

#include "engine/resource/tiles.h"
#include "engine/world/world.h"

using int128 = __int128;

// Manhattan distance in the plane, the measure of "nearer" for every ray query.
inline int64 raymanhattan(int32 x, int32 y, int64 px, int64 py) {
    const int64 dx = px - x, dy = py - y;
    return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
}

// Where the ray from (x, y) along (vx, vy) crosses the segment (x1, y1)-(x2, y2): forward only,
// both end points included. The parameter comes back as num / den of the vector (den > 0).
inline bool raycrossing(int64 x, int64 y, int64 vx, int64 vy, int64 x1, int64 y1, int64 x2, int64 y2,
                        int128* num, int128* den) {
    const int128 bx = x2 - x1, by = y2 - y1, qx = x1 - x, qy = y1 - y;
    int128 d = (int128)vx * by - (int128)vy * bx;
    if (d == 0) return false;     // parallel: never a crossing
    int128 t = qx * by - qy * bx; // ray parameter times d
    int128 u = qx * vy - qy * vx; // segment parameter times d
    if (d < 0) d = -d, t = -t, u = -u;
    if (t < 0 || u < 0 || u > d) return false;
    *num = t;
    *den = d;
    return true;
}

// Point at num / den of the vector from the start, rounded toward minus infinity.
inline int64 rayalong(int64 start, int64 v, int128 num, int128 den) {
    int128 p = (int128)v * num;
    int128 q = p / den;
    if ((p % den != 0) && ((p < 0) != (den < 0))) q -= 1;
    return (int64)(start + q);
}

// Face sprites are hit within a disc: the squared distance from the sprite to the line must be
// at most (tile width * repeat_x)^2 / 128. On success the line's nearest point to the sprite is
// at g / l of the vector (g > 0, l > 0).
inline bool facespritenear(int64 x, int64 y, int64 vx, int64 vy, const Sprite& s, int128* g, int128* l) {
    const int128 sx = (int128)s.x - x, sy = (int128)s.y - y;
    const int128 gg = sx * vx + sy * vy;
    const int128 ll = (int128)vx * vx + (int128)vy * vy;
    if (gg <= 0 || ll <= 0) return false;
    const int128 m = sy * vx - sx * vy;
    const int128 px = (int128)vy * m / ll, py = (int128)vx * m / ll;
    const int tile = validtile(s.tile);
    const int128 w = (int128)tile_width[tile] * s.repeat_x;
    if (px * px + py * py > w * w / 128) return false;
    *g = gg;
    *l = ll;
    return true;
}
