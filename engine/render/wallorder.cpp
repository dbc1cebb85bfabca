// The order of two walls of the visible-wall list seen from the camera, which both renderers use
// to draw their bunches nearest first.
#include "engine/render/render.h"

namespace {

int32 side(int64 ax, int64 ay, int64 bx, int64 by, int64 px, int64 py) {
    const int64 v = ((bx - ax) * (py - ay) - (by - ay) * (px - ax)) >> 2; // only its sign is used
    return (v > 0) - (v < 0);
}

} // namespace

int wallinfront(int a, int b) {
    const Wall& wa = walls[vw_wall[a]];
    const Wall& wa2 = walls[wa.next_point];
    const Wall& wb = walls[vw_wall[b]];
    const Wall& wb2 = walls[wb.next_point];
    int32 t1 = side(wa.x, wa.y, wa2.x, wa2.y, wb.x, wb.y);
    int32 t2 = side(wa.x, wa.y, wa2.x, wa2.y, wb2.x, wb2.y);
    if (t1 == 0) t1 = t2;
    if (t2 == 0) t2 = t1;
    if (t1 == 0) return -1;
    if ((t1 ^ t2) >= 0) {
        int32 c = side(wa.x, wa.y, wa2.x, wa2.y, cam_x, cam_y);
        return ((c ^ t1) >= 0) ? 1 : 0;
    }
    int32 r = side(wb.x, wb.y, wb2.x, wb2.y, wa.x, wa.y);
    int32 t = side(wb.x, wb.y, wb2.x, wb2.y, wa2.x, wa2.y);
    if (r == 0) r = t;
    if (t == 0) t = r;
    if (r == 0) return -1;
    if ((r ^ t) < 0) return -2;
    int32 c = side(wb.x, wb.y, wb2.x, wb2.y, cam_x, cam_y);
    return ((c ^ r) < 0) ? 1 : 0;
}
