// The polygonal scene's own state and helpers: the camera factors of the frame, projection of
// world points, the mapping built from a world plane and two texture axes, the wall list's
// screen positions, the bunches, and the traversal's steps.
#pragma once

#include "engine/poly/poly.h"
#include "engine/render/render.h"

constexpr int POLY_BUNCH_LIMIT = 2048;
constexpr int POLY_SECTOR_STACK_LIMIT = 256;

// Camera factors of the frame.
struct PolyCamera {
    double cos, sin; // cam_cos, cam_sin / 16384
    double range;    // view_range / 65536
    double s;        // screen y per unit of height over depth: y_scale_by_width / 131072
    double k;        // reciprocal-depth scale: d = k / D
    // World offset per unit of depth from (lateral / depth, 1): the camera's inverse.
    double m11, m12, m21, m22;
};
extern PolyCamera poly_camera;
// The last scene was drawn mirrored: its sprites and masked walls are too, until mirrorfinish.
extern bool poly_scene_mirror;

// A world point relative to the camera: lateral position and depth (1 = the near limit).
struct ViewPoint {
    double lateral, depth;
};
ViewPoint polyproject(double x, double y);
inline double screenx(const ViewPoint& p) {
    return poly_view.half_width * (1 + p.lateral / p.depth);
}
inline double screeny(double z, double depth) {
    return poly_view.centre_y + (z - cam_z) * poly_camera.s / depth;
}

// A texture coordinate as an affine function of the world point seen, relative to the camera:
// x dX + y dY + z dZ + c, c being its value at the camera.
struct TexAxis {
    double x, y, z, c;
};
// poly_mapping for the plane n . (P - camera) = h seen through the screen.
void planemapping(double nx, double ny, double nz, double h, const TexAxis& u, const TexAxis& v);

// Emits a world polygon (up to 8 corners, either orientation) cut at the near limit.
void emitworld(const double* x, const double* y, const double* z, int n, int method);

// Ceiling (which 0) or floor (which 1) height of a sector at a point, sloped or flat, as a plane:
// z = base + gx (x - ax) + gy (y - ay).
struct SurfacePlane {
    double base, gx, gy, ax, ay;
    double at(double x, double y) const { return base + gx * (x - ax) + gy * (y - ay); }
};
SurfacePlane surfaceplane(int sector, int which);
// Sets poly_mapping for a sector's floor or ceiling.
void surfacemapping(int sector, int which, const SurfacePlane& plane);
// Sets poly_mapping for a wall's texture: u along the unclipped wall, v from the reference height.
// flags, pan_y and the tile come from the wall providing the picture; u_shift moves u.
void wallmapping(int wall, int tile, int32 flags, int32 pan_y, double zref, double u_shift);

// The shared visible-wall list's screen positions, as doubles.
extern double vw_left[VISIBLE_WALL_LIMIT], vw_right[VISIBLE_WALL_LIMIT];
extern int16 poly_bunch_first[POLY_BUNCH_LIMIT], poly_bunch_last[POLY_BUNCH_LIMIT];
extern int32 poly_num_bunches;

void polyvisitedclear();
bool polyvisited(int sector);
// Collects the sprites and the potentially visible walls of a sector and its near neighbours.
void polygathersector(int sector);
// Draws the walls, floors, ceilings and skies of one bunch.
void polybunch(int bunch);
// The sky of a wall seen through a parallaxed floor (which 1) or ceiling (which 0), over the
// screen range x0..x1 between the wall's line of that surface (y0, y1).
void polysky(int sector, int which, double x0, double y0, double x1, double y1);
