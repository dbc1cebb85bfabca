// Render sprites in the polygonal renderer: the surface and method of a sprite, camera-facing
// sprites cut at their sector's ceiling and floor, wall-aligned cards and floor-aligned ones,
// each hidden by the world through the depth buffer; in OpenGL a model may stand in for the
// picture. A voxel-kind sprite shows the picture of a tile whose voxel it is (the voxel objects
// themselves are the classic renderer's).
#include <algorithm>
#include <cmath>

#include "engine/geometry/geometry.h"
#include "engine/poly/glsettings.h"
#include "engine/poly/model/model.h"
#include "engine/poly/modeldraw.h"
#include "engine/poly/polygl.h"
#include "engine/poly/renderer.h"
#include "engine/poly/scene.h"
#include "engine/resource/tiles.h"
#include "engine/resource/voxel.h"
#include "engine/world/tables.h"
#include "platform/platform.h"

namespace {

// The first tile drawn as the given voxel slot, or -1.
int voxeltile(int slot) {
    for (int t = 0; t < TILE_LIMIT; t++)
        if (tile_voxel[t] == slot) return t;
    return -1;
}

struct Card {
    int32 tile, width, height;
    double xo, yo; // offsets in texels
    int method;
};

void facesprite(const Sprite& s, const Card& c) {
    const ViewPoint p = polyproject(s.x, s.y);
    if (!(p.depth > 1)) return;
    const double hw = poly_view.half_width, d = p.depth;
    const double sx = s.repeat_x * view_width / (160.0 * d);
    const double sy = s.repeat_y * view_width / (160.0 * d) * y_aspect / 65536.0;
    double centre = hw * (1 + p.lateral / d) - c.xo * sx;
    if (c.width & 1) centre += sx / 2;
    const double x0 = centre - c.width * sx / 2, x1 = centre + c.width * sx / 2;
    const double base = screeny(s.z, d) - c.yo * sy, h = c.height * sy;
    double top = (s.flags & SPR_CENTERED) ? base - h / 2 : base - h;
    double bottom = (s.flags & SPR_CENTERED) ? base + h / 2 : base;
    // The picture's mapping: u across, v down, over the uncut quad.
    const double ua = x0 - 0.001, ub = x1 + 0.001, va = top - 0.001, vb = bottom + 0.001;
    const double k = poly_camera.k / d;
    double udx = c.width / (ub - ua), u0 = -ua * udx;
    // Flipped: 0 at the right edge, the width at the left (not past it, where a clamped
    // texture has nothing).
    if (s.flags & SPR_FLIPX) udx = -udx, u0 = -ub * udx;
    double vdy = c.height / (vb - va), v0 = -va * vdy;
    if (s.flags & SPR_FLIPY) vdy = -vdy, v0 = -vb * vdy;
    poly_mapping = PolyMapping{0, 0, k, k * udx, 0, k * u0, 0, k * vdy, k * v0};
    if (s.sector >= 0 && s.sector < num_sectors) {
        const Sector& sec = sectors[s.sector];
        if (!(sec.ceil_flags & (SURF_SKY | SURF_SLOPED))) top = std::max(top, screeny(sec.ceil_z, d));
        if (!(sec.floor_flags & (SURF_SKY | SURF_SLOPED))) bottom = std::min(bottom, screeny(sec.floor_z, d));
    }
    const double xs[4] = {x0, x1, x1, x0}, ys[4] = {top, top, bottom, bottom};
    emitpolygon(xs, ys, 4, c.method);
}

void wallsprite(const Sprite& s, const Card& c) {
    const double dirx = sine_table[s.angle & 2047] / 16384.0 * s.repeat_x / 4;
    const double diry = -sine_table[(s.angle + 512) & 2047] / 16384.0 * s.repeat_x / 4;
    const double xo = (s.flags & SPR_FLIPX) ? -c.xo : c.xo, yo = (s.flags & SPR_FLIPY) ? -c.yo : c.yo;
    double ax = s.x - (c.width / 2.0 + xo) * dirx, ay = s.y - (c.width / 2.0 + xo) * diry;
    double bx = ax + c.width * dirx, by = ay + c.width * diry;
    double zb = s.z - s.repeat_y * yo * 4;
    if (s.flags & SPR_CENTERED) zb += c.height * s.repeat_y * 2 + ((c.height & 1) ? s.repeat_y * 2 : 0);
    const double zt = zb - c.height * s.repeat_y * 4.0;
    ViewPoint pa = polyproject(ax, ay), pb = polyproject(bx, by);
    if (pa.depth < 1 && pb.depth < 1) return;
    // Seen from behind: a one-sided card is not there; a two-sided one is drawn from its other
    // face, its picture still fixed to the world.
    if (pa.depth * pb.lateral <= pa.lateral * pb.depth) {
        if (s.flags & SPR_ONESIDED) return;
    }
    const double wx = bx - ax, wy = by - ay, len2 = wx * wx + wy * wy;
    if (!(len2 > 0) || zt == zb) return;
    const double ox = cam_x - ax, oy = cam_y - ay;
    TexAxis u{c.width * wx / len2, c.width * wy / len2, 0, c.width * (ox * wx + oy * wy) / len2};
    if (s.flags & SPR_FLIPX) u = {-u.x, -u.y, 0, c.width - u.c};
    TexAxis v{0, 0, c.height / (zb - zt), c.height * (cam_z - zt) / (zb - zt)};
    if (s.flags & SPR_FLIPY) v = {0, 0, -v.z, c.height - v.c};
    planemapping(wy, -wx, 0, wy * (-ox) - wx * (-oy), u, v);
    double ta = zt, tb = zt, ba = zb, bb = zb;
    if (s.sector >= 0 && s.sector < num_sectors) {
        const Sector& sec = sectors[s.sector];
        const int16 sn = s.sector;
        if (!(sec.ceil_flags & SURF_SKY)) {
            ta = std::max(ta, (double)ceilzat(sn, (int32)ax, (int32)ay));
            tb = std::max(tb, (double)ceilzat(sn, (int32)bx, (int32)by));
        }
        if (!(sec.floor_flags & SURF_SKY)) {
            ba = std::min(ba, (double)floorzat(sn, (int32)ax, (int32)ay));
            bb = std::min(bb, (double)floorzat(sn, (int32)bx, (int32)by));
        }
    }
    if (ta >= ba && tb >= bb) return;
    const double xs[4] = {ax, bx, bx, ax}, ys[4] = {ay, by, by, ay}, zs[4] = {ta, tb, bb, ba};
    emitworld(xs, ys, zs, 4, c.method);
}

void floorsprite(const Sprite& s, const Card& c) {
    const double h = (double)s.z - cam_z; // > 0: below the eye
    const bool flipx = s.flags & SPR_FLIPX, flipy = s.flags & SPR_FLIPY;
    if ((s.flags & SPR_ONESIDED) && ((h > 0) == flipy)) return;
    if (h == 0) return;
    const double xo = flipx ? -c.xo : c.xo, yo = flipy ? -c.yo : c.yo;
    const double u0 = c.width / 2.0 + xo, v0 = c.height / 2.0 + yo;
    const double tu = s.repeat_x / 4.0, tv = s.repeat_y / 4.0; // world units per texel
    const double evx = sine_table[(s.angle + 512) & 2047] / 16384.0,
                 evy = sine_table[s.angle & 2047] / 16384.0;
    const double eux = -evy, euy = evx;
    // Texel (u, v) lies at the position + (u - u0) tu eu - (v - v0) tv ev.
    const double cu[4] = {0, (double)c.width, (double)c.width, 0},
                 cv[4] = {0, 0, (double)c.height, (double)c.height};
    double xs[4], ys[4], zs[4];
    for (int i = 0; i < 4; i++) {
        xs[i] = s.x + (cu[i] - u0) * tu * eux - (cv[i] - v0) * tv * evx;
        ys[i] = s.y + (cu[i] - u0) * tu * euy - (cv[i] - v0) * tv * evy;
        zs[i] = s.z;
    }
    const double ox = cam_x - (double)s.x, oy = cam_y - (double)s.y;
    TexAxis u{eux / tu, euy / tu, 0, u0 + (ox * eux + oy * euy) / tu};
    if (flipx) u = {-u.x, -u.y, 0, c.width - u.c};
    const TexAxis v{-evx / tv, -evy / tv, 0, v0 - (ox * evx + oy * evy) / tv};
    planemapping(0, 0, 1, h, u, v);
    emitworld(xs, ys, zs, 4, c.method);
}

} // namespace

void polysprite(int index) {
    if (index < 0 || index >= RENDER_SPRITE_LIMIT) return;
    const Sprite& s = render_sprites[index];
    if (s.owner < 0 || s.repeat_x == 0 || s.repeat_y == 0) return;
    int kind = s.flags & SPR_ORIENT_MASK;
    int tile = s.tile;
    if (kind == SPR_VOXEL) {
        tile = voxeltile(s.tile);
        if (tile < 0) return;
        kind = SPR_FACE;
    }
    tile = tileanimated(validtile(tile));
    if (tile_width[tile] < 1 || tile_height[tile] < 1) return;
    framelock();
    if (!polytargetview()) {
        frameunlock();
        return;
    }
    if (mark_seen && s.owner < SPRITE_LIMIT) seenset(sprite_seen, s.owner);
    const bool opengl = poly_target.mode == RENDER_POLYGL;
    if (opengl) {
        polygl3d();
        polyglfog(s.sector);
        // A model stands in for the picture of face and wall sprites.
        const ModelTile& mt = tile_model[tile];
        const bool never = s.owner < SPRITEEXTRA_LIMIT && (sprite_extra[s.owner].extra_flags & 1);
        if (usemodels && kind != SPR_FLOOR && !never && mt.model >= 0 && mt.frame >= 0 &&
            polymodelsprite(s, tile)) {
            frameunlock();
            return;
        }
    }
    polyviewcompute(view_width, view_height, horizon_row, poly_scene_mirror);
    poly_surface = PolySurface{(int16)tile, s.palette, s.shade, false, false, 0};
    Card c{tile,
           tile_width[tile],
           tile_height[tile],
           (double)(tilexoffset(tile) + s.offset_x),
           (double)(tileyoffset(tile) + s.offset_y),
           POLY_MASKED | POLY_CLAMP};
    if (s.flags & SPR_TRANSLUCENT) c.method = (s.flags & SPR_TRANSREVERSE) ? 7 : 6;
    if (kind == SPR_FACE)
        facesprite(s, c);
    else if (kind == SPR_WALL)
        wallsprite(s, c);
    else
        floorsprite(s, c);
    frameunlock();
}
