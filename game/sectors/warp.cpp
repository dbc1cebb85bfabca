// Warps (sector tag 10): a warp sector sends whoever enters it to the next warp sector in the
// list with the same tag_hi, round the list, landing in the middle of it and facing its last
// portal.
#include "engine/geometry/geometry.h"
#include "game/sectors/effects.h"
#include "game/loop/interp.h"
#include "game/sound/sound.h"

// Finds the destination in the warp list, then rewrites the caller's position, angle and sector
// through the pointers. The sprite version runs this on copies and afterwards brings the sprite's
// sector list, previous position and seen bit into line.
void warpthrough(int32* x, int32* y, int32* z, int16* angle, int16* sector) {
    int from = -1;
    for (int i = 0; i < warp_count; i++)
        if (warp_sectors[i] == *sector) from = i;
    if (from < 0) return;
    int16 dest = warp_sectors[from];
    // From entry 2 of 4 the order is 3, 0, 1, 2. The last try is the starting sector itself, so a
    // warp without a partner leads to its own centre.
    for (int k = 1; k <= warp_count; k++) {
        const int16 s = warp_sectors[(from + k) % warp_count];
        if (sectors[s].tag_hi == sectors[*sector].tag_hi) {
            dest = s;
            break;
        }
    }
    // Sounds at the departure point, so it must precede the writes to x and y.
    soundplay("warp.wav", (krandom() & 127) + 3008, 192, *x, *y, 0);
    int32 cx, cy;
    sectorcentre(dest, &cx, &cy);
    const Sector& ds = sectors[dest];
    for (int w = ds.first_wall + ds.wall_count - 1; w >= ds.first_wall; w--) {
        // The first portal found from the end decides the angle; without one the old angle stays.
        if (walls[w].other_sector < 0) continue;
        const Wall& n = walls[walls[w].next_point];
        const int32 mx = (int32)(((int64)walls[w].x + n.x) >> 1),
                    my = (int32)(((int64)walls[w].y + n.y) >> 1);
        int64 dx = (int64)mx - cx, dy = (int64)my - cy;
        // Halving both together keeps the direction while fitting the values into 32 bits.
        while (dx > INT32_MAX / 2 || dx < INT32_MIN / 2 || dy > INT32_MAX / 2 || dy < INT32_MIN / 2)
            dx >>= 1, dy >>= 1;
        *angle = (int16)vecangle((int32)dx, (int32)dy);
        break;
    }
    *x = cx;
    *y = cy;
    *z = wrapadd(ds.floor_z, -8192);
    *sector = dest;
    soundplay("warp.wav", basepitch(), 256, *x, *y, 0);
}

void warpsprite(int i) {
    if (i < 0 || i >= SPRITE_LIMIT) return;
    Sprite& s = sprites[i];
    int32 x = s.x, y = s.y, z = s.z;
    int16 angle = s.angle, sector = s.sector;
    warpthrough(&x, &y, &z, &angle, &sector);
    s.x = x, s.y = y, s.z = z, s.angle = angle;
    // Previous and current positions agree, so the sprite is not drawn sweeping across the map.
    sprite_prev[i] = {x, y, z};
    // s.sector still holds the old sector here, because only the copy was changed.
    if (sector != s.sector) spritesetsector(i, sector);
    if (seenget(sector_seen, sector))
        seenset(sprite_seen, i);
    else
        seenclear(sprite_seen, i);
}
