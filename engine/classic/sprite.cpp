// Sprite drawing common to every kind: the voxel choice, the tile and shade set-up, clipping
// by the walls drawn in front, the shaded sprite column, and camera-facing (face) sprites.
#include "engine/classic/kernels.h"
#include "engine/classic/sprite_internal.h"
#include "engine/resource/voxel.h"
#include "engine/world/hooks.h"
#include "platform/platform.h"

// Takes one entry of render_sprites from its checks down to its pixels. classicsprite chooses
// between a voxel model and a tile, fills the shared sprite_draw state and calls the routine for
// the sprite's orientation. A face sprite gets an open row range per column, has it narrowed by
// clipbydrawnwalls, and is then painted through spritecolumn, which reads shade, factor and blend
// back from sprite_draw. That state must therefore be filled, and the column kernel set up with
// the texture's shift, before a column is drawn.
SpriteDraw sprite_draw;

namespace {

using i128 = __int128;

// Saturates at plus or minus 2^62 instead of wrapping, so a huge 128-bit result keeps its sign and
// the range tests in spritecolumn still decide correctly.
inline int64 clamp64(i128 v) {
    const int64 lim = (int64)1 << 62;
    return v > lim ? lim : v < -lim ? -lim : (int64)v;
}

} // namespace

int64 wallside(int wall, int64 px, int64 py) {
    const Wall& w = walls[wall];
    const Wall& n = walls[w.next_point];
    return lineside(w.x, w.y, n.x, n.y, px, py);
}

// Tops can only rise in value and bottoms only fall, so a column that has closed stays closed
// whatever later entries do.
bool clipbydrawnwalls(int32 x1, int32 x2, int32 depth, int32 px, int32 py, bool floorrule, int16* tops,
                      int16* bottoms) {
    bool tops_done = false, bottoms_done = false;
    for (int i = num_drawn_walls - 1; i >= 0; i--) {
        const int d = dw_visible[i];
        const int32 o1 = vw_x1[d] > x1 ? vw_x1[d] : x1, o2 = vw_x2[d] < x2 ? vw_x2[d] : x2;
        if (o1 > o2) continue;
        // A wall with neither end nearer than the sprite cannot hide it. With both ends nearer it
        // hides the sprite whatever the side test says; with one end nearer, the sprite must also
        // be behind the wall's line.
        const bool n1 = vw_cdepth1[d] < depth, n2 = vw_cdepth2[d] < depth;
        if (!n1 && !n2) continue;
        const int wall = vw_wall[d];
        const int64 side = wallside(wall, px, py);
        bool behind = side < 0;
        if (side == 0 && floorrule) behind = walls[wall].other_sector == sprite_draw.sector;
        if (!behind && !(n1 && n2)) continue;
        const bool covers = vw_x1[d] <= x1 && vw_x2[d] >= x2;
        const int kind = dw_kind[i];
        if (kind == DRAWN_SOLID) {
            if (covers) return false;
            // A top of view_height with a bottom of 0 is an empty range that no later clip can
            // reopen.
            for (int32 x = o1; x <= o2; x++) {
                tops[x] = (int16)view_height;
                bottoms[x] = 0;
            }
            continue;
        }
        // Once an upper entry has spanned x1..x2, older upper entries are passed over, and
        // likewise for lower ones. Solid entries are still applied. A negative dw_saved means
        // there are no saved rows to read.
        if ((kind == DRAWN_UPPER && tops_done) || (kind == DRAWN_LOWER && bottoms_done) || dw_saved[i] < 0)
            continue;
        // Biased so that a screen column indexes it directly: with dw_saved 500 and a wall
        // starting at column 100, column 103 reads saved_bounds[503].
        const int16* saved = saved_bounds + dw_saved[i] - vw_x1[d];
        if (kind == DRAWN_UPPER) {
            for (int32 x = o1; x <= o2; x++)
                if (saved[x] > tops[x]) tops[x] = saved[x];
            tops_done = covers;
        } else {
            for (int32 x = o1; x <= o2; x++)
                if (saved[x] < bottoms[x]) bottoms[x] = saved[x];
            bottoms_done = covers;
        }
    }
    for (int32 x = x1; x <= x2; x++)
        if (tops[x] < bottoms[x]) return true;
    return false;
}

void spritetexture(SpriteTexture& t, int tile, int32 repeat_y, int32 ztop, bool flipy) {
    t.pixels = tile_pixels[tile];
    t.width = tile_width[tile];
    t.height = tile_height[tile];
    // Puts the texel row in the top bits of a 32-bit coordinate. A height of 64, with a logarithm
    // of 6, gives shift 26, and 64 << 26 is exactly 2^32.
    t.shift = 32 - ceillog2(t.height);
    t.repeat_y = repeat_y;
    t.ztop = ztop;
    t.flipy = flipy;
}

void spritecolumn(const SpriteTexture& t, int32 x, int32 top, int32 bottom, int32 texcol, int32 scale) {
    if (top >= bottom || texcol < 0 || texcol >= t.width) return;
    // Texel row r lies 4 * repeat_y z units below the top edge; coordinates carry it at bit shift.
    const int64 step = clamp64(((i128)scale * 512 << t.shift) / ((i128)t.repeat_y << 19));
    if (step <= 0) return;
    const i128 zoff = (((i128)cam_z - t.ztop) << t.shift) / (4 * (i128)t.repeat_y);
    int64 c = clamp64((i128)step * (top - horizon_row + 1) + zoff);
    const int64 limit = (int64)t.height << t.shift;
    // Rows above the picture are skipped by rounding the division up. With c = -10 and step = 4, k
    // is 3 and c becomes 2, the first coordinate inside the tile.
    if (c < 0) {
        int64 k = (-c + step - 1) / step;
        if (k >= bottom - top) return;
        top += (int32)k;
        c += k * step;
    }
    if (c >= limit) return;
    // Counts the rows that stay below limit. With limit 100, c 90 and step 4 the result is 3, for
    // coordinates 90, 94 and 98.
    const int64 rows = (limit - 1 - c) / step + 1;
    if (rows < bottom - top) bottom = top + (int32)rows;
    uint32 coord = (uint32)c, kstep = (uint32)step;
    // Flipped pictures start from the mirrored coordinate and run backwards; the negated step
    // relies on unsigned wraparound.
    if (t.flipy) {
        coord = (uint32)(limit - 1 - c);
        kstep = 0u - kstep;
    }
    // Shade tables are 256 bytes apart. Scale 65536 with factor 1024 adds 4 to the sprite's own
    // shade before clamping.
    const uint8* shade = sprite_draw.shades +
                         256 * clampshade(sprite_draw.shade + (((int64)scale * sprite_draw.factor) >> 24));
    const uint8* column = t.pixels + (size_t)texcol * t.height;
    uint8* dest = frame_base + row_offset[top + view_y1] + x + view_x1;
    // The kernels take the row count less one. The clipping above leaves at least one row, so the
    // count does not go below zero.
    if (sprite_draw.blend)
        columnblend(kstep, shade, bottom - top - 1, coord, column, dest);
    else
        columnmasked(kstep, shade, bottom - top - 1, coord, column, dest);
}

void classicsprite(int index) {
    if (index < 0 || index >= RENDER_SPRITE_LIMIT || !frame_base || !palette_lookups[0]) return;
    const Sprite& s = render_sprites[index];
    const int kind = s.flags & SPR_ORIENT_MASK;
    // Voxel models belong to 8-bit video modes; drawing into a tile in a deeper one shows a voxel
    // sprite as a face sprite.
    int slot = -1;
    if (!deepvideomode()) {
        // A voxel-oriented sprite carries the slot in its tile field, while other sprites reach a
        // slot through tile_voxel, unless bit 0 of the owner's extra flags turns that off.
        if (kind == SPR_VOXEL)
            slot = s.tile;
        else if (usevoxels && s.tile >= 0 && s.tile < TILE_LIMIT && tile_voxel[s.tile] >= 0 && s.owner >= 0 &&
                 s.owner < SPRITEEXTRA_LIMIT && !(sprite_extra[s.owner].extra_flags & 1))
            slot = tile_voxel[s.tile];
    }
    // The drawing routines divide by values derived from the repeats, so zero has to be stopped
    // here.
    if (s.owner < 0 || s.repeat_x == 0 || s.repeat_y == 0) return;
    SpriteDraw& d = sprite_draw;
    d.index = index;
    if (slot < 0) {
        d.tile = tileshown(s.tile);
        if (!tileready(d.tile)) return;
    } else {
        d.tile = slot;
    }
    // An out-of-range sector becomes -1, so later code needs just a sign test before indexing
    // sectors.
    d.sector = (s.sector >= 0 && s.sector < num_sectors) ? s.sector : -1;
    d.shades = shadetable(s.palette);
    d.shade = s.shade;
    d.factor = sectorfactor(frame_wall_factor, d.sector >= 0 ? sectors[d.sector].vis_factor : 0);
    // Without a translucency table the sprite is drawn opaque.
    d.blend = (s.flags & SPR_TRANSLUCENT) && translucency_table;
    if (d.blend) {
        kernelsetblendtable(translucency_table);
        if (s.flags & SPR_TRANSREVERSE)
            blend_source_first();
        else
            blend_frame_first();
    }
    // Marked before any clipping, so a sprite that walls hide completely still counts as seen.
    if (mark_seen && s.owner < SPRITE_LIMIT) seenset(sprite_seen, s.owner);

    framelock();
    // frame_base is tested again after framelock. The unlock below runs either way, which keeps
    // the pair balanced.
    if (frame_base) {
        if (slot >= 0)
            drawvoxelsprite(s, slot);
        else if (kind == SPR_WALL)
            drawwallsprite(s);
        else if (kind == SPR_FLOOR)
            drawfloorsprite(s);
        else
            drawfacesprite(s);
    }
    frameunlock();
    periodiccall();
}

void drawfacesprite(const Sprite& s) {
    const int index = sprite_draw.index, tile = sprite_draw.tile;
    const int32 depth = sprite_depth[index];
    if (depth < 1025) return;
    const int64 tw = tile_width[tile], th = tile_height[tile];
    // Projection scale at this depth. The width, height, left and top derived from it are in 1/256
    // pixel.
    const int64 sc = ((int64)y_scale_by_width << 19) / depth;
    const int64 width = (int64)(((i128)sc * s.repeat_x * y_aspect_recip * tw) >> 30);
    const int64 height = (sc * th * s.repeat_y) >> 14;
    // Drops pictures shrunk to almost nothing. It also guarantees a positive width for the
    // division in the column loop.
    if (width <= 0 || (tw >> 11) >= width || th >= (height >> 1)) return;

    const bool flipx = s.flags & SPR_FLIPX, flipy = s.flags & SPR_FLIPY, centred = s.flags & SPR_CENTERED;
    const int64 xoff = tilexoffset(tile) + s.offset_x, yoff = tileyoffset(tile) + s.offset_y;
    int64 left = sprite_screen_x[index] - width / 2;
    // For an odd width the middle texel's left edge goes on the sprite's position. With tw 5 and
    // width 1280, left ends up 512 before it, two texels of 256.
    if (tw & 1) left += width / tw / 2;
    const int64 xshift = (int64)(((i128)sc * s.repeat_x * y_aspect_recip * xoff) >> 30);
    left += flipx ? xshift : -xshift;

    // Heights of the picture's top and bottom edges.
    int64 zbottom = (int64)s.z - yoff * s.repeat_y * 4;
    if (centred) zbottom += th * s.repeat_y * 2 + ((th & 1) ? s.repeat_y * 2 : 0);
    const int64 ztop = zbottom - th * s.repeat_y * 4;
    const int64 top = (((ztop - cam_z) * sc) >> 16) + (int64)horizon_row * 256;

    // Takes the columns whose left edge lies after left and before the picture's end: left 700 and
    // width 1024 give columns 3 to 6.
    int64 first = left < -256 ? 0 : (left >> 8) + 1;
    int64 last = (left + width - 1) >> 8;
    if (last > view_width - 1) last = view_width - 1;
    if (first > last) return;
    int64 rtop = top >> 8, rbot = (top + height - 1) >> 8;
    // Flat ceilings and floors cut the picture, with one row of slack. Sky and sloped surfaces do
    // not cut it here.
    if (sprite_draw.sector >= 0) {
        const Sector& sec = sectors[sprite_draw.sector];
        if (!(sec.ceil_flags & (SURF_SKY | SURF_SLOPED))) {
            int64 r = ((((int64)sec.ceil_z - cam_z) * sc) >> 24) + horizon_row - 1;
            if (r > rtop) rtop = r;
        }
        if (!(sec.floor_flags & (SURF_SKY | SURF_SLOPED))) {
            int64 r = ((((int64)sec.floor_z - cam_z) * sc) >> 24) + horizon_row + 1;
            if (r < rbot) rbot = r;
        }
    }
    if (rtop < 0) rtop = 0;
    if (rbot > view_height - 1) rbot = view_height - 1;
    if (rtop > rbot) return;

    static int16 tops[VIEW_WIDTH_LIMIT], bottoms[VIEW_WIDTH_LIMIT];
    const int32 x1 = (int32)first, x2 = (int32)last;
    for (int32 x = x1; x <= x2; x++) {
        int32 st = start_top[x + view_x1] - view_y1, sb = start_bottom[x + view_x1] - view_y1;
        tops[x] = (int16)(rtop > st ? rtop : st);
        // rbot is the last row included, whereas bottoms holds the row after it.
        bottoms[x] = (int16)(rbot + 1 < sb ? rbot + 1 : sb);
    }
    if (!clipbydrawnwalls(x1, x2, depth, s.x, s.y, false, tops, bottoms)) return;

    SpriteTexture t;
    spritetexture(t, tile, s.repeat_y, (int32)ztop, flipy);
    if (sprite_draw.blend)
        columnblendsetup(t.shift);
    else
        columnmaskedsetup(t.shift);
    const int32 scale = (int32)(((int64)depth * x_scale) >> 19);
    const int64 full = tw << 16;
    for (int32 x = x1; x <= x2; x++) {
        // Texture column in 16.16. With left 512, width 1024 and tw 4, column 4 gives texel 2, or
        // texel 1 when flipped.
        int64 u = (int64)(((i128)(((int64)x << 8) - left) * full) / width);
        if (u < 0) u = 0;
        if (u > full - 1) u = full - 1;
        if (flipx) u = full - 1 - u;
        spritecolumn(t, x, tops[x], bottoms[x], (int32)(u >> 16), scale < 1 ? 1 : scale);
    }
}
