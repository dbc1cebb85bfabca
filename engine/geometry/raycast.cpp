// raycast: the first ceiling, floor, wall or sprite along a 3D ray, walking the sector graph
// through the portals whose opening holds the ray's height where it crosses them.
#include "engine/geometry/clip.h"
#include "engine/geometry/geometry.h"
#include "engine/geometry/ray.h"
#include "engine/geometry/raycommon.h"

namespace {

// Walks a growing list of sectors outward from the start sector, testing the surfaces, walls and
// sprites of each against the ray. The tests share one RayState holding the closest hit so far,
// measured by Manhattan distance in the plane, so every hit taken narrows what later tests accept.
// wallhits feeds the walk: a portal the ray passes through goes onto the sector list instead of
// being recorded as a hit. The vector gives direction and scale, and hit points are found as a
// fraction of it.
struct RayState {
    int32 x, y, z, vx, vy, vz;
    int64 best_x, best_y, best_z, best_distance;
    int16 sector, wall, sprite;
};

// Strictly less, so at equal distance the hit found first stays: within a sector, a surface before
// a wall and a wall before a sprite.
bool nearer(const RayState& r, int64 px, int64 py) {
    return raymanhattan(r.x, r.y, px, py) < r.best_distance;
}

void take(RayState& r, int64 px, int64 py, int64 pz, int16 sector, int16 wall, int16 sprite) {
    r.best_x = px, r.best_y = py, r.best_z = pz;
    r.best_distance = raymanhattan(r.x, r.y, px, py);
    r.sector = sector, r.wall = wall, r.sprite = sprite;
}

// A ceiling (ceiling true) or floor plane of sector s: flat, or sloped about its first wall.
// The ray meets it where its own height change equals the plane's; only within twice the
// vector, and only from the open side of the surface.
void surfacehit(RayState& r, int16 s, bool ceiling) {
    const Sector& sec = sectors[s];
    const int16 flags = ceiling ? sec.ceil_flags : sec.floor_flags;
    const int16 slope = ceiling ? sec.ceil_slope : sec.floor_slope;
    // Plane height change per unit of the ray parameter, in 1/2^18 z units.
    int128 plane_rate = 0;
    if (flags & SURF_SLOPED) {
        const int a = sec.first_wall, b = walls[a].next_point;
        const int32 dx = (int32)((uint32)walls[b].x - (uint32)walls[a].x);
        const int32 dy = (int32)((uint32)walls[b].y - (uint32)walls[a].y);
        const int64 len = (int64)intsqrt((uint32)dx * (uint32)dx + (uint32)dy * (uint32)dy);
        if (len != 0) {
            // The hinge direction scaled to slope * 2^10 per unit: a move (mx, my) changes the
            // height by (wx * my - wy * mx) / 2^18.
            const int64 wx = (int64)dx * slope * 1024 / len, wy = (int64)dy * slope * 1024 / len;
            plane_rate = (int128)wx * r.vy - (int128)wy * r.vx;
        }
    }
    const int32 here = ceiling ? ceilzat(s, r.x, r.y) : floorzat(s, r.x, r.y);
    // Solves z + t * vz = here + t * rate for t, with both sides scaled by 2^18 to match
    // plane_rate. For a flat ceiling at -1000, z 0 and vz -800, t is -1000 / -800, so the hit lies
    // 1.25 vectors away.
    int128 num = ((int128)here - r.z) * (1 << 18);
    int128 den = (int128)r.vz * (1 << 18) - plane_rate;
    if (ceiling) {
        if (num > 0 || den >= 0) return; // above the ceiling, or not rising toward it
    } else {
        // z grows downward, so a negative num means the start is already below the floor.
        if (num < 0 || den <= 0) return;
    }
    // Flipping both signs leaves the quotient unchanged, and the limit test below needs a positive
    // den.
    if (den < 0) num = -num, den = -den;
    if ((num >> 1) >= den) return; // beyond twice the vector
    const int64 px = rayalong(r.x, r.vx, num, den), py = rayalong(r.y, r.vy, num, den);
    // The plane runs on past the sector, so the point must also lie within the sector's walls.
    if (!nearer(r, px, py) || pointinsector((int32)px, (int32)py, s) != 1) return;
    // The height is read back from the surface at the rounded point, so the hit agrees with
    // ceilzat and floorzat there.
    const int32 pz = ceiling ? ceilzat(s, (int32)px, (int32)py) : floorzat(s, (int32)px, (int32)py);
    take(r, px, py, pz, s, -1, -1);
}

void wallhits(RayState& r, int16 s, uint32 clipmask) {
    const Sector& sec = sectors[s];
    for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) {
        const Wall& a = walls[w];
        const Wall& b = walls[a.next_point];
        if (!wallfront(w, r.x, r.y)) continue;
        int128 num, den;
        if (!raycrossing(r.x, r.y, r.vx, r.vy, a.x, a.y, b.x, b.y, &num, &den)) continue;
        const int64 px = rayalong(r.x, r.vx, num, den), py = rayalong(r.y, r.vy, num, den);
        // This also stops portals beyond the nearest hit from adding their sectors to the walk.
        if (!nearer(r, px, py)) continue;
        const int64 pz = rayalong(r.z, r.vz, num, den);
        const int16 next = a.other_sector;
        // The low half of clipmask picks the wall flags that make even a portal solid to this ray.
        if (next >= 0 && next < num_sectors && !(a.flags & (int32)(clipmask & 0xffff))) {
            int32 c, f;
            ceilfloorzat(next, (int32)px, (int32)py, &c, &f);
            // Strict on both sides: a ray exactly at the neighbour's ceiling or floor height hits
            // the wall.
            if (pz > c && pz < f) {
                clipsectoradd(next);
                continue;
            }
        }
        take(r, px, py, pz, s, (int16)w, -1);
    }
}

void spritehits(RayState& r, int16 s, uint32 clipmask) {
    // The high half of clipmask selects sprites; one sharing no flag with it is ignored, so a zero
    // half skips them all.
    const int32 mask = (int32)(clipmask >> 16);
    for (int i = sector_sprite_head[s]; i >= 0; i = next_in_sector[i]) {
        const Sprite& sp = sprites[i];
        if (!(sp.flags & mask)) continue;
        int32 top, bottom;
        spriteextent(sp, &top, &bottom);
        const int kind = sp.flags & SPR_ORIENT_MASK;
        if (kind == SPR_WALL) {
            int32 x1, y1, x2, y2;
            wallspriteends(sp, &x1, &y1, &x2, &y2);
            if ((sp.flags & SPR_ONESIDED) && lineside(x1, y1, x2, y2, r.x, r.y) <= 0) continue;
            int128 num, den;
            if (!raycrossing(r.x, r.y, r.vx, r.vy, x1, y1, x2, y2, &num, &den)) continue;
            const int64 px = rayalong(r.x, r.vx, num, den), py = rayalong(r.y, r.vy, num, den);
            const int64 pz = rayalong(r.z, r.vz, num, den);
            if (pz > top && pz < bottom && nearer(r, px, py)) take(r, px, py, pz, s, -1, (int16)i);
        } else if (kind == SPR_FLOOR) {
            if (r.vz == 0) continue;
            const int64 dz = (int64)sp.z - r.z;
            // The sprite's plane must lie ahead: dz and vz need the same sign, and a start exactly
            // in the plane is no hit.
            if (dz == 0 || (dz < 0) != (r.vz < 0)) continue;
            if (floorspriteback(sp, r.z)) continue;
            const int64 px = rayalong(r.x, r.vx, dz, r.vz), py = rayalong(r.y, r.vy, dz, r.vz);
            if (!nearer(r, px, py)) continue;
            int32 cx[4], cy[4];
            floorspritecorners(sp, cx, cy);
            int positive = 0, negative = 0;
            for (int e = 0; e < 4; e++) {
                const int64 v = lineside(cx[e], cy[e], cx[(e + 1) & 3], cy[(e + 1) & 3], px, py);
                positive += v > 0, negative += v < 0;
            }
            // Inside means no two edges see the point on opposite sides, which holds for either
            // winding of the corners. A zero counts for neither side, so a point on the outline is
            // a hit.
            if (positive == 0 || negative == 0) take(r, px, py, sp.z, s, -1, (int16)i);
        } else if (kind == SPR_FACE) {
            int128 g, l;
            if (!facespritenear(r.x, r.y, r.vx, r.vy, sp, &g, &l)) continue;
            const int64 pz = rayalong(r.z, r.vz, g, l);
            // Unlike the wall sprite test, the top and bottom heights themselves count as hits
            // here.
            if (pz < top || pz > bottom) continue;
            const int64 px = rayalong(r.x, r.vx, g, l), py = rayalong(r.y, r.vy, g, l);
            if (nearer(r, px, py)) take(r, px, py, pz, s, -1, (int16)i);
        }
    }
}

} // namespace

int raycast(int32 x, int32 y, int32 z, int16 sector, int32 vx, int32 vy, int32 vz, int16* hit_sector,
            int16* hit_wall, int16* hit_sprite, int32* hit_x, int32* hit_y, int32* hit_z, uint32 clipmask) {
    *hit_sector = *hit_wall = *hit_sprite = -1;
    // On this return the three hit numbers are -1 but the hit position is left unwritten.
    if (sector < 0 || sector >= num_sectors) return -1;
    RayState r{x, y, z, vx, vy, vz, RAY_FAR, RAY_FAR, z, 0, -1, -1, -1};
    // Replaces the 0 set above, with which nearer would refuse everything. If nothing is hit, the
    // call still returns 0, with hit numbers of -1, x and y at RAY_FAR and z at the start height.
    r.best_distance = raymanhattan(x, y, RAY_FAR, RAY_FAR);
    clipsectorsreset(sector);
    // num_clip_sectors is read again on each pass because wallhits can lengthen the list during
    // the loop.
    for (int i = 0; i < num_clip_sectors; i++) {
        const int16 s = clip_sectors[i];
        surfacehit(r, s, true);
        surfacehit(r, s, false);
        wallhits(r, s, clipmask);
        spritehits(r, s, clipmask);
    }
    *hit_sector = r.sector;
    *hit_wall = r.wall;
    *hit_sprite = r.sprite;
    *hit_x = (int32)r.best_x;
    *hit_y = (int32)r.best_y;
    *hit_z = (int32)r.best_z;
    return 0;
}
