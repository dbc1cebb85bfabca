// zrangeat: the nearest ceiling above and floor below an object, through the portals its
// square overlaps, and the sprites standing over or under it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/geometry/clip.h"
#include "engine/geometry/geometry.h"

namespace {

// Whether a convex quadrilateral overlaps the square of half-width r about (x, y).
bool quadoverlapssquare(const int32 cx[4], const int32 cy[4], int32 x, int32 y, int32 r) {
    const int64 x1 = (int64)x - r, x2 = (int64)x + r, y1 = (int64)y - r, y2 = (int64)y + r;
    int64 minx = cx[0], maxx = cx[0], miny = cy[0], maxy = cy[0];
    for (int i = 1; i < 4; i++) {
        minx = std::min<int64>(minx, cx[i]), maxx = std::max<int64>(maxx, cx[i]);
        miny = std::min<int64>(miny, cy[i]), maxy = std::max<int64>(maxy, cy[i]);
    }
    // Touching counts as overlap, both here and in the edge test below.
    if (maxx < x1 || minx > x2 || maxy < y1 || miny > y2) return false;
    // Separating axes of the quadrilateral's edges: the square entirely outside one edge.
    const int64 mx = ((int64)cx[0] + cx[2]) / 2, my = ((int64)cy[0] + cy[2]) / 2;
    for (int e = 0; e < 4; e++) {
        const int64 ax = cx[e], ay = cy[e], lx = cx[(e + 1) & 3] - ax, ly = cy[(e + 1) & 3] - ay;
        auto side = [&](int64 px, int64 py) { return (py - ay) * lx - (px - ax) * ly; };
        // The centre tells which side of the edge is the interior, so the corners may run either
        // way round. Zero means an edge without length or a flat shape, which gives no side to
        // test against.
        const int64 inside = side(mx, my);
        if (inside == 0) continue;
        const int64 sq[4] = {side(x1, y1), side(x2, y1), side(x2, y2), side(x1, y2)};
        bool allout = true;
        for (int64 s : sq)
            if ((inside > 0 && s >= 0) || (inside < 0 && s <= 0)) allout = false;
        if (allout) return false;
    }
    return true;
}

} // namespace

// Starts from the sector's own heights, narrows them with neighbours while the sector list grows,
// and then with sprites once the list is complete. A candidate replaces a value only when strictly
// nearer, so on a tie the earlier hit stays.
void zrangeat(int32 x, int32 y, int32 z, int16 sector, int32* ceil_z, int32* ceil_hit, int32* floor_z,
              int32* floor_hit, int32 walldist, uint32 clipmask) {
    // An invalid sector leaves the range fully open and marks both hits with -1.
    if (sector < 0 || sector >= num_sectors) {
        *ceil_z = INT32_MIN, *floor_z = INT32_MAX;
        *ceil_hit = *floor_hit = -1;
        return;
    }
    ceilfloorzat(sector, x, y, ceil_z, floor_z);
    *ceil_hit = *floor_hit = HIT_SECTOR + sector;
    const int16 wallmask = (int16)(clipmask & 0xffff), sprmask = (int16)(clipmask >> 16);

    clipsectorsreset(sector);
    for (int c = 0; c < num_clip_sectors; c++) {
        const Sector& sec = sectors[clip_sectors[c]];
        for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) {
            const Wall& wl = walls[w];
            const int16 n = wl.other_sector;
            if (n < 0 || n >= num_sectors || (wl.flags & wallmask)) continue;
            // Two reaches are used: with walldist 164, a portal within 1189 lists its neighbour so
            // that its sprites are examined, but only within 165 do the neighbour's own heights
            // count.
            if (!wallfront(w, x, y) || !boxtoucheswall(x, y, walldist + 1025, w)) continue;
            const Sector& ns = sectors[n];
            // z grows downwards. Unless the surface is sky, z must lie more than 768 inside the
            // neighbour: at z = 10000 its ceil_z must be less than 9232 and its floor_z greater
            // than 10768.
            if (!((ns.ceil_flags & SURF_SKY) || (int64)ns.ceil_z + 768 < z)) continue;
            if (!((ns.floor_flags & SURF_SKY) || (int64)z < (int64)ns.floor_z - 768)) continue;
            clipsectoradd(n);
            if (!boxtoucheswall(x, y, walldist + 1, w)) continue;
            int32 nc, nf;
            ceilfloorzat(n, x, y, &nc, &nf);
            // The larger z is the lower ceiling and the smaller z the higher floor. Both heights
            // are taken at the object's centre, even when only the rim of its square reaches the
            // portal.
            if (nc > *ceil_z) *ceil_z = nc, *ceil_hit = HIT_SECTOR + n;
            if (nf < *floor_z) *floor_z = nf, *floor_hit = HIT_SECTOR + n;
        }
    }

    for (int c = 0; c < num_clip_sectors; c++) {
        for (int i = sector_sprite_head[clip_sectors[c]]; i >= 0; i = next_in_sector[i]) {
            const Sprite& s = sprites[i];
            if (!(s.flags & sprmask)) continue;
            const int kind = s.flags & SPR_ORIENT_MASK;
            int32 top, bottom;
            if (kind == SPR_FACE || kind == SPR_VOXEL) {
                // The half-widths of object and sprite are added, so comparing the centres on each
                // axis is enough.
                const int64 reach = (int64)walldist + 4 * s.clip_radius + 1;
                if (std::llabs((int64)s.x - x) > reach || std::llabs((int64)s.y - y) > reach) continue;
                spriteextent(s, &top, &bottom);
            } else if (kind == SPR_WALL) {
                int32 x1, y1, x2, y2;
                wallspriteends(s, &x1, &y1, &x2, &y2);
                if (!boxtouchesline(x, y, walldist + 1, x1, y1, x2, y2)) continue;
                spriteextent(s, &top, &bottom);
            } else {
                if (floorspriteback(s, z)) continue;
                int32 cx[4], cy[4];
                floorspritecorners(s, cx, cy);
                if (!quadoverlapssquare(cx, cy, x, y, walldist + 4)) continue;
                top = bottom = s.z;
            }
            // A sprite wholly above z can only become the ceiling and one wholly below only the
            // floor; one that spans z, such as 2000 to 4000 at z = 3000, becomes neither.
            if (bottom < z && bottom > *ceil_z) *ceil_z = bottom, *ceil_hit = HIT_SPRITE + i;
            if (top > z && top < *floor_z) *floor_z = top, *floor_hit = HIT_SPRITE + i;
        }
    }
}
