// Point-in-sector tests and the sector search.
#include "engine/geometry/geometry.h"

int pointinsector(int32 x, int32 y, int16 sect) {
    if (sect < 0 || sect >= num_sectors) return -1;
    const Sector& s = sectors[sect];
    uint32 c = 0;
    for (int i = 0; i < s.wall_count; i++) {
        int w = s.first_wall + i;
        if (w < 0 || w >= num_walls) return 0;
        int n = walls[w].next_point;
        if (n < 0 || n >= num_walls) return 0;
        int32 y1 = (int32)((uint32)walls[w].y - (uint32)y), y2 = (int32)((uint32)walls[n].y - (uint32)y);
        if ((y1 ^ y2) >= 0) continue;
        int32 x1 = (int32)((uint32)walls[w].x - (uint32)x), x2 = (int32)((uint32)walls[n].x - (uint32)x);
        if ((x1 ^ x2) >= 0)
            c ^= (uint32)x1;
        else
            c ^= ((uint32)x1 * (uint32)y2 - (uint32)x2 * (uint32)y1) ^ (uint32)y2;
    }
    return (int)(c >> 31);
}

void findsector(int32 x, int32 y, int16* sector) {
    int16 cur = *sector;
    if (pointinsector(x, y, cur) == 1) return;
    if (cur >= 0 && cur < num_sectors) {
        const Sector& s = sectors[cur];
        for (int i = 0; i < s.wall_count; i++) {
            int w = s.first_wall + i;
            if (w < 0 || w >= num_walls) break;
            int16 o = walls[w].other_sector;
            if (o >= 0 && pointinsector(x, y, o) == 1) {
                *sector = o;
                return;
            }
        }
    }
    for (int i = num_sectors - 1; i >= 0; i--)
        if (pointinsector(x, y, (int16)i) == 1) {
            *sector = (int16)i;
            return;
        }
    *sector = -1;
}
