// The polygonal scene: the frame's projection and camera factors (and in OpenGL its set-up and
// depth passes), the view polygon that seeds the occlusion list, the walk from the camera's
// sector, and the bunches drawn nearest first until the view is closed.
#include "engine/poly/scene.h"

#include <cmath>

#include "engine/poly/polygl.h"
#include "engine/poly/raster.h"
#include "engine/poly/renderer.h"
#include "engine/poly/visible.h"
#include "platform/platform.h"

bool poly_scene_mirror;

namespace {

bool bunch_tested[POLY_BUNCH_LIMIT];

void cameracompute() {
    PolyCamera& c = poly_camera;
    c.cos = cam_cos / 16384.0;
    c.sin = cam_sin / 16384.0;
    c.range = view_range / 65536.0;
    c.s = y_scale_by_width / 131072.0;
    c.k = view_range * (double)y_aspect_recip * 2.9103830456733704e-10 * c.s;
    const double det = -c.range * (c.cos * c.cos + c.sin * c.sin) / 256;
    c.m11 = c.sin * c.range / 16 / det;
    c.m12 = -c.cos / 16 / det;
    c.m21 = -c.cos * c.range / 16 / det;
    c.m22 = -c.sin / 16 / det;
}

// The view window taken back into the untilted screen, cut where it looks behind the viewer.
void seedview() {
    const PolyView& v = poly_view;
    const double hw = v.half_width, cy = v.centre_y;
    const double cx[4] = {-1, view_width + 2.0, view_width + 2.0, -1};
    const double cyy[4] = {-1, -1, view_height + 2.0, view_height + 2.0};
    double a[4], b[4], depth[4];
    for (int i = 0; i < 4; i++) {
        const double px = cx[i] - hw, py = cyy[i] - cy;
        const double ar = px * v.roll_cos + py * v.roll_sin, br = py * v.roll_cos - px * v.roll_sin;
        depth[i] = hw * v.pitch_cos - br * v.pitch_sin;
        a[i] = ar;
        b[i] = br * v.pitch_cos + hw * v.pitch_sin;
    }
    double xs[8], ys[8];
    int n = 0;
    auto put = [&](double pa, double pb, double pd) {
        xs[n] = hw + pa * hw / pd;
        ys[n] = cy + pb * hw / pd;
        n++;
    };
    for (int i = 0; i < 4; i++) {
        const int j = (i + 1) & 3;
        if (depth[i] >= 1) put(a[i], b[i], depth[i]);
        if ((depth[i] >= 1) != (depth[j] >= 1)) {
            const double t = (1 - depth[i]) / (depth[j] - depth[i]);
            put(a[i] + t * (a[j] - a[i]), b[i] + t * (b[j] - b[i]), 1);
        }
    }
    initvisible(xs, ys, n);
}

// Whether bunch a is nearer than b: -1 when they do not overlap on screen, else the wall test on
// the first wall of each that reaches into the other's range.
int bunchinfront(int a, int b) {
    const int fa = poly_bunch_first[a], fb = poly_bunch_first[b];
    if (vw_left[fa] >= vw_right[poly_bunch_last[b]] || vw_left[fb] >= vw_right[poly_bunch_last[a]]) return -1;
    if (vw_left[fa] < vw_left[fb]) {
        int z = fa;
        while (vw_next[z] >= 0 && vw_right[z] <= vw_left[fb]) z = vw_next[z];
        return wallinfront(z, fb);
    }
    int z = fb;
    while (vw_next[z] >= 0 && vw_right[z] <= vw_left[fa]) z = vw_next[z];
    return wallinfront(fa, z);
}

int nearestbunch() {
    for (int i = 0; i < poly_num_bunches; i++) bunch_tested[i] = false;
    int closest = 0;
    bunch_tested[0] = true;
    auto consider = [&](int j) {
        const int r = bunchinfront(j, closest);
        if (r < 0) return false;
        bunch_tested[j] = true;
        if (r != 0) return false;
        bunch_tested[closest] = true;
        closest = j;
        return true;
    };
    for (int j = 1; j < poly_num_bunches; j++) consider(j);
    for (int j = 0; j < poly_num_bunches; j++) {
        if (bunch_tested[j] || j == closest) continue;
        if (consider(j)) j = -1;
    }
    return closest;
}

void removebunch(int b) {
    poly_num_bunches--;
    poly_bunch_first[b] = poly_bunch_first[poly_num_bunches];
    poly_bunch_last[b] = poly_bunch_last[poly_num_bunches];
}

} // namespace

void renderscenepoly() {
    num_visible_walls = num_masked_walls = num_render_sprites = 0;
    poly_num_bunches = 0;
    const bool mirror = mirror_armed;
    mirror_armed = false;
    const bool opengl = rendermode == RENDER_POLYGL;
    if (rendermode != RENDER_POLYFLAT && rendermode != RENDER_POLYTEXTURED && !opengl) return;
    framelock();
    if (!polytargetview()) {
        frameunlock();
        return;
    }
    if (opengl) {
        polyglprepare();
        polyglworldpass(true);
        // The red-blue views move the camera before anything is projected.
        polyglredblue();
    }
    poly_scene_mirror = mirror;
    polyviewcompute(view_width, view_height, horizon_row, mirror);
    cameracompute();
    seedview();
    // renderscene has taken 4096 off a sector given as is; it must still be one of the map's.
    if (cam_sector < 0 || cam_sector >= num_sectors) {
        if (opengl) polyglworldpass(false);
        frameunlock();
        return;
    }
    poly_target.world = true;
    if (!opengl) {
        depthdeferreset();
        shadedreset();
    }
    polyvisitedclear();
    polygathersector(cam_sector);
    if (mirror && poly_num_bunches > 0) {
        polybunch(0);
        removebunch(0);
    }
    while (poly_num_bunches > 0) {
        const int b = nearestbunch();
        polybunch(b);
        removebunch(b);
        if (!spanvisible(-1e30, 1e30)) break;
    }
    poly_target.world = false;
    if (opengl) polyglworldpass(false);
    frameunlock();
}
