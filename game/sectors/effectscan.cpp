// Building the sector effect tables from the tags of a freshly loaded map. A map with more of
// a kind than its table holds keeps the first ones; a construction that cannot work is left
// out with a console message naming the sector.
#include <algorithm>
#include <cstdlib>

#include "console/console.h"
#include "engine/geometry/geometry.h"
#include "game/sectors/animvalue.h"
#include "game/sectors/effects.h"

namespace {

struct Box {
    int32 x1, y1, x2, y2;
};

Box sectorbox(int s) {
    const Sector& sec = sectors[s];
    Box b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) {
        b.x1 = std::min(b.x1, walls[w].x), b.x2 = std::max(b.x2, walls[w].x);
        b.y1 = std::min(b.y1, walls[w].y), b.y2 = std::max(b.y2, walls[w].y);
    }
    return b;
}

// The platform's step on one axis from where its leading point lies in the box.
int16 leadstep(int32 v, int32 low, int32 high) {
    if (v == low) return -16;
    if (v == high) return 16;
    return 0;
}

// The leading corner is the last wall tagged 3; without one the first wall's point leads, so
// an untagged rectangle still travels (diagonally) and a point on an edge's middle gives
// travel along one axis only.
void addplatform(int s) {
    if (platform_count >= PLATFORM_LIMIT) return;
    const Sector& sec = sectors[s];
    const int16 outer = walls[sec.first_wall].other_sector;
    if (outer < 0 || outer >= num_sectors) {
        osdprint("Sector %d: a moving platform needs an outer sector behind its first wall\n", s);
        return;
    }
    int16 lead = sec.first_wall;
    for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++)
        if (walls[w].tag_lo == 3) lead = (int16)w;
    const Box b = sectorbox(s), o = sectorbox(outer);
    const Wall& f = walls[sec.first_wall];
    Platform& pf = platforms[platform_count++];
    pf.sector = (int16)s;
    pf.step_x = leadstep(walls[lead].x, b.x1, b.x2);
    pf.step_y = leadstep(walls[lead].y, b.y1, b.y2);
    pf.low_x = clamp32((int64)o.x1 + f.x - b.x1);
    pf.low_y = clamp32((int64)o.y1 + f.y - b.y1);
    pf.high_x = clamp32((int64)o.x2 + f.x - b.x2);
    pf.high_y = clamp32((int64)o.y2 + f.y - b.y2);
    pf.base_z = sec.floor_z;
    // The bobbing floor is smoothed too.
    interpadd(sectorfloorref(s));
    for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) interpaddpoint((int16)w);
}

bool leafwall(const SwingDoor& d, int w) {
    for (int i = 0; i < d.point_count; i++)
        if (d.walls[i] == w) return true;
    return false;
}

// Whether a point is inside the door's sector, leaving the leaf's own loop out (the turned leaf
// may overlap where it stood).
bool insidebutleaf(const SwingDoor& d, int32 x, int32 y) {
    const Sector& sec = sectors[d.sector];
    bool inside = false;
    for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) {
        if (leafwall(d, w)) continue;
        const Wall& a = walls[w];
        const Wall& b = walls[a.next_point];
        if ((a.y > y) == (b.y > y)) continue;
        const int64 cross = ((int64)b.x - a.x) * ((int64)y - a.y) - ((int64)x - a.x) * ((int64)b.y - a.y);
        if ((cross > 0) == (b.y > a.y)) inside = !inside;
    }
    return inside;
}

// Whether every point of a leaf turned to `angle` about its hinge is in the door's sector.
bool leaffits(const SwingDoor& d, int16 angle) {
    for (int i = 1; i < d.point_count; i++) {
        int32 x, y;
        rotateabout(d.start_x[0], d.start_y[0], d.start_x[i], d.start_y[i], angle, &x, &y);
        if (!insidebutleaf(d, x, y)) return false;
    }
    return true;
}

void addswingdoors(int s) {
    const Sector& sec = sectors[s];
    for (int h = sec.first_wall; h < sec.first_wall + sec.wall_count; h++) {
        if (walls[h].tag_lo != 4) continue;
        if (swing_door_count >= SWINGDOOR_LIMIT) return;
        SwingDoor d{};
        d.sector = (int16)s;
        bool outer = false;
        int w = h;
        do {
            if (w == sec.first_wall) outer = true;
            if (d.point_count == SWINGDOOR_POINTS) {
                d.point_count = SWINGDOOR_POINTS + 1;
                break;
            }
            d.walls[d.point_count] = (int16)w;
            d.start_x[d.point_count] = walls[w].x;
            d.start_y[d.point_count] = walls[w].y;
            d.point_count++;
            w = walls[w].next_point;
        } while (w != h && w >= sec.first_wall && w < sec.first_wall + sec.wall_count);
        if (outer || d.point_count > SWINGDOOR_POINTS || w != h) {
            osdprint(
                "Sector %d: a swinging door's hinge wall %d must be on an inner loop of at most %d points\n",
                s, h, SWINGDOOR_POINTS);
            continue;
        }
        d.closed_angle = 0;
        d.speed = 1;
        if (!(leaffits(d, 256) && leaffits(d, 512)) && leaffits(d, 1792) && leaffits(d, 1536)) d.speed = -1;
        d.open_angle = d.speed > 0 ? 512 : 1536;
        swing_doors[swing_door_count++] = d;
        for (int i = 0; i < d.point_count; i++) {
            interpadd(wallxref(d.walls[i]));
            interpadd(wallyref(d.walls[i]));
        }
    }
}

void addrotator(int s) {
    if (rotator_count >= ROTATOR_LIMIT) return;
    const Sector& sec = sectors[s];
    if (sec.wall_count > ROTATOR_POINTS) {
        osdprint("Sector %d: a rotating sector may have at most %d walls\n", s, ROTATOR_POINTS);
        return;
    }
    const Box b = sectorbox(s);
    Rotator& r = rotators[rotator_count++];
    r.sector = (int16)s;
    r.angle = 0;
    r.point_count = sec.wall_count;
    r.centre_x = (int32)(((int64)b.x1 + b.x2) >> 1);
    r.centre_y = (int32)(((int64)b.y1 + b.y2) >> 1);
    for (int k = 0; k < sec.wall_count; k++) {
        r.start_x[k] = walls[sec.first_wall + k].x;
        r.start_y[k] = walls[sec.first_wall + k].y;
        interpaddpoint((int16)(sec.first_wall + k));
    }
}

bool strictlyinside(const Train& t, int32 x, int32 y) {
    return x > t.box_x1 && x < t.box_x2 && y > t.box_y1 && y < t.box_y2;
}

// The stops are the train sector's walls tagged 5 on its outline; one tagged 5 inside the box
// (on the cars' loop) marks the train's own position. Without that marker the train starts at
// its first stop.
void addtrain(int s) {
    if (train_count >= TRAIN_LIMIT) return;
    const Sector& sec = sectors[s];
    Train t{};
    const Box b = sectorbox(s);
    t.box_x1 = b.x1, t.box_y1 = b.y1, t.box_x2 = b.x2, t.box_y2 = b.y2;
    bool has_start = false;
    for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) {
        if (walls[w].tag_lo != 5) continue;
        if (strictlyinside(t, walls[w].x, walls[w].y)) {
            t.position = walls[w].x;
            has_start = true;
        } else if (t.stop_count < TRAIN_STOPS) {
            t.stops[t.stop_count++] = walls[w].x;
        }
    }
    if (t.stop_count == 0) {
        osdprint("Sector %d: a train needs at least one stop (a wall tagged 5 on its outline)\n", s);
        return;
    }
    std::sort(t.stops, t.stops + t.stop_count);
    if (!has_start) t.position = t.stops[0];
    for (int k = 1; k < t.stop_count; k++)
        if (std::abs((int64)t.stops[k] - t.position) < std::abs((int64)t.stops[t.goal] - t.position))
            t.goal = k;
    t.wait = TRAIN_WAIT;
    t.sectors[t.sector_count++] = (int16)s;
    for (int c = 0; c < num_sectors && t.sector_count < TRAIN_SECTORS; c++) {
        const Sector& cs = sectors[c];
        if (c == s || cs.wall_count <= 0) continue;
        bool inside = true;
        for (int w = cs.first_wall; w < cs.first_wall + cs.wall_count && inside; w++)
            inside = strictlyinside(t, walls[w].x, walls[w].y);
        if (inside) t.sectors[t.sector_count++] = (int16)c;
    }
    for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++)
        if (strictlyinside(t, walls[w].x, walls[w].y)) interpadd(wallxref(w));
    for (int k = 1; k < t.sector_count; k++) {
        const Sector& cs = sectors[t.sectors[k]];
        for (int w = cs.first_wall; w < cs.first_wall + cs.wall_count; w++) interpadd(wallxref(w));
        for (int i = sector_sprite_head[t.sectors[k]]; i >= 0; i = next_in_sector[i])
            interpadd(spritexref(i));
    }
    trains[train_count++] = t;
}

void addto(int16* table, int16* count, int limit, int value) {
    if (*count < limit) table[(*count)++] = (int16)value;
}

} // namespace

void effectsscansectors() {
    for (int s = 0; s < num_sectors; s++) {
        switch (sectors[s].tag_lo) {
        case 4: addto(slime_sectors, &slime_count, SLIME_LIMIT, s); break;
        case 10: addto(warp_sectors, &warp_count, WARP_LIMIT, s); break;
        case 11: addto(scroll_sectors, &scroll_sector_count, SCROLLSECTOR_LIMIT, s); break;
        case 12: addplatform(s); break;
        case 13: addswingdoors(s); break;
        case 14: addrotator(s); break;
        case 15: addtrain(s); break;
        default: break;
        }
        if (sectors[s].floor_tile == WATER_TILE) addto(water_sectors, &water_count, WATER_LIMIT, s);
    }
}
