// Scene traversal of the classic renderer: the portal walk that turns the walls of each
// reached sector into screen-column ranges grouped in bunches, and the choice of the nearest
// bunch, front to back, until every column is closed; also the mirror's flip.
#include <algorithm>
#include <cstring>

#include "engine/classic/internal.h"
#include "engine/classic/wedge.h"
#include "engine/geometry/geometry.h"
#include "engine/world/hooks.h"
#include "platform/platform.h"

// Draws one frame by scanning the camera's sector into lists of visible walls and then drawing
// those walls nearest first. classicscene resets the shared lists and opens the columns, and
// scansector chains neighbouring walls through vw_next into bunches. The main loop picks a bunch
// with nearestbunch, passes it to drawbunch and removes it, until no bunch or no open column is
// left. An armed mirror narrows the scene to the columns of portal walls and leaves a rectangle,
// which classicmirrorfinish must flip after the scene and before the next one. Wall and bunch
// indices hold for one frame only.
bool ceiling_visible, floor_visible;

int16 col_top[VIEW_WIDTH_LIMIT];
int16 col_bottom[VIEW_WIDTH_LIMIT];
// Count of columns with col_top < col_bottom. Code that closes a column must lower it, since the
// main loop in classicscene stops at zero.
int32 open_columns;

int32 vw_lat1[VISIBLE_WALL_LIMIT], vw_depth1[VISIBLE_WALL_LIMIT];
int32 vw_lat2[VISIBLE_WALL_LIMIT], vw_depth2[VISIBLE_WALL_LIMIT];
int32 vw_cdepth1[VISIBLE_WALL_LIMIT], vw_cdepth2[VISIBLE_WALL_LIMIT];
int32 vw_cx1[VISIBLE_WALL_LIMIT], vw_cy1[VISIBLE_WALL_LIMIT];
int32 vw_cx2[VISIBLE_WALL_LIMIT], vw_cy2[VISIBLE_WALL_LIMIT];

// First and last visible-wall index of each bunch. The walls between are linked by vw_next, and
// the last one's link is -1.
int16 bunch_first[BUNCH_LIMIT], bunch_last[BUNCH_LIMIT];
int32 num_bunches;
static bool bunch_tested[BUNCH_LIMIT];

int16 dw_visible[DRAWN_WALL_LIMIT];
uint8 dw_kind[DRAWN_WALL_LIMIT];
int32 dw_saved[DRAWN_WALL_LIMIT];
int32 num_drawn_walls;
int16 saved_bounds[SAVED_BOUNDS_LIMIT];
int32 num_saved_bounds;

void drawbunch(int bunch); // bunch.cpp

namespace {

uint8 visited[(SECTOR_LIMIT + 7) >> 3];
int16 sector_stack[SECTOR_STACK_LIMIT];

// The mirror rectangle the last mirrored scene left for classicmirrorfinish.
int32 mirror_lo, mirror_hi, mirror_top, mirror_bottom;
bool mirror_ready;

using i128 = __int128;

void collectsprites(int s) {
    for (int i = sector_sprite_head[s]; i >= 0 && i < SPRITE_LIMIT; i = next_in_sector[i]) {
        const Sprite& sp = sprites[i];
        if ((sp.flags & SPR_INVISIBLE) || sp.repeat_x == 0 || sp.repeat_y == 0) continue;
        // A full list drops the remaining sprites of the sector.
        if (num_render_sprites >= RENDER_SPRITE_LIMIT) return;
        // Wall and floor sprites are kept wherever they stand, because part of one can be in view
        // while its origin is behind the camera. Other sprites need their origin in front of it.
        if ((sp.flags & (SPR_WALL | SPR_FLOOR)) ||
            ((int64)sp.y - cam_y) * cam_sin + ((int64)sp.x - cam_x) * cam_cos > 0) {
            render_sprites[num_render_sprites] = sp;
            // The copy's owner becomes the index of the original, so the list entry can be traced
            // back to sprites[].
            render_sprites[num_render_sprites].owner = (int16)i;
            num_render_sprites++;
        }
    }
}

bool sectorpush(int s, int& top) {
    // The bit is set on push rather than on pop, so a sector is on the stack at most once. When
    // the stack is full the sector stays unmarked and can still be pushed later.
    if (seenget(visited, s) || top >= SECTOR_STACK_LIMIT) return false;
    seenset(visited, s);
    sector_stack[top++] = (int16)s;
    return true;
}

// Clips the wall to the view wedge and the near depth and adds it to the visible list.
void addwall(int w, int s, int64 l1, int64 d1, int64 l2, int64 d2) {
    if (num_visible_walls >= VISIBLE_WALL_LIMIT) return;
    WedgeClip clip;
    if (!wedgeclip(l1, d1, l2, d2, &clip)) return;
    const Frac t0 = clip.t0, t1 = clip.t1;
    const int c0 = clip.c0, c1 = clip.c1;
    const int64 sd = clip.sd, ed = clip.ed;
    int32 x1 = clip.x1, x2 = clip.x2;
    // A wall cut by the near depth still covers the columns between the cut and the view edge
    // (or its own end point there), only closer than one unit: without this a camera pressed
    // into a corner sees through the gap.
    if (c0 == 2) x1 = (d1 > 0 && l1 >= -d1 && l1 <= d1) ? projectcolumn(l1, d1, true) : 0;
    if (c1 == 2) x2 = (d2 > 0 && l2 >= -d2 && l2 <= d2) ? projectcolumn(l2, d2, false) : view_width - 1;
    if (x1 < 0) x1 = 0;
    if (ed < 256 || x2 < x1) return;

    const Wall& a = walls[w];
    const Wall& b = walls[a.next_point];
    int n = num_visible_walls++;
    vw_wall[n] = (int16)w;
    vw_sector[n] = (int16)s;
    vw_x1[n] = x1;
    vw_x2[n] = x2;
    vw_lat1[n] = (int32)l1;
    vw_depth1[n] = (int32)d1;
    vw_lat2[n] = (int32)l2;
    vw_depth2[n] = (int32)d2;
    vw_cdepth1[n] = (int32)sd;
    vw_cdepth2[n] = (int32)ed;
    // A negative clip code means that end was not cut, so the exact corner is stored instead of an
    // interpolated point.
    vw_cx1[n] = c0 < 0 ? a.x : lerpfrac(a.x, b.x, t0);
    vw_cy1[n] = c0 < 0 ? a.y : lerpfrac(a.y, b.y, t0);
    vw_cx2[n] = c1 < 0 ? b.x : lerpfrac(a.x, b.x, t1);
    vw_cy2[n] = c1 < 0 ? b.y : lerpfrac(a.y, b.y, t1);
    // Provisional link to the entry that would come next. scanone redirects it at the end of a
    // wall loop and cuts it where the chain breaks.
    vw_next[n] = (int16)(n + 1);
}

void scanone(int s, int& top) {
    if (mark_seen) seenset(sector_seen, s);
    collectsprites(s);
    const Sector& sec = sectors[s];
    const int first = num_visible_walls;
    int loop_first = -1;
    const int wend = sec.first_wall + sec.wall_count;
    for (int w = sec.first_wall; w < wend; w++) {
        const Wall& a = walls[w];
        const Wall& b = walls[a.next_point];
        int64 x1 = (int64)a.x - cam_x, y1 = (int64)a.y - cam_y, x2 = (int64)b.x - cam_x,
              y2 = (int64)b.y - cam_y;
        int ns = a.other_sector;
        // A neighbour is scanned at once when the camera is almost on the portal's line, even if
        // the wall itself yields no columns. c is wall length times distance to that line, so the
        // test accepts distances up to the root of 32, about 5.6 units. For a wall 1024 long,
        // distance 5 gives c = 5120 and 819200 <= 1048576, which passes; distance 6 gives 1179648
        // and fails.
        if (ns >= 0 && ns < num_sectors && !(a.flags & WALL_ONEWAY) && !seenget(visited, ns)) {
            int64 c = y2 * x1 - x2 * y1;
            if (c >= -(1 << 18) && c < (1 << 18) &&
                (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1) >= ((c * c) >> 5))
                sectorpush(ns, top);
        }
        int64 l1 = (y1 * cam_cos - x1 * cam_sin) >> 6, d1 = (x1 * cam_cos_range + y1 * cam_sin_range) >> 6;
        int64 l2 = (y2 * cam_cos - x2 * cam_sin) >> 6, d2 = (x2 * cam_cos_range + y2 * cam_sin_range) >> 6;
        // Keeps walls with at least one end beyond the near depth and their front side towards the
        // camera. The cross product is taken in 128 bits so that far ends cannot overflow its
        // sign.
        if ((d1 > 255 || d2 > 255) && (i128)l1 * d2 - (i128)d1 * l2 < 0) {
            int before = num_visible_walls;
            addwall(w, s, l1, d1, l2, d2);
            if (num_visible_walls > before && loop_first < 0) loop_first = before;
        }
        // A next_point that goes backwards ends a wall loop. The last visible wall is linked to
        // the loop's first, so a run that crosses the loop's storage boundary stays in one piece.
        if (a.next_point < w) {
            if (loop_first >= 0) vw_next[num_visible_walls - 1] = (int16)loop_first;
            loop_first = -1;
        }
    }
    const int last = num_visible_walls;
    for (int i = first; i < last; i++) {
        int j = vw_next[i];
        // A link survives only if j is the wall that follows i and starts to the right of where i
        // ends. Columns therefore grow strictly along a bunch, and a closed ring breaks at least
        // once. At a break, i ends one bunch and j starts another.
        bool brk =
            j < first || j >= last || vw_wall[j] != walls[vw_wall[i]].next_point || vw_x1[j] <= vw_x2[i];
        if (!brk) continue;
        vw_next[i] = -1;
        if (j >= first && j < last && num_bunches < BUNCH_LIMIT) bunch_first[num_bunches++] = (int16)j;
    }
    for (int b = 0; b < num_bunches; b++) {
        // Bunches that start below first come from earlier scans and already have their last wall.
        if (bunch_first[b] < first) continue;
        int z = bunch_first[b];
        for (int guard = 0; vw_next[z] >= 0 && guard < VISIBLE_WALL_LIMIT; guard++) z = vw_next[z];
        vw_next[z] = -1;
        bunch_last[b] = (int16)z;
    }
}

} // namespace

// Scans s and every sector pushed on the stack meanwhile.
void scansector(int s) {
    int top = 0;
    // scanone receives top by reference and may push more sectors, so the loop runs until the
    // whole connected group is done. A sector already visited in this scene is left alone.
    if (!sectorpush(s, top)) return;
    while (top > 0) scanone(sector_stack[--top], top);
}

bool sectorvisited(int s) {
    return seenget(visited, s);
}

// Returns -1 when the two bunches share no column. Otherwise it walks the bunch that starts
// further left to the wall reaching the other's first column and compares the two walls there.
// nearestbunch reads 0 as b1 being the nearer.
int bunchinfront(int b1, int b2) {
    int f1 = bunch_first[b1], f2 = bunch_first[b2];
    if (vw_x1[f1] > vw_x2[bunch_last[b2]] || vw_x1[f2] > vw_x2[bunch_last[b1]]) return -1;
    if (vw_x1[f1] < vw_x1[f2]) {
        int z = f1;
        while (vw_next[z] >= 0 && vw_x2[z] < vw_x1[f2]) z = vw_next[z];
        return wallinfront(z, f2);
    }
    int z = f2;
    while (vw_next[z] >= 0 && vw_x2[z] < vw_x1[f1]) z = vw_next[z];
    return wallinfront(f1, z);
}

// Needs at least one bunch. The first pass compares each bunch with the current candidate and
// marks those that overlap it.
static int nearestbunch() {
    int cand = 0;
    for (int i = 0; i < num_bunches; i++) bunch_tested[i] = false;
    for (int i = 1; i < num_bunches; i++) {
        int r = bunchinfront(i, cand);
        if (r >= 0) {
            bunch_tested[i] = true;
            if (r == 0) {
                bunch_tested[cand] = true;
                cand = i;
            }
        }
    }
    // Bunches that did not overlap an earlier candidate may overlap the present one, so the search
    // restarts after each change (i = -1 becomes 0 at the increment). It ends because a replaced
    // candidate is marked and cannot return.
    for (int i = 0; i < num_bunches; i++) {
        if (bunch_tested[i] || i == cand) continue;
        int r = bunchinfront(i, cand);
        if (r >= 0) {
            bunch_tested[i] = true;
            if (r == 0) {
                bunch_tested[cand] = true;
                cand = i;
                i = -1;
            }
        }
    }
    return cand;
}

// Fills the gap with the last bunch, so order is not kept and the old index of that last bunch
// becomes invalid.
static void removebunch(int b) {
    num_bunches--;
    bunch_first[b] = bunch_first[num_bunches];
    bunch_last[b] = bunch_last[num_bunches];
}

void classicstart() {
    mirror_ready = false;
    num_bunches = num_drawn_walls = num_saved_bounds = 0;
}

void classicscene() {
    viewtablesrebuild();
    // Only the scene mirrorbegin armed leaves a rectangle to flip.
    mirror_ready = false;

    std::memset(visited, 0, sizeof visited);
    for (int32 i = 0; i < view_width; i++) {
        // The start bounds are screen rows indexed by screen column; the open bounds are relative
        // to the view's corner.
        col_top[i] = (int16)(start_top[i + view_x1] - view_y1);
        col_bottom[i] = (int16)(start_bottom[i + view_x1] - view_y1);
    }

    framelock();
    open_columns = 0;
    for (int32 i = 0; i < view_width; i++) open_columns += col_top[i] < col_bottom[i];
    num_visible_walls = num_bunches = num_masked_walls = num_drawn_walls = 0;
    num_render_sprites = num_saved_bounds = 0;

    if (cam_sector < 0 || cam_sector >= num_sectors || !frame_base) {
        // Disarming here makes classicmirrorfinish do nothing for a scene that was not drawn.
        mirror_armed = false;
        frameunlock();
        return;
    }
    // z grows downwards, so a camera below the ceiling has the larger z.
    ceiling_visible = cam_z >= surfacezat(cam_sector, cam_x, cam_y, 0);
    floor_visible = cam_z <= surfacezat(cam_sector, cam_x, cam_y, 1);

    scansector(cam_sector);

    if (mirror_armed) {
        mirror_armed = false;
        // Starts as an empty range. If no portal wall is visible, lo stays above hi, the columns
        // are closed and no rectangle is left.
        int32 lo = view_width - 1, hi = 0;
        for (int i = 0; i < num_visible_walls; i++) {
            if (walls[vw_wall[i]].other_sector < 0) continue;
            if (vw_x1[i] < lo) lo = vw_x1[i];
            if (vw_x2[i] > hi) hi = vw_x2[i];
        }
        for (int32 i = 0; i < view_width; i++) {
            if ((i < lo || i > hi) && col_top[i] < col_bottom[i]) {
                col_top[i] = (int16)view_height;
                col_bottom[i] = 0;
                open_columns--;
            }
        }
        if (num_bunches > 0) {
            // Bunch 0 goes first without asking nearestbunch. The rectangle's rows are read
            // afterwards, from the bounds of its two end columns.
            drawbunch(0);
            removebunch(0);
        }
        if (hi >= lo) {
            mirror_lo = lo;
            mirror_hi = hi;
            mirror_top = col_top[lo] < col_top[hi] ? col_top[lo] : col_top[hi];
            mirror_bottom = col_bottom[lo] > col_bottom[hi] ? col_bottom[lo] : col_bottom[hi];
            mirror_ready = true;
        }
    }

    while (num_bunches > 0 && open_columns > 0) {
        int b = nearestbunch();
        drawbunch(b);
        // Must come before removebunch, which overwrites slot b.
        if (mark_seen)
            for (int z2 = bunch_first[b]; z2 >= 0; z2 = vw_next[z2]) seenset(wall_seen, vw_wall[z2]);
        removebunch(b);
    }
    frameunlock();
}

void classicmirrorfinish() {
    // Still armed means no scene has run since arming, so there is nothing to flip.
    if (mirror_armed) {
        mirror_armed = mirror_ready = false;
        return;
    }
    if (!mirror_ready) return;
    mirror_ready = false;
    const int32 w = view_width, m = 2 * view_half_width, lo = mirror_lo, hi = mirror_hi;
    if (hi < lo || lo < 0 || hi >= w) return;
    // Column c of the mirrored view looks along the reflection of column m - c of the real one
    // (both measured from the centre column m / 2), so that is where it lands; the real view's
    // projection may round the other way at the ends, so one column more on each side takes the
    // nearest drawn column instead of one the mirrored scene closed.
    const int32 d1 = std::max(0, m - hi - 1), d2 = std::min(w - 1, m - lo + 1);
    framelock();
    if (frame_base) {
        // Source and target columns can overlap, so the row is copied before it is written back
        // reversed. With a half width of 320, lo 100 and hi 200, columns 439 to 541 are written:
        // 439 asks for 201 and gets 200, 541 asks for 99 and gets 100.
        static uint8 row[VIEW_WIDTH_LIMIT];
        for (int32 r = mirror_top; r < mirror_bottom && r < view_height; r++) {
            if (r < 0) continue;
            uint8* p = frame_base + row_offset[r + view_y1] + view_x1;
            for (int32 c = lo; c <= hi; c++) row[c] = p[c];
            for (int32 d = d1; d <= d2; d++) p[d] = row[std::clamp(m - d, lo, hi)];
            periodiccall();
        }
    }
    frameunlock();
}
