// Parallax skies: a sky ceiling or floor is drawn through the walls of a bunch as columns whose
// texture column follows the view angle and whose rows follow the horizon.
#include "engine/classic/internal.h"

namespace {
// Row limits for the open side of the sky: zero_line stays at its static zeros here, and full_line
// is refilled with the view height on each call.
int16 zero_line[VIEW_WIDTH_LIMIT];
int16 full_line[VIEW_WIDTH_LIMIT];
} // namespace

// Follows the bunch's walls and fills the part above ceiling_line, or below floor_line when which
// is set. horizon_row is changed for the duration of the call, so each way out must restore it.
void skyscan(int bunch, int which) {
    const int first = bunch_first[bunch];
    const int s = vw_sector[first];
    const Sector& sec = sectors[s];
    const int32 saved_horizon = horizon_row;
    if (sky_y_scale != 65536)
        horizon_row = view_height / 2 + (int32)(((int64)(horizon_row - view_height / 2) * sky_y_scale) >> 16);

    const int base = which ? sec.floor_tile : sec.ceil_tile;
    const int32 shade = which ? sec.floor_shade : sec.ceil_shade;
    const int palette = which ? sec.floor_palette : sec.ceil_palette;
    const int32 panx = which ? sec.floor_panx : sec.ceil_panx;
    const int32 pany = which ? sec.floor_pany : sec.ceil_pany;
    const int32 factor = sectorfactor(frame_sky_factor, sec.vis_factor);
    const int tile0 = tileshown(base);
    if (tile_width[tile0] < 1 || tile_height[tile0] < 1) {
        horizon_row = saved_horizon;
        return;
    }
    const int lw = floorlog2(tile_width[tile0]);
    const int bits = sky_tile_bits < 0 ? 0 : (sky_tile_bits > 8 ? 8 : sky_tile_bits);
    // Maps the 2048 angle steps of a full turn onto the whole row of sky tiles. With tiles 128
    // wide and 8 of them, the shift is 11 - 7 - 3 = 1, giving 1024 columns. A negative result
    // means the angle is shifted up instead.
    const int texshift = 11 - lw - bits;
    const int32 scale0 = (int32)(((int64)x_scale * view_range) >> 16);
    for (int32 x = 0; x < view_width; x++) full_line[x] = (int16)view_height;

    for (int z = first; z >= 0; z = vw_next[z]) {
        const Wall& w = walls[vw_wall[z]];
        const int ns = w.other_sector;
        if (ns >= 0 && ns < num_sectors && !(w.flags & WALL_ONEWAY)) {
            int16 nflags = which ? sectors[ns].floor_flags : sectors[ns].ceil_flags;
            // The neighbour has sky on the same side, so no sky is drawn at this wall. One-way
            // walls do not get this exemption.
            if (nflags & SURF_SKY) continue;
        }
        const int32 x1 = vw_x1[z], x2 = vw_x2[z];
        for (int32 x = x1; x <= x2; x++) {
            int32 a;
            if (sky_mode != 0)
                a = (cam_angle + column_angle[x]) & 2047;
            else
                a = (int32)((((int64)(x - view_half_width) * ((view_width_recip * view_range) >> 16)) >> 23) +
                            cam_angle) &
                    2047;
            wall_texcol[x] = texshift >= 0 ? a >> texshift : a << -texshift;
            int32 sc = scale0;
            // Mode 2 also scales by the cosine of the column's angle, so the scale falls towards
            // the view's sides.
            if (sky_mode == 2) sc = (int32)(((int64)sc * sine_table[(column_angle[x] + 512) & 2047]) >> 14);
            wall_scale[x] = sc;
        }
        // Runs of columns that show the same sky tile.
        for (int32 x = x1; x <= x2;) {
            // The bits above the tile's width select the slot; masking wraps it round the row of
            // tiles.
            int32 slot = (wall_texcol[x] >> lw) & ((1 << bits) - 1);
            int32 e = x;
            while (e + 1 <= x2 && ((wall_texcol[e + 1] >> lw) & ((1 << bits) - 1)) == slot) e++;
            int tile = tileshown(base + sky_tile_offsets[slot]);
            if (walltexture(tile, shade, palette, panx, 0, 0, cam_z, false, factor)) {
                const int32 h = tile_height[tile];
                // The row scale uses the height rounded up to a power of two: a height of 200
                // gives k = 8 and a scale of 256.
                const int k = ceillog2(h);
                wall_tex.yscale = (uint32)1 << (16 - (k > 16 ? 16 : k));
                wall_tex.zoff = (uint32)(((uint64)(uint32)(sky_y_offset + h / 2)) << wall_tex.shift) +
                                ((uint32)pany << 24);
                if (which)
                    wallcolumns(x, e, floor_line, full_line, false);
                else
                    wallcolumns(x, e, zero_line, ceiling_line, false);
            }
            x = e + 1;
        }
    }
    horizon_row = saved_horizon;
}
