// lineofsight: whether a segment between two points passes only through open portals, inside
// the opening of each one it crosses.
#include "engine/geometry/clip.h"
#include "engine/geometry/geometry.h"
#include "engine/geometry/ray.h"

int lineofsight(int32 x1, int32 y1, int32 z1, int16 sector1, int32 x2, int32 y2, int32 z2, int16 sector2) {
    if (x1 == x2 && y1 == y2) return sector1 == sector2;
    if (sector1 < 0 || sector1 >= num_sectors || sector2 < 0) return 0;
    // The crossing products are 32-bit; points further apart than about 2^15 units on both
    // axes are outside the supported range (the products wrap, never trap).
    const uint32 dx = (uint32)x2 - (uint32)x1, dy = (uint32)y2 - (uint32)y1;
    clipsectorsreset(sector1);
    for (int i = 0; i < num_clip_sectors; i++) {
        const int16 s = clip_sectors[i];
        const Sector& sec = sectors[s];
        for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) {
            const Wall& a = walls[w];
            const Wall& b = walls[a.next_point];
            const uint32 ex = (uint32)a.x - (uint32)b.x, ey = (uint32)a.y - (uint32)b.y;
            const uint32 qx = (uint32)a.x - (uint32)x1, qy = (uint32)a.y - (uint32)y1;
            const int32 area = (int32)(ex * dy - ey * dx);
            if (area <= 0) continue; // parallel, or crossed from behind
            const uint32 along_wall = qx * dy - qy * dx;
            if (along_wall >= (uint32)area) continue;
            const uint32 along_segment = qy * ex - ey * qx;
            if (along_segment >= (uint32)area) continue;
            const int16 next = a.other_sector;
            if (next < 0 || next >= num_sectors || (a.flags & WALL_ONEWAY)) return 0;
            const int64 t = ((int64)along_segment << 24) / area;
            const int32 px = (int32)(x1 + (((int64)(int32)dx * t) >> 24));
            const int32 py = (int32)(y1 + (((int64)(int32)dy * t) >> 24));
            const int64 pz = z1 + ((((int64)z2 - z1) * t) >> 24);
            int32 c, f;
            ceilfloorzat(s, px, py, &c, &f);
            if (pz <= c || pz >= f) return 0;
            ceilfloorzat(next, px, py, &c, &f);
            if (pz <= c || pz >= f) return 0;
            clipsectoradd(next);
        }
    }
    for (int i = 0; i < num_clip_sectors; i++)
        if (clip_sectors[i] == sector2) return 1;
    return 0;
}
