// World depths stored on demand. The world pass paints every pixel of the view once and only
// sprites and masked walls read the depth back, here and there; so the opaque world polygons are
// only recorded (their outline and reciprocal-depth plane, binned by 32 x 32 tiles of the view),
// and the depth of a tile is stored the first time something reads it in that frame.
#include <vector>

#include "engine/poly/raster.h"

namespace {

constexpr int TILE = 32;
// Beyond this many polygons a frame stores its depths at once instead.
constexpr size_t RECORD_LIMIT = 65536;

struct Recorded {
    int32 first, count; // its points in the pool
    Plane d;
    int32 bias;
};

struct Deferred {
    std::vector<Recorded> polygons;
    std::vector<double> xs, ys;
    std::vector<int32> head, entry_polygon, entry_next; // per tile, the polygons touching it
    std::vector<uint8> stored;                          // per tile: its depths are in the buffer
    int32 width = 0, height = 0, columns = 0, rows = 0;
    bool active = false;
} deferred;

// Depths of one span of a recorded polygon.
void depthspan(const SpanJob& j, int32 y, int32 x0, int32 x1) {
    int32* zb = j.depth_row0 + (intptr_t)y * j.pitch + x0;
    const double da = j.d.a;
    double d = da * x0 + j.d.b * y + j.d.c;
    const double r0 = 1.0 / d;
    int32 z = r0 * 65536.0 > 0 && r0 * 65536.0 < DEPTH_FAR ? (int32)(r0 * 65536.0) : DEPTH_FAR;
    while (x0 < x1) {
        const int n = x1 - x0 < 16 ? x1 - x0 : 16;
        d += da * n;
        const double r = 1.0 / d, zf = r * 65536.0;
        const int32 z1 = zf > 0 && zf < DEPTH_FAR ? (int32)zf : DEPTH_FAR;
        const int32 sz = (int32)((((int64)z1 - z) * (65536 / n)) >> 16);
        depthrun(zb, n, z, sz, j.bias);
        zb += n;
        x0 += n;
        z = z1;
    }
}

// Stores the depths of recorded polygon p inside tile.
void storepolygon(const Recorded& p, int32 tile) {
    Deferred& f = deferred;
    const int32 tx = tile % f.columns, ty = tile / f.columns;
    const PolyTarget& t = poly_target;
    SpanJob job{};
    job.depth_row0 = depth_buffer + (intptr_t)t.y1 * t.pitch + t.x1;
    job.pitch = t.pitch;
    job.d = p.d;
    job.bias = p.bias;
    scanrange(&f.xs[p.first], &f.ys[p.first], p.count, f.width, f.height, tx * TILE, ty * TILE,
              (tx + 1) * TILE, (ty + 1) * TILE, depthspan, job);
}

void storetile(int32 tile) {
    Deferred& f = deferred;
    f.stored[tile] = 1;
    for (int32 e = f.head[tile]; e >= 0; e = f.entry_next[e])
        storepolygon(f.polygons[f.entry_polygon[e]], tile);
}

} // namespace

void depthdeferreset() {
    Deferred& f = deferred;
    const PolyTarget& t = poly_target;
    f.polygons.clear();
    f.xs.clear();
    f.ys.clear();
    f.entry_polygon.clear();
    f.entry_next.clear();
    f.width = t.width;
    f.height = t.height;
    f.columns = (t.width + TILE - 1) / TILE;
    f.rows = (t.height + TILE - 1) / TILE;
    f.head.assign((size_t)f.columns * f.rows, -1);
    f.stored.assign((size_t)f.columns * f.rows, 0);
    f.active = t.width > 0 && t.height > 0;
}

bool depthdefer(const double* xs, const double* ys, int n, const Plane& d, int32 bias) {
    Deferred& f = deferred;
    const PolyTarget& t = poly_target;
    if (!f.active || f.width != t.width || f.height != t.height || f.polygons.size() >= RECORD_LIMIT)
        return false;
    double x0 = xs[0], x1 = xs[0], y0 = ys[0], y1 = ys[0];
    for (int i = 1; i < n; i++) {
        x0 = xs[i] < x0 ? xs[i] : x0, x1 = xs[i] > x1 ? xs[i] : x1;
        y0 = ys[i] < y0 ? ys[i] : y0, y1 = ys[i] > y1 ? ys[i] : y1;
    }
    const int32 index = (int32)f.polygons.size();
    f.polygons.push_back({(int32)f.xs.size(), n, d, bias});
    f.xs.insert(f.xs.end(), xs, xs + n);
    f.ys.insert(f.ys.end(), ys, ys + n);
    // The polygon is inside the view already; the last tile takes a right or bottom edge too.
    auto tileof = [](double v, int32 limit) {
        const int32 k = (int32)(v / TILE);
        return k < 0 ? 0 : k >= limit ? limit - 1 : k;
    };
    const int32 tx0 = tileof(x0, f.columns), tx1 = tileof(x1, f.columns);
    const int32 ty0 = tileof(y0, f.rows), ty1 = tileof(y1, f.rows);
    for (int32 ty = ty0; ty <= ty1; ty++)
        for (int32 tx = tx0; tx <= tx1; tx++) {
            const int32 tile = ty * f.columns + tx;
            // A tile already read this frame takes the polygon's depths at once.
            if (f.stored[tile]) storepolygon(f.polygons[index], tile);
            f.entry_polygon.push_back(index);
            f.entry_next.push_back(f.head[tile]);
            f.head[tile] = (int32)f.entry_polygon.size() - 1;
        }
    return true;
}

void depthensure(double x0, double y0, double x1, double y1) {
    Deferred& f = deferred;
    const PolyTarget& t = poly_target;
    if (!f.active || f.width != t.width || f.height != t.height || !depth_buffer) return;
    if (!(x0 <= x1 && y0 <= y1)) return;
    auto tileof = [](double v, int32 limit) {
        const double k = v / TILE;
        return k < 0 ? 0 : k >= limit ? limit - 1 : (int32)k;
    };
    const int32 tx0 = tileof(x0, f.columns), tx1 = tileof(x1, f.columns);
    const int32 ty0 = tileof(y0, f.rows), ty1 = tileof(y1, f.rows);
    for (int32 ty = ty0; ty <= ty1; ty++)
        for (int32 tx = tx0; tx <= tx1; tx++) {
            const int32 tile = ty * f.columns + tx;
            if (!f.stored[tile]) storetile(tile);
        }
}
