// Wall-aligned sprites: a textured card standing along the sprite's angle, clipped to the view
// like a wall, with perspective-correct texture columns, and hidden by the drawn walls that
// lie in front of it on its own columns.
#include <utility>

#include "engine/classic/kernels.h"
#include "engine/classic/sprite_internal.h"
#include "engine/classic/wedge.h"
#include "platform/platform.h"

namespace {

using i128 = __int128;

// Treats the sprite as a line segment between two view-space ends and solves it column by column.
// The ends are put in left-to-right order, wedgeclip finds the visible columns, and a ray through
// each column yields the fraction f along the segment. Texture column, depth and the sector's
// ceiling and floor heights all follow from that same f. Drawn walls then narrow the rows, using
// geometric tests where depths overlap, before spritecolumn paints the result.
inline int64 viewlat(int64 x, int64 y) {
    return ((y - cam_y) * cam_cos - (x - cam_x) * cam_sin) >> 6;
}
inline int64 viewdepth(int64 x, int64 y) {
    return ((x - cam_x) * cam_cos_range + (y - cam_y) * cam_sin_range) >> 6;
}

// Gives horizon_row + (z - cam_z) * y_scale_by_width / (32 * depth). A height difference of 3200
// with scale 320 and depth 1000 lands 32 rows below the horizon. The clamp to 0..view_height comes
// before the narrowing to int16.
inline int16 rowof(int64 z, int64 depth) {
    if (depth < 1) depth = 1;
    int64 r = (((int64)horizon_row << 16) + (((z - cam_z) * 128 * y_scale_by_width) / depth) * 16) >> 16;
    return (int16)(r < 0 ? 0 : r > view_height ? view_height : r);
}

} // namespace

void drawwallsprite(const Sprite& s) {
    const int tile = sprite_draw.tile;
    const int64 tw = tile_width[tile], th = tile_height[tile];
    const bool flipx = s.flags & SPR_FLIPX;
    int64 xoff = tilexoffset(tile) + s.offset_x;
    if (flipx) xoff = -xoff;
    // Texels from the first end to the sprite's position, so the segment starts o texels back and
    // runs tw texels forward.
    const int64 o = xoff + tw / 2;
    const int64 sn = sine_table[s.angle & 2047], cs = sine_table[(s.angle + 512) & 2047];
    // Sines are scaled by 16384, so a texel is repeat_x / 4 world units long: 16 units for a
    // repeat of 64.
    const int64 vx = s.repeat_x * sn, vy = -s.repeat_x * cs; // one texel, in 1/65536 units
    int64 ax = s.x - ((vx * o) >> 16), ay = s.y - ((vy * o) >> 16);
    int64 bx = ax + ((vx * tw) >> 16), by = ay + ((vy * tw) >> 16);
    int64 l1 = viewlat(ax, ay), d1 = viewdepth(ax, ay), l2 = viewlat(bx, by), d2 = viewdepth(bx, by);
    // The sign tells which face is towards the eye; zero means the card is edge-on and has no
    // width.
    const i128 facing = (i128)l1 * d2 - (i128)d1 * l2;
    if (facing == 0) return;
    const bool back = facing > 0;
    if (back) {
        if (s.flags & SPR_ONESIDED) return;
        // Seen from behind, the ends trade places so that a stays the left one, which the ray
        // formula and the wall tests below rely on.
        std::swap(ax, bx);
        std::swap(ay, by);
        std::swap(l1, l2);
        std::swap(d1, d2);
    }

    // Clip to the view wedge and the near depth, as walls are.
    WedgeClip clip;
    if (!wedgeclip(l1, d1, l2, d2, &clip)) return;
    const int64 sd = clip.sd, ed = clip.ed;
    int32 x1 = clip.x1, x2 = clip.x2;
    if (x1 < 0) x1 = 0;
    if (x2 < x1) return;

    // Texture column and depth of each screen column from the exact ray crossing.
    static int32 texcol[VIEW_WIDTH_LIMIT], colscale[VIEW_WIDTH_LIMIT];
    static int16 tops[VIEW_WIDTH_LIMIT], bottoms[VIEW_WIDTH_LIMIT];
    const int64 hw = view_half_width > 0 ? view_half_width : 1;
    const int64 dl = l2 - l1, dd = d2 - d1;
    // A flip and a view from behind both reverse the picture, so together they cancel out.
    const bool mirror = flipx != back;
    const int64 yoff = tileyoffset(tile) + s.offset_y;
    int64 zbottom = (int64)s.z - yoff * s.repeat_y * 4;
    if (s.flags & SPR_CENTERED) zbottom += th * s.repeat_y * 2;
    const int64 ztop = zbottom - th * s.repeat_y * 4;
    const int sec = sprite_draw.sector;
    int64 zc1 = 0, zc2 = 0, zf1 = 0, zf2 = 0;
    const bool ceilclip = sec >= 0 && !(sectors[sec].ceil_flags & SURF_SKY);
    const bool floorclip = sec >= 0 && !(sectors[sec].floor_flags & SURF_SKY);
    if (sec >= 0) {
        // Heights are taken at the two ends and blended by f. This is exact for sloped surfaces
        // too, because a plane is linear along a line.
        zc1 = surfacezat(sec, (int32)ax, (int32)ay, 0), zc2 = surfacezat(sec, (int32)bx, (int32)by, 0);
        zf1 = surfacezat(sec, (int32)ax, (int32)ay, 1), zf2 = surfacezat(sec, (int32)bx, (int32)by, 1);
    }
    for (int32 x = x1; x <= x2; x++) {
        int64 r = x - hw;
        int64 num = r * d1 - l1 * hw, den = dl * hw - r * dd;
        // Fraction along the segment, with 1 << 18 as the far end, from setting lateral over depth
        // equal to r / hw. For ends (-100, 100) and (100, 100) with hw 160, the centre column
        // gives 16000 / 32000, or 131072; a 64-wide tile then shows column 32.
        int64 f = den == 0 ? (num > 0 ? 1 << 18 : 0) : (int64)(((i128)num << 18) / den);
        f = f < 0 ? 0 : f > (1 << 18) ? (1 << 18) : f;
        int64 c = (f * tw) >> 18;
        if (c > tw - 1) c = tw - 1;
        texcol[x] = (int32)(mirror ? tw - 1 - c : c);
        int64 depth = d1 + ((dd * f) >> 18);
        if (depth < 1) depth = 1;
        int64 sc = (depth * x_scale) >> 19;
        // Kept within a positive int32, so spritecolumn does not see a zero or wrapped scale.
        colscale[x] = (int32)(sc < 1 ? 1 : sc > 0x7fffffff ? 0x7fffffff : sc);
        int16 t = rowof(ztop, depth), b = rowof(zbottom, depth);
        if (ceilclip) {
            int16 cr = rowof(zc1 + (((zc2 - zc1) * f) >> 18), depth);
            if (cr > t) t = cr;
        }
        if (floorclip) {
            int16 fr = rowof(zf1 + (((zf2 - zf1) * f) >> 18), depth);
            if (fr < b) b = fr;
        }
        int32 st = start_top[x + view_x1] - view_y1, sb = start_bottom[x + view_x1] - view_y1;
        tops[x] = (int16)(t > st ? t : st);
        bottoms[x] = (int16)(b < sb ? b : sb);
    }

    // Drawn walls in front, newest first.
    for (int i = num_drawn_walls - 1; i >= 0; i--) {
        const int d = dw_visible[i];
        int32 o1 = vw_x1[d] > x1 ? vw_x1[d] : x1, o2 = vw_x2[d] < x2 ? vw_x2[d] : x2;
        if (o1 > o2) continue;
        const int64 w1 = vw_cdepth1[d], w2 = vw_cdepth2[d];
        const int64 smax = sd > ed ? sd : ed, smin = sd < ed ? sd : ed;
        const int64 wmin = w1 < w2 ? w1 : w2, wmax = w1 > w2 ? w1 : w2;
        // The sprite's farthest point is no deeper than the wall's nearest, so the wall cannot
        // hide it. When the sprite is wholly deeper, the side tests are skipped and the wall hides
        // it.
        if (smax <= wmin) continue;
        if (smin <= wmax) {
            const int wall = vw_wall[d];
            const Wall& wa = walls[wall];
            const Wall& wb = walls[wa.next_point];
            const int64 s1 = wallside(wall, ax, ay), s2 = wallside(wall, bx, by);
            // Both sprite ends are on one side of the wall, or one touches its line. The sum then
            // takes the sign of the end that is off the line; zero or more means in front.
            if ((s1 >= 0) == (s2 >= 0) || s1 == 0 || s2 == 0) {
                if (s1 + s2 >= 0) continue;
            } else {
                const int64 t1 = lineside(ax, ay, bx, by, wa.x, wa.y),
                            t2 = lineside(ax, ay, bx, by, wb.x, wb.y);
                // Otherwise the wall's ends are tested against the sprite's line, and a sum of
                // zero or less leaves the sprite unhidden.
                if ((t1 >= 0) == (t2 >= 0) || t1 == 0 || t2 == 0) {
                    if (t1 + t2 <= 0) continue;
                } else if (wallside(wall, s.x, s.y) == 0) {
                    if (wa.other_sector != sec) continue;
                } else {
                    // The segments cross: the wall hides the sprite on one side of the crossing.
                    const i128 den = (i128)t1 - t2;
                    const int64 cx = wa.x + (int64)((i128)((int64)wb.x - wa.x) * t1 / den);
                    const int64 cy = wa.y + (int64)((i128)((int64)wb.y - wa.y) * t1 / den);
                    const int64 cd = viewdepth(cx, cy), cl = viewlat(cx, cy);
                    if (cd <= 0) continue;
                    int64 c = view_half_width + cl * view_half_width / cd + (cl >= 0 ? 1 : 0);
                    // The sign of t1 picks the hidden side. For columns 10 to 50 and a crossing at
                    // 30, a negative t1 hides 30 to 50, otherwise 10 to 29. The clamps turn a
                    // crossing outside the range into an empty range.
                    if (t1 < 0) {
                        if (c > o1) o1 = (int32)(c > o2 + 1 ? o2 + 1 : c);
                    } else {
                        if (c - 1 < o2) o2 = (int32)(c - 1 < o1 - 1 ? o1 - 1 : c - 1);
                    }
                    if (o1 > o2) continue;
                }
            }
        }
        if (dw_kind[i] == DRAWN_SOLID) {
            for (int32 x = o1; x <= o2; x++) {
                tops[x] = (int16)view_height;
                bottoms[x] = 0;
            }
        } else if (dw_saved[i] >= 0) {
            const int16* saved = saved_bounds + dw_saved[i] - vw_x1[d];
            if (dw_kind[i] == DRAWN_UPPER) {
                for (int32 x = o1; x <= o2; x++)
                    if (saved[x] > tops[x]) tops[x] = saved[x];
            } else {
                for (int32 x = o1; x <= o2; x++)
                    if (saved[x] < bottoms[x]) bottoms[x] = saved[x];
            }
        }
    }

    SpriteTexture t;
    // Set up after clipping, and the kernel setup must follow the same blend flag that
    // spritecolumn tests.
    spritetexture(t, tile, s.repeat_y, (int32)ztop, s.flags & SPR_FLIPY);
    if (sprite_draw.blend)
        columnblendsetup(t.shift);
    else
        columnmaskedsetup(t.shift);
    // Columns closed by the walls need no test here, since spritecolumn returns when top is not
    // above bottom.
    for (int32 x = x1; x <= x2; x++) spritecolumn(t, x, tops[x], bottoms[x], texcol[x], colscale[x]);
}
