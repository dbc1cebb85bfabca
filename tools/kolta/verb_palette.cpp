// `kolta palette export OUT.png`: the game palette as a 16 x 16 grid of swatches, and
// beside it the shade table, one row of 256 colours per shade level.
#include "engine/resource/file.h"
#include "engine/start/engine.h"
#include "engine/world/tables.h"
#include "tools/kolta/datafiles.h"
#include "tools/kolta/verbs.h"
#include "tools/pngwrite/pngwrite.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Loads the game palette, paints two panels into one RGB buffer and hands that buffer to pngwrite.
// Both panels go through the same lambda, which turns a colour index into three bytes, so the
// shade panel shows each table entry as the colour it selects. The shade count and table are read
// only after the palette has loaded.
constexpr int SWATCH = 8; // pixels per palette swatch
constexpr int GRID = 16 * SWATCH;
constexpr int GAP = 8;
constexpr int SHADE_W = 2, SHADE_H = 4; // pixels per shade table cell

} // namespace

int verb_palette(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "export")) {
        std::fprintf(stderr, "usage: kolta palette export OUT.png\n");
        return 2;
    }
    uint8_t rgb[768];
    if (!gamepalette(rgb)) {
        std::fprintf(stderr, "kolta palette: palette.dat not found or damaged (on disk or in %s/stuff.dat)\n",
                     datadir().c_str());
        return 1;
    }
    int shades = num_shades;
    // The width is 128 + 8 + 512 = 648 pixels. Up to 32 shade levels fit beside the grid's 128
    // rows; more make the image taller.
    int width = GRID + GAP + 256 * SHADE_W;
    int height = std::max(GRID, shades * SHADE_H);
    // The zero fill leaves the gap, and the space under the shorter panel, black.
    std::vector<uint8_t> image((size_t)width * height * 3, 0);
    auto put = [&](int x, int y, int c) {
        uint8_t* p = &image[((size_t)y * width + x) * 3];
        p[0] = rgb[3 * c], p[1] = rgb[3 * c + 1], p[2] = rgb[3 * c + 2];
    };
    // Pixel (20, 9) lies in swatch column 2, row 1, so it gets colour 18.
    for (int y = 0; y < GRID; y++)
        for (int x = 0; x < GRID; x++) put(x, y, (y / SWATCH) * 16 + x / SWATCH);
    const uint8* table = palette_lookups[0];
    for (int s = 0; s < shades; s++)
        for (int y = 0; y < SHADE_H; y++)
            for (int x = 0; x < 256 * SHADE_W; x++)
                put(GRID + GAP + x, s * SHADE_H + y, table[s * 256 + x / SHADE_W]);
    if (pngwrite(argv[2], image.data(), width, height, 3)) {
        std::fprintf(stderr, "kolta palette: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: 256 colours, %d shade levels\n", argv[2], shades);
    return 0;
}
