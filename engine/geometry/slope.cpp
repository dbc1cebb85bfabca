// Ceiling and floor heights of flat and sloped surfaces at a point.
#include "engine/geometry/geometry.h"

// The slope term's pieces from the sector's first wall; false for a degenerate wall.
static bool slopeterms(const Sector& s, int32 x, int32 y, int64* d, int64* len) {
    int a = s.first_wall;
    if (a < 0 || a >= num_walls) return false;
    int b = walls[a].next_point;
    if (b < 0 || b >= num_walls) return false;
    int32 dx = (int32)((uint32)walls[b].x - (uint32)walls[a].x);
    int32 dy = (int32)((uint32)walls[b].y - (uint32)walls[a].y);
    // The sum is unsigned, so a very long wall wraps instead of overflowing a signed value.
    uint32 sq = (uint32)dx * (uint32)dx + (uint32)dy * (uint32)dy;
    uint32 l = intsqrt(sq) << 5;
    if (l == 0) return false;
    // Zero on the wall's line and growing with distance from it. The shift by 3 here and by 5 in
    // the length together divide by 256: a wall 1024 long and a point 256 away give d / len =
    // 32768 / 32768, so a slope of 4096 changes the height by 4096.
    int64 cross = (int64)dx * ((int64)y - walls[a].y) - (int64)dy * ((int64)x - walls[a].x);
    *d = (int64)(int32)(cross >> 3);
    *len = (int64)l;
    return true;
}

static int32 sloped(int32 base, int16 slope, int64 d, int64 len) {
    return (int32)((uint32)base + (uint32)(int32)(((int64)slope * d) / len));
}

int32 ceilzat(int16 sect, int32 x, int32 y) {
    const Sector& s = sectors[sect];
    int64 d, len;
    // A first wall with bad indices or no length falls back to the flat height.
    if (!(s.ceil_flags & SURF_SLOPED) || !slopeterms(s, x, y, &d, &len)) return s.ceil_z;
    return sloped(s.ceil_z, s.ceil_slope, d, len);
}

int32 floorzat(int16 sect, int32 x, int32 y) {
    const Sector& s = sectors[sect];
    int64 d, len;
    if (!(s.floor_flags & SURF_SLOPED) || !slopeterms(s, x, y, &d, &len)) return s.floor_z;
    return sloped(s.floor_z, s.floor_slope, d, len);
}

// Both surfaces hinge on the same first wall, so one slopeterms call serves both and the heights
// match those of ceilzat and floorzat.
void ceilfloorzat(int16 sect, int32 x, int32 y, int32* ceil_height, int32* floor_height) {
    const Sector& s = sectors[sect];
    *ceil_height = s.ceil_z;
    *floor_height = s.floor_z;
    bool c = s.ceil_flags & SURF_SLOPED, f = s.floor_flags & SURF_SLOPED;
    if (!c && !f) return;
    int64 d, len;
    if (!slopeterms(s, x, y, &d, &len)) return;
    if (c) *ceil_height = sloped(s.ceil_z, s.ceil_slope, d, len);
    if (f) *floor_height = sloped(s.floor_z, s.floor_slope, d, len);
}
