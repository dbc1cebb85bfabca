// Point-in-sector tests and the sector search.
#include "engine/geometry/geometry.h"

int insidesector(int32 x, int32 y, int sect) {
    if (sect < 0 || sect >= num_sectors) return 0;
    const Sector& s = sectors[sect];
    int crossings = 0;
    for (int i = 0; i < s.wall_count; i++) {
        int w = s.first_wall + i;
        if (w < 0 || w >= num_walls) return 0;
        int n = walls[w].next_point;
        if (n < 0 || n >= num_walls) return 0;
        int64 y1 = (int64)walls[w].y - y, y2 = (int64)walls[n].y - y;
        if ((y1 ^ y2) < 0) {
            int64 x1 = (int64)walls[w].x - x, x2 = (int64)walls[n].x - x;
            if ((x1 ^ x2) >= 0)
                crossings ^= (x1 >= 0);
            else
                crossings ^= ((x1 * y2 - x2 * y1) ^ y2) >= 0;
        }
    }
    return crossings;
}

int findsector(int32 x, int32 y, int hint) {
    if (insidesector(x, y, hint)) return hint;
    if (hint >= 0 && hint < num_sectors) {
        const Sector& s = sectors[hint];
        for (int i = 0; i < s.wall_count; i++) {
            int w = s.first_wall + i;
            if (w < 0 || w >= num_walls) break;
            int o = walls[w].other_sector;
            if (o >= 0 && insidesector(x, y, o)) return o;
        }
    }
    for (int i = num_sectors - 1; i >= 0; i--)
        if (insidesector(x, y, i)) return i;
    return -1;
}
