// slidemove: collects the lines that block a move (walls and portals too high to step over,
// offset by the object's radius, and blocking sprites) and slides along them.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/geometry/clip.h"
#include "engine/geometry/clipstep.h"
#include "engine/geometry/geometry.h"

namespace {

// Narrowing hit to 16 bits turns wall and sprite codes negative: HIT_WALL + 5 is 32773 and is
// stored as -32763.
void addline(int64 x1, int64 y1, int64 x2, int64 y2, int32 hit) {
    if (num_clip_lines >= CLIP_LINE_LIMIT) return;
    ClipLine& l = clip_lines[num_clip_lines++];
    l.x1 = (int32)x1, l.y1 = (int32)y1, l.x2 = (int32)x2, l.y2 = (int32)y2;
    l.hit = (int16)hit;
}

// The two faces of the square of half-width d about (px, py) that face a move of (dx, dy).
void addcaps(int32 px, int32 py, int32 d, int32 dx, int32 dy, int32 hit) {
    // The signs of j and k pick the faces on the side the move comes from and order the end points
    // so that each front faces outwards. With px 100, d 20 and dx > 0 the first line stands at x =
    // 80 and blocks from x < 80; with dx < 0 it stands at 120 and blocks from x > 120.
    const int64 j = dx < 0 ? -(int64)d : d, k = dy < 0 ? -(int64)d : d;
    addline((int64)px - j, (int64)py - j, (int64)px - j, (int64)py + j, hit);
    addline((int64)px + k, (int64)py - k, (int64)px - k, (int64)py - k, hit);
}

// Where the move from (x, y) by (dx, dy) meets the segment; the start when it does not.
void meetpoint(int32 x, int32 y, int32 dx, int32 dy, int32 x1, int32 y1, int32 x2, int32 y2, int32* mx,
               int32* my) {
    *mx = x, *my = y;
    const int64 lx = (int64)x2 - x1, ly = (int64)y2 - y1;
    // Both parameters stay cross products over den, so the range test needs no division. A move
    // (10, 0) from the origin against (5, -5)-(5, 5) gives den 100, t 50 and u 50, hence the point
    // (5, 0).
    const int64 den = (int64)dx * ly - (int64)dy * lx;
    if (den == 0) return;
    const int64 ox = (int64)x1 - x, oy = (int64)y1 - y;
    int64 t = ox * ly - oy * lx; // along the move, over den
    int64 u = ox * dy - oy * dx; // along the segment, over den
    if (den < 0) t = -t, u = -u;
    const int64 d = den < 0 ? -den : den;
    if (t < 0 || t > d || u < 0 || u > d) return;
    *mx = (int32)(x + (int64)dx * t / d);
    *my = (int32)(y + (int64)dy * t / d);
}

void collectsprites(int16 sect, int32 x, int32 y, int32 z, int32 dx, int32 dy, int32 bx, int32 by, int32 rad,
                    int32 walldist, int32 ceildist, int32 floordist, uint32 clipmask) {
    const int16 sprmask = (int16)(clipmask >> 16);
    for (int i = sector_sprite_head[sect]; i >= 0; i = next_in_sector[i]) {
        const Sprite& s = sprites[i];
        if (!(s.flags & sprmask)) continue;
        const int32 hit = HIT_SPRITE + i;
        const int kind = s.flags & SPR_ORIENT_MASK;
        int32 top, bottom;
        if (kind == SPR_FLOOR)
            top = bottom = s.z;
        else
            spriteextent(s, &top, &bottom);
        // z grows downwards, so the object spans z - ceildist to z + floordist. The comparisons
        // are strict: with top 1000 and floordist 300, an object at z = 700 just rests on the
        // sprite and is not blocked.
        if (!((int64)top - floordist < z && z < (int64)bottom + ceildist)) continue;
        if (kind == SPR_FACE || kind == SPR_VOXEL) {
            if (std::llabs((int64)s.x - bx) > rad || std::llabs((int64)s.y - by) > rad) continue;
            // The sprite's half-width is added to the object's, so the mover can be treated as a
            // point: walldist 164 and clip_radius 32 give 292.
            addcaps(s.x, s.y, walldist + 4 * s.clip_radius, dx, dy, hit);
        } else if (kind == SPR_WALL) {
            int32 x1, y1, x2, y2;
            wallspriteends(s, &x1, &y1, &x2, &y2);
            if (!boxtouchesline(bx, by, rad, x1, y1, x2, y2)) continue;
            int64 side = lineside(x1, y1, x2, y2, x, y);
            // Seen from behind, a two-sided sprite has its ends swapped so that its front, and the
            // normal computed below, face the object.
            if (side <= 0) {
                if (s.flags & SPR_ONESIDED) continue;
                std::swap(x1, x2), std::swap(y1, y2);
            }
            const int64 lx = (int64)x2 - x1, ly = (int64)y2 - y1;
            const int64 len = intsqrt((uint32)std::min<int64>(lx * lx + ly * ly, 0xffffffffLL));
            if (len == 0) {
                addcaps(x1, y1, walldist, dx, dy, hit);
                continue;
            }
            // Unit normal toward the object (-ly, lx) and unit direction, times walldist.
            const int64 nx = -ly * walldist / len, ny = lx * walldist / len;
            const int64 ux = lx * walldist / len, uy = ly * walldist / len;
            addline(x1 + nx, y1 + ny, x2 + nx, y2 + ny, hit);
            const int64 along1 = ((int64)x - x1) * lx + ((int64)y - y1) * ly;
            const int64 along2 = ((int64)x - x2) * lx + ((int64)y - y2) * ly;
            // An end line is needed only when the object starts beyond that end. For (0, 0)-(100,
            // 0), walldist 10 and a start at x < 0 with y > 0, the main line runs at y = 10 and
            // the end line at x = -10.
            if (along1 < 0) addline(x1 - ux - nx, y1 - uy - ny, x1 - ux + nx, y1 - uy + ny, hit);
            if (along2 > 0) addline(x2 + ux + nx, y2 + uy + ny, x2 + ux - nx, y2 + uy - ny, hit);
        } else {
            if (floorspriteback(s, z)) continue;
            int32 cx[4], cy[4];
            floorspritecorners(s, cx, cy);
            // Order the corners so each edge's front side faces out of the rectangle.
            const int64 mx = ((int64)cx[0] + cx[2]) / 2, my = ((int64)cy[0] + cy[2]) / 2;
            // A centre in front of the first edge means the winding is reversed; exchanging two
            // opposite corners turns it round.
            if (lineside(cx[0], cy[0], cx[1], cy[1], mx, my) > 0)
                std::swap(cx[1], cx[3]), std::swap(cy[1], cy[3]);
            for (int e = 0; e < 4; e++) {
                const int64 x1 = cx[e], y1 = cy[e], x2 = cx[(e + 1) & 3], y2 = cy[(e + 1) & 3];
                // Only edges that face the start of the move give lines, so an object that starts
                // over the rectangle is not held by it.
                if (lineside(x1, y1, x2, y2, x, y) <= 0) continue;
                if (!boxtouchesline(bx, by, rad, (int32)x1, (int32)y1, (int32)x2, (int32)y2)) continue;
                const int64 lx = x2 - x1, ly = y2 - y1;
                const int64 len = intsqrt((uint32)std::min<int64>(lx * lx + ly * ly, 0xffffffffLL));
                if (len == 0) continue;
                const int64 nx = -ly * walldist / len, ny = lx * walldist / len;
                addline(x1 + nx, y1 + ny, x2 + nx, y2 + ny, hit);
            }
        }
    }
}

// The sector of the new point: the first of the sectors the move reached that holds it, else
// of all sectors holding it the last whose ceiling and floor enclose z, or the nearest to z.
void newsector(int32 x, int32 y, int32 z, int16* sector) {
    // The list begins with the starting sector, so that one wins when sectors overlap in the
    // plane; height plays no part here.
    for (int i = 0; i < num_clip_sectors; i++)
        if (pointinsector(x, y, clip_sectors[i]) == 1) {
            *sector = clip_sectors[i];
            return;
        }
    int16 best = -1;
    int64 bestdist = 0;
    for (int s = num_sectors - 1; s >= 0; s--) {
        if (pointinsector(x, y, (int16)s) != 1) continue;
        int32 c, f;
        ceilfloorzat((int16)s, x, y, &c, &f);
        if (c <= z && z <= f) {
            *sector = (int16)s;
            return;
        }
        // The gap to the surface that z lies beyond: ceiling 1000, floor 5000 and z = 5600 give
        // 600.
        const int64 d = z < c ? (int64)c - z : (int64)z - f;
        if (best < 0 || d < bestdist) best = (int16)s, bestdist = d;
    }
    *sector = best;
}

} // namespace

// Gathers blocking lines from the sectors around the move, then moves the object as a point
// against them, since they already carry its radius. A zero velocity or an invalid sector changes
// nothing and returns 0.
int32 slidemove(int32* x, int32* y, int32 z, int16* sector, int32 vel_x, int32 vel_y, int32 walldist,
                int32 ceildist, int32 floordist, uint32 clipmask) {
    if ((vel_x == 0 && vel_y == 0) || *sector < 0 || *sector >= num_sectors) return 0;
    const int32 dx = vel_x >> 14, dy = vel_y >> 14;
    const int32 bx = (int32)((2 * (int64)*x + dx) >> 1), by = (int32)((2 * (int64)*y + dy) >> 1);
    const int64 sq = std::min<int64>((int64)dx * dx + (int64)dy * dy, 0xffffffffLL);
    // The box is centred on the middle of the move yet reaches its full length plus walldist, so
    // it covers the object at both ends. A move of (300, 400) with walldist 164 gives about 500 +
    // 164 + 1032 = 1696.
    const int32 rad = (int32)intsqrt((uint32)sq) + walldist + 1032;
    const int16 wallmask = (int16)(clipmask & 0xffff);

    num_clip_lines = 0;
    clipsectorsreset(*sector);
    // The list grows while it is walked: a portal that can be passed appends its neighbour, and
    // since none is listed twice the loop ends.
    for (int c = 0; c < num_clip_sectors; c++) {
        const int16 sect = clip_sectors[c];
        const Sector& sec = sectors[sect];
        for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) {
            const Wall& a = walls[w];
            const Wall& b = walls[a.next_point];
            if ((int64)a.x < (int64)bx - rad && (int64)b.x < (int64)bx - rad) continue;
            if ((int64)a.x > (int64)bx + rad && (int64)b.x > (int64)bx + rad) continue;
            if ((int64)a.y < (int64)by - rad && (int64)b.y < (int64)by - rad) continue;
            if ((int64)a.y > (int64)by + rad && (int64)b.y > (int64)by + rad) continue;
            if (!wallfront(w, *x, *y)) continue;
            if (!boxtouchesline(bx, by, rad, a.x, a.y, b.x, b.y)) continue;
            // A portal whose flags match the mask skips the step test and blocks like a solid
            // wall.
            if (a.other_sector >= 0 && a.other_sector < num_sectors && !(a.flags & wallmask)) {
                int32 mx, my;
                meetpoint(*x, *y, dx, dy, a.x, a.y, b.x, b.y, &mx, &my);
                if (!steptoohigh(sect, a.other_sector, mx, my, z, ceildist, floordist)) {
                    clipsectoradd(a.other_sector);
                    continue;
                }
            }
            const int32 hit = HIT_WALL + w;
            addcaps(a.x, a.y, walldist, dx, dy, hit);
            addcaps(b.x, b.y, walldist, dx, dy, hit);
            // Shifts the wall towards its front by walldist on both axes, because a corner of the
            // square meets a slanted wall first. With walldist 10, (0, 0)-(100, -100) becomes (10,
            // 10)-(110, -90); the squares at the ends close the gaps.
            const int64 s = (int64)b.y - a.y <= 0 ? walldist : -(int64)walldist;
            const int64 t = (int64)b.x - a.x < 0 ? -(int64)walldist : walldist;
            addline(a.x + s, a.y + t, b.x + s, b.y + t, hit);
        }
        collectsprites(sect, *x, *y, z, dx, dy, bx, by, rad, walldist, ceildist, floordist, clipmask);
    }

    int32 result = 0;
    int64 firstsign = 0;
    int32 tx = (int32)((int64)*x + dx), ty = (int32)((int64)*y + dy);
    // Each pass ends at the target or at the nearest line, where the rest of the move is bent
    // along it. What remains after the last pass is dropped.
    for (int iter = 0; iter < SLIDE_ITERATIONS; iter++) {
        const int32 sx = *x, sy = *y;
        const int64 mx = (int64)tx - sx, my = (int64)ty - sy;
        if (mx == 0 && my == 0) break;
        const int64 steps = std::max(std::llabs(mx), std::llabs(my));
        int hitline = -1;
        int32 rx = tx, ry = ty;
        int64 best = std::llabs(mx) + std::llabs(my);
        // Going from the last line to the first with a strict comparison lets the later line win a
        // tie.
        for (int i = num_clip_lines - 1; i >= 0; i--) {
            const ClipLine& l = clip_lines[i];
            const int64 s0 = lineside(l.x1, l.y1, l.x2, l.y2, sx, sy);
            const int64 s1 = lineside(l.x1, l.y1, l.x2, l.y2, tx, ty);
            // Only a crossing from front to back counts, so an object that starts behind a line
            // can leave freely.
            if (s0 <= 0 || s1 > 0) continue;
            // The line's ends must lie on both sides of (or on) the move.
            const int64 e1 = lineside(sx, sy, tx, ty, l.x1, l.y1);
            const int64 e2 = lineside(sx, sy, tx, ty, l.x2, l.y2);
            if ((e1 > 0 && e2 > 0) || (e1 < 0 && e2 < 0)) continue;
            // Crossing as a fraction of the move in unit steps, pulled back until in front.
            int64 num = (int64)((__int128)s0 * steps / (s0 - s1));
            int32 px = sx, py = sy;
            int tries = 0;
            // With s0 = 300, s1 = -100 and 40 steps, num starts at 30. The stop must be strictly
            // in front, as the next pass ignores a line it starts on.
            for (; tries <= 256; tries++, num--) {
                if (num < 0) num = 0;
                px = (int32)(sx + mx * num / steps);
                py = (int32)(sy + my * num / steps);
                if (lineside(l.x1, l.y1, l.x2, l.y2, px, py) > 0) break;
            }
            if (tries > 256) px = sx, py = sy;
            const int64 d = std::llabs((int64)px - sx) + std::llabs((int64)py - sy);
            if (hitline < 0 || d < best) {
                hitline = i, best = d, rx = px, ry = py;
            }
        }
        if (hitline < 0) {
            *x = tx, *y = ty;
            break;
        }
        const ClipLine& l = clip_lines[hitline];
        const int64 lx = (int64)l.x2 - l.x1, ly = (int64)l.y2 - l.y1;
        const int64 len2 = lx * lx + ly * ly;
        // Projects the rest of the move onto the line, with t in 20 fractional bits. On (0,
        // 0)-(100, 0), stopped at x = 50 with (30, -40) left, dot is 3000, len2 10000 and t
        // 314572, so the new target x is 79.
        const int64 dot = ((int64)ty - ry) * ly + ((int64)tx - rx) * lx;
        int64 t = 0;
        // The bound keeps t within 31 bits; past it, on very short lines, t stays 0 and the slide
        // ends at the stop.
        if (len2 > 0 && (std::llabs(dot) >> 11) < len2) t = (int64)(((__int128)dot << 20) / len2);
        int64 ntx = rx + ((lx * t) >> 20), nty = ry + ((ly * t) >> 20);
        const int64 sign = lx * (int64)vel_x + ly * (int64)vel_y;
        const int64 sgn = (sign > 0) - (sign < 0);
        // A later line that turns the slide the opposite way marks a corner. Velocity (3, -3)
        // gives 300 along (0, 0)-(100, 0) but -300 along (100, 0)-(100, 100), so the object stays
        // at its previous stop.
        if (iter > 0 && sgn != firstsign) {
            if (result == 0) result = l.hit;
            findsector(*x, *y, sector);
            return result;
        }
        if (iter == 0) firstsign = sgn;
        // Nudge the new target off the line toward its front.
        const int64 stepx = (-ly > 0) - (-ly < 0), stepy = (lx > 0) - (lx < 0);
        bool yturn = std::llabs(ly) >= std::llabs(lx);
        // The target has to be strictly in front, or the next pass would hit this same line again.
        for (int n = 0; n < 64 && lineside(l.x1, l.y1, l.x2, l.y2, ntx, nty) <= 0; n++, yturn = !yturn) {
            if (yturn)
                nty += stepy;
            else
                ntx += stepx;
        }
        if (result == 0) result = l.hit;
        *x = rx, *y = ry;
        tx = (int32)ntx, ty = (int32)nty;
    }
    newsector(*x, *y, z, sector);
    return result;
}
