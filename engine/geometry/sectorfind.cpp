// Point-in-sector tests and the sector searches.
#include "engine/geometry/geometry.h"

// Decides which sector holds a point by counting wall crossings, and builds the searches on that
// test. Both searches share one routine that tries the caller's current sector, then its
// neighbours, then every sector, so a good starting guess saves the full scan. A null height
// pointer turns the vertical check off.
int pointinsector(int32 x, int32 y, int16 sect) {
    if (sect < 0 || sect >= num_sectors) return -1;
    const Sector& s = sectors[sect];
    uint32 c = 0;
    // A crossing test toward -x on signs alone; products wrap as 32-bit values.
    for (int i = 0; i < s.wall_count; i++) {
        int w = s.first_wall + i;
        if (w < 0 || w >= num_walls) return 0;
        int n = walls[w].next_point;
        if (n < 0 || n >= num_walls) return 0;
        int32 y1 = (int32)((uint32)walls[w].y - (uint32)y), y2 = (int32)((uint32)walls[n].y - (uint32)y);
        // Zero counts as non-negative, so a vertex level with the point is not counted twice where
        // two walls meet there.
        if ((y1 ^ y2) >= 0) continue;
        int32 x1 = (int32)((uint32)walls[w].x - (uint32)x), x2 = (int32)((uint32)walls[n].x - (uint32)x);
        // Only the top bit matters. With both ends on one side, x1's sign decides; otherwise the
        // cross product does. From (-4,-2) to (2,2) it is -4 and y2 is positive, so the bit flips:
        // the wall passes at x = -1.
        if ((x1 ^ x2) >= 0)
            c ^= (uint32)x1;
        else
            c ^= ((uint32)x1 * (uint32)y2 - (uint32)x2 * (uint32)y1) ^ (uint32)y2;
    }
    return (int)(c >> 31);
}

// Whether (x, y, z) may be placed in the sector: inside, and between its surfaces when z is used.
static bool qualifies(int32 x, int32 y, const int32* z, int16 sect) {
    if (pointinsector(x, y, sect) != 1) return false;
    if (!z) return true;
    int32 cz, fz;
    ceilfloorzat(sect, x, y, &cz, &fz);
    return cz <= *z && *z <= fz;
}

static void search(int32 x, int32 y, const int32* z, int16* sector) {
    int16 cur = *sector;
    if (qualifies(x, y, z, cur)) return;
    if (cur >= 0 && cur < num_sectors) {
        const Sector& s = sectors[cur];
        for (int i = 0; i < s.wall_count; i++) {
            int w = s.first_wall + i;
            if (w < 0 || w >= num_walls) break;
            int16 o = walls[w].other_sector;
            if (o >= 0 && qualifies(x, y, z, o)) {
                *sector = o;
                return;
            }
        }
    }
    // Where sectors overlap, the highest-numbered match wins.
    for (int i = num_sectors - 1; i >= 0; i--)
        if (qualifies(x, y, z, (int16)i)) {
            *sector = (int16)i;
            return;
        }
    *sector = -1;
}

void findsector(int32 x, int32 y, int16* sector) {
    search(x, y, nullptr, sector);
}

void findsectorz(int32 x, int32 y, int32 z, int16* sector) {
    search(x, y, &z, sector);
}
