// Pixel art toolkit: noise, dithering, lighting and shapes on palette canvases.
#include "tools/gen/content/draw.h"

#include <cstdlib>

namespace {

// Holds each threshold from 0 to 15 once, spread so that pixels switched on at any level lie
// apart.
const int BAYER4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Eases in and out so that noise cells join without visible creases: 64 gives 40, 128 stays 128,
// 256 stays 256.
int smooth16(int t) {
    return (t * t * (3 * 256 - 2 * t)) >> 16;
} // t 0..256 -> 0..256

int isqrt(int v) {
    if (v <= 0) return 0;
    int r = 0, bit = 1 << 30;
    while (bit > v) bit >>= 2;
    // Finds the root one binary digit at a time and rounds down: v = 10 starts at bit 4, then bit
    // 1, and returns 3.
    while (bit) {
        if (v >= r + bit) {
            v -= r + bit;
            r = (r >> 1) + bit;
        } else
            r >>= 1;
        bit >>= 2;
    }
    return r;
}

} // namespace

// Unsigned arithmetic wraps by definition, so negative coordinates are fine, and with no stored
// state equal arguments give equal results.
uint32_t hash3(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

int valuenoise(int x, int y, int cell, int periodx, int periody, uint32_t seed) {
    int wx = cell * periodx, wy = cell * periody; // wrap first: division truncates toward zero
    x = ((x % wx) + wx) % wx;
    y = ((y % wy) + wy) % wy;
    int gx = x / cell, gy = y / cell;
    int fx = smooth16((x % cell) * 256 / cell), fy = smooth16((y % cell) * 256 / cell);
    auto v = [&](int i, int j) {
        // Wrapping the corner numbers makes the last cell blend into the first, so the noise
        // repeats seamlessly after cell * period pixels.
        return int(hash3(((i % periodx) + periodx) % periodx, ((j % periody) + periody) % periody, seed) &
                   255);
    };
    int a = v(gx, gy), b = v(gx + 1, gy), c = v(gx, gy + 1), d = v(gx + 1, gy + 1);
    int top = a * 256 + (b - a) * fx, bot = c * 256 + (d - c) * fx;
    return (top * 256 + (bot - top) * fy) >> 16;
}

// Adds octaves of half the cell and half the weight, then divides by the weights to stay within 0
// to 255. For a seamless result w and h must be multiples of each cell size used.
int fbm(int x, int y, int w, int h, int cell, int octaves, uint32_t seed) {
    int sum = 0, wsum = 0, weight = 256;
    for (int o = 0; o < octaves && cell >= 1; o++) {
        sum += valuenoise(x, y, cell, w / cell, h / cell, seed + uint32_t(o) * 7919u) * weight;
        wsum += weight;
        weight /= 2;
        cell /= 2;
    }
    return wsum ? sum / wsum : 0;
}

uint8_t rampat(int ramp, int step) {
    if (step < 0) step = 0;
    if (step > 31) step = 31;
    int idx = ramp + step;
    // Index 255 is never returned: the last step of a ramp starting at 224 gives 254.
    if (idx == 255) idx = 254;
    return uint8_t(idx);
}

uint8_t rampdither(int ramp, int level, int x, int y) {
    if (level < 0) level = 0;
    int step = level >> 4, frac = level & 15;
    // A step is 16 levels and the remainder decides how many pixels round up: level 40 is step 2
    // with 8 left over, so half of each 4 by 4 block shows step 3.
    if (frac > BAYER4[y & 3][x & 3]) step++;
    return rampat(ramp, step);
}

Canvas finish(const Surface& s, int light, bool wrap) {
    Canvas c(s.w, s.h);
    for (int y = 0; y < s.h; y++)
        for (int x = 0; x < s.w; x++) {
            int xa = x - 1, ya = y - 1, xb = x + 1, yb = y + 1;
            if (!wrap) {
                if (xa < 0) xa = 0;
                if (ya < 0) ya = 0;
                if (xb >= s.w) xb = s.w - 1;
                if (yb >= s.h) yb = s.h - 1;
            }
            int dh = s.height[s.at(xa, ya)] - s.height[s.at(xb, yb)];
            // Heights act only through their difference across the diagonal: a dh of 10 with light
            // 40 adds 25 levels, about a step and a half. The sum may leave the ramp, as
            // rampdither() clamps it.
            int lv = s.level[s.at(x, y)] + dh * light / 16;
            c.px[size_t(y) * s.w + x] = rampdither(s.ramp[s.at(x, y)], lv, x, y);
        }
    return c;
}

void fillrect(Canvas& c, int x0, int y0, int x1, int y1, uint8_t col) {
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) c.set(x, y, col);
}

void line(Canvas& c, int x0, int y0, int x1, int y1, uint8_t col) {
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1,
        err = dx + dy;
    for (;;) {
        c.set(x0, y0, col);
        // Tested after drawing, so both end points are set and a line of zero length gives one
        // pixel.
        if (x0 == x1 && y0 == y1) break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void disc(Canvas& c, int cx, int cy, int rx, int ry, uint8_t col) {
    if (rx < 1) rx = 1;
    if (ry < 1) ry = 1;
    for (int y = -ry; y <= ry; y++)
        for (int x = -rx; x <= rx; x++)
            if (x * x * ry * ry + y * y * rx * rx <= rx * rx * ry * ry) c.set(cx + x, cy + y, col);
}

void dome(Canvas& c, int cx, int cy, int rx, int ry, int ramp, int lo, int hi) {
    if (rx < 1) rx = 1;
    if (ry < 1) ry = 1;
    for (int y = -ry; y <= ry; y++)
        for (int x = -rx; x <= rx; x++) {
            // Scales the offset so that 256 is the rim; nx, ny and nz then form a surface normal
            // of length 256.
            int nx = x * 256 / rx, ny = y * 256 / ry;
            int d2 = nx * nx + ny * ny;
            if (d2 > 65536) continue;
            int nz = isqrt(65536 - d2);
            // light from upper left and in front: (-0.5, -0.6, 0.62)
            int lum = (-nx * 128 - ny * 154 + nz * 160) / 256; // about -256..256
            if (lum < 0) lum = 0;
            // lo and hi are ramp steps, turned into levels by 16. With 22 and 30 the centre has
            // lum 160, so level 432, step 27.
            int lv = lo * 16 + (hi - lo) * 16 * lum / 256;
            c.set(cx + x, cy + y, rampdither(ramp, lv, cx + x, cy + y));
        }
}

Canvas pad(const Canvas& c, int n, bool bottom) {
    // Without bottom the margin is left off below, so the picture still touches the lower edge.
    Canvas out(c.w + 2 * n, c.h + (bottom ? 2 : 1) * n);
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) out.set(x + n, y + n, c.get(x, y));
    return out;
}

void outline(Canvas& c, uint8_t col) {
    // Neighbours are read from a copy; otherwise fresh outline pixels would count as picture and
    // the outline would spread. The canvas does not grow, so shapes touching its edge get no
    // outline there.
    Canvas src = c;
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) {
            if (src.get(x, y) != CLEAR) continue;
            bool edge = false;
            if (x > 0 && src.get(x - 1, y) != CLEAR) edge = true;
            if (x + 1 < c.w && src.get(x + 1, y) != CLEAR) edge = true;
            if (y > 0 && src.get(x, y - 1) != CLEAR) edge = true;
            if (y + 1 < c.h && src.get(x, y + 1) != CLEAR) edge = true;
            if (edge) c.set(x, y, col);
        }
}

int drawtext(Canvas& c, int x, int y, const char* s, uint8_t col, int scale) {
    int x0 = x;
    for (; *s; s++) {
        const uint8_t* g = fontglyph((unsigned char)*s);
        for (int r = 0; r < 8; r++)
            for (int b = 0; b < 8; b++)
                if (g[r] & (0x80 >> b))
                    for (int sy = 0; sy < scale; sy++)
                        for (int sx = 0; sx < scale; sx++) c.set(x + b * scale + sx, y + r * scale + sy, col);
        x += 8 * scale;
    }
    // The return value is the width advanced: three characters at scale 2 give 48.
    return x - x0;
}

GenTile totile(int number, const Canvas& c, int32_t anim) {
    GenTile t;
    t.number = number;
    t.width = c.w;
    t.height = c.h;
    t.anim = anim;
    t.pixels.resize(size_t(c.w) * c.h);
    // Pixels are stored column by column: in a tile 64 high, (2, 5) lands at 2 * 64 + 5 = 133.
    for (int x = 0; x < c.w; x++)
        for (int y = 0; y < c.h; y++) t.pixels[size_t(x) * c.h + y] = c.get(x, y);
    return t;
}

int32_t animword(int frames_minus1, int kind, int xoff, int yoff, int speed) {
    // Each field is cut to its own bits, so a negative offset cannot spill into its neighbours.
    // animword(7, 2, 0, 0, 4) gives 0x04000087.
    uint32_t a = uint32_t(frames_minus1 & 63) | uint32_t(kind & 3) << 6 |
                 uint32_t(uint8_t(int8_t(xoff))) << 8 | uint32_t(uint8_t(int8_t(yoff))) << 16 |
                 uint32_t(speed & 15) << 24;
    return int32_t(a);
}
