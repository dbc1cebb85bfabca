// Doors worked by the use action or a trigger: ceiling and floor doors (sector tags 6, 7 and
// 8) animate their heights; sliding doors (9 and 16) animate the points of their two halves.
#include <cstdlib>

#include "engine/geometry/geometry.h"
#include "game/sectors/animvalue.h"
#include "game/sectors/effects.h"
#include "game/sound/sound.h"

namespace {

constexpr int16 SURFACE_FLOOR = 1, SURFACE_CEIL = 0;
constexpr int16 DIR_DOWN = 1, DIR_UP = -1;

// Moves one surface of a door between its open and closed heights.
void heightdoor(int s, int32* value, int16 open_sector, bool ceiling, int32 closed, int32 cx, int32 cy) {
    if (open_sector < 0) return; // nothing to open to
    const int32 open = ceiling ? sectors[open_sector].ceil_z : sectors[open_sector].floor_z;
    const int a = animationfind(value);
    if (a >= 0) {
        animations[a].goal = animations[a].goal == closed ? open : closed;
        animations[a].velocity = 0;
        return;
    }
    const bool shut = sectors[s].ceil_z == sectors[s].floor_z;
    if (valueanimate(value, shut ? open : closed, 6, 6) >= 0)
        soundplay("updowndr.wav", (krandom() & 255) + 3968, 256, cx, cy, 0);
}

int16 nextpoint(int16 w) {
    return walls[w].next_point;
}

void animatepoint(int16 w, int64 dx, int64 dy) {
    valueanimate(wallxref(w), clamp32(walls[w].x + dx), 4, 0);
    valueanimate(wallyref(w), clamp32(walls[w].y + dy), 4, 0);
}

// Slide of one half by the extent of a segment: along the preferred axis, or the other one
// when the segment has no extent there (a half whose tip is square to its track).
void slideextent(int16 from, bool along_x, int64* dx, int64* dy) {
    const Wall& a = walls[from];
    const Wall& b = walls[nextpoint(from)];
    *dx = *dy = 0;
    if (along_x && b.x != a.x)
        *dx = (int64)b.x - a.x;
    else if (!along_x && b.y != a.y)
        *dy = (int64)b.y - a.y;
    else if (b.x != a.x)
        *dx = (int64)b.x - a.x;
    else
        *dy = (int64)b.y - a.y;
}

// Tag 9: the two middle vertices (first and last wall point on a centre line). A half whose
// tip is on the centre opens by the extent of the segment after its next point; an open half
// moves back so its tip is on the centre, its neighbours keeping their offsets from the tip.
void slidingdoor(int s, int32 cx, int32 cy) {
    const Sector& sec = sectors[s];
    int16 first = -1, last = -1;
    for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++)
        if (walls[w].x == cx || walls[w].y == cy) {
            if (first < 0) first = (int16)w;
            last = (int16)w;
        }
    if (first < 0) return;
    const int16 middles[2] = {first, last};
    for (int k = 0; k < (first == last ? 1 : 2); k++) {
        const int16 v = middles[k], p = wallbefore(v), n = nextpoint(v);
        int64 dx, dy;
        if (walls[v].x == cx && walls[v].y == cy) {
            const bool along_x = ((int64)walls[p].x + walls[n].x) / 2 != walls[v].x;
            slideextent(n, along_x, &dx, &dy);
        } else {
            dx = (int64)cx - walls[v].x;
            dy = (int64)cy - walls[v].y;
        }
        animatepoint(p, dx, dy);
        animatepoint(v, dx, dy);
        animatepoint(n, dx, dy);
    }
    soundplay("updowndr.wav", 3840, 256, cx, cy, 0);
    soundplay("updowndr.wav", 4352, 256, cx, cy, 0);
}

// Tag 16: the moving edges are the first and last walls tagged 6. An edge whose midpoint is
// the centre slides open by the extent of the segment that follows the point after it; its
// two points and the points before and after move together, so a half shaped
// before-edge-after closes onto the jamb. An open edge slides back onto the centre.
void edgedoor(int s, int32 cx, int32 cy) {
    const Sector& sec = sectors[s];
    int16 first = -1, last = -1;
    for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++)
        if (walls[w].tag_lo == 6) {
            if (first < 0) first = (int16)w;
            last = (int16)w;
        }
    if (first < 0) return;
    const int16 edges[2] = {first, last};
    for (int k = 0; k < (first == last ? 1 : 2); k++) {
        const int16 a = edges[k], b = nextpoint(a), p = wallbefore(a), q = nextpoint(b);
        const int32 mx = (int32)(((int64)walls[a].x + walls[b].x) / 2);
        const int32 my = (int32)(((int64)walls[a].y + walls[b].y) / 2);
        int64 dx, dy;
        if (mx == cx && my == cy) {
            const Wall& qa = walls[q];
            const Wall& qb = walls[nextpoint(q)];
            slideextent(q, qa.x != qb.x, &dx, &dy);
        } else {
            dx = (int64)cx - mx;
            dy = (int64)cy - my;
        }
        animatepoint(p, dx, dy);
        animatepoint(a, dx, dy);
        animatepoint(b, dx, dy);
        animatepoint(q, dx, dy);
    }
    soundplay("updowndr.wav", 4032, 256, cx, cy, 0);
    soundplay("updowndr.wav", 4160, 256, cx, cy, 0);
}

} // namespace

void sectorcentre(int s, int32* x, int32* y) {
    const Sector& sec = sectors[s];
    int64 sx = 0, sy = 0;
    int n = 0;
    for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++, n++)
        sx += walls[w].x, sy += walls[w].y;
    *x = n ? (int32)(sx / n) : 0;
    *y = n ? (int32)(sy / n) : 0;
}

void sectoractivate(int s) {
    if (s < 0 || s >= num_sectors) return;
    Sector& sec = sectors[s];
    const int t = sec.tag_lo;
    int32 cx, cy;
    sectorcentre(s, &cx, &cy);
    if (t == 6 || t == 8) {
        const int32 closed = t == 8 ? (int32)(((int64)sec.ceil_z + sec.floor_z) / 2) : sec.floor_z;
        heightdoor(s, sectorceilref(s), adjacentsectorbyz((int16)s, sec.floor_z, SURFACE_CEIL, DIR_UP), true,
                   closed, cx, cy);
    }
    if (t == 7 || t == 8) {
        const int32 closed = t == 8 ? (int32)(((int64)sec.ceil_z + sec.floor_z) / 2) : sec.ceil_z;
        heightdoor(s, sectorfloorref(s), adjacentsectorbyz((int16)s, sec.ceil_z, SURFACE_FLOOR, DIR_DOWN),
                   false, closed, cx, cy);
    }
    if (t == 9) slidingdoor(s, cx, cy);
    if (t == 13) swingdooractivate(s);
    if (t == 16) edgedoor(s, cx, cy);
}
