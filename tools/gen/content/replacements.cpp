// The true-colour replacements of the OpenGL renderer: a set of the demo's walls, floors, a
// ceiling, a grate and two sprites drawn again at four times their tiles' size, one file format
// after another, and the six faces of the sky box around the courtyard.
#include <algorithm>
#include <cmath>

#include "tools/gen/content/draw.h"
#include "tools/gen/content/replacements.h"
#include "tools/gen/content/tileset.h"
#include "tools/gen/imagewrite.h"

namespace {

constexpr int SCALE = 4;

double channel(uint8_t v63) {
    return v63 * 255.0 / 63.0;
}

// Catmull-Rom weights of the four texels around a position between texels 1 and 2.
void cubic(double t, double w[4]) {
    const double t2 = t * t, t3 = t2 * t;
    w[0] = -0.5 * t3 + t2 - 0.5 * t;
    w[1] = 1.5 * t3 - 2.5 * t2 + 1;
    w[2] = -1.5 * t3 + 2 * t2 + 0.5 * t;
    w[3] = 0.5 * t3 - 0.5 * t2;
}

// Smooth value noise 0..1 of period `cell` output texels, tiling over the image.
double grain(int x, int y, int cell, int w, int h, uint32_t seed) {
    const int cx = w / cell, cy = h / cell;
    const int ix = x / cell, iy = y / cell;
    const double fx = (x % cell + 0.5) / cell, fy = (y % cell + 0.5) / cell;
    auto at = [&](int a, int b) {
        return (hash3((a % cx + cx) % cx, (b % cy + cy) % cy, seed) & 1023) / 1023.0;
    };
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    return (at(ix, iy) * (1 - sx) + at(ix + 1, iy) * sx) * (1 - sy) +
           (at(ix, iy + 1) * (1 - sx) + at(ix + 1, iy + 1) * sx) * sy;
}

// The tile drawn at four times its size in true colour: its texels (recoloured through
// `remap`, may be null) softened out of their dithering and interpolated, lit again from the
// upper left by their own brightness, with a fine grain the 8-bit tile has no room for. A
// sprite (wrap off) or a masked tile keeps a smooth, anti-aliased outline around its clear
// texels. RGBA rows top to bottom.
std::vector<uint8_t> hires(const GenTile& t, const GenPalette& pal, const int* remap, bool wrap, bool masked,
                           uint32_t seed) {
    const int tw = t.width, th = t.height, w = tw * SCALE, h = th * SCALE;
    // Texels as premultiplied colour and coverage, softened by a 1-2-1 filter that undoes the
    // ordered dithering while keeping edges one texel wide.
    std::vector<double> src((size_t)tw * th * 4), soft((size_t)tw * th * 4);
    auto texel = [&](int x, int y) -> double* {
        if (wrap)
            x = (x % tw + tw) % tw, y = (y % th + th) % th;
        else
            x = std::clamp(x, 0, tw - 1), y = std::clamp(y, 0, th - 1);
        return &src[((size_t)y * tw + x) * 4];
    };
    for (int y = 0; y < th; y++)
        for (int x = 0; x < tw; x++) {
            int c = t.pixels[(size_t)x * th + y];
            double* s = &src[((size_t)y * tw + x) * 4];
            if (c == 255) {
                s[0] = s[1] = s[2] = s[3] = 0;
                continue;
            }
            if (remap) c = remap[c];
            for (int k = 0; k < 3; k++) s[k] = channel(pal.rgb[3 * c + k]);
            s[3] = 1;
        }
    for (int y = 0; y < th; y++)
        for (int x = 0; x < tw; x++) {
            double sum[4] = {0, 0, 0, 0};
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) {
                    const int wgt = (dx ? 1 : 2) * (dy ? 1 : 2);
                    const double* s = texel(x + dx, y + dy);
                    for (int k = 0; k < 4; k++) sum[k] += wgt * s[k] * (k < 3 ? s[3] : 1);
                }
            double* o = &soft[((size_t)y * tw + x) * 4];
            const double* self = texel(x, y);
            // Half the texel itself, half its softened neighbourhood: the dither goes, the shapes stay.
            for (int k = 0; k < 4; k++)
                o[k] = 0.5 * (k < 3 ? self[k] * self[3] : self[k]) + 0.5 * sum[k] / 16;
        }
    src.swap(soft);

    std::vector<double> big((size_t)w * h * 4), light((size_t)w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const double sx = (x + 0.5) / SCALE - 0.5, sy = (y + 0.5) / SCALE - 0.5;
            const int ix = (int)std::floor(sx), iy = (int)std::floor(sy);
            double wx[4], wy[4];
            cubic(sx - ix, wx);
            cubic(sy - iy, wy);
            double v[4] = {0, 0, 0, 0};
            for (int j = 0; j < 4; j++)
                for (int i = 0; i < 4; i++) {
                    const double* s = texel(ix - 1 + i, iy - 1 + j);
                    for (int k = 0; k < 4; k++) v[k] += wx[i] * wy[j] * s[k];
                }
            double* o = &big[((size_t)y * w + x) * 4];
            const double cov = std::clamp(v[3], 0.0, 1.0);
            for (int k = 0; k < 3; k++) o[k] = cov > 0.01 ? std::clamp(v[k] / v[3], 0.0, 255.0) : 0;
            o[3] = cov;
            light[(size_t)y * w + x] = (0.3 * o[0] + 0.59 * o[1] + 0.11 * o[2]) * cov;
        }
    auto lum = [&](int x, int y) {
        if (wrap)
            x = (x % w + w) % w, y = (y % h + h) % h;
        else
            x = std::clamp(x, 0, w - 1), y = std::clamp(y, 0, h - 1);
        return light[(size_t)y * w + x];
    };
    std::vector<uint8_t> out((size_t)w * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const double* o = &big[((size_t)y * w + x) * 4];
            // Relief from brightness: a brighter texel stands out, lit from the upper left.
            const double relief = (lum(x - 1, y - 1) - lum(x + 1, y + 1)) / 255.0;
            const double g = grain(x, y, 2, w, h, seed) - 0.5 + 0.5 * (grain(x, y, 8, w, h, seed + 1) - 0.5);
            const double f = std::clamp(1.0 + 0.9 * relief + 0.10 * g, 0.55, 1.45);
            uint8_t* d = &out[((size_t)y * w + x) * 4];
            for (int k = 0; k < 3; k++) d[k] = (uint8_t)std::lround(std::clamp(o[k] * f, 0.0, 255.0));
            // The outline: coverage sharpened around one half, so the edge stays smooth.
            const double a = masked ? std::clamp((o[3] - 0.5) * 3.0 + 0.5, 0.0, 1.0) : 1.0;
            d[3] = (uint8_t)std::lround(a * 255);
            if (!d[3]) d[0] = d[1] = d[2] = 0;
        }
    return out;
}

std::vector<uint8_t> rgbof(const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> rgb;
    rgb.reserve(rgba.size() / 4 * 3);
    for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    return rgb;
}

const GenTile* findtile(const std::vector<GenTile>& tiles, int number) {
    for (const GenTile& t : tiles)
        if (t.number == number) return &t;
    return nullptr;
}

// Smooth 3D value noise 0..1 on a lattice of spacing 1.
double noise3(double x, double y, double z, uint32_t seed) {
    const int ix = (int)std::floor(x), iy = (int)std::floor(y), iz = (int)std::floor(z);
    const double fx = x - ix, fy = y - iy, fz = z - iz;
    auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    auto at = [&](int a, int b, int c) {
        return (hash3(a * 73 + c * 7919, b * 31 + c * 104729, seed) & 65535) / 65535.0;
    };
    double v = 0;
    for (int k = 0; k < 8; k++) {
        const int a = k & 1, b = k >> 1 & 1, c = k >> 2;
        const double w = (a ? smooth(fx) : 1 - smooth(fx)) * (b ? smooth(fy) : 1 - smooth(fy)) *
                         (c ? smooth(fz) : 1 - smooth(fz));
        v += w * at(ix + a, iy + b, iz + c);
    }
    return v;
}

// The sky in a direction (z up): a blue dome with drifting clouds over a
// dark horizon. Every face samples the same function, so the edges meet.
void skycolour(double x, double y, double z, uint8_t out[3]) {
    const double n = std::sqrt(x * x + y * y + z * z);
    x /= n, y /= n, z /= n;
    double r, g, b;
    if (z >= 0) {
        const double e = std::pow(z, 0.6);
        r = 150 - 120 * e, g = 170 - 110 * e, b = 215 - 60 * e;
        double c = 0, amp = 0.55, f = 3;
        for (int o = 0; o < 4; o++, amp *= 0.5, f *= 2) c += amp * noise3(x * f, y * f, z * f, 2024 + o);
        c = std::fmax(0.0, (c - 0.48) * 3.2) * std::fmin(1.0, z * 6 + 0.15);
        c = std::fmin(c, 1.0);
        r += (235 - r) * c, g += (235 - g) * c, b += (240 - b) * c;
    } else {
        const double e = std::pow(-z, 0.5);
        r = 70 - 45 * e, g = 66 - 44 * e, b = 64 - 40 * e;
    }
    out[0] = (uint8_t)std::lround(std::fmin(255.0, std::fmax(0.0, r)));
    out[1] = (uint8_t)std::lround(std::fmin(255.0, std::fmax(0.0, g)));
    out[2] = (uint8_t)std::lround(std::fmin(255.0, std::fmax(0.0, b)));
}

// Face k (front, right, back, left, up, down) of the sky box, size x size: each texel shows
// the sky in the direction of the box's point the renderer draws it at. Side faces run from
// one corner of the box to the next, (-1, -1), (1, -1), (1, 1), (-1, 1) around the eye, from
// the top down; the caps have their texel (size / 2, size / 2) straight above or below, x to the
// right and y towards the top of the image.
std::vector<uint8_t> skyface(int k, int size) {
    static const double corners[5][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    std::vector<uint8_t> rgb;
    for (int j = 0; j < size; j++)
        for (int i = 0; i < size; i++) {
            const double t = (i + 0.5) / size, down = 2 * (j + 0.5) / size;
            double d[3];
            if (k < 4) {
                d[0] = corners[k][0] + t * (corners[k + 1][0] - corners[k][0]);
                d[1] = corners[k][1] + t * (corners[k + 1][1] - corners[k][1]);
                d[2] = 1 - down;
            } else {
                d[0] = 2 * t - 1;
                d[1] = 1 - down;
                d[2] = k == 4 ? 1 : -1;
            }
            uint8_t c[3];
            skycolour(d[0], d[1], d[2], c);
            rgb.insert(rgb.end(), c, c + 3);
        }
    return pngdeflated(rgb.data(), size, size, 3);
}

enum Format { PNG, PNG_ALPHA, JPEG, GIF, BMP, PCX, TGA, CEL };

struct Replacement {
    int tile;
    const char* file;
    Format format;
    bool wrap; // a wall or floor that repeats; sprites do not
};

// The palette-0 set, one tile in each format and some more.
const Replacement SET[] = {
    {48, "wall48.png", PNG, true},
    {T_BRICK, "brick.jpg", JPEG, true},
    {T_METAL, "metal.pcx", PCX, true},
    {T_FLOORTILE, "floor.bmp", BMP, true},
    {T_CONCRETE, "concrete.jpg", JPEG, true},
    {T_PLATE, "plate.png", PNG, true},
    {T_CEILPANEL, "ceiling.cel", CEL, true},
    {T_GRATE, "grate.gif", GIF, true},
    {114, "pod.tga", TGA, false},
    {115, "creature.png", PNG_ALPHA, false},
};

std::vector<uint8_t> encode(Format f, const std::vector<uint8_t>& rgba, int w, int h) {
    switch (f) {
    case PNG: return pngdeflated(rgbof(rgba).data(), w, h, 3);
    case PNG_ALPHA: return pngdeflated(rgba.data(), w, h, 4);
    case JPEG: return jpegencode(rgbof(rgba).data(), w, h, 92);
    case GIF: return gifencode(rgba.data(), w, h);
    case BMP: return bmpencode(rgbof(rgba).data(), w, h);
    case PCX: return pcxencode(rgbof(rgba).data(), w, h);
    case TGA: return tgaencode(rgba.data(), w, h);
    case CEL: return celencode(rgbof(rgba).data(), w, h);
    }
    return {};
}

} // namespace

std::vector<GenFile> makereplacementfiles(const GenPalette& pal, const std::vector<GenTile>& tiles) {
    std::vector<GenFile> files;
    uint32_t seed = 600;
    for (const Replacement& r : SET) {
        const GenTile* t = findtile(tiles, r.tile);
        if (!t || t->width <= 0 || t->height <= 0) continue;
        // Only formats with transparency carry clear texels (the grate's holes, sprites' outlines).
        const bool masked = r.format == GIF || r.format == PNG_ALPHA || r.format == TGA;
        const std::vector<uint8_t> rgba = hires(*t, pal, nullptr, r.wrap, masked, seed++);
        files.push_back({r.file, encode(r.format, rgba, t->width * SCALE, t->height * SCALE)});
    }
    // The crate as palette 3 shows it: a metal one.
    if (const GenTile* t = findtile(tiles, T_CRATE)) {
        int metal[256];
        for (int i = 0; i < 256; i++) metal[i] = i;
        for (int i = 0; i < 32; i++) metal[R_BROWN + i] = R_STEEL + i;
        files.push_back({"crate3.png", encode(PNG, hires(*t, pal, metal, true, false, 700), t->width * SCALE,
                                              t->height * SCALE)});
    }
    const char* const faces[6] = {"skyft.png", "skyrt.png", "skybk.png",
                                  "skylf.png", "skyup.png", "skydn.png"};
    for (int k = 0; k < 6; k++) files.push_back({faces[k], skyface(k, 256)});
    return files;
}
