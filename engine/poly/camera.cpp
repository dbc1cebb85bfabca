// The camera factors of the polygonal scene, projection of world points, and the screen-to-
// texture mappings of planes seen through the screen: walls, floors and ceilings, flat or
// sloped. For every plane the reciprocal depth, and the texture coordinates times it, are affine
// in the untilted screen position; the mapping is built from the plane and the texture axes.
#include <cmath>
#include <utility>

#include "engine/geometry/geometry.h"
#include "engine/poly/scene.h"
#include "engine/resource/tiles.h"
#include "engine/world/tables.h"

PolyCamera poly_camera;

namespace {

// log2 of a tile side as the art tables store it: the largest k with 2^k <= side, at least 1.
inline int32 sideexponent(int32 side) {
    int32 k = 1;
    while (k < 15 && (1 << (k + 1)) <= side) k++;
    return k;
}

} // namespace

ViewPoint polyproject(double x, double y) {
    const double dx = x - cam_x, dy = y - cam_y;
    const PolyCamera& c = poly_camera;
    return {(dy * c.cos - dx * c.sin) / 16, (dx * c.cos + dy * c.sin) * c.range / 16};
}

void planemapping(double nx, double ny, double nz, double h, const TexAxis& u, const TexAxis& v) {
    const PolyCamera& c = poly_camera;
    const double hw = poly_view.half_width, cy = poly_view.centre_y;
    // 1 / D = A a + B + C b with a = lateral / depth = x / hw - 1 and b = height / depth = (y - cy) / s.
    const double a = (nx * c.m11 + ny * c.m21) / h, b = (nx * c.m12 + ny * c.m22) / h, cc = nz / h;
    const double qx = a / hw, qy = cc / c.s, q0 = -a + b - cc * cy / c.s;
    auto axis = [&](const TexAxis& t, double& ox, double& oy, double& o0) {
        const double au = t.x * c.m11 + t.y * c.m21, bu = t.x * c.m12 + t.y * c.m22;
        ox = c.k * (au / hw + t.c * qx);
        oy = c.k * (t.z / c.s + t.c * qy);
        o0 = c.k * (-au + bu - t.z * cy / c.s + t.c * q0);
    };
    PolyMapping& m = poly_mapping;
    m.depth_dx = c.k * qx;
    m.depth_dy = c.k * qy;
    m.depth_0 = c.k * q0;
    axis(u, m.u_dx, m.u_dy, m.u_0);
    axis(v, m.v_dx, m.v_dy, m.v_0);
}

SurfacePlane surfaceplane(int sector, int which) {
    const Sector& s = sectors[sector];
    const int32 flags = which ? s.floor_flags : s.ceil_flags;
    SurfacePlane p{(double)(which ? s.floor_z : s.ceil_z), 0, 0, 0, 0};
    if (!(flags & SURF_SLOPED)) return p;
    const int a = s.first_wall;
    if (a < 0 || a >= num_walls) return p;
    const int b = walls[a].next_point;
    if (b < 0 || b >= num_walls) return p;
    const int32 dx = (int32)((uint32)walls[b].x - (uint32)walls[a].x);
    const int32 dy = (int32)((uint32)walls[b].y - (uint32)walls[a].y);
    const uint32 len = intsqrt((uint32)dx * (uint32)dx + (uint32)dy * (uint32)dy);
    if (len == 0) return p;
    // The height rises by slope / 4096 per unit away from the first wall, as the geometry has it.
    const double k = (which ? s.floor_slope : s.ceil_slope) / (256.0 * len);
    p.gx = -k * dy;
    p.gy = k * dx;
    p.ax = walls[a].x;
    p.ay = walls[a].y;
    return p;
}

void surfacemapping(int sector, int which, const SurfacePlane& plane) {
    const Sector& s = sectors[sector];
    const int32 flags = which ? s.floor_flags : s.ceil_flags;
    const int tile = validtile(which ? s.floor_tile : s.ceil_tile);
    const double unit = (flags & SURF_DOUBLE) ? 1.0 / 8 : 1.0 / 16;
    // World axes, or the frame of the sector's first wall.
    TexAxis u{unit, 0, 0, cam_x * unit}, v{0, -unit, 0, -cam_y * unit};
    bool flipx = flags & SURF_FLIPX, flipy = flags & SURF_FLIPY;
    double stretch = 1;
    if (flags & SURF_ALIGNWALL) {
        const int a = s.first_wall;
        const int b = (a >= 0 && a < num_walls) ? walls[a].next_point : -1;
        if (b >= 0 && b < num_walls) {
            const double wx = (double)walls[b].x - walls[a].x, wy = (double)walls[b].y - walls[a].y;
            const double len = std::sqrt(wx * wx + wy * wy);
            if (len > 0) {
                const double cx = wx / len, cy = wy / len;
                const double ox = (double)cam_x - walls[a].x, oy = (double)cam_y - walls[a].y;
                u = {cx * unit, cy * unit, 0, (cx * ox + cy * oy) * unit};
                v = {cy * unit, -cx * unit, 0, (cy * ox - cx * oy) * unit};
                if (flags & SURF_SWAPXY)
                    flipx = !flipx;
                else
                    flipy = !flipy;
                if (flags & SURF_SLOPED) {
                    const double slope = (which ? s.floor_slope : s.ceil_slope) / 4096.0;
                    stretch = std::sqrt(1 + slope * slope);
                    v = {v.x * stretch, v.y * stretch, 0, v.c * stretch};
                }
            }
        }
    }
    if (flags & SURF_SWAPXY) std::swap(u, v);
    if (flipx) u = {-u.x, -u.y, -u.z, -u.c};
    if (flipy) v = {-v.x, -v.y, -v.z, -v.c};
    const double panx =
        (which ? s.floor_panx : s.ceil_panx) * (double)(1 << sideexponent(tile_width[tile])) / 256;
    const double pany =
        (which ? s.floor_pany : s.ceil_pany) * (double)(1 << sideexponent(tile_height[tile])) / 256;
    // The stretched axis (v, or u after the exchange) pans by the same texels along the slope.
    const bool swapped = flags & SURF_SWAPXY;
    u.c += panx / (swapped ? stretch : 1);
    v.c += pany / (swapped ? 1 : stretch);
    // z = base + gx dX + gy dY (relative to the camera's point on the plane): n = (-gx, -gy, 1).
    const double h = plane.at(cam_x, cam_y) - cam_z;
    planemapping(-plane.gx, -plane.gy, 1, h, u, v);
}

void wallmapping(int wall, int tile, int32 flags, int32 pan_y, double zref, double u_shift) {
    const Wall& w = walls[wall];
    const Wall& n = walls[w.next_point];
    const double wx = (double)n.x - w.x, wy = (double)n.y - w.y, len2 = wx * wx + wy * wy;
    if (!(len2 > 0)) {
        poly_mapping = PolyMapping{};
        return;
    }
    const double rx8 = w.repeat_x * 8.0, ox = (double)cam_x - w.x, oy = (double)cam_y - w.y;
    const double pan_x = w.pan_x + u_shift;
    TexAxis u{rx8 * wx / len2, rx8 * wy / len2, 0, rx8 * (ox * wx + oy * wy) / len2 + pan_x};
    if (flags & WALL_FLIPX) u = {-u.x, -u.y, 0, 2 * (pan_x + 4.0 * w.repeat_x) - u.c};
    const int32 th = tile_height[validtile(tile)];
    int32 ph = 1 << sideexponent(th);
    if (ph < th) ph *= 2;
    TexAxis v{0, 0, w.repeat_y / 2048.0, (cam_z - zref) * w.repeat_y / 2048.0 + pan_y * (double)ph / 256};
    if (flags & WALL_FLIPY) v = {0, 0, -v.z, -v.c};
    // The wall's plane: its normal across the line, h the camera's distance along it.
    planemapping(wy, -wx, 0, wy * (-ox) - wx * (-oy), u, v);
}

void emitworld(const double* x, const double* y, const double* z, int n, int method) {
    if (n < 3 || n > 8) return;
    double l[8], d[8], h[8], cl[16], cd[16], ch[16];
    for (int i = 0; i < n; i++) {
        const ViewPoint p = polyproject(x[i], y[i]);
        l[i] = p.lateral;
        d[i] = p.depth;
        h[i] = z[i] - cam_z;
    }
    int m = 0;
    for (int i = 0; i < n; i++) {
        const int j = i + 1 < n ? i + 1 : 0;
        if (d[i] >= 1) cl[m] = l[i], cd[m] = d[i], ch[m] = h[i], m++;
        if ((d[i] >= 1) != (d[j] >= 1)) {
            const double t = (1 - d[i]) / (d[j] - d[i]);
            cl[m] = l[i] + t * (l[j] - l[i]);
            cd[m] = 1;
            ch[m] = h[i] + t * (h[j] - h[i]);
            m++;
        }
    }
    if (m < 3) return;
    double sx[16], sy[16];
    for (int i = 0; i < m; i++) {
        sx[i] = screenx({cl[i], cd[i]});
        sy[i] = poly_view.centre_y + ch[i] * poly_camera.s / cd[i];
    }
    double area = 0;
    for (int i = 0; i < m; i++) {
        const int j = i + 1 < m ? i + 1 : 0;
        area += sx[i] * sy[j] - sx[j] * sy[i];
    }
    if (area < 0)
        for (int i = 0, j = m - 1; i < j; i++, j--) {
            std::swap(sx[i], sx[j]);
            std::swap(sy[i], sy[j]);
        }
    emitpolygon(sx, sy, m, method);
}
