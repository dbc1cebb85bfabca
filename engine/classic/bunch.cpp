// Drawing one bunch: its sector's ceiling and floor, then each wall, narrowing the open rows of
// every column it covers, recording the drawn walls and their saved bounds for the sprite pass,
// and walking on into the sectors seen through its portals.
#include "engine/classic/internal.h"

// Draws a chain of walls that belong to one sector, joined through vw_next and ended by a negative
// index. The sector's ceiling and floor come first, then each wall in chain order. The shared
// arrays col_top and col_bottom hold the rows still open in each column, and open_columns is
// lowered as columns close. A portal draws the steps above and below its opening, narrows the
// columns to what is left and hands the neighbour to scansector; other walls close their columns.
// The order matters, because each wall is drawn against the rows its predecessors left open.
void drawbunch(int bunch);

namespace {

// Scratch edges for a portal's steps: part_bottom is the lower edge of the upper step, part_top
// the upper edge of the lower step.
int16 part_top[VIEW_WIDTH_LIMIT], part_bottom[VIEW_WIDTH_LIMIT];
// Edges of the full view height, used in place of the ceiling or floor line when that surface is
// not drawn.
int16 open_top[VIEW_WIDTH_LIMIT], open_bottom[VIEW_WIDTH_LIMIT];

// Whether the sector's ceiling (0) or floor (1) faces the camera and so is drawn: a sky always,
// a flat surface from its own side or its plane, a sloped one only from its own side.
bool surfacefaces(int s, int which) {
    const Sector& sec = sectors[s];
    const int16 flags = which ? sec.floor_flags : sec.ceil_flags;
    if (flags & SURF_SKY) return true;
    if ((flags & 3) == SURF_SLOPED) {
        const int32 z = surfacezat(s, cam_x, cam_y, which);
        // Strict comparison: a slope whose plane passes exactly through the camera is seen edge-on
        // and is not drawn. z grows downwards, so a floor below the camera has the larger z.
        return which ? z > cam_z : z < cam_z;
    }
    return which ? sec.floor_z >= cam_z : sec.ceil_z <= cam_z;
}

void recordwall(int vw, int kind, int32 saved) {
    // A full list drops the record without a message; the wall itself is still drawn.
    if (num_drawn_walls >= DRAWN_WALL_LIMIT) return;
    dw_visible[num_drawn_walls] = (int16)vw;
    dw_kind[num_drawn_walls] = (uint8)kind;
    dw_saved[num_drawn_walls] = saved;
    num_drawn_walls++;
}

// Saves col_top or col_bottom over the wall's columns; -1 when they do not fit.
int32 savebounds(int vw, const int16* bounds) {
    // Both ends are included: columns 10 to 14 need 5 entries. The room is checked for the whole
    // run first, so a run is saved complete or not at all.
    int32 n = vw_x2[vw] - vw_x1[vw] + 1;
    if (num_saved_bounds + n > SAVED_BOUNDS_LIMIT) return -1;
    int32 start = num_saved_bounds;
    for (int32 x = vw_x1[vw]; x <= vw_x2[vw]; x++) saved_bounds[num_saved_bounds++] = bounds[x];
    return start;
}

bool anyopen(int32 x1, int32 x2) {
    for (int32 x = x1; x <= x2; x++)
        if (col_top[x] < col_bottom[x]) return true;
    return false;
}

void settop(int32 x, int32 v) {
    // The top edge can only move down, so rows once closed stay closed.
    if (v <= col_top[x]) return;
    bool open = col_top[x] < col_bottom[x];
    col_top[x] = (int16)v;
    // A column is counted out just once, when it changes from open to closed. With top 40 and
    // bottom 100, a new top of 120 lowers the counter; a later 130 finds the column closed and
    // leaves it alone.
    if (open && col_top[x] >= col_bottom[x]) open_columns--;
}

void setbottom(int32 x, int32 v) {
    if (v >= col_bottom[x]) return;
    bool open = col_top[x] < col_bottom[x];
    col_bottom[x] = (int16)v;
    if (open && col_top[x] >= col_bottom[x]) open_columns--;
}

void closecolumns(int32 x1, int32 x2) {
    for (int32 x = x1; x <= x2; x++) {
        if (col_top[x] < col_bottom[x]) open_columns--;
        // These extremes keep the column closed for good, since settop and setbottom only narrow
        // it further.
        col_top[x] = (int16)view_height;
        col_bottom[x] = 0;
    }
}

void flipcolumns(int vw, bool flip) {
    if (!flip) return;
    // Mirrors the texture columns within the wall's repeat: repeat_x 8 gives n = 64, so column 0
    // becomes 63 and 63 becomes 0.
    int32 n = walls[vw_wall[vw]].repeat_x * 8;
    for (int32 x = vw_x1[vw]; x <= vw_x2[vw]; x++) wall_texcol[x] = n - wall_texcol[x] - 1;
}

} // namespace

void drawbunch(int bunch) {
    const int first = bunch_first[bunch];
    const int s = vw_sector[first];
    const Sector& sec = sectors[s];
    const int32 bx1 = vw_x1[first], bx2 = vw_x2[bunch_last[bunch]];
    // Starts with the ceiling line at the top of the view and the floor line at its bottom, before
    // surfaceline is run for each wall.
    for (int32 x = bx1; x <= bx2; x++) {
        ceiling_line[x] = 0;
        floor_line[x] = (int16)view_height;
    }
    // The codes are combined with AND, so a bit survives only if each wall of the bunch reports
    // it. Ceiling codes 3 and 1 leave 1, and the ceiling is drawn; it is skipped only when both
    // bits remain.
    int ceilcodes = 3, floorcodes = 12;
    for (int z = first; z >= 0; z = vw_next[z]) {
        ceilcodes &= surfaceline(s, ceiling_line, z, 0);
        floorcodes &= surfaceline(s, floor_line, z, 1);
    }
    if ((ceilcodes & 3) != 3) {
        if (sec.ceil_flags & SURF_SKY)
            skyscan(bunch, 0);
        else if ((sec.ceil_flags & 3) == SURF_SLOPED)
            drawsloped(s, bx1, bx2, 0);
        else
            drawceiling(s, bx1, bx2);
    }
    if ((floorcodes & 12) != 12) {
        if (sec.floor_flags & SURF_SKY)
            skyscan(bunch, 1);
        else if ((sec.floor_flags & 3) == SURF_SLOPED)
            drawsloped(s, bx1, bx2, 1);
        else
            drawfloor(s, bx1, bx2);
    }

    // Beyond the camera's sector a surface narrows the columns only where it is drawn: one that
    // faces away from the camera (or is seen edge-on, as a sloped surface whose plane passes
    // through the eye) leaves its rows to what lies beyond, and the walls reach to the open
    // rows' edge instead. The camera's own sector follows ceiling_visible and floor_visible.
    const bool own = s == cam_sector;
    const bool ceil_drawn = own || surfacefaces(s, 0), floor_drawn = own || surfacefaces(s, 1);
    const int16* ceil_edge = ceil_drawn ? ceiling_line : open_top;
    const int16* floor_edge = floor_drawn ? floor_line : open_bottom;
    for (int32 x = bx1; x <= bx2; x++) {
        open_top[x] = 0;
        open_bottom[x] = (int16)view_height;
    }
    const int32 factor = sectorfactor(frame_wall_factor, sec.vis_factor);
    for (int z = first; z >= 0; z = vw_next[z]) {
        const int32 x1 = vw_x1[z], x2 = vw_x2[z];
        // No row is open behind this span, so nothing is drawn, but the wall is still recorded as
        // solid.
        if (!anyopen(x1, x2)) {
            recordwall(z, DRAWN_SOLID, -1);
            continue;
        }
        const int w = vw_wall[z];
        const Wall& wall = walls[w];
        const int ns = wall.other_sector;
        const bool portal = ns >= 0 && ns < num_sectors;
        // Masked portal walls are only noted here, and the opening behind them is handled as usual
        // below.
        if (portal && (wall.flags & WALL_MASKED) && !(wall.flags & WALL_ONEWAY) &&
            num_masked_walls < MASKED_WALL_LIMIT)
            masked_walls[num_masked_walls++] = (int16)z;

        if (portal && !(wall.flags & WALL_ONEWAY)) {
            const Sector& nsec = sectors[ns];
            // Heights of this sector (c, f) and of the neighbour (nc, nf) at the wall's two stored
            // points. Comparing both points catches slopes that make a step at one end only.
            int32 c1 = surfacezat(s, vw_cx1[z], vw_cy1[z], 0), c2 = surfacezat(s, vw_cx2[z], vw_cy2[z], 0);
            int32 f1 = surfacezat(s, vw_cx1[z], vw_cy1[z], 1), f2 = surfacezat(s, vw_cx2[z], vw_cy2[z], 1);
            int32 nc1 = surfacezat(ns, vw_cx1[z], vw_cy1[z], 0),
                  nc2 = surfacezat(ns, vw_cx2[z], vw_cy2[z], 0);
            int32 nf1 = surfacezat(ns, vw_cx1[z], vw_cy1[z], 1),
                  nf2 = surfacezat(ns, vw_cx2[z], vw_cy2[z], 1);
            int32 ncam_c = surfacezat(ns, cam_x, cam_y, 0), ncam_f = surfacezat(ns, cam_x, cam_y, 1);
            surfaceline(ns, upper_line, z, 0);
            surfaceline(ns, lower_line, z, 1);
            bool texready = false;

            // Between two skies no step is drawn and the top edge is left alone. The floor test
            // below does the same.
            if (!((sec.ceil_flags & SURF_SKY) && (nsec.ceil_flags & SURF_SKY))) {
                // Larger z is lower, so this means the neighbour's ceiling hangs below ours at one
                // end or the other, and an upper step shows.
                if (nc1 > c1 || nc2 > c2) {
                    for (int32 x = x1; x <= x2; x++)
                        part_bottom[x] = upper_line[x] < floor_line[x] ? upper_line[x] : floor_line[x];
                    walltexcoords(z);
                    texready = true;
                    int32 zref = (wall.flags & WALL_ALIGNOTHER) ? sec.ceil_z : nsec.ceil_z;
                    if (walltexture(tileshown(wall.tile), wall.shade, wall.palette, wall.pan_x, wall.pan_y,
                                    wall.repeat_y, zref, wall.flags & WALL_FLIPY, factor))
                        wallcolumns(x1, x2, ceil_edge, part_bottom, false);
                    // The columns narrow even when walltexture returns false and no step is drawn.
                    // Taking the lower of the two edges covers columns where crossing slopes put
                    // the neighbour's ceiling above ours.
                    for (int32 x = x1; x <= x2; x++)
                        settop(x, part_bottom[x] > ceil_edge[x] ? part_bottom[x] : ceil_edge[x]);
                } else if (ceiling_visible && ceil_drawn) {
                    // Without an upper step, only our own ceiling takes rows away from what lies
                    // beyond.
                    for (int32 x = x1; x <= x2; x++) settop(x, ceiling_line[x]);
                }
            }
            if (!((sec.floor_flags & SURF_SKY) && (nsec.floor_flags & SURF_SKY))) {
                // The mirrored case: the neighbour's floor is higher than ours at one end or the
                // other, so a lower step shows.
                if (nf1 < f1 || nf2 < f2) {
                    for (int32 x = x1; x <= x2; x++)
                        part_top[x] = lower_line[x] > ceiling_line[x] ? lower_line[x] : ceiling_line[x];
                    if (!texready) walltexcoords(z);
                    // With WALL_BOTTOMSWAP the tile, shade, palette, panning and flags come from
                    // the wall on the other side, while repeat_y stays this wall's own.
                    const Wall* src = &wall;
                    if ((wall.flags & WALL_BOTTOMSWAP) && wall.other_wall >= 0 && wall.other_wall < num_walls)
                        src = &walls[wall.other_wall];
                    // The texture columns were worked out for this wall, so they are mirrored only
                    // if the two walls differ in WALL_FLIPX. Without a swap the XOR gives 0 and
                    // nothing changes.
                    flipcolumns(z, ((src->flags ^ wall.flags) & WALL_FLIPX) != 0);
                    int32 zref = (src->flags & WALL_ALIGNOTHER) ? sec.ceil_z : nsec.floor_z;
                    if (walltexture(tileshown(src->tile), src->shade, src->palette, src->pan_x, src->pan_y,
                                    wall.repeat_y, zref, src->flags & WALL_FLIPY, factor))
                        wallcolumns(x1, x2, part_top, floor_edge, false);
                    for (int32 x = x1; x <= x2; x++)
                        setbottom(x, part_top[x] < floor_edge[x] ? part_top[x] : floor_edge[x]);
                } else if (floor_visible && floor_drawn) {
                    for (int32 x = x1; x <= x2; x++) setbottom(x, floor_line[x]);
                }
            }

            // Both list positions are remembered before anything is added, so the records made
            // below can be taken back.
            int saved_from = num_drawn_walls;
            int32 saved_mark = num_saved_bounds;
            // The bounds are saved after the narrowing above, so they describe the opening that is
            // left. This happens when the neighbour's ceiling is higher than ours at an end, or
            // the camera is above that ceiling.
            if (nc1 < c1 || nc2 < c2 || cam_z < ncam_c) {
                int32 at = savebounds(z, col_top);
                if (at >= 0) recordwall(z, DRAWN_UPPER, at);
            }
            if (nf1 > f1 || nf2 > f2 || cam_z > ncam_f) {
                int32 at = savebounds(z, col_bottom);
                if (at >= 0) recordwall(z, DRAWN_LOWER, at);
            }
            // A neighbour already visited is not scanned again, and the records just made stay.
            if (!sectorvisited(ns)) {
                if (anyopen(x1, x2)) {
                    scansector(ns);
                } else {
                    // The steps closed the whole span, so the wall hides everything behind it: its
                    // upper and lower records are dropped and a single solid one replaces them.
                    num_drawn_walls = saved_from;
                    num_saved_bounds = saved_mark;
                    recordwall(z, DRAWN_SOLID, -1);
                }
            }
        } else {
            walltexcoords(z);
            int32 zref;
            int tile;
            // A portal reaches this branch only when it is one-way; it is drawn over its full
            // height with mask_tile and blocks the view like a solid wall.
            if (portal) {
                zref = (wall.flags & WALL_ALIGNOTHER) ? sec.ceil_z : sectors[ns].ceil_z;
                tile = wall.mask_tile;
            } else {
                zref = (wall.flags & WALL_ALIGNOTHER) ? sec.floor_z : sec.ceil_z;
                tile = wall.tile;
            }
            if (walltexture(tileshown(tile), wall.shade, wall.palette, wall.pan_x, wall.pan_y, wall.repeat_y,
                            zref, wall.flags & WALL_FLIPY, factor))
                wallcolumns(x1, x2, ceil_edge, floor_edge, false);
            // The columns close whether or not walltexture allowed drawing, so nothing farther
            // away shows through.
            closecolumns(x1, x2);
            recordwall(z, DRAWN_SOLID, -1);
        }
        // With no open column left, the remaining walls of the chain could show nothing; they are
        // skipped without being recorded.
        if (open_columns <= 0) break;
    }
}
