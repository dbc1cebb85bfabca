// Contact sheet: every tile on one RGB image with its number, for looking at the art.
#include <cstdio>

#include "tools/gen/content/art.h"
#include "tools/gen/content/sheet.h"

namespace {

// Lays the tiles out in rows of ten fixed cells, each a checkerboard with the tile scaled over it
// and a text label beneath. The caller gets the image size through `width` and `height`, and the
// pixels as packed RGB rows from the top.
const int CELL = 128, PAD = 4, LABEL = 10, COLUMNS = 10;

// Does no clipping, so callers must keep x and y inside the image.
void put(std::vector<uint8_t>& img, int w, int x, int y, int r, int g, int b) {
    size_t i = (size_t(y) * w + x) * 3;
    img[i] = uint8_t(r);
    img[i + 1] = uint8_t(g);
    img[i + 2] = uint8_t(b);
}

} // namespace

std::vector<uint8_t> makecontactsheet(const GenPalette& pal, const std::vector<GenTile>& tiles, int& width,
                                      int& height) {
    // Rounds up so a partly filled last row gets its space: 23 tiles give 3 rows.
    int rows = (int(tiles.size()) + COLUMNS - 1) / COLUMNS;
    width = COLUMNS * (CELL + PAD) + PAD;
    height = rows * (CELL + LABEL + PAD) + PAD;
    std::vector<uint8_t> img(size_t(width) * height * 3, 24);
    for (size_t n = 0; n < tiles.size(); n++) {
        const GenTile& t = tiles[n];
        int cx = PAD + int(n % COLUMNS) * (CELL + PAD), cy = PAD + int(n / COLUMNS) * (CELL + LABEL + PAD);
        // integer zoom for small tiles, integer reduction for large ones
        int up = 1, down = 1;
        while (t.width * (up + 1) <= CELL && t.height * (up + 1) <= CELL && up < 4) up++;
        while (t.width / down > CELL || t.height / down > CELL) down++;
        // One of the two factors is 1 here: 32x32 is drawn at 128x128, 256x128 at 128x64.
        int dw = t.width * up / down, dh = t.height * up / down;
        for (int y = 0; y < CELL; y++)
            for (int x = 0; x < CELL; x++) {
                bool dark = ((x / 8) ^ (y / 8)) & 1; // checkerboard shows transparency
                int v = dark ? 60 : 90;
                put(img, width, cx + x, cy + y, v, v / 2, v);
            }
        for (int y = 0; y < dh; y++)
            for (int x = 0; x < dw; x++) {
                // Maps a drawn pixel back to its texel; with down = 2, x = 5 reads column 10.
                int sx = x * down / up, sy = y * down / up;
                // Tile pixels are stored column by column, unlike the sheet's rows.
                uint8_t c = t.pixels[size_t(sx) * t.height + sy];
                if (c == CLEAR) continue;
                put(img, width, cx + x, cy + y, pal.rgb[c * 3] * 255 / 63, pal.rgb[c * 3 + 1] * 255 / 63,
                    pal.rgb[c * 3 + 2] * 255 / 63);
            }
        char label[32];
        snprintf(label, sizeof label, "%d %dx%d%s", t.number, t.width, t.height, t.anim & 0xC0 ? " a" : "");
        int lx = cx;
        for (const char* s = label; *s; s++, lx += 6) {
            const uint8_t* g = fontglyph((unsigned char)*s);
            // A glyph row is one byte, leftmost pixel in the top bit; the width test cuts long
            // labels at the sheet's right edge.
            for (int r = 0; r < 8; r++)
                for (int b = 0; b < 6; b++)
                    if ((g[r] & (0x80 >> b)) && lx + b < width)
                        put(img, width, lx + b, cy + CELL + 1 + r, 255, 255, 255);
        }
    }
    return img;
}
