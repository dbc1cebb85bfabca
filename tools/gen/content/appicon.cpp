// The program's icon: each size is drawn by the same rule at its own resolution (a brick wall
// with mortar lines, a round-topped doorway, a chequered floor seen through it), stored as 32-bit
// images with an alpha channel and the transparency mask older readers use.
#include "tools/gen/content/appicon.h"

#include <cmath>

#include "platform/bytes.h"

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

// The colour at (x, y) of an n x n icon, in units of the icon's own size.
Rgba pixel(int n, int x, int y) {
    const double u = (x + 0.5) / n, v = (y + 0.5) / n;
    // Rounded square outline: outside it is transparent.
    const double cx = std::fabs(u - 0.5), cy = std::fabs(v - 0.5), r = 0.12;
    const double ox = cx - (0.5 - r), oy = cy - (0.5 - r);
    if (ox > 0 && oy > 0 && ox * ox + oy * oy > r * r) return {0, 0, 0, 0};
    // The doorway: a rectangle with a half-round top.
    const double dl = 0.32, dr = 0.68, dtop = 0.42, dbottom = 0.86;
    const double dx = u - 0.5, dy = v - dtop, rad = (dr - dl) / 2;
    const bool door =
        (u > dl && u < dr && v > dtop && v < dbottom) || (dy <= 0 && dx * dx + dy * dy < rad * rad);
    if (door) {
        if (v < 0.62) return {24, 20, 40, 255}; // the dark room beyond
        // The floor in perspective: chequers that grow toward the viewer.
        const double depth = (v - 0.58) * 6.0;
        const int cu = (int)std::floor((u - 0.5) / (0.05 + 0.05 * depth) + 8);
        const int cv = (int)std::floor(std::log(depth + 0.1) * 3.0 + 8);
        return (cu + cv) & 1 ? Rgba{200, 204, 210, 255} : Rgba{60, 84, 120, 255};
    }
    if (v > dbottom) return {70, 76, 84, 255}; // the floor in front of the wall
    // Bricks: rows of n/8 pixels, every other row shifted by half a brick.
    const int rowh = n >= 32 ? 4 : 2, brickw = n >= 32 ? 8 : 4;
    const int row = y / rowh, col = (x + (row & 1) * brickw / 2) / brickw;
    const bool mortar = y % rowh == rowh - 1 || (x + (row & 1) * brickw / 2) % brickw == brickw - 1;
    if (mortar) return {150, 140, 128, 255};
    const int shade = ((row * 7 + col * 13) % 5) * 10;
    return {(uint8_t)(150 + shade), (uint8_t)(40 + shade / 2), (uint8_t)(30 + shade / 3), 255};
}

std::vector<uint8_t> image(int n) {
    std::vector<uint8_t> v;
    appendle32(v, 40);
    appendle32(v, (uint32_t)n);
    appendle32(v, (uint32_t)(2 * n)); // the colours and the mask
    appendle16(v, 1);
    appendle16(v, 32);
    appendle32(v, 0);
    const int maskrow = ((n + 31) / 32) * 4;
    appendle32(v, (uint32_t)(n * n * 4 + maskrow * n));
    for (int i = 0; i < 4; i++) appendle32(v, 0);
    for (int y = n - 1; y >= 0; y--)
        for (int x = 0; x < n; x++) {
            const Rgba c = pixel(n, x, y);
            v.push_back(c.b);
            v.push_back(c.g);
            v.push_back(c.r);
            v.push_back(c.a);
        }
    for (int y = n - 1; y >= 0; y--) {
        std::vector<uint8_t> row((size_t)maskrow, 0);
        for (int x = 0; x < n; x++)
            if (pixel(n, x, y).a == 0) row[(size_t)(x / 8)] |= (uint8_t)(0x80 >> (x % 8));
        v.insert(v.end(), row.begin(), row.end());
    }
    return v;
}

} // namespace

std::vector<uint8_t> appiconfile() {
    const int sizes[2] = {32, 16};
    std::vector<uint8_t> images[2] = {image(sizes[0]), image(sizes[1])};
    std::vector<uint8_t> file;
    appendle16(file, 0);
    appendle16(file, 1); // an icon
    appendle16(file, 2);
    uint32_t offset = 6 + 2 * 16;
    for (int i = 0; i < 2; i++) {
        file.push_back((uint8_t)sizes[i]);
        file.push_back((uint8_t)sizes[i]);
        file.push_back(0);
        file.push_back(0);
        appendle16(file, 1);
        appendle16(file, 32);
        appendle32(file, (uint32_t)images[i].size());
        appendle32(file, offset);
        offset += (uint32_t)images[i].size();
    }
    for (auto& im : images) file.insert(file.end(), im.begin(), im.end());
    return file;
}
