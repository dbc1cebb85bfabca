// Drawing one bunch of the polygonal scene: per wall, its floor and ceiling (or the sky through
// them), then the solid wall or a portal's upper and lower walls, each painted into the
// occlusion list, and the sector behind a portal gathered while some of it can still be seen.
#include <algorithm>

#include "engine/geometry/geometry.h"
#include "engine/poly/polygl.h"
#include "engine/poly/scene.h"
#include "engine/poly/visible.h"
#include "engine/resource/tiles.h"

namespace {

// A wall's end after clipping to the near limit.
struct WallEnd {
    double x, y;  // world position
    double depth; // view depth
    double sx;    // screen x
};

void surface(int tile, int8 shade, uint8 palette, bool wrap) {
    poly_surface.tile = (int16)tileanimated(validtile(tile));
    poly_surface.palette = palette;
    poly_surface.shade = shade;
    poly_surface.wrap_split = wrap;
    poly_surface.force_clamp = false;
    poly_surface.sky_face = 0;
}

// Paints everything still open over the wall's range with the current surface.
void paintwhole(double x0, double x1) {
    paint_method = POLY_OPAQUE;
    paintedge(x0, -10000, x1, -10000);
}

} // namespace

void polybunch(int bunch) {
    const int first = poly_bunch_first[bunch];
    const int s = vw_sector[first];
    if (s < 0 || s >= num_sectors) return;
    const Sector& sec = sectors[s];
    polyglfog(s);
    const SurfacePlane ceil_plane = surfaceplane(s, 0), floor_plane = surfaceplane(s, 1);
    for (int z = first, guard = 0; z >= 0 && guard < VISIBLE_WALL_LIMIT; z = vw_next[z], guard++) {
        const int w = vw_wall[z];
        const Wall& wall = walls[w];
        const Wall& next = walls[wall.next_point];
        if (mark_seen) seenset(wall_seen, w);
        // Both ends in view space, the one behind the near limit moved along the wall onto it.
        ViewPoint p0 = polyproject(wall.x, wall.y), p1 = polyproject(next.x, next.y);
        if (p0.depth < 1 && p1.depth < 1) continue;
        WallEnd e0{(double)wall.x, (double)wall.y, p0.depth, 0},
            e1{(double)next.x, (double)next.y, p1.depth, 0};
        if (p0.depth < 1 || p1.depth < 1) {
            const double t = (1 - p0.depth) / (p1.depth - p0.depth);
            WallEnd& e = p0.depth < 1 ? e0 : e1;
            ViewPoint& p = p0.depth < 1 ? p0 : p1;
            e.x = wall.x + t * ((double)next.x - wall.x);
            e.y = wall.y + t * ((double)next.y - wall.y);
            p = polyproject(e.x, e.y);
            p.depth = 1;
            e.depth = 1;
        }
        e0.sx = screenx(p0);
        e1.sx = screenx(p1);
        if (!(e1.sx > e0.sx)) continue;
        const double cy0 = screeny(ceil_plane.at(e0.x, e0.y), e0.depth);
        const double cy1 = screeny(ceil_plane.at(e1.x, e1.y), e1.depth);
        const double fy0 = screeny(floor_plane.at(e0.x, e0.y), e0.depth);
        const double fy1 = screeny(floor_plane.at(e1.x, e1.y), e1.depth);
        const int ns = wall.other_sector;
        const bool portal = ns >= 0 && ns < num_sectors;
        const Sector* other = portal ? &sectors[ns] : nullptr;

        // Floor, then ceiling: each paints the region beyond its line and moves the boundary there.
        if (!(sec.floor_flags & SURF_SKY)) {
            surface(sec.floor_tile, sec.floor_shade, sec.floor_palette, false);
            surfacemapping(s, 1, floor_plane);
            paint_method = (sec.floor_flags >> 7) & 3;
            paintedge(e0.sx, fy0, e1.sx, fy1);
        } else if (!(other && (other->floor_flags & SURF_SKY))) {
            polysky(s, 1, e0.sx, fy0, e1.sx, fy1);
        }
        if (!(sec.ceil_flags & SURF_SKY)) {
            surface(sec.ceil_tile, sec.ceil_shade, sec.ceil_palette, false);
            surfacemapping(s, 0, ceil_plane);
            paint_method = (sec.ceil_flags >> 7) & 3;
            paintedge(e1.sx, cy1, e0.sx, cy0);
        } else if (!(other && (other->ceil_flags & SURF_SKY))) {
            polysky(s, 0, e0.sx, cy0, e1.sx, cy1);
        }

        if (!portal) {
            surface(wall.tile, wall.shade, wall.palette, true);
            wallmapping(w, poly_surface.tile, wall.flags, wall.pan_y,
                        (wall.flags & WALL_ALIGNOTHER) ? sec.floor_z : sec.ceil_z, 0);
            paintwhole(e0.sx, e1.sx);
            continue;
        }
        if ((wall.flags & (WALL_MASKED | WALL_ONEWAY)) == WALL_MASKED && num_masked_walls < MASKED_WALL_LIMIT)
            masked_walls[num_masked_walls++] = (int16)z;
        const SurfacePlane oc = surfaceplane(ns, 0), of = surfaceplane(ns, 1);
        const double ocy0 = screeny(oc.at(e0.x, e0.y), e0.depth), ocy1 = screeny(oc.at(e1.x, e1.y), e1.depth);
        const double ofy0 = screeny(of.at(e0.x, e0.y), e0.depth), ofy1 = screeny(of.at(e1.x, e1.y), e1.depth);
        const bool both_sky_ceil = (sec.ceil_flags & SURF_SKY) && (other->ceil_flags & SURF_SKY);
        const bool both_sky_floor = (sec.floor_flags & SURF_SKY) && (other->floor_flags & SURF_SKY);
        if ((ocy0 > cy0 || ocy1 > cy1) && !both_sky_ceil) {
            surface(wall.tile, wall.shade, wall.palette, true);
            wallmapping(w, poly_surface.tile, wall.flags, wall.pan_y,
                        (wall.flags & WALL_ALIGNOTHER) ? sec.ceil_z : other->ceil_z, 0);
            paint_method = POLY_OPAQUE;
            paintedge(e1.sx, ocy1, e0.sx, ocy0);
        }
        if ((ofy0 < fy0 || ofy1 < fy1) && !both_sky_floor) {
            // The lower part may take its picture from the wall on the other side.
            const bool swap =
                (wall.flags & WALL_BOTTOMSWAP) && wall.other_wall >= 0 && wall.other_wall < num_walls;
            const Wall& pic = swap ? walls[wall.other_wall] : wall;
            int32 flags = wall.flags;
            if (swap)
                flags =
                    (flags & ~(WALL_ALIGNOTHER | WALL_FLIPY)) | (pic.flags & (WALL_ALIGNOTHER | WALL_FLIPY));
            surface(pic.tile, pic.shade, pic.palette, true);
            wallmapping(w, poly_surface.tile, flags, pic.pan_y,
                        (flags & WALL_ALIGNOTHER) ? sec.ceil_z : other->floor_z,
                        swap ? (double)pic.pan_x - wall.pan_x : 0);
            paint_method = POLY_OPAQUE;
            paintedge(e0.sx, ofy0, e1.sx, ofy1);
        }
        if (wall.flags & WALL_ONEWAY) {
            surface(wall.mask_tile, wall.shade, wall.palette, true);
            wallmapping(w, poly_surface.tile, wall.flags, wall.pan_y,
                        (wall.flags & WALL_ALIGNOTHER) ? sec.ceil_z : other->ceil_z, 0);
            paintwhole(e0.sx, e1.sx);
            continue;
        }
        if (!polyvisited(ns) && spanvisible(e0.sx, e1.sx)) polygathersector(ns);
    }
}
