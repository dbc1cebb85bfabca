// Movement clipping: moving a point with a radius through the world and sliding along what it
// hits (slidemove), pushing it out of walls it overlaps (unstick), the nearest ceiling and
// floor above and below it including sprites (zrangeat), moving a sprite with its sector
// (spritesetpos), and the sprite footprints that the ray queries and the renderer share.
// The object is a vertical cylinder taken as an axis-aligned square of half-width walldist,
// reaching ceildist above and floordist below its z.
#pragma once

#include "engine/world/world.h"

constexpr int SECTOR_LIST_LIMIT = 1024;
constexpr int CLIP_LINE_LIMIT = 1024;
constexpr int SLIDE_ITERATIONS = 3;

// Hit codes: bits 14-15 say what was hit, bits 0-13 its number.
constexpr int32 HIT_SECTOR = 16384;
constexpr int32 HIT_WALL = 32768;
constexpr int32 HIT_SPRITE = 49152;
constexpr int32 HIT_KIND_MASK = 49152;
constexpr int32 HIT_INDEX_MASK = 16383;

// Sectors reached by the last query; shared by every clipping and ray query. A query that
// reaches more sectors than the list holds ignores the rest.
extern int16 clip_sectors[SECTOR_LIST_LIMIT];
extern int32 num_clip_sectors;
// Starts the list with one sector.
void clipsectorsreset(int16 sector);
// Appends a sector unless it is already listed or the list is full.
void clipsectoradd(int16 sector);

// A line blocks from its front side: where (y - y1) * (x2 - x1) - (x - x1) * (y2 - y1) > 0.
struct ClipLine {
    int32 x1, y1, x2, y2;
    int16 hit; // hit code of the object that produced it, as a 16-bit value
};
extern ClipLine clip_lines[CLIP_LINE_LIMIT];
extern int32 num_clip_lines;

// 0 when the square of half-width r about (cx, cy) does not touch the segment; 1 when it does
// and the centre is on the segment's front side; 2 when it does and the centre is behind it.
int boxtouchesline(int32 cx, int32 cy, int32 r, int32 x1, int32 y1, int32 x2, int32 y2);
// The same for wall w and its next point.
int boxtoucheswall(int32 cx, int32 cy, int32 r, int w);
// Whether (x, y) is on the front side of wall w (the side its sector is on).
bool wallfront(int w, int32 x, int32 y);

// Moves (x, y) by (vel_x >> 14, vel_y >> 14), sliding along walls and blocking sprites, and
// updates the sector. Returns the hit code of the first thing hit (sign-extended from 16 bits),
// 0 for a free move.
int32 slidemove(int32* x, int32* y, int32 z, int16* sector, int32 vel_x, int32 vel_y, int32 walldist,
                int32 ceildist, int32 floordist, uint32 clipmask);
// Pushes the point out of walls it overlaps. 0, or -1 when the sector is invalid or the object
// cannot be freed.
int unstick(int32* x, int32* y, int32* z, int16* sector, int32 walldist, int32 ceildist, int32 floordist,
            uint32 clipmask);
// The lowest ceiling above and the highest floor below (x, y, z), counting the neighbours within
// walldist and the sprites that stand over or under the point.
void zrangeat(int32 x, int32 y, int32 z, int16 sector, int32* ceil_z, int32* ceil_hit, int32* floor_z,
              int32* floor_hit, int32 walldist, uint32 clipmask);
// Moves a sprite and keeps its sector list current. 0, or -1 when the point is in no sector
// (the position is stored, the sector kept).
int spritesetpos(int sprite, int32 x, int32 y, int32 z);

// Sprite footprints. Vertical extent of a standing or wall sprite (top < bottom in z).
void spriteextent(const Sprite& s, int32* top, int32* bottom);
// End points of a wall-aligned sprite's segment.
void wallspriteends(const Sprite& s, int32* x1, int32* y1, int32* x2, int32* y2);
// Corners of a floor-aligned sprite's rectangle, in order around it.
void floorspritecorners(const Sprite& s, int32 cx[4], int32 cy[4]);
// Whether a floor-aligned sprite turns its back to height z, so that it neither blocks nor is hit
// from there: a one-sided one is solid only from the side it is drawn on, above unless flipped
// vertically.
bool floorspriteback(const Sprite& s, int32 z);
