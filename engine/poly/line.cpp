// Clipped one-pixel lines in the view: the flat-shaded outlines of masked polygons, which may
// also test the depth of the polygon they outline.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/poly/lines.h"
#include "engine/poly/raster.h"

namespace {

// Liang-Barsky on one side: keeps the part where p * t <= q.
bool clipt(double p, double q, double& t0, double& t1) {
    if (p == 0) return q >= 0;
    const double r = q / p;
    if (p < 0) {
        if (r > t1) return false;
        if (r > t0) t0 = r;
    } else {
        if (r < t0) return false;
        if (r < t1) t1 = r;
    }
    return true;
}

} // namespace

void linedraw(double x0, double y0, double x1, double y1, uint8 colour, const Plane* depth) {
    const PolyTarget& t = poly_target;
    if (!t.frame || t.width <= 0 || t.height <= 0) return;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
    if (depth && !depth_buffer) return;
    const double w = t.width - 1e-6, h = t.height - 1e-6, dx = x1 - x0, dy = y1 - y0;
    double t0 = 0, t1 = 1;
    if (!clipt(-dx, x0, t0, t1) || !clipt(dx, w - x0, t0, t1) || !clipt(-dy, y0, t0, t1) ||
        !clipt(dy, h - y0, t0, t1))
        return;
    const double ax = x0 + t0 * dx, ay = y0 + t0 * dy, bx = x0 + t1 * dx, by = y0 + t1 * dy;
    const int32 px0 = (int32)std::floor(ax), py0 = (int32)std::floor(ay);
    const int32 px1 = (int32)std::floor(bx), py1 = (int32)std::floor(by);
    const int32 steps = std::max(std::abs(px1 - px0), std::abs(py1 - py0));
    uint8* base = t.frame + (intptr_t)t.y1 * t.pitch + t.x1;
    int32* zbase = depth ? depth_buffer + (intptr_t)t.y1 * t.pitch + t.x1 : nullptr;
    for (int32 k = 0; k <= steps; k++) {
        const double f = steps ? (double)k / steps : 0.0;
        const int32 x = (int32)std::lround(px0 + f * (px1 - px0));
        const int32 y = (int32)std::lround(py0 + f * (py1 - py0));
        if (x < 0 || x >= t.width || y < 0 || y >= t.height) continue;
        const intptr_t o = (intptr_t)y * t.pitch + x;
        if (zbase) {
            const double d = depth->a * x + depth->b * y + depth->c;
            const int32 z = d > 65536.0 / DEPTH_FAR ? (int32)(65536.0 / d) : DEPTH_FAR;
            // The fill's depth was stepped between exact points: a little slack.
            if (z - (z >> 5) > zbase[o]) continue;
        }
        base[o] = colour;
    }
}

void drawclippedline(int32 x0, int32 y0, int32 x1, int32 y1, int32 colour) {
    linedraw(x0 + 0.5, y0 + 0.5, x1 + 0.5, y1 + 0.5, (uint8)colour, nullptr);
}
