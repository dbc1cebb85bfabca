// Masked walls in the polygonal renderer: the portal's opening between the lower of the two
// ceilings and the higher of the two floors, drawn with the wall's masking tile over what lies
// behind and hidden by what lies in front through the depth buffer.
#include <algorithm>

#include "engine/poly/polygl.h"
#include "engine/poly/raster.h"
#include "engine/poly/renderer.h"
#include "engine/poly/scene.h"
#include "engine/resource/tiles.h"
#include "platform/platform.h"

namespace {

// Keeps the part of the polygon on the side of the line (x0, y0)-(x1, y1) where y grows (below,
// sign 1) or shrinks (above, sign -1).
int cutline(const double* xs, const double* ys, int n, double x0, double y0, double x1, double y1,
            double sign, double* ox, double* oy) {
    // The caller must pass x1 different from x0; polymaskedwall returns early unless x1 is
    // greater.
    const double slope = (y1 - y0) / (x1 - x0);
    // Signed vertical distance from the line, zero or positive on the side that is kept; points
    // exactly on the line are kept too.
    auto f = [&](double x, double y) { return sign * (y - (y0 + (x - x0) * slope)); };
    int m = 0;
    // One pass adds at most two points, the corner and a crossing, so stopping at m + 2 > 16 keeps
    // the writes inside the 16-entry output arrays.
    for (int i = 0; i < n && m + 2 <= 16; i++) {
        const int j = i + 1 < n ? i + 1 : 0;
        const double fi = f(xs[i], ys[i]), fj = f(xs[j], ys[j]);
        if (fi >= 0) ox[m] = xs[i], oy[m] = ys[i], m++;
        if ((fi >= 0) != (fj >= 0)) {
            // The two distances lie on different sides of zero, so the divisor cannot be 0. For
            // distances -6 and 6, t is -6 / -12 = 0.5, halfway along the edge.
            const double t = fi / (fi - fj);
            ox[m] = xs[i] + t * (xs[j] - xs[i]);
            oy[m] = ys[i] + t * (ys[j] - ys[i]);
            m++;
        }
    }
    return m;
}

} // namespace

// Takes an index into masked_walls, which leads to a visible wall, then to its wall and sector;
// each step is range-checked before it is used as the next index.
void polymaskedwall(int index) {
    if (index < 0 || index >= num_masked_walls) return;
    const int z = masked_walls[index];
    if (z < 0 || z >= num_visible_walls) return;
    const int w = vw_wall[z], s = vw_sector[z];
    if (w < 0 || w >= num_walls || s < 0 || s >= num_sectors) return;
    const Wall& wall = walls[w];
    const int ns = wall.other_sector;
    if (ns < 0 || ns >= num_sectors || wall.next_point < 0 || wall.next_point >= num_walls) return;
    const Wall& next = walls[wall.next_point];
    ViewPoint p0 = polyproject(wall.x, wall.y), p1 = polyproject(next.x, next.y);
    if (p0.depth < 1 && p1.depth < 1) return;
    double ex0 = wall.x, ey0 = wall.y, ex1 = next.x, ey1 = next.y;
    if (p0.depth < 1 || p1.depth < 1) {
        // Cuts the wall where its depth is 1, so that no end is projected from behind the viewer.
        // With depths -3 and 5, t is 4 / 8 = 0.5.
        const double t = (1 - p0.depth) / (p1.depth - p0.depth);
        const double cx = wall.x + t * ((double)next.x - wall.x), cy = wall.y + t * ((double)next.y - wall.y);
        // The depth is set to exactly 1 after projecting the cut point, which removes rounding
        // left by the interpolation.
        if (p0.depth < 1)
            ex0 = cx, ey0 = cy, p0 = polyproject(cx, cy), p0.depth = 1;
        else
            ex1 = cx, ey1 = cy, p1 = polyproject(cx, cy), p1.depth = 1;
    }
    const double x0 = screenx(p0), x1 = screenx(p1);
    // Written as a negation so that a NaN is rejected along with walls of no width or with their
    // ends reversed on screen.
    if (!(x1 > x0)) return;

    // From here on, each way out has to call frameunlock.
    framelock();
    if (!polytargetview()) {
        frameunlock();
        return;
    }
    // 2D drawing may have changed the OpenGL state since the last scene, so the 3D projection and
    // the sprite pass's depth test are set again before the sector's fog.
    if (poly_target.mode == RENDER_POLYGL) {
        polygl3d();
        polyglfog(s);
    }
    polyviewcompute(view_width, view_height, horizon_row, poly_scene_mirror);
    const Sector& a = sectors[s];
    const Sector& b = sectors[ns];
    const SurfacePlane ac = surfaceplane(s, 0), af = surfaceplane(s, 1), bc = surfaceplane(ns, 0),
                       bf = surfaceplane(ns, 1);
    // Screen rows at both wall ends, ceilings first and floors last; the clipping loop relies on
    // this order to choose the side it keeps.
    const double lines[4][2] = {
        {screeny(ac.at(ex0, ey0), p0.depth), screeny(ac.at(ex1, ey1), p1.depth)},
        {screeny(bc.at(ex0, ey0), p0.depth), screeny(bc.at(ex1, ey1), p1.depth)},
        {screeny(af.at(ex0, ey0), p0.depth), screeny(af.at(ex1, ey1), p1.depth)},
        {screeny(bf.at(ex0, ey0), p0.depth), screeny(bf.at(ex1, ey1), p1.depth)},
    };
    // Starts with a rectangle tall enough to contain all four lines, so that the cuts alone shape
    // the opening.
    double top = std::min(lines[0][0], lines[0][1]), bottom = std::max(lines[2][0], lines[2][1]);
    for (int i = 0; i < 4; i++) {
        top = std::min({top, lines[i][0], lines[i][1]});
        bottom = std::max({bottom, lines[i][0], lines[i][1]});
    }
    double xs[16] = {x0, x1, x1, x0}, ys[16] = {top, top, bottom, bottom}, tx[16], ty[16];
    int n = 4;
    for (int i = 0; i < 4 && n >= 3; i++) {
        // With ceilings at rows 20 and 30 and floors at 100 and 90, the cuts leave rows 30 to 90.
        // Fewer than three points means that the opening is closed here.
        n = cutline(xs, ys, n, x0, lines[i][0], x1, lines[i][1], i < 2 ? 1 : -1, tx, ty);
        std::copy(tx, tx + n, xs);
        std::copy(ty, ty + n, ys);
    }
    if (n >= 3) {
        const int tile = tileanimated(validtile(wall.mask_tile));
        poly_surface = PolySurface{(int16)tile, wall.palette, wall.shade, true, false, 0};
        // Heights grow downwards, so the larger ceiling value is the lower ceiling and the smaller
        // floor value the higher floor.
        const double top_z = std::max(a.ceil_z, b.ceil_z), bottom_z = std::min(a.floor_z, b.floor_z);
        wallmapping(w, tile, wall.flags, wall.pan_y, (wall.flags & WALL_ALIGNOTHER) ? bottom_z : top_z, 0);
        int method = POLY_MASKED;
        // The reverse flag matters just for translucent walls; without WALL_TRANSLUCENT the wall
        // is drawn as POLY_MASKED.
        if (wall.flags & WALL_TRANSLUCENT) method = (wall.flags & WALL_TRANSREVERSE) ? 3 : 2;
        emitpolygon(xs, ys, n, method);
    }
    frameunlock();
}
