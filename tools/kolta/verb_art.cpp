// `kolta art list FILE`, `kolta art export FILE TILE OUT.png` and `kolta art sheet OUT.png`:
// an art file's tiles with their sizes and animation words, one tile as a PNG (index 255
// transparent), or every tile of the game's art files on one contact sheet with its number,
// drawn in the game palette (the labels use the font sheet tile).
#include "platform/bytes.h"
#include "tools/kolta/datafiles.h"
#include "tools/kolta/verbs.h"
#include "tools/pngwrite/pngwrite.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Lists, exports or tabulates the tiles of art files. The three commands share parseart, which
// turns a file's bytes into SheetTile records; pixels stay palette indexes, stored column by
// column, until a command writes its PNG and looks them up in the game palette. Index 255 then
// becomes zero alpha in an export and shows the checkerboard on a sheet. A bad call returns 2 and
// a failure 1, after a message on stderr.
const int CELL = 128, PAD = 4, LABEL = 10, COLUMNS = 10, FONT_TILE = 80;

struct SheetTile {
    int number, width, height;
    int32_t anim;
    std::vector<uint8_t> pixels; // column-major
};

// One art file's tiles; false (with a message) when the file is malformed.
bool parseart(const char* name, const std::vector<uint8_t>& b, std::vector<SheetTile>& out) {
    // The 16-byte header holds four little-endian words: one that must be 1, one not read here,
    // then the first and last tile numbers.
    if (b.size() < 16 || readle32(&b[0]) != 1) {
        std::fprintf(stderr, "kolta art: %s is not an art file\n", name);
        return false;
    }
    int32_t first = int32_t(readle32(&b[8])), last = int32_t(readle32(&b[12]));
    // Testing first for a negative value before the subtraction keeps last - first from
    // overflowing; the last test caps a file at 9216 tiles.
    if (first < 0 || last < first || last - first >= 9216) {
        std::fprintf(stderr, "kolta art: %s has a bad tile range %d..%d\n", name, first, last);
        return false;
    }
    // Three tables follow the header: n 16-bit widths, n 16-bit heights and n 32-bit animation
    // words, 8 bytes a tile. With 256 tiles the pixels start at 16 + 2048 = 2064.
    size_t n = size_t(last - first) + 1, pos = 16 + n * 8;
    if (b.size() < pos) {
        std::fprintf(stderr, "kolta art: %s is cut short in its tables\n", name);
        return false;
    }
    for (size_t i = 0; i < n; i++) {
        SheetTile t;
        t.number = first + int(i);
        t.width = int16_t(readle16(&b[16 + i * 2]));
        t.height = int16_t(readle16(&b[16 + n * 2 + i * 2]));
        t.anim = int32_t(readle32(&b[16 + n * 4 + i * 4]));
        // A tile without a size has no pixel data, so pos stays put and the tile is left out of
        // every listing and count.
        if (t.width <= 0 || t.height <= 0) continue;
        size_t size = size_t(t.width) * size_t(t.height);
        // pos never passes b.size(), so this unsigned subtraction cannot wrap.
        if (b.size() - pos < size) {
            std::fprintf(stderr, "kolta art: %s is cut short at tile %d\n", name, t.number);
            return false;
        }
        t.pixels.assign(b.begin() + long(pos), b.begin() + long(pos + size));
        pos += size;
        out.push_back(std::move(t));
    }
    return true;
}

struct Image {
    int w, h;
    std::vector<uint8_t> rgb;
    void put(int x, int y, int r, int g, int b) {
        // Points outside the picture are dropped, so callers need not clip.
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        size_t i = (size_t(y) * w + x) * 3;
        rgb[i] = uint8_t(r);
        rgb[i + 1] = uint8_t(g);
        rgb[i + 2] = uint8_t(b);
    }
};

void label(Image& img, int x, int y, const char* s, const SheetTile* font) {
    // Without a font of at least 128x128 the sheet simply has no labels; a smaller one would be
    // read past its end below.
    if (!font || font->width < 128 || font->height < 128) return;
    for (; *s; s++, x += 6) {
        // The font is a 16 by 16 grid of 8-pixel cells in character order: 'A' is 65, so its cell
        // starts at x 8, y 32. The unsigned cast keeps bytes above 127 from giving negative
        // positions.
        int c = (unsigned char)*s, gx = (c % 16) * 8, gy = (c / 16) * 8;
        for (int r = 0; r < 8; r++)
            for (int k = 0; k < 6; k++)
                if (font->pixels[size_t(gx + k) * font->height + gy + r] != 255)
                    img.put(x + k, y + r, 255, 255, 255);
    }
}

} // namespace

namespace {

int usage() {
    std::fprintf(stderr, "usage: kolta art list FILE\n       kolta art export FILE TILE OUT.png\n"
                         "       kolta art sheet OUT.png\n");
    return 2;
}

bool loadart(const char* name, std::vector<SheetTile>& tiles) {
    std::vector<uint8_t> bytes;
    if (!readnamed("art", name, bytes)) return false;
    return parseart(name, bytes, tiles);
}

int listart(const char* name) {
    std::vector<SheetTile> tiles;
    if (!loadart(name, tiles)) return 1;
    static const char* KINDS[4] = {"", "oscillate", "forward", "backward"};
    for (const SheetTile& t : tiles) {
        // Bits 6-7 are the kind, the low six bits the frames beyond the first, bits 24-27 the
        // speed: 0x02000043 prints "oscillate 4 frames, speed 2".
        int kind = (t.anim >> 6) & 3;
        std::printf("%5d %4dx%-4d", t.number, t.width, t.height);
        if (kind)
            std::printf("  %s %d frames, speed %d", KINDS[kind], (t.anim & 63) + 1, (t.anim >> 24) & 15);
        // The casts keep one byte each and make it signed, so 0xFE is an offset of -2.
        int xo = int8_t(t.anim >> 8), yo = int8_t(t.anim >> 16);
        if (xo || yo) std::printf("  offset %d,%d", xo, yo);
        std::printf("\n");
    }
    std::printf("%zu tiles\n", tiles.size());
    return 0;
}

int exporttile(const char* name, const char* number, const char* out) {
    char* end;
    long n = std::strtol(number, &end, 10);
    // The end pointer rejects trailing letters, and the first test an empty argument, which strtol
    // would turn into 0. A number too big for long comes back as LONG_MAX and fails the range
    // test.
    if (*number == 0 || *end != 0 || n < 0 || n > 9215) return usage();
    std::vector<SheetTile> tiles;
    if (!loadart(name, tiles)) return 1;
    uint8_t pal[768];
    if (!gamepalette(pal)) {
        std::fprintf(stderr, "kolta art: palette.dat not found or damaged\n");
        return 1;
    }
    for (const SheetTile& t : tiles) {
        if (t.number != n) continue;
        std::vector<uint8_t> rgba(size_t(t.width) * t.height * 4);
        for (int y = 0; y < t.height; y++)
            for (int x = 0; x < t.width; x++) {
                // Turns columns into rows: in a tile 2 wide and 3 high, x 1, y 2 is read at 1 * 3
                // + 2 = 5 and written at pixel 2 * 2 + 1 = 5, byte 20.
                uint8_t c = t.pixels[size_t(x) * t.height + y];
                uint8_t* p = &rgba[(size_t(y) * t.width + x) * 4];
                p[0] = pal[c * 3], p[1] = pal[c * 3 + 1], p[2] = pal[c * 3 + 2], p[3] = c == 255 ? 0 : 255;
            }
        if (pngwrite(out, rgba.data(), t.width, t.height, 4)) {
            std::fprintf(stderr, "kolta art: cannot write %s\n", out);
            return 1;
        }
        std::printf("%s: tile %ld, %dx%d\n", out, n, t.width, t.height);
        return 0;
    }
    // A tile inside the file's range but without a size ends up here too, since parseart skipped
    // it.
    std::fprintf(stderr, "kolta art: %s has no tile %ld\n", name, n);
    return 1;
}

int sheet(const char* out) {
    uint8_t pal[768];
    if (!gamepalette(pal)) {
        std::fprintf(stderr, "kolta art: palette.dat not found or damaged\n");
        return 1;
    }
    std::vector<SheetTile> tiles;
    for (int f = 0; f < 1000; f++) { // the series stops at the first missing file
        char name[16];
        std::snprintf(name, sizeof name, "tiles%03d.art", f);
        std::vector<uint8_t> bytes;
        if (!readresource(name, bytes)) break;
        // Unlike a missing file, a malformed one ends the command with no sheet written.
        if (!parseart(name, bytes, tiles)) return 1;
    }
    if (tiles.empty()) {
        std::fprintf(stderr, "kolta art: no tiles found\n");
        return 1;
    }
    // Points into tiles, which must not grow from here on or the pointer would dangle. If the
    // number occurs twice, the last one serves.
    const SheetTile* font = nullptr;
    for (const SheetTile& t : tiles)
        if (t.number == FONT_TILE) font = &t;
    // Rounds up, so 21 tiles take 3 rows.
    int rows = (int(tiles.size()) + COLUMNS - 1) / COLUMNS;
    // Each cell is followed by PAD and one more PAD leads, so the width is 10 * 132 + 4 = 1324; 3
    // rows give a height of 3 * 142 + 4 = 430.
    Image img{COLUMNS * (CELL + PAD) + PAD, rows * (CELL + LABEL + PAD) + PAD, {}};
    img.rgb.assign(size_t(img.w) * img.h * 3, 24);
    for (size_t n = 0; n < tiles.size(); n++) {
        const SheetTile& t = tiles[n];
        int cx = PAD + int(n % COLUMNS) * (CELL + PAD), cy = PAD + int(n / COLUMNS) * (CELL + LABEL + PAD);
        // At most one of the two ends above 1. A 30x20 tile gets up 4 and is drawn 120x80; a
        // 300x100 tile gets down 3 and is drawn 100x33.
        int up = 1, down = 1; // whole-number zoom for small tiles, reduction for large ones
        while (t.width * (up + 1) <= CELL && t.height * (up + 1) <= CELL && up < 4) up++;
        while (t.width / down > CELL || t.height / down > CELL) down++;
        for (int y = 0; y < CELL; y++)
            for (int x = 0; x < CELL; x++) {
                int v = ((x / 8) ^ (y / 8)) & 1 ? 60 : 90; // checkerboard shows transparency
                img.put(cx + x, cy + y, v, v / 2, v);
            }
        int dw = t.width * up / down, dh = t.height * up / down;
        for (int y = 0; y < dh; y++)
            for (int x = 0; x < dw; x++) {
                // Maps a drawn point back to its source pixel without blending. As x stays below
                // dw, the result stays inside the tile: at down 3 the last x of a 300-wide tile,
                // 99, reads column 297.
                uint8_t c = t.pixels[size_t(x * down / up) * t.height + size_t(y * down / up)];
                if (c != 255) img.put(cx + x, cy + y, pal[c * 3], pal[c * 3 + 1], pal[c * 3 + 2]);
            }
        char text[40];
        std::snprintf(text, sizeof text, "%d %dx%d%s", t.number, t.width, t.height,
                      (t.anim & 0xC0) ? " anim" : "");
        label(img, cx, cy + CELL + 1, text, font);
    }
    if (pngwrite(out, img.rgb.data(), img.w, img.h, 3)) {
        std::fprintf(stderr, "kolta art: cannot write %s\n", out);
        return 1;
    }
    std::printf("%zu tiles on %s (%dx%d)\n", tiles.size(), out, img.w, img.h);
    return 0;
}

} // namespace

int verb_art(int argc, char** argv) {
    if (argc == 3 && !std::strcmp(argv[1], "list")) return listart(argv[2]);
    if (argc == 5 && !std::strcmp(argv[1], "export")) return exporttile(argv[2], argv[3], argv[4]);
    if (argc == 3 && !std::strcmp(argv[1], "sheet")) return sheet(argv[2]);
    return usage();
}
