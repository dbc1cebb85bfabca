// The shared clip sector and line lists, the box-against-segment test, sprite footprints and
// spritesetpos.
#include "engine/geometry/clip.h"
#include "engine/geometry/clipstep.h"

#include "engine/geometry/geometry.h"
#include "engine/resource/tiles.h"
#include "engine/world/tables.h"

// Keeps the clip sector and line lists and the geometry tests that go with them. clipsectorsreset
// starts a sector list that clipsectoradd extends. The box test works on bare segments, to which
// walls are reduced, and reports the side of contact. The sprite helpers turn position, repeat,
// angle and flags into z ranges, end points or corners. spritesetpos moves a sprite and updates
// its sector, and steptoohigh decides whether the floor or ceiling between two sectors blocks a
// move.
int16 clip_sectors[SECTOR_LIST_LIMIT];
int32 num_clip_sectors;
ClipLine clip_lines[CLIP_LINE_LIMIT];
int32 num_clip_lines;

void clipsectorsreset(int16 sector) {
    clip_sectors[0] = sector;
    num_clip_sectors = 1;
}

// A sector already listed is not added twice, and one that finds the list full is dropped without
// notice.
void clipsectoradd(int16 sector) {
    for (int i = 0; i < num_clip_sectors; i++)
        if (clip_sectors[i] == sector) return;
    if (num_clip_sectors < SECTOR_LIST_LIMIT) clip_sectors[num_clip_sectors++] = sector;
}

int boxtouchesline(int32 cx, int32 cy, int32 r, int32 x1, int32 y1, int32 x2, int32 y2) {
    // Work relative to the box's lower corner, so the box is [0, 2r) on both axes.
    const int64 ax = (int64)x1 - cx + r, ay = (int64)y1 - cy + r;
    const int64 bx = (int64)x2 - cx + r, by = (int64)y2 - cy + r;
    const int64 r2 = 2 * (int64)r;
    if ((ax < 0 && bx < 0) || (ay < 0 && by < 0)) return 0;
    if ((ax >= r2 && bx >= r2) || (ay >= r2 && by >= r2)) return 0;
    const int64 dx = bx - ax, dy = by - ay;
    // A centre exactly on the line counts as in front. Result 1 is contact from the front, 2 from
    // the back: a box of r = 10 at (0, 0) against (-100, 5) to (100, 5) has m = 1000 and returns
    // 2.
    const bool front = (r - ay) * dx >= (r - ax) * dy;
    // Side value of a corner (px, py): (py - ay) * dx - (px - ax) * dy. The corner furthest
    // toward the other side decides the contact.
    const int64 ylo = -ay * dx, yhi = (r2 - ay) * dx;
    const int64 xlo = -ax * dy, xhi = (r2 - ax) * dy;
    if (front) {
        const int64 m = (ylo < yhi ? ylo : yhi) - (xlo > xhi ? xlo : xhi);
        return m < 0 ? 1 : 0;
    }
    const int64 m = (ylo > yhi ? ylo : yhi) - (xlo < xhi ? xlo : xhi);
    return m > 0 ? 2 : 0;
}

int boxtoucheswall(int32 cx, int32 cy, int32 r, int w) {
    const Wall& a = walls[w];
    const Wall& b = walls[a.next_point];
    return boxtouchesline(cx, cy, r, a.x, a.y, b.x, b.y);
}

bool wallfront(int w, int32 x, int32 y) {
    const Wall& a = walls[w];
    const Wall& b = walls[a.next_point];
    return ((int64)y - a.y) * ((int64)b.x - a.x) >= ((int64)x - a.x) * ((int64)b.y - a.y);
}

// A texel is 4 * repeat_y z units high: 64 texels at repeat 64 span 16384. Before the tile's own
// offset, s.z marks the bottom, or the middle of a centred sprite.
void spriteextent(const Sprite& s, int32* top, int32* bottom) {
    const int t = validtile(s.tile);
    const int32 h = tile_height[t] * s.repeat_y * 4;
    int32 b = s.z;
    if (s.flags & SPR_CENTERED) b += h / 2;
    b -= s.repeat_y * 4 * tileyoffset(t);
    *bottom = b;
    *top = b - h;
}

void wallspriteends(const Sprite& s, int32* x1, int32* y1, int32* x2, int32* y2) {
    const int t = validtile(s.tile);
    const int64 sn = sine_table[s.angle & 2047], cs = sine_table[(s.angle + 512) & 2047];
    int32 xo = tilexoffset(t) + s.offset_x;
    if (s.flags & SPR_FLIPX) xo = -xo;
    const int64 w = tile_width[t];
    // Lengths in texels times repeat_x / 4, directions as fractions of 16384.
    const int64 k1 = (w / 2 + xo) * s.repeat_x, k2 = w * s.repeat_x;
    *x1 = (int32)(s.x + ((-sn * k1) >> 16));
    *y1 = (int32)(s.y + ((cs * k1) >> 16));
    *x2 = (int32)(*x1 + ((sn * k2) >> 16));
    *y2 = (int32)(*y1 + ((-cs * k2) >> 16));
}

// The corners go around the sprite, the two of the top edge first.
void floorspritecorners(const Sprite& s, int32 cx[4], int32 cy[4]) {
    const int t = validtile(s.tile);
    const int64 sn = sine_table[s.angle & 2047], cs = sine_table[(s.angle + 512) & 2047];
    int32 xo = tilexoffset(t) + s.offset_x, yo = tileyoffset(t) + s.offset_y;
    if (s.flags & SPR_FLIPX) xo = -xo;
    if (s.flags & SPR_FLIPY) yo = -yo;
    const int64 w = tile_width[t], h = tile_height[t];
    const int64 u0 = -(w / 2 + xo), v0 = -(h / 2 + yo);
    // Columns run toward angle + 512 (-sin, cos); rows away from the top edge (-cos, -sin).
    const int64 us[4] = {u0, u0 + w, u0 + w, u0}, vs[4] = {v0, v0, v0 + h, v0 + h};
    for (int i = 0; i < 4; i++) {
        const int64 a = us[i] * s.repeat_x, b = vs[i] * s.repeat_y;
        cx[i] = (int32)(s.x + ((-sn * a - cs * b) >> 16));
        cy[i] = (int32)(s.y + ((cs * a - sn * b) >> 16));
    }
}

bool floorspriteback(const Sprite& s, int32 z) {
    // An unflipped one-sided sprite turns its back to a z at or below its own, a flipped one to a
    // z above it.
    return (s.flags & SPR_ONESIDED) && (z < s.z) == bool(s.flags & SPR_FLIPY);
}

// The position is stored even when no sector is found; -1 then leaves the old sector in place.
int spritesetpos(int sprite, int32 x, int32 y, int32 z) {
    Sprite& s = sprites[sprite];
    s.x = x;
    s.y = y;
    s.z = z;
    int16 sect = s.sector;
    findsector(x, y, &sect);
    if (sect < 0) return -1;
    if (sect != s.sector) spritesetsector(sprite, sect);
    return 0;
}

bool steptoohigh(int16 from, int16 to, int32 px, int32 py, int32 z, int32 ceildist, int32 floordist) {
    int32 fc, ff, tc, tf;
    ceilfloorzat(from, px, py, &fc, &ff);
    ceilfloorzat(to, px, py, &tc, &tf);
    const Sector& n = sectors[to];
    // z grows downward. With ff = 0, tf = -512 and floordist = 100 the rise of 512 exceeds 256, so
    // a z of -611 or more is blocked. A sky floor never blocks, and the ceiling test mirrors this
    // one.
    if ((int64)ff - tf > 256 && !(n.floor_flags & SURF_SKY) && (int64)z >= (int64)tf - floordist + 1)
        return true;
    if ((int64)tc - fc > 256 && !(n.ceil_flags & SURF_SKY) && (int64)z <= (int64)tc + ceildist - 1)
        return true;
    return false;
}
