// World depths stored on demand. The world pass paints every pixel of the view once and only
// sprites and masked walls read the depth back, here and there; so the opaque world polygons are
// only recorded (their outline and reciprocal-depth plane, binned by 32 x 32 tiles of the view),
// and the depth of a tile is stored the first time something reads it in that frame. A reader
// that is nearer than every world polygon of a tile (bounded from the planes at the corners)
// finds the tile cleared to the farthest depth instead; what it leaves there is merged with the
// world's depths (the nearer kept) should a later reader need them.
#include <cmath>
#include <vector>

#include "engine/poly/raster.h"

namespace {

constexpr int TILE = 32;
// Beyond this many polygons a frame stores its depths at once instead.
constexpr size_t RECORD_LIMIT = 65536;

// Below any depth a polygon can store at a pixel of a rectangle once stepped between exact
// points (each step truncated: at most one unit a pixel over a 16-pixel run), with room for the
// rounding of the exact points.
constexpr int32 STEP_SLACK = 64;
// What a cleared tile holds: farther than any stored depth (DEPTH_FAR plus the opaque bias).
constexpr int32 CLEARED_DEPTH = 0x7fffffff;

enum : uint8 { TILE_UNSTORED, TILE_STORED, TILE_CLEARED };

struct Recorded {
    int32 first, count; // its points in the pool
    Plane d;
    int32 bias;
    double x0, y0, x1, y1; // bounding box
};

struct Deferred {
    std::vector<Recorded> polygons;
    std::vector<double> xs, ys;
    std::vector<int32> head, entry_polygon, entry_next; // per tile, the polygons touching it
    std::vector<uint8> stored;  // per tile: TILE_UNSTORED, TILE_STORED or TILE_CLEARED
    std::vector<uint8> eager;   // per tile: the world pass wrote depths there itself (never cleared)
    std::vector<uint8> bounded; // per tile: nearest below holds its bound
    std::vector<int32> nearest; // per tile: no world depth stored there is nearer than this
    int32 width = 0, height = 0, columns = 0, rows = 0;
    bool active = false;
} deferred;

// Depths of one span of a recorded polygon; MERGE keeps what is there where it is nearer.
template <bool MERGE> void depthspan(const SpanJob& j, int32 y, int32 x0, int32 x1) {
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
        if (MERGE)
            depthmerge(zb, n, z, sz, j.bias);
        else
            depthrun(zb, n, z, sz, j.bias);
        zb += n;
        x0 += n;
        z = z1;
    }
}

// Stores the depths of recorded polygon p inside tile (merged into a cleared one).
void storepolygon(const Recorded& p, int32 tile) {
    Deferred& f = deferred;
    const int32 tx = tile % f.columns, ty = tile / f.columns;
    const PolyTarget& t = poly_target;
    SpanJob job{};
    job.depth_row0 = depth_buffer + (intptr_t)t.y1 * t.pitch + t.x1;
    job.pitch = t.pitch;
    job.d = p.d;
    job.bias = p.bias;
    const SpanFn fn = f.stored[tile] == TILE_CLEARED ? depthspan<true> : depthspan<false>;
    scanrange(&f.xs[p.first], &f.ys[p.first], p.count, f.width, f.height, tx * TILE, ty * TILE,
              (tx + 1) * TILE, (ty + 1) * TILE, fn, job);
}

void storetile(int32 tile) {
    Deferred& f = deferred;
    for (int32 e = f.head[tile]; e >= 0; e = f.entry_next[e])
        storepolygon(f.polygons[f.entry_polygon[e]], tile);
    f.stored[tile] = TILE_STORED;
}

// The depth of reciprocal depth d as the fillers work it out (farthest when d is not positive).
double depthat(double d) {
    const double z = 65536.0 / d;
    return d > 0 && z < DEPTH_FAR ? z : DEPTH_FAR;
}

// Plane p over the rectangle [x0, x1] x [y0, y1]: its largest and smallest value (at corners).
void planerange(const Plane& p, double x0, double y0, double x1, double y1, double& lo, double& hi) {
    const double v[4] = {p.a * x0 + p.b * y0 + p.c, p.a * x1 + p.b * y0 + p.c, p.a * x0 + p.b * y1 + p.c,
                         p.a * x1 + p.b * y1 + p.c};
    lo = hi = v[0];
    for (double e : v) lo = e < lo ? e : lo, hi = e > hi ? e : hi;
}

// No depth the world stores in tile is nearer than the value returned.
int32 tilenearest(int32 tile) {
    Deferred& f = deferred;
    if (f.bounded[tile]) return f.nearest[tile];
    const double tx0 = (tile % f.columns) * TILE, ty0 = (tile / f.columns) * TILE;
    double near = CLEARED_DEPTH;
    for (int32 e = f.head[tile]; e >= 0; e = f.entry_next[e]) {
        const Recorded& p = f.polygons[f.entry_polygon[e]];
        // Where its spans in the tile start and end: inside the tile and its bounding box.
        const double x0 = std::fmax(tx0, std::floor(p.x0)), x1 = std::fmin(tx0 + TILE, std::ceil(p.x1));
        const double y0 = std::fmax(ty0, std::floor(p.y0)), y1 = std::fmin(ty0 + TILE - 1, std::ceil(p.y1));
        if (x0 > x1 || y0 > y1) continue;
        double lo, hi;
        planerange(p.d, x0, y0, x1, y1, lo, hi);
        near = std::fmin(near, depthat(hi));
    }
    f.nearest[tile] = (int32)std::fmax(near - STEP_SLACK, 0.0);
    f.bounded[tile] = 1;
    return f.nearest[tile];
}

// Whether a reader with reciprocal-depth plane d over [x0, x1] x [y0, y1] is nearer than every
// world depth of tile at each pixel it can touch there.
bool tilebehind(int32 tile, const Plane& d, double x0, double y0, double x1, double y1) {
    Deferred& f = deferred;
    const double tx0 = (tile % f.columns) * TILE, ty0 = (tile / f.columns) * TILE;
    // A pixel's depth is stepped from exact points up to a run (16 pixels) to either side.
    const double rx0 = std::fmax(tx0 - 16, std::floor(x0)), rx1 = std::fmin(tx0 + TILE + 16, std::ceil(x1));
    const double ry0 = std::fmax(ty0, std::floor(y0)), ry1 = std::fmin(ty0 + TILE - 1, std::ceil(y1));
    if (rx0 > rx1 || ry0 > ry1) return false;
    double lo, hi;
    planerange(d, rx0, ry0, rx1, ry1, lo, hi);
    if (!(lo > 0)) return false;
    // Its depths never exceed the largest exact one.
    const double farthest = depthat(lo);
    return farthest + 1 < tilenearest(tile);
}

void tileclear(int32 tile) {
    Deferred& f = deferred;
    const PolyTarget& t = poly_target;
    const int32 x0 = (tile % f.columns) * TILE, y0 = (tile / f.columns) * TILE;
    const int32 x1 = x0 + TILE < f.width ? x0 + TILE : f.width,
                y1 = y0 + TILE < f.height ? y0 + TILE : f.height;
    int32* row = depth_buffer + (intptr_t)(t.y1 + y0) * t.pitch + t.x1 + x0;
    for (int32 y = y0; y < y1; y++, row += t.pitch)
        for (int32 x = 0; x < x1 - x0; x++) row[x] = CLEARED_DEPTH;
    f.stored[tile] = TILE_CLEARED;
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
    const size_t tiles = (size_t)f.columns * f.rows;
    f.head.assign(tiles, -1);
    f.stored.assign(tiles, TILE_UNSTORED);
    f.eager.assign(tiles, 0);
    f.bounded.assign(tiles, 0);
    f.nearest.resize(tiles);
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
    f.polygons.push_back({(int32)f.xs.size(), n, d, bias, x0, y0, x1, y1});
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
            if (f.stored[tile] != TILE_UNSTORED) storepolygon(f.polygons[index], tile);
            f.bounded[tile] = 0;
            f.entry_polygon.push_back(index);
            f.entry_next.push_back(f.head[tile]);
            f.head[tile] = (int32)f.entry_polygon.size() - 1;
        }
    return true;
}

namespace {

// The tiles of the view a rectangle touches, for each of which fn(tile) is called; false when
// deferral is not in force (the depths are then all in the buffer).
template <typename F> bool eachtile(double x0, double y0, double x1, double y1, F fn) {
    Deferred& f = deferred;
    const PolyTarget& t = poly_target;
    if (!f.active || f.width != t.width || f.height != t.height || !depth_buffer) return false;
    if (!(x0 <= x1 && y0 <= y1)) return false;
    auto tileof = [](double v, int32 limit) {
        const double k = v / TILE;
        return k < 0 ? 0 : k >= limit ? limit - 1 : (int32)k;
    };
    const int32 tx0 = tileof(x0, f.columns), tx1 = tileof(x1, f.columns);
    const int32 ty0 = tileof(y0, f.rows), ty1 = tileof(y1, f.rows);
    for (int32 ty = ty0; ty <= ty1; ty++)
        for (int32 tx = tx0; tx <= tx1; tx++) fn(ty * f.columns + tx);
    return true;
}

} // namespace

void depthensure(double x0, double y0, double x1, double y1, const Plane* front) {
    Deferred& f = deferred;
    eachtile(x0, y0, x1, y1, [&](int32 tile) {
        if (f.stored[tile] == TILE_STORED) return;
        if (front && !f.eager[tile] && tilebehind(tile, *front, x0, y0, x1, y1)) {
            if (f.stored[tile] == TILE_UNSTORED) tileclear(tile);
            return;
        }
        storetile(tile);
    });
}

void depthwritten(double x0, double y0, double x1, double y1) {
    Deferred& f = deferred;
    eachtile(x0, y0, x1, y1, [&](int32 tile) { f.eager[tile] = 1; });
}
