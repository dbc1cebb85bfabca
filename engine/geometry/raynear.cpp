// findnearbytag: the nearest tagged wall, neighbour sector and sprite along a short horizontal
// search segment in front of a viewer (what the "use" action reaches).
#include "engine/geometry/clip.h"
#include "engine/geometry/geometry.h"
#include "engine/geometry/ray.h"
#include "engine/geometry/raycommon.h"
#include "engine/world/tables.h"

namespace {

// Searches outward from the viewer's sector, pulling in the end of a segment each time something
// tagged is found on it. Walls and sprites are tested against that shrinking end, so a later find
// replaces an earlier one only from within the remaining reach. Crossed portals add their
// neighbours to the sector list, which carries the search on. The which argument chooses whether
// the low tag, the high tag or both count, and a tag of 0 means untagged.
bool tagged(int which, int16 tag_lo, int16 tag_hi) {
    return ((which & NEAR_TAG_LO) && tag_lo != 0) || ((which & NEAR_TAG_HI) && tag_hi != 0);
}

// Where the segment (x, y)-(ex, ey) crosses the segment (x1, y1)-(x2, y2), ends included.
bool segmentcrossing(int32 x, int32 y, int32 ex, int32 ey, int32 x1, int32 y1, int32 x2, int32 y2, int64* px,
                     int64* py) {
    int128 num, den;
    const int64 vx = (int64)ex - x, vy = (int64)ey - y;
    // raycrossing has no far limit, so num > den rejects crossings past the segment's end.
    if (!raycrossing(x, y, vx, vy, x1, y1, x2, y2, &num, &den) || num > den) return false;
    *px = rayalong(x, vx, num, den);
    *py = rayalong(y, vy, num, den);
    return true;
}

} // namespace

void findnearbytag(int32 x, int32 y, int32 z, int16 sector, int16 angle, int16* near_sector, int16* near_wall,
                   int16* near_sprite, int32* near_distance, int32 range, int which) {
    *near_sector = *near_wall = *near_sprite = -1;
    *near_distance = 0;
    if (sector < 0 || sector >= num_sectors || which < 1 || which > 3) return;
    // A turn has 2048 steps, so adding 512, a quarter turn, reads the cosine from the sine table.
    // The shifts by 14 remove the table's scale.
    const int64 cs = sine_table[(angle + 512) & 2047], sn = sine_table[angle & 2047];
    const int32 full_x = (int32)(x + ((cs * range) >> 14)), full_y = (int32)(y + ((sn * range) >> 14));
    int32 end_x = full_x, end_y = full_y;
    // Projects the offset onto the heading, giving the length along the search direction without a
    // square root.
    const auto distance = [&](int64 px, int64 py) { return (int32)(((px - x) * cs + (py - y) * sn) >> 14); };
    clipsectorsreset(sector);
    for (int i = 0; i < num_clip_sectors; i++) {
        const int16 s = clip_sectors[i];
        const Sector& sec = sectors[s];
        for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) {
            const Wall& a = walls[w];
            const Wall& b = walls[a.next_point];
            const int16 next = a.other_sector >= 0 && a.other_sector < num_sectors ? a.other_sector : -1;
            const bool wall_tagged = tagged(which, a.tag_lo, a.tag_hi);
            const bool next_tagged = next >= 0 && tagged(which, sectors[next].tag_lo, sectors[next].tag_hi);
            // An untagged wall with no neighbour has nothing to report or lead to, so it does not
            // shorten the segment.
            if (!wall_tagged && !next_tagged && next < 0) continue;
            if (!wallfront(w, x, y)) continue;
            int64 px, py;
            if (!segmentcrossing(x, y, end_x, end_y, a.x, a.y, b.x, b.y, &px, &py)) continue;
            // Each result keeps its own latest find and is not cleared by a nearer one of another
            // kind. Several can be set on return, while near_distance belongs to the last find.
            if (next_tagged) *near_sector = next;
            if (wall_tagged) *near_wall = (int16)w;
            if (wall_tagged || next_tagged) {
                end_x = (int32)px, end_y = (int32)py;
                *near_distance = distance(px, py);
            }
            if (next >= 0) clipsectoradd(next);
        }
        for (int j = sector_sprite_head[s]; j >= 0; j = next_in_sector[j]) {
            const Sprite& sp = sprites[j];
            if (!tagged(which, sp.tag_lo, sp.tag_hi)) continue;
            int32 top, bottom;
            spriteextent(sp, &top, &bottom);
            if (z < top || z > bottom) continue;
            int128 g, l;
            // Uses the full reach, not the shortened end, so g / l must be applied to the same
            // full vector below.
            if (!facespritenear(x, y, (int64)full_x - x, (int64)full_y - y, sp, &g, &l)) continue;
            const int64 px = rayalong(x, (int64)full_x - x, g, l), py = rayalong(y, (int64)full_y - y, g, l);
            // facespritenear does not limit how far ahead the sprite is; this comparison does. On
            // a tie the earlier find stays.
            if (raymanhattan(x, y, px, py) >= raymanhattan(x, y, end_x, end_y)) continue;
            end_x = (int32)px, end_y = (int32)py;
            *near_sprite = (int16)j;
            *near_distance = distance(px, py);
        }
    }
}
