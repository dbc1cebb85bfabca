// The ray map and exact surface references for the ray tests.
#include "tests/engine/geometry/rayworld.h"

#include <cmath>
#include <algorithm>
#include <climits>

#include "engine/resource/tiles.h"

// Builds the five-sector map, loads it into the engine's global arrays, and computes containment
// and surface heights from those globals in double precision. The reference walks in the tests use
// these heights to check the engine's answers, so the map must be loaded before any of the other
// functions run. Random points come from drawing inside a sector's bounding box, rejecting what
// the containment test refuses, and then placing the height between the two surfaces.
bool insideexact(int s, double x, double y) {
    bool in = false;
    const Sector& sec = sectors[s];
    for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) {
        const Wall& a = walls[w];
        const Wall& b = walls[a.next_point];
        // Skips edges whose ends lie on the same side of y. That includes horizontal ones, so the
        // division below never has a zero divisor, and a corner shared by two edges is not counted
        // twice.
        if ((a.y > y) == (b.y > y)) continue;
        const double cx = a.x + (double)(b.x - a.x) * (y - a.y) / (b.y - a.y);
        // Sector A's pillar works by parity: from (1792, 1792) the edges at x = 2048 and x = 4096
        // both flip the result, leaving it false.
        if (x < cx) in = !in;
    }
    return in;
}

// Height of a surface: z units change by slope / 256 per world unit across the first wall.
static double surfaceexact(int s, double x, double y, bool ceiling) {
    const Sector& sec = sectors[s];
    const int32 base = ceiling ? sec.ceil_z : sec.floor_z;
    if (!((ceiling ? sec.ceil_flags : sec.floor_flags) & SURF_SLOPED)) return base;
    const Wall& a = walls[sec.first_wall];
    const Wall& b = walls[a.next_point];
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
    const double slope = ceiling ? sec.ceil_slope : sec.floor_slope;
    // The cross product over len is the signed distance from the first wall's line, where the
    // height equals base. With slope 512, a point 1000 units to the positive side gets base +
    // 2000, which is lower since z grows downwards.
    return base + slope / 256.0 * (dx * (y - a.y) - dy * (x - a.x)) / len;
}

double ceilexact(int s, double x, double y) {
    return surfaceexact(s, x, y, true);
}
double floorexact(int s, double x, double y) {
    return surfaceexact(s, x, y, false);
}

static constexpr int16 TILE = 1;

RayMap buildraymap() {
    tile_width[TILE] = 32;
    tile_height[TILE] = 64;
    tile_anim[TILE] = 0;
    MapWriter m;
    RayMap r;
    r.a = mapaddsector(m, {rectangle(0, 0, 4096, 4096), rectangle(1536, 1536, 2048, 2048)}, -16384, 0);
    r.b = mapaddsector(m, rectangle(4096, 0, 6144, 4096), -12288, -2048);
    // The east side is split at y 1024 and 3072 so that its middle stretch matches E's west side
    // and can be the portal.
    r.c = mapaddsector(m, {{6144, 0}, {8192, 0}, {8192, 1024}, {8192, 3072}, {8192, 4096}, {6144, 4096}},
                       -16384, 0);
    r.d = mapaddsector(m, rectangle(0, 4096, 4096, 6144), -16384, 0);
    r.e = mapaddsector(m, rectangle(8192, 1024, 10240, 3072), -4096, -1024);
    Sector& b = m.sectors[r.b];
    b.floor_flags |= SURF_SLOPED, b.floor_slope = 512;
    b.ceil_flags |= SURF_SLOPED, b.ceil_slope = -256;
    for (int w = 0; w < (int)m.walls.size(); w++) {
        const Wall& wl = m.walls[w];
        // The index bound keeps A's side of the A-D border; D's own walls are left without the
        // flag set below.
        if (wl.other_sector == r.d && w < m.sectors[r.a].first_wall + m.sectors[r.a].wall_count)
            r.wall_ad = w;
        if (wl.other_sector == r.e) r.wall_ce = w;
    }
    m.walls[r.wall_ad].flags |= WALL_STOPRAYS;
    const auto add = [&](int32 x, int32 y, int32 z, int16 flags, int16 angle, uint8 rx, uint8 ry) {
        const int s = mapaddsprite(m, x, y, TILE);
        Sprite& sp = m.sprites[s];
        sp.z = z, sp.flags = flags, sp.angle = angle, sp.repeat_x = rx, sp.repeat_y = ry;
        return s;
    };
    // The random raycast test counts hits in a five-element array indexed by sprite number, so a
    // sixth stopping sprite needs a larger array there.
    r.face_a = add(1000, 3000, 0, SPR_STOPRAYS, 0, 32, 16);
    r.wall_sprite = add(3000, 1000, -1024, SPR_STOPRAYS | SPR_WALL, 300, 64, 16);
    r.face_b = add(5000, 2500, -2048, SPR_STOPRAYS, 0, 16, 16);
    r.onesided = add(7000, 600, 0, SPR_STOPRAYS | SPR_WALL | SPR_ONESIDED, 0, 32, 32);
    r.floor_sprite = add(7000, 2500, -6000, SPR_STOPRAYS | SPR_FLOOR, 100, 64, 64);
    worldload(m);
    return r;
}

bool drawpoint(std::mt19937& rng, const RayMap& map, RayPoint& p) {
    const int sects[] = {map.a, map.b, map.c, map.d, map.e};
    const int s = sects[rng() % 5];
    const Sector& sec = sectors[s];
    int32 x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++)
        x0 = std::min(x0, walls[w].x), y0 = std::min(y0, walls[w].y), x1 = std::max(x1, walls[w].x),
        y1 = std::max(y1, walls[w].y);
    // For E, x runs from 8200 to 10231. A box side of 16 units or less would break the modulo.
    const int32 x = x0 + 8 + (int32)(rng() % (x1 - x0 - 16)), y = y0 + 8 + (int32)(rng() % (y1 - y0 - 16));
    if (!insideexact(s, x, y)) return false;
    const double c = ceilexact(s, x, y), f = floorexact(s, x, y);
    // Needs more than 32 units between the surfaces; in E, z falls between -4080 and -1041.
    p = {x, y, (int32)(c + 16 + (rng() % (uint32)(f - c - 32))), s};
    return true;
}
