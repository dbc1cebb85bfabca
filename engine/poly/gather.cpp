// The sector scan of the polygonal scene: a sector's sprites go to the render list, its walls
// that face the camera to the visible-wall list with their screen x, neighbours the camera
// stands at are scanned at once, and runs of walls that follow each other on screen become
// bunches.
#include <cmath>
#include <cstring>

#include "engine/poly/scene.h"

double vw_left[VISIBLE_WALL_LIMIT], vw_right[VISIBLE_WALL_LIMIT];
int16 poly_bunch_first[POLY_BUNCH_LIMIT], poly_bunch_last[POLY_BUNCH_LIMIT];
int32 poly_num_bunches;

namespace {

uint8 visited[(SECTOR_LIMIT + 7) >> 3];
int16 pending[POLY_SECTOR_STACK_LIMIT];

// Within this depth an end counts as beside or behind the camera for the wall's screen range.
constexpr double END_DEPTH = 1.0 / 4096;
constexpr double FAR_LEFT = -1e32, FAR_RIGHT = 1e32;

bool push(int s, int& top) {
    if (s < 0 || s >= num_sectors || seenget(visited, s) || top >= POLY_SECTOR_STACK_LIMIT) return false;
    seenset(visited, s);
    pending[top++] = (int16)s;
    return true;
}

void collectsprites(int s) {
    for (int i = sector_sprite_head[s], guard = 0; i >= 0 && i < SPRITE_LIMIT && guard < SPRITE_LIMIT;
         i = next_in_sector[i], guard++) {
        const Sprite& sp = sprites[i];
        if (sp.flags < 0 || sp.repeat_x == 0 || sp.repeat_y == 0) continue;
        if (num_render_sprites >= RENDER_SPRITE_LIMIT) return;
        if ((sp.flags & SPR_ORIENT_MASK) ||
            ((int64)sp.y - cam_y) * cam_sin + ((int64)sp.x - cam_x) * cam_cos > 0) {
            render_sprites[num_render_sprites] = sp;
            render_sprites[num_render_sprites].owner = (int16)i;
            num_render_sprites++;
        }
    }
}

// The first and last view column whose centre lies inside (x0, x1].
int32 firstcolumn(double x) {
    const double c = std::ceil(x - 0.5);
    return (int32)(c < 0 ? 0 : c > view_width - 1 ? view_width - 1 : c);
}
int32 lastcolumn(double x) {
    const double c = std::ceil(x - 0.5) - 1;
    return (int32)(c < 0 ? 0 : c > view_width - 1 ? view_width - 1 : c);
}

void scanone(int s, int& top) {
    collectsprites(s);
    const Sector& sec = sectors[s];
    const int first = num_visible_walls;
    int loop_first = -1;
    const int wend = sec.first_wall + sec.wall_count;
    for (int w = sec.first_wall; w < wend; w++) {
        if (w < 0 || w >= num_walls) break;
        const Wall& a = walls[w];
        if (a.next_point < 0 || a.next_point >= num_walls) continue;
        const Wall& b = walls[a.next_point];
        const int ns = a.other_sector;
        if (ns >= 0 && ns < num_sectors && !(a.flags & WALL_ONEWAY) && !seenget(visited, ns)) {
            // The camera within about 16 units of the portal's line: the other side is in view
            // even when the portal itself projects to nothing.
            const double x1 = (double)a.x - cam_x, y1 = (double)a.y - cam_y, x2 = (double)b.x - cam_x,
                         y2 = (double)b.y - cam_y;
            const double cross = x1 * y2 - x2 * y1, len2 = (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
            if (cross * cross <= 260 * len2) push(ns, top);
        }
        const ViewPoint p0 = polyproject(a.x, a.y), p1 = polyproject(b.x, b.y);
        if ((p0.depth >= END_DEPTH || p1.depth >= END_DEPTH) &&
            p0.depth * p1.lateral > p0.lateral * p1.depth && num_visible_walls < VISIBLE_WALL_LIMIT) {
            const double xl = p0.depth >= END_DEPTH ? screenx(p0) : FAR_LEFT;
            const double xr = p1.depth >= END_DEPTH ? screenx(p1) : FAR_RIGHT;
            if (xl < xr) {
                const int n = num_visible_walls++;
                vw_wall[n] = (int16)w;
                vw_sector[n] = (int16)s;
                vw_left[n] = xl;
                vw_right[n] = xr;
                vw_x1[n] = firstcolumn(xl);
                vw_x2[n] = lastcolumn(xr);
                vw_next[n] = (int16)(n + 1);
                if (loop_first < 0) loop_first = n;
            }
        }
        if (a.next_point < w) {
            if (loop_first >= 0) vw_next[num_visible_walls - 1] = (int16)loop_first;
            loop_first = -1;
        }
    }
    const int last = num_visible_walls;
    for (int i = first; i < last; i++) {
        const int j = vw_next[i];
        const bool cut =
            j < first || j >= last || vw_wall[j] != walls[vw_wall[i]].next_point || vw_right[i] > vw_left[j];
        if (!cut) continue;
        vw_next[i] = -1;
        if (j >= first && j < last && poly_num_bunches < POLY_BUNCH_LIMIT)
            poly_bunch_first[poly_num_bunches++] = (int16)j;
    }
    for (int b = 0; b < poly_num_bunches; b++) {
        if (poly_bunch_first[b] < first) continue;
        int z = poly_bunch_first[b];
        for (int guard = 0; vw_next[z] >= 0 && guard < VISIBLE_WALL_LIMIT; guard++) z = vw_next[z];
        vw_next[z] = -1;
        poly_bunch_last[b] = (int16)z;
    }
}

} // namespace

void polyvisitedclear() {
    std::memset(visited, 0, sizeof visited);
}

bool polyvisited(int sector) {
    return sector >= 0 && sector < SECTOR_LIMIT && seenget(visited, sector);
}

void polygathersector(int sector) {
    int top = 0;
    if (!push(sector, top)) return;
    while (top > 0) {
        const int s = pending[--top];
        if (mark_seen) seenset(sector_seen, s);
        scanone(s, top);
    }
}
