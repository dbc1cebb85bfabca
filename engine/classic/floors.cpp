// Flat floors and ceilings: the column ranges of a bunch become horizontal spans, each with
// texture coordinates linear along the row and one shade per row.
#include "engine/classic/internal.h"
#include "engine/classic/kernels.h"
#include "engine/world/hooks.h"
#include "platform/platform.h"

// Draws the flat ceiling or floor of one sector over a range of screen columns. drawceiling and
// drawfloor both go to drawflat, which turns the sector's tile, pans, flags and shade into the
// shared record flat and sets up the matching span kernel. spans then walks the columns, keeping
// in row_span_start the column where each row's open span began, and passes finished spans to
// emitspan, which works out coordinates and shade from flat. As this state is global, one surface
// must be finished before the next is prepared.
int32 row_span_start[4096];

namespace {

struct FlatSpans {
    uint32 u0, v0;        // origin terms with the pans
    int64 gu1, gv1;       // bracket terms at column x1
    int64 gustep, gvstep; // their change per column
    int32 x1;
    int32 shade, factor;
    const uint8* shades;
    const uint8* pixels;
    int mode; // 0 opaque, 1 masked, 2 blended
};
FlatSpans flat;

// The horizon row maps to index 2 * row_block_height; the clamps keep rows far above or below it
// inside the table.
inline uint32 rowscale(int32 y) {
    int64 i = (int64)y + 2 * row_block_height - horizon_row;
    if (i < 0) i = 0;
    if (i > 4 * row_block_height - 1) i = 4 * row_block_height - 1;
    return (uint32)row_distance_scaled[i];
}

void emitspan(int32 y, int32 s, int32 e) {
    const uint32 ey = rowscale(y);
    const int32 shade = clampshade(flat.shade + (((int64)ey * flat.factor) >> 24));
    // These products may wrap at 32 bits: the full 32-bit range is one repeat of the texture, so
    // only whole repeats are lost.
    const uint32 xs = ey * (uint32)flat.gustep, ys = ey * (uint32)flat.gvstep;
    // spanopaque draws leftward from the right end, the other two kernels rightward from the left
    // end, so both the coordinates and dest are taken at that end.
    const int32 at = flat.mode == 0 ? e : s;
    const uint32 u = flat.u0 + ey * (uint32)(flat.gu1 + (int64)(at - flat.x1) * flat.gustep);
    const uint32 v = flat.v0 + ey * (uint32)(flat.gv1 + (int64)(at - flat.x1) * flat.gvstep);
    uint8* dest = frame_base + row_offset[y + view_y1] + at + view_x1;
    kernel_reg_a = xs;
    kernel_reg_b = ys;
    if (flat.mode == 0) {
        spanopaque(e - s, 0, 256 * shade, v, u, dest);
        return;
    }
    kernel_reg_c = (uintptr_t)(flat.shades + 256 * shade);
    if (flat.mode == 1)
        spanmasked(flat.pixels, u, (e - s) << 16, 0, v, dest);
    else
        spanblend(flat.pixels, u, (e - s) << 16, 0, v, dest);
}

// Column regions to row spans: rows leaving the region end their span, rows entering start one.
template <typename Region> void spans(int32 x1, int32 x2, Region region) {
    int32 pt = 0, pb = 0;
    for (int32 x = x1; x <= x2; x++) {
        int32 t, b;
        region(x, t, b);
        // An inverted range must be emptied here: after rows 0..9, t 9 and b 5 would close rows
        // 5..8 twice below.
        if (t >= b) t = b = 0;
        if (pt < pb) {
            // Going from rows 10..19 to 12..24, rows 10 and 11 end at x - 1, rows 20..24 start at
            // x, and 12..19 keep their old start.
            for (int32 y = pt; y < pb && y < t; y++) emitspan(y, row_span_start[y], x - 1);
            for (int32 y = b > pt ? b : pt; y < pb; y++) emitspan(y, row_span_start[y], x - 1);
        }
        if (t < b) {
            if (pt < pb) {
                for (int32 y = t; y < b && y < pt; y++) row_span_start[y] = x;
                for (int32 y = pb > t ? pb : t; y < b; y++) row_span_start[y] = x;
            } else {
                for (int32 y = t; y < b; y++) row_span_start[y] = x;
            }
        }
        pt = t;
        pb = b;
    }
    for (int32 y = pt; y < pb; y++) emitspan(y, row_span_start[y], x2);
}

void drawflat(int sector, int32 x1, int32 x2, int which) {
    const Sector& sec = sectors[sector];
    // zd is zero or negative when the camera is on the side the surface is drawn from; a positive
    // value means it is seen from behind and is skipped.
    int64 zd = which ? (int64)cam_z - sec.floor_z : (int64)sec.ceil_z - cam_z;
    if (zd > 0 || !palette_lookups[0]) return;
    if (zd < -(1 << 28)) zd = -(1 << 28); // keeps the per-surface products inside 64 bits
    const int tile = tileshown(which ? sec.floor_tile : sec.ceil_tile);
    if (!tileready(tile)) return;
    const int16 flags = which ? sec.floor_flags : sec.ceil_flags;
    const int32 panx = which ? sec.floor_panx : sec.ceil_panx;
    const int32 pany = which ? sec.floor_pany : sec.ceil_pany;
    flat.shade = which ? sec.floor_shade : sec.ceil_shade;
    flat.shades = shadetable(which ? sec.floor_palette : sec.ceil_palette);
    flat.pixels = tile_pixels[tile];
    kernelsetshadebase(flat.shades);

    // Rounding down means a tile 100 wide repeats after its first 64 columns. Such a tile has sx
    // 2, or 3 with SURF_DOUBLE, which halves the texture's size on screen; above 256 the shift
    // turns negative and shl shifts right.
    const int lw = floorlog2(tile_width[tile]), lh = floorlog2(tile_height[tile]);
    const int sx = 8 - lw + ((flags & SURF_DOUBLE) ? 1 : 0);
    const int sy = 8 - lh + ((flags & SURF_DOUBLE) ? 1 : 0);
    const int64 hw = view_half_width, vrr = view_range_recip;

    int64 s = cam_sin, c = cam_cos;
    const Wall& w0 = walls[sec.first_wall];
    if (flags & SURF_ALIGNWALL) {
        const Wall& w1 = walls[w0.next_point];
        int64 dx = (int64)w1.x - w0.x, dy = (int64)w1.y - w0.y;
        // Dividing by the wall's length leaves s and c as the sine and cosine of the view angle
        // relative to the first wall, at the scale of cam_sin. A wall of length zero uses 1024
        // instead of dividing by it.
        uint32 len = intsqrt((uint32)(dx * dx + dy * dy));
        int64 n = len ? (1 << 20) / len : 1024;
        int64 s2 = (((dx * cam_sin - dy * cam_cos) >> 10) * n) >> 10;
        int64 c2 = (((dx * cam_cos + dy * cam_sin) >> 10) * n) >> 10;
        s = s2;
        c = c2;
    }
    // Channels: column step, row term, origin.
    int64 ua = s, ur = (c * vrr) >> 16, uo = (int64)cam_x << 20;
    int64 va = c, vr = (s * vrr) >> 16, vo = -((int64)cam_y << 20);
    if (flags & SURF_ALIGNWALL) {
        va = -c;
        vr = ((-s) * vrr) >> 16;
        // The origin becomes the first wall's start point, turned into view axes and then by s and
        // c, so the texture stays fixed to that wall.
        int64 ax = shl((int64)w0.x - cam_x, 6), ay = shl((int64)w0.y - cam_y, 6);
        int32 t1 = (int32)((ay * cam_cos - ax * cam_sin) >> 14);
        int32 t2 = (int32)((ax * cam_cos + ay * cam_sin) >> 14);
        uo = (int32)((uint32)s * (uint32)t1 - (uint32)c * (uint32)t2);
        vo = (int32)(0u - (uint32)c * (uint32)t1 - (uint32)s * (uint32)t2);
    }
    if (flags & SURF_SWAPXY) {
        // The row terms change sign because gu1 subtracts its row term while gv1 adds it. The swap
        // comes before the flips, which therefore act on the swapped channels.
        int64 na = va, nr = -vr, no = vo;
        va = ua;
        vr = -ur;
        vo = uo;
        ua = na;
        ur = nr;
        uo = no;
    }
    if (flags & SURF_FLIPX) ua = -ua, ur = -ur, uo = -uo;
    if (flags & SURF_FLIPY) va = -va, vr = -vr, vo = -vo;

    const int64 a2 = shl(ua, sx), b2 = shl(va, sy);
    // The pan fills the top byte, so 256 units are one whole texture and 64 shift it by a quarter.
    flat.u0 = (uint32)shl(uo, sx) + ((uint32)panx << 24);
    flat.v0 = (uint32)shl(vo, sy) + ((uint32)pany << 24);
    flat.x1 = x1;
    flat.gu1 = ((a2 * (x1 - hw) - shl(ur, sx) * hw) * zd) >> 16;
    flat.gv1 = ((b2 * (x1 - hw) + shl(vr, sy) * hw) * zd) >> 16;
    flat.gustep = (a2 * zd) >> 16;
    flat.gvstep = (b2 * zd) >> 16;

    int64 f = (((((int64)frame_wall_factor * y_aspect_recip) >> 16) * 320) >> 8);
    f = sectorfactor((int32)f, sec.vis_factor);
    f = (f * (zd < 0 ? -(int64)zd : zd)) >> 10;
    // The cap keeps ey * flat.factor in emitspan within a signed 64-bit value.
    flat.factor = (int32)(f > 0x7fffffff ? 0x7fffffff : f);

    // Translucency takes precedence over masking; SURF_MASKED then only chooses the order in which
    // the blend table is indexed.
    if (flags & SURF_TRANSLUCENT) {
        flat.mode = 2;
        kernelsetblendtable(translucency_table);
        if (flags & SURF_MASKED)
            blend_source_first();
        else
            blend_frame_first();
        spanblendsetup(lw, lh);
    } else if (flags & SURF_MASKED) {
        flat.mode = 1;
        spanmaskedsetup(lw, lh);
    } else {
        flat.mode = 0;
        spansetup(lw, lh, flat.pixels);
    }

    if (which)
        spans(x1, x2, [](int32 x, int32& t, int32& b) {
            // The floor starts at whichever is lower on screen, its own line or the open part of
            // the column; col_bottom itself is excluded.
            t = floor_line[x] > col_top[x] ? floor_line[x] : col_top[x];
            b = col_bottom[x];
        });
    else
        spans(x1, x2, [](int32 x, int32& t, int32& b) {
            t = col_top[x];
            b = ceiling_line[x] < col_bottom[x] ? ceiling_line[x] : col_bottom[x];
        });
    periodiccall();
}

} // namespace

void drawceiling(int sector, int32 x1, int32 x2) {
    drawflat(sector, x1, x2, 0);
}
void drawfloor(int sector, int32 x1, int32 x2) {
    drawflat(sector, x1, x2, 1);
}
