// `kolta art sheet OUT.png`: every tile of the game's art files on one contact sheet, each
// with its number and size, drawn in the game palette; the labels use the font sheet tile.
#include "engine/resource/file.h"
#include "tools/kolta/verbs.h"
#include "tools/pngwrite/pngwrite.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const int CELL = 128, PAD = 4, LABEL = 10, COLUMNS = 10, FONT_TILE = 80;

struct SheetTile {
    int number, width, height;
    int32_t anim;
    std::vector<uint8_t> pixels; // column-major
};

// A file from disk or from the data directory's "stuff.dat" (KOLTA_DATA, or beside bin/).
bool readdata(const char* name, std::vector<uint8_t>& out) {
    int h = fileopen(name, 0);
    if (h < 0) return false;
    int size = filesize(h);
    out.resize(size > 0 ? size_t(size) : 0);
    int got = out.empty() ? 0 : fileread(h, out.data(), int(out.size()));
    out.resize(got > 0 ? size_t(got) : 0);
    fileclose(h);
    return true;
}

void opendata() {
    std::string data;
    const char* env = std::getenv("KOLTA_DATA");
    std::error_code ec;
    if (env && *env)
        data = env;
    else
        data = (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / ".." / "data").string();
    grpinit((data + "/stuff.dat").c_str());
}

int32_t le32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
int16_t le16(const uint8_t* p) {
    return int16_t(uint16_t(p[0] | p[1] << 8));
}

// One art file's tiles; false (with a message) when the file is malformed.
bool parseart(const char* name, const std::vector<uint8_t>& b, std::vector<SheetTile>& out) {
    if (b.size() < 16 || le32(&b[0]) != 1) {
        std::fprintf(stderr, "kolta art: %s is not an art file\n", name);
        return false;
    }
    int32_t first = le32(&b[8]), last = le32(&b[12]);
    if (first < 0 || last < first || last - first >= 9216) {
        std::fprintf(stderr, "kolta art: %s has a bad tile range %d..%d\n", name, first, last);
        return false;
    }
    size_t n = size_t(last - first) + 1, pos = 16 + n * 8;
    if (b.size() < pos) {
        std::fprintf(stderr, "kolta art: %s is cut short in its tables\n", name);
        return false;
    }
    for (size_t i = 0; i < n; i++) {
        SheetTile t;
        t.number = first + int(i);
        t.width = le16(&b[16 + i * 2]);
        t.height = le16(&b[16 + n * 2 + i * 2]);
        t.anim = le32(&b[16 + n * 4 + i * 4]);
        if (t.width <= 0 || t.height <= 0) continue;
        size_t size = size_t(t.width) * size_t(t.height);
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
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        size_t i = (size_t(y) * w + x) * 3;
        rgb[i] = uint8_t(r);
        rgb[i + 1] = uint8_t(g);
        rgb[i + 2] = uint8_t(b);
    }
};

void label(Image& img, int x, int y, const char* s, const SheetTile* font) {
    if (!font || font->width < 128 || font->height < 128) return;
    for (; *s; s++, x += 6) {
        int c = (unsigned char)*s, gx = (c % 16) * 8, gy = (c / 16) * 8;
        for (int r = 0; r < 8; r++)
            for (int k = 0; k < 6; k++)
                if (font->pixels[size_t(gx + k) * font->height + gy + r] != 255)
                    img.put(x + k, y + r, 255, 255, 255);
    }
}

} // namespace

int verb_art(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "sheet")) {
        std::fprintf(stderr, "usage: kolta art sheet OUT.png\n");
        return 2;
    }
    opendata();
    std::vector<uint8_t> palbytes;
    if (!readdata("palette.dat", palbytes) || palbytes.size() < 768) {
        std::fprintf(stderr, "kolta art: no palette.dat\n");
        grpshutdown();
        return 1;
    }
    std::vector<SheetTile> tiles;
    for (int f = 0; f < 1000; f++) {
        char name[16];
        std::snprintf(name, sizeof name, "tiles%03d.art", f);
        std::vector<uint8_t> bytes;
        if (!readdata(name, bytes)) break;
        if (!parseart(name, bytes, tiles)) {
            grpshutdown();
            return 1;
        }
    }
    grpshutdown();
    if (tiles.empty()) {
        std::fprintf(stderr, "kolta art: no tiles found\n");
        return 1;
    }
    const SheetTile* font = nullptr;
    for (const SheetTile& t : tiles)
        if (t.number == FONT_TILE) font = &t;
    int rows = (int(tiles.size()) + COLUMNS - 1) / COLUMNS;
    Image img{COLUMNS * (CELL + PAD) + PAD, rows * (CELL + LABEL + PAD) + PAD, {}};
    img.rgb.assign(size_t(img.w) * img.h * 3, 24);
    for (size_t n = 0; n < tiles.size(); n++) {
        const SheetTile& t = tiles[n];
        int cx = PAD + int(n % COLUMNS) * (CELL + PAD), cy = PAD + int(n / COLUMNS) * (CELL + LABEL + PAD);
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
                uint8_t c = t.pixels[size_t(x * down / up) * t.height + size_t(y * down / up)];
                if (c == 255) continue;
                img.put(cx + x, cy + y, palbytes[c * 3] * 255 / 63, palbytes[c * 3 + 1] * 255 / 63,
                        palbytes[c * 3 + 2] * 255 / 63);
            }
        char text[40];
        std::snprintf(text, sizeof text, "%d %dx%d%s", t.number, t.width, t.height,
                      (t.anim & 0xC0) ? " anim" : "");
        label(img, cx, cy + CELL + 1, text, font);
    }
    if (pngwrite(argv[2], img.rgb.data(), img.w, img.h, 3)) {
        std::fprintf(stderr, "kolta art: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%zu tiles on %s (%dx%d)\n", tiles.size(), argv[2], img.w, img.h);
    return 0;
}
