// Screen sprites in the polygonal renderer: a tile placed on the screen at any zoom and angle as a
// parallelogram with an affine mapping, clipped to its rectangle, drawn over the whole screen
// with no depth. The 2D layer stays textured in the flat-shaded mode, so the status bar and the
// weapon read as they should. In OpenGL a model may stand in for a tile with a HUD placement.
#include <algorithm>

#include "engine/poly/glsettings.h"
#include "engine/poly/model/model.h"
#include "engine/poly/modeldraw.h"
#include "engine/poly/polygl.h"
#include "engine/poly/raster.h"
#include "engine/poly/renderer.h"
#include "engine/resource/tiles.h"
#include "engine/world/tables.h"
#include "platform/platform.h"

void polyscreensprite(int32 x, int32 y, int32 zoom, int32 angle, int tile, int32 shade, int palette,
                      int32 flags, int32 clip_x1, int32 clip_y1, int32 clip_x2, int32 clip_y2,
                      int32 identity) {
    if (tile < 0 || tile >= TILE_LIMIT || clip_x2 < clip_x1 || clip_y2 < clip_y1) return;
    const int t = tileanimated(tile);
    const bool opengl = rendermode == RENDER_POLYGL;
    if (opengl && usemodels && model_hud[(flags & SS_FLIPY) ? 1 : 0][t].angle != 0 &&
        tile_model[t].model >= 0 && tile_model[t].frame >= 0 &&
        polymodelhud(x, y, zoom, angle, t, shade, palette, flags, identity))
        return;
    const double w = tile_width[t], h = tile_height[t];
    if (w < 1 || h < 1) return;
    framelock();
    if (opengl ? !polyglready() || screen_width <= 0 || screen_height <= 0
               : !frame_base || bytes_per_line <= 0 || screen_width <= 0 || screen_height <= 0) {
        frameunlock();
        return;
    }
    const PolyView saved_view = poly_view;
    const PolyTarget saved_target = poly_target;
    const double saved_xscale = poly_xscale;
    if (opengl) {
        polyglscreen();
        poly_target = PolyTarget{nullptr,       0,     screen_height, 0, 0, screen_width, screen_height,
                                 RENDER_POLYGL, false, true};
    } else {
        poly_target = PolyTarget{
            frame_base,    bytes_per_line, screen_height, 0,   0, std::min(screen_width, bytes_per_line),
            screen_height, rendermode,     false,         true};
    }
    poly_view = PolyView{(double)(screen_width >> 1), (double)(screen_height >> 1), 0, 1, 1, 0, 1.0 / 1024};
    poly_xscale = poly_view.vertex_scale;

    int method = POLY_CLAMP;
    if (!(flags & SS_OPAQUE))
        method |= (flags & SS_TRANSLUCENT) ? ((flags & SS_SOURCEFIRST) ? POLY_TRANSREVERSE : POLY_TRANSLUCENT)
                                           : POLY_MASKED;
    double ox = 0, oy = 0;
    if (!(flags & SS_TOPLEFT)) {
        ox = w / 2 + tilexoffset(t);
        oy = h / 2 + tileyoffset(t);
    }
    if (flags & SS_FLIPY) oy = h - oy;
    double px = x, py = y, z = zoom;
    if (flags & SS_SCALE320) {
        if (!(flags & SS_WHOLESCREEN)) {
            px = (clip_x1 + 2.0 + clip_x2) * 32768 + (x - 160.0 * 65536) * view_width / 320;
            py = (clip_y1 + 2.0 + clip_y2) * 32768 + (y - 100.0 * 65536) * y_scale_by_width / 65536;
            z = zoom * (double)y_scale_by_width / 65536;
        } else {
            const double f = (double)screen_width * y_aspect / 320;
            px = (screen_width + 1.0) * 32768 + (x - 160.0 * 65536) * screen_width / 320;
            py = (screen_height + 1.0) * 32768 + (y - 100.0 * 65536) * f / 65536;
            z = zoom * f / 65536;
        }
    }
    px /= 65536;
    py /= 65536;
    const double c = sine_table[(angle + 512) & 2047] / 16384.0 * z / 65536;
    const double s = sine_table[angle & 2047] / 16384.0 * z / 65536;
    const double k = ((flags & SS_WHOLESCREEN) && !(flags & SS_SCALE320)) ? 1.0 : y_aspect_recip / 65536.0;
    const double p0x = px - (ox * c - oy * s) * k, p0y = py - (ox * s + oy * c);
    const double e1x = w * c * k, e1y = w * s, e2x = -h * s * k, e2y = h * c;
    const double det = e1x * e2y - e1y * e2x;
    if (det > 0) {
        // (a, b) across and down the parallelogram from P0; u = a (W - 0.0001), v = b (H - 0.0001).
        const double ia = e2y / det, ib = -e2x / det, ja = -e1y / det, jb = e1x / det;
        const double uw = w - 0.0001, vh = h - 0.0001;
        double vdx = ja * vh, vdy = jb * vh, v0 = -(ja * p0x + jb * p0y) * vh;
        if (flags & SS_FLIPY) vdx = -vdx, vdy = -vdy, v0 = vh - v0;
        poly_mapping = PolyMapping{0, 0, 1, ia * uw, ib * uw, -(ia * p0x + ib * p0y) * uw, vdx, vdy, v0};
        poly_surface = PolySurface{(int16)t, (uint8)palette, shade, false, true, 0};
        const double qx[4] = {p0x, p0x + e1x, p0x + e1x + e2x, p0x + e2x},
                     qy[4] = {p0y, p0y + e1y, p0y + e1y + e2y, p0y + e2y};
        // The clip rectangle, the right and bottom columns included.
        double sx[4], sy[4], cx[POLY_CLIPPED_LIMIT], cy[POLY_CLIPPED_LIMIT];
        for (int i = 0; i < 4; i++) sx[i] = qx[i] - clip_x1, sy[i] = qy[i] - clip_y1;
        const int n = cliprect(sx, sy, 4, clip_x2 + 1.0 - clip_x1, clip_y2 + 1.0 - clip_y1, cx, cy);
        for (int i = 0; i < n; i++) cx[i] += clip_x1, cy[i] += clip_y1;
        if (n >= 3) emitpolygon(cx, cy, n, method);
    }
    poly_view = saved_view;
    poly_target = saved_target;
    poly_xscale = saved_xscale;
    frameunlock();
}
