// Wall drawing: perspective-correct texture columns and depth scales of a visible wall, the
// screen lines where a sector's ceiling or floor meets it, the texture parameters of a wall
// part, the shaded column loop over the kernels, and masked walls for the sprite pass.
#include "engine/classic/internal.h"
#include "engine/classic/kernels.h"
#include "engine/resource/cache.h"
#include "engine/world/hooks.h"
#include "platform/platform.h"

// Turns one visible wall at a time into shaded texture columns. walltexcoords fills the texture
// column and depth scale of each screen column, walltexture fills wall_tex for the part to draw,
// and wallcolumns reads both, so it must run after them and before another wall overwrites these
// globals. surfaceline supplies the rows that bound a part. The masked wall routine chains them
// all, after narrowing its opening by the walls drawn in front of it.
WallTexture wall_tex;
int32 wall_texcol[VIEW_WIDTH_LIMIT];
int32 wall_scale[VIEW_WIDTH_LIMIT];
int16 ceiling_line[VIEW_WIDTH_LIMIT], floor_line[VIEW_WIDTH_LIMIT];
int16 upper_line[VIEW_WIDTH_LIMIT], lower_line[VIEW_WIDTH_LIMIT];

// Loads the pixels on demand and checks again before reporting success. Locks at CACHE_LOCK_HELD
// or above are left as they are; lower ones become CACHE_LOCK_NEWEST.
bool tileready(int tile) {
    if (tile < 0 || tile >= TILE_LIMIT || tile_width[tile] < 1 || tile_height[tile] < 1) return false;
    if (!tile_pixels[tile]) loadtile(tile);
    if (!tile_pixels[tile]) return false;
    if (tile_lock[tile] < CACHE_LOCK_HELD) tile_lock[tile] = CACHE_LOCK_NEWEST;
    seenset(tile_drawn, tile);
    return true;
}

// Solves the perspective exactly at every fourth column and at x2, and interpolates linearly
// between: columns 0 to 10 are solved at 0, 4, 8 and 10.
void walltexcoords(int vw) {
    const int32 x1 = vw_x1[vw], x2 = vw_x2[vw];
    const int64 l1 = vw_lat1[vw], d1 = vw_depth1[vw];
    const int64 dl = (int64)vw_lat2[vw] - l1, dd = (int64)vw_depth2[vw] - d1;
    const int64 hw = view_half_width > 0 ? view_half_width : 1;
    // Fraction along the wall where the ray of column x meets it, in 1/2^18.
    auto exact = [&](int32 x) -> int64 {
        // A ray through column x has lateral / depth = r / hw. Putting l1 + f * dl and d1 + f * dd
        // into that and solving for f gives num / den. den is zero when the ray runs parallel to
        // the wall, and one end is chosen instead.
        int64 r = x - hw;
        int64 num = r * d1 - l1 * hw;
        int64 den = dl * hw - r * dd;
        if (den == 0) return num > 0 ? (1 << 18) : 0;
        int64 f = (int64)(((__int128)num << 18) / den);
        return f < 0 ? 0 : (f > (1 << 18) ? (1 << 18) : f);
    };
    static int64 frac[VIEW_WIDTH_LIMIT];
    int64 prev = exact(x1);
    frac[x1] = prev;
    for (int32 x = x1; x < x2;) {
        int32 n = x2 - x < 4 ? x2 - x : 4;
        int64 next = exact(x + n);
        for (int32 i = 1; i < n; i++) frac[x + i] = prev + (next - prev) * i / n;
        frac[x + n] = next;
        prev = next;
        x += n;
    }
    const Wall& w = walls[vw_wall[vw]];
    const int32 cols = w.repeat_x * 8;
    // The scale is the depth at a column times x_scale / 2^19: the shifts of 16 and 21, less the
    // 18 fraction bits of frac, leave the same 19 as in base.
    const int64 dscale = (dd * x_scale) >> 16, base = (d1 * x_scale) >> 19;
    for (int32 x = x1; x <= x2; x++) {
        int64 c = (frac[x] * cols) >> 18;
        // A fraction of exactly 1 would give cols itself, one past the last column. The lower
        // clamp comes second so that a zero repeat ends at 0 rather than -1.
        if (c > cols - 1) c = cols - 1;
        if (c < 0) c = 0;
        wall_texcol[x] = (int32)c;
        int64 sc = ((frac[x] * dscale) >> 21) + base;
        wall_scale[x] = (int32)(sc < 1 ? 1 : (sc > 0x7fffffff ? 0x7fffffff : sc));
    }
    if (w.flags & WALL_FLIPX)
        for (int32 x = x1; x <= x2; x++) wall_texcol[x] = cols - wall_texcol[x] - 1;
}

// Fills line[x1..x2] with rows limited to 0..view_height. The result flags the ends: 1 and 2 when
// the left and right end lie at or above the view's top, 4 and 8 when they lie at or below its
// bottom, so 3 means the whole line is above and 12 the whole line below.
int surfaceline(int sector, int16* line, int vw, int which) {
    const int32 x1 = vw_x1[vw], x2 = vw_x2[vw];
    int32 z1 = surfacezat(sector, vw_cx1[vw], vw_cy1[vw], which);
    int32 z2 = surfacezat(sector, vw_cx2[vw], vw_cy2[vw], which);
    auto row16 = [&](int32 z, int32 depth) -> int64 {
        if (depth < 1) depth = 1;
        return ((int64)horizon_row << 16) + ((((int64)z - cam_z) * 128 * y_scale_by_width) / depth) * 16;
    };
    const int64 r1 = row16(z1, vw_cdepth1[vw]), r2 = row16(z2, vw_cdepth2[vw]);
    const int64 vh = view_height;
    int code = 0;
    if (r1 <= 0) code |= 1;
    if (r2 <= 0) code |= 2;
    if (r1 >= vh << 16) code |= 4;
    if (r2 >= vh << 16) code |= 8;
    const int64 n = x2 - x1;
    for (int32 x = x1; x <= x2; x++) {
        int64 r = n ? r1 + (r2 - r1) * (x - x1) / n : r1;
        r >>= 16;
        line[x] = (int16)(r < 0 ? 0 : (r > vh ? vh : r));
    }
    return code;
}

// On false wall_tex still holds the previous texture, so the caller must not draw.
bool walltexture(int tile, int32 shade, int palette, int32 pan_x, int32 pan_y, int32 repeat_y, int32 zref,
                 bool flipy, int32 factor) {
    if (!tileready(tile) || !palette_lookups[0]) return false;
    WallTexture& t = wall_tex;
    t.tile = tile;
    t.pixels = tile_pixels[tile];
    t.width = tile_width[tile];
    t.height = tile_height[tile];
    t.pow2_width = (t.width & (t.width - 1)) == 0;
    t.pow2_height = (t.height & (t.height - 1)) == 0;
    // The top k bits of the 32-bit coordinate select the texel row: a height of 128 gives k = 7
    // and a shift of 25, and so does a height of 100, whose rows 100 to 127 need the wrap handling
    // chosen in texcolumn.
    int k = ceillog2(t.height);
    t.shift = 32 - k;
    // repeat_y << (shift - 19), as a right shift when the tile is very tall.
    t.yscale = t.shift >= 19 ? (uint32)repeat_y << (t.shift - 19) : (uint32)repeat_y >> (19 - t.shift);
    // The texture coordinate at the horizon, from the camera's height relative to zref. Sums wrap
    // modulo 2^32, so a pan_y of 256 is one full turn and changes nothing.
    t.zoff = t.yscale * (uint32)((int64)cam_z - zref) * 256u + ((uint32)pan_y << 24);
    if (flipy) {
        t.yscale = 0u - t.yscale;
        t.zoff = 0u - t.zoff;
    }
    t.shades = shadetable(palette);
    t.shade = shade;
    t.factor = factor;
    t.pan_x = pan_x;
    return true;
}

namespace {

// Texture column address of screen column x, and whether its fetch must wrap inside the tile.
inline const uint8* texcolumn(int32 x, bool& wrap) {
    const WallTexture& t = wall_tex;
    int32 c = wall_texcol[x] + t.pan_x;
    if (c >= t.width) c = t.pow2_width ? (c & (t.width - 1)) : (c % t.width);
    if (c < 0) c = 0;
    // Columns are stored one after another, so with a height of 100, row 127 reads row 27 of the
    // next column, which is still inside the tile. The last column has no next one and needs the
    // modulo of columnwrapped.
    wrap = !t.pow2_height && c == t.width - 1;
    return t.pixels + (size_t)c * t.height;
}

inline const uint8* columnshade(int32 x) {
    const WallTexture& t = wall_tex;
    int32 s = clampshade(t.shade + (((int64)wall_scale[x] * t.factor) >> 24));
    return t.shades + 256 * s;
}

// The last column of a tile whose height is not a power of two: rows wrap inside the column.
void columnwrapped(uint32 step, const uint8* shade, int32 rows, uint32 coord, const uint8* column,
                   uint8* dest, bool masked) {
    const WallTexture& t = wall_tex;
    const int32 pitch = bytes_per_line;
    for (int32 i = 0; i < rows; i++) {
        uint8 v = column[(uint32)((uint64)coord >> t.shift) % (uint32)t.height];
        if (!masked || v != 255) *dest = shade[v];
        coord += step;
        dest += pitch;
    }
}

// Needs top < bottom: the kernels take the row count minus one, columnwrapped the full count. The
// start coordinate is counted from the horizon row in unsigned arithmetic, so rows above the
// horizon wrap modulo 2^32.
void onecolumn(int32 x, int32 top, int32 bottom, bool masked) {
    bool wrap;
    const uint8* col = texcolumn(x, wrap);
    const uint8* shade = columnshade(x);
    uint32 step = (uint32)wall_scale[x] * wall_tex.yscale;
    uint32 coord = step * (uint32)(top - horizon_row + 1) + wall_tex.zoff;
    uint8* dest = frame_base + row_offset[top + view_y1] + x + view_x1;
    if (wrap)
        columnwrapped(step, shade, bottom - top, coord, col, dest, masked);
    else if (masked)
        columnmasked(step, shade, bottom - top - 1, coord, col, dest);
    else
        columnopaque(step, shade, bottom - top - 1, coord, col, dest);
}

} // namespace

// Draws single columns until the frame address is a multiple of four, then groups of four, then
// the rest singly. Rows are half open, from top up to but not including bottom, and are narrowed
// by col_top and col_bottom.
void wallcolumns(int32 x1, int32 x2, const int16* top, const int16* bottom, bool masked) {
    if (masked)
        columnmaskedsetup(wall_tex.shift);
    else
        columnsetup(wall_tex.shift);
    auto rows = [&](int32 x, int32& t, int32& b) {
        t = top[x] > col_top[x] ? top[x] : col_top[x];
        b = bottom[x] < col_bottom[x] ? bottom[x] : col_bottom[x];
    };
    int32 x = x1;
    for (; x <= x2 && (((uintptr_t)(frame_base + view_x1 + x)) & 3); x++) {
        int32 t, b;
        rows(x, t, b);
        if (t < b) onecolumn(x, t, b, masked);
    }
    for (; x + 3 <= x2; x += 4) {
        int32 t[4], b[4];
        int32 ct = -0x7fff, cb = 0x7fff;
        bool quad = true;
        for (int i = 0; i < 4; i++) {
            rows(x + i, t[i], b[i]);
            if (t[i] >= b[i]) quad = false;
            // The rows common to all four columns: tops 10, 12, 11, 10 and bottoms 50, 48, 50, 49
            // share 12 to 47, and the leftovers at either end are drawn column by column.
            ct = t[i] > ct ? t[i] : ct;
            cb = b[i] < cb ? b[i] : cb;
        }
        if (quad && ct < cb) {
            bool wrap = false;
            for (int i = 0; i < 4 && !wrap; i++) {
                bool wi;
                quad_texture[i] = texcolumn(x + i, wi);
                wrap = wi;
            }
            quad = !wrap;
        } else {
            quad = false;
        }
        if (!quad) {
            for (int i = 0; i < 4; i++)
                if (t[i] < b[i]) onecolumn(x + i, t[i], b[i], masked);
            continue;
        }
        for (int i = 0; i < 4; i++) {
            if (t[i] < ct) onecolumn(x + i, t[i], ct, masked);
            if (cb < b[i]) onecolumn(x + i, cb, b[i], masked);
            quad_shade[i] = columnshade(x + i);
            quad_step[i] = (uint32)wall_scale[x + i] * wall_tex.yscale;
            quad_coord[i] = quad_step[i] * (uint32)(ct - horizon_row + 1) + wall_tex.zoff;
        }
        uint8* dest = frame_base + row_offset[ct + view_y1] + x + view_x1;
        if (masked)
            column4masked(cb - ct, dest);
        else
            column4opaque(cb - ct, dest);
    }
    for (; x <= x2; x++) {
        int32 t, b;
        rows(x, t, b);
        if (t < b) onecolumn(x, t, b, masked);
    }
    periodiccall();
}

// Does nothing when m is out of range, the wall has no valid other sector or there is no frame.
// The opening runs from the lower ceiling to the higher floor; rows grow downward, hence the
// larger top and the smaller bottom.
void classicmaskedwall(int m) {
    if (m < 0 || m >= num_masked_walls) return;
    const int z = masked_walls[m];
    const int w = vw_wall[z], s = vw_sector[z];
    const Wall& wall = walls[w];
    const int ns = wall.other_sector;
    if (ns < 0 || ns >= num_sectors || !frame_base) return;
    const int32 x1 = vw_x1[z], x2 = vw_x2[z];
    static int16 top[VIEW_WIDTH_LIMIT], bottom[VIEW_WIDTH_LIMIT], tmp[VIEW_WIDTH_LIMIT];
    surfaceline(s, top, z, 0);
    surfaceline(ns, tmp, z, 0);
    for (int32 x = x1; x <= x2; x++) top[x] = top[x] > tmp[x] ? top[x] : tmp[x];
    surfaceline(s, bottom, z, 1);
    surfaceline(ns, tmp, z, 1);
    for (int32 x = x1; x <= x2; x++) bottom[x] = bottom[x] < tmp[x] ? bottom[x] : tmp[x];

    // Clip by the walls drawn in front of this one, newest first.
    for (int i = num_drawn_walls - 1; i >= 0; i--) {
        const int d = dw_visible[i];
        int32 ox1 = vw_x1[d] > x1 ? vw_x1[d] : x1, ox2 = vw_x2[d] < x2 ? vw_x2[d] : x2;
        if (ox1 > ox2 || d == z || wallinfront(d, z) != 0) continue;
        if (dw_kind[i] == DRAWN_SOLID) {
            if (vw_x1[d] <= x1 && vw_x2[d] >= x2) return;
            // A bottom of 0 closes the column, since tops are never negative.
            for (int32 x = ox1; x <= ox2; x++) bottom[x] = 0;
        } else if (dw_saved[i] >= 0) {
            // Shifted back by the wall's first column so that it is indexed by screen column; ox1
            // never lies before that column.
            const int16* saved = saved_bounds + dw_saved[i] - vw_x1[d];
            for (int32 x = ox1; x <= ox2; x++) {
                if (dw_kind[i] == DRAWN_UPPER && saved[x] > top[x]) top[x] = saved[x];
                if (dw_kind[i] == DRAWN_LOWER && saved[x] < bottom[x]) bottom[x] = saved[x];
            }
        }
    }

    walltexcoords(z);
    const Sector& a = sectors[s];
    const Sector& b = sectors[ns];
    // z grows downward, so the smaller floor_z is the higher floor and the larger ceil_z the lower
    // ceiling.
    int32 zref = (wall.flags & WALL_ALIGNOTHER) ? (a.floor_z < b.floor_z ? a.floor_z : b.floor_z)
                                                : (a.ceil_z > b.ceil_z ? a.ceil_z : b.ceil_z);
    if (!walltexture(tileshown(wall.mask_tile), wall.shade, wall.palette, wall.pan_x, wall.pan_y,
                     wall.repeat_y, zref, wall.flags & WALL_FLIPY,
                     sectorfactor(frame_wall_factor, a.vis_factor)))
        return;

    // Masked walls are clipped by the drawn walls only, not by this frame's closed columns.
    static int16 keep_top[VIEW_WIDTH_LIMIT], keep_bottom[VIEW_WIDTH_LIMIT];
    // The limits are swapped only until the last loop restores them. A return added in between
    // would leave later drawing clipped by the wrong rows.
    for (int32 x = x1; x <= x2; x++) {
        keep_top[x] = col_top[x];
        keep_bottom[x] = col_bottom[x];
        col_top[x] = (int16)(start_top[x + view_x1] - view_y1);
        col_bottom[x] = (int16)(start_bottom[x + view_x1] - view_y1);
    }
    framelock();
    if (!(wall.flags & WALL_TRANSLUCENT)) {
        wallcolumns(x1, x2, top, bottom, true);
    } else {
        kernelsetblendtable(translucency_table);
        if (wall.flags & WALL_TRANSREVERSE)
            blend_source_first();
        else
            blend_frame_first();
        columnblendsetup(wall_tex.shift);
        for (int32 x = x1; x <= x2; x++) {
            int32 t = top[x] > col_top[x] ? top[x] : col_top[x];
            int32 bt = bottom[x] < col_bottom[x] ? bottom[x] : col_bottom[x];
            if (t >= bt) continue;
            bool wrap;
            const uint8* col = texcolumn(x, wrap);
            const uint8* shade = columnshade(x);
            uint32 step = (uint32)wall_scale[x] * wall_tex.yscale;
            uint32 coord = step * (uint32)(t - horizon_row + 1) + wall_tex.zoff;
            uint8* dest = frame_base + row_offset[t + view_y1] + x + view_x1;
            if (wrap) {
                // Blend the wrapped last column pixel by pixel.
                for (int32 r = t; r < bt; r++, coord += step, dest += bytes_per_line) {
                    uint8 v = col[(uint32)((uint64)coord >> wall_tex.shift) % (uint32)wall_tex.height];
                    if (v != 255) columnblend(0, shade, 0, 0, &v, dest);
                }
            } else {
                columnblend(step, shade, bt - t - 1, coord, col, dest);
            }
        }
        periodiccall();
    }
    frameunlock();
    for (int32 x = x1; x <= x2; x++) {
        col_top[x] = keep_top[x];
        col_bottom[x] = keep_bottom[x];
    }
}
