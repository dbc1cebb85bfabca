// The renderers' test fixture: palette, tiles, frames and golden frames.
#include "tests/common/frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "engine/classic/kernels.h"
#include "engine/render/render.h"
#include "engine/resource/tiles.h"
#include "engine/start/engine.h"
#include "engine/world/tables.h"
#include "tools/pngwrite/pngwrite.h"

namespace {

constexpr int SHADES = 32;
uint8 shade_rows[SHADES * 256];
uint8 blends[65536];
// Owns the texels that tile_pixels points to. Adding an entry to a std::map does not move the
// others, so pointers to earlier tiles stay valid.
std::map<int, std::vector<uint8>> tile_store;
// Colour c is hue c / 16 at brightness c % 16.
const uint8 hues[16][3] = {{63, 63, 63}, {63, 20, 10}, {40, 50, 10}, {20, 30, 63}, {60, 60, 20}, {20, 63, 63},
                           {63, 30, 63}, {50, 35, 20}, {30, 63, 30}, {63, 45, 0},  {45, 45, 55}, {10, 40, 30},
                           {63, 0, 30},  {30, 20, 50}, {50, 63, 40}, {63, 0, 63}};

// The level is clamped to 0..15 so that it cannot spill into the next hue: colour(1, 20) gives 31,
// not 36.
inline uint8 colour(int hue, int level) {
    return (uint8)(hue * 16 + (level < 0 ? 0 : level > 15 ? 15 : level));
}

// Texels are stored column by column, so the index is x times the tile's height plus y: in the 32
// high ceiling tile, x 2 and y 3 is texel 67. Each pattern is uneven enough to show a wrong step,
// flip or offset, and any change to one alters the golden hashes.
void tilesmake() {
    uint8* p = tilemake(0, 8, 8, 0);
    for (int i = 0; i < 64; i++) p[i] = colour(0, 4 + (i % 3) * 4);
    p = tilemake(TILE_WALL, 64, 64, 0);
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) {
            // Every second row of bricks is shifted by half a brick. Upright joints fall at x 0
            // and 32 in even rows, and at 16 and 48 in odd rows, where (16 + 16) % 32 is 0.
            int row = y / 16, off = (row & 1) * 16;
            bool mortar = (y % 16) == 0 || ((x + off) % 32) == 0;
            p[x * 64 + y] = mortar ? colour(0, 6) : colour(1, 8 + ((x / 8 + y) % 6));
        }
    // A marker near the wall texture's origin shows orientation and panning.
    for (int x = 2; x < 10; x++)
        for (int y = 2; y < 6; y++) p[x * 64 + y] = colour(9, 15);
    p = tilemake(TILE_FLOOR, 64, 64, 0);
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) p[x * 64 + y] = ((x / 16 + y / 16) & 1) ? colour(2, 12) : colour(3, 10);
    for (int x = 0; x < 8; x++)
        for (int y = 0; y < 4; y++) p[x * 64 + y] = colour(9, 15);
    p = tilemake(TILE_CEIL, 32, 32, 0);
    for (int x = 0; x < 32; x++)
        for (int y = 0; y < 32; y++)
            p[x * 32 + y] = (x % 8 == 0 || y % 8 == 0) ? colour(4, 14) : colour(10, 7);
    for (int k = 0; k < 4; k++) {
        p = tilemake(TILE_SKY + k, 128, 256, 0);
        for (int x = 0; x < 128; x++) {
            // The ridge swings between rows 138 and 162 in k + 1 whole waves, so the left and
            // right edges of a tile meet. Above it the level reaches at most 3 + 161 / 14 = 14 and
            // needs no clamping.
            int ridge = 150 + (int)(12 * std::sin(x * 6.2831853 / 128 * (k + 1)));
            for (int y = 0; y < 256; y++)
                p[x * 256 + y] = y >= ridge                     ? colour(11, 5)
                                 : (x % 16 == 0 || y % 32 == 0) ? colour(0, 15)
                                                                : colour(5 + k, 3 + y / 14);
        }
    }
    p = tilemake(TILE_MASK, 64, 64, 0);
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) p[x * 64 + y] = (x % 16 < 4 || y % 32 < 3) ? colour(12, 12) : 255;
    // Neither side is a power of two, which exercises texture stepping that cannot wrap with a bit
    // mask.
    p = tilemake(TILE_ODD, 48, 40, 0);
    for (int x = 0; x < 48; x++)
        for (int y = 0; y < 40; y++) p[x * 40 + y] = colour(13, (x + y) % 16);
}

void arrowmake() {
    const int w = 24, h = 32;
    uint8* p = tilemake(TILE_ARROW, w, h, 255);
    for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++) {
            // The head widens by one texel on each side per row: columns 11 to 12 at y 0, all 24
            // columns at y 11. The shaft below it is 8 wide.
            const bool head = y < 12 && x >= 11 - y && x <= 12 + y;
            const bool shaft = y >= 12 && x >= 8 && x < 16;
            // Four hue bands run across and eight brightness steps run down, so a mirrored or
            // turned arrow gives different pixels. At x 13, y 20 the value is 16 * 3 + 8 + 5 = 61.
            if (head || shaft) p[(size_t)x * h + y] = (uint8)(16 * (1 + x / 6) + 8 + y / 4);
        }
    p[0] = 4 * 16 + 15; // the top-left texel marks orientation
    // The cast keeps -2 to the single byte 0xFE; without it the sign bits would fill everything
    // above bit 23 as well.
    tile_anim[TILE_ARROW] = (3 << 8) | ((uint8)-2 << 16);
}

// The source folder of the calling test's file.
std::filesystem::path callerfolder(const char* caller) {
    std::filesystem::path p(caller);
    if (p.is_relative()) p = std::filesystem::path(KOLTA_SOURCE_DIR) / p;
    return p.parent_path();
}

} // namespace

// The returned pointer holds until the same tile is made again, which may move its storage;
// tile_pixels is renewed at that point.
uint8* tilemake(int tile, int w, int h, uint8 fill) {
    std::vector<uint8>& store = tile_store[tile];
    store.assign((size_t)w * h, fill);
    tile_width[tile] = (int16)w;
    tile_height[tile] = (int16)h;
    tile_pixels[tile] = store.data();
    tile_lock[tile] = 255;
    return tile_pixels[tile];
}

// The renderers are registered on every call; the tables, palette and tiles are built once per
// process and shared by all tests, so a test that changes them affects those that follow.
void fixtureinit() {
    renderersregister();
    static bool done = false;
    if (done) return;
    done = true;
    worldtables();
    // Components stay in 0..63, and level 0 is dark but not black: a full component gives 63 * 1 /
    // 16 = 3 at level 0 and 63 at level 15.
    for (int c = 0; c < 256; c++)
        for (int k = 0; k < 3; k++) base_palette[c * 3 + k] = (uint8)(hues[c / 16][k] * (c % 16 + 1) / 16);
    num_shades = SHADES;
    // Row 0 leaves colours unchanged and later rows darken them within their hue: level 15 in row
    // 16 becomes 15 * 16 / 32 = 7, and in row 31 it is 0.
    for (int s = 0; s < SHADES; s++)
        for (int c = 0; c < 256; c++)
            shade_rows[s * 256 + c] = colour(c / 16, (c % 16) * (SHADES - s) / SHADES);
    // The hue comes from a alone and the level is the average, so swapping the operands shows in
    // the result: 31 over 37 gives 26, 37 over 31 gives 42.
    for (int a = 0; a < 256; a++)
        for (int b = 0; b < 256; b++) blends[a * 256 + b] = colour(a / 16, ((a % 16) + (b % 16)) / 2);
    palette_lookups[0] = shade_rows;
    translucency_table = blends;
    kernelsetblendtable(blends);
    palette_loaded = true;
    tilesmake();
}

void screenfixinit() {
    fixtureinit();
    static bool done = false;
    if (done) return;
    done = true;
    arrowmake();
}

// The memory is a guard band, the rows, and a second guard band. Each row has 8 spare bytes, so
// 320x200 takes 328 * 200 = 65600 bytes between the guards. Drawing then goes to this frame, so it
// has to outlive the drawing, and making another one redirects the view.
TestFrame framemake(int32 width, int32 height) {
    TestFrame f;
    f.width = width;
    f.height = height;
    f.pitch = width + 8;
    f.memory.assign((size_t)f.pitch * height + 2 * GUARD, 0xA5);
    std::memset(f.pixels(), SENTINEL, (size_t)f.pitch * height);
    viewsetbuffer(f.pixels(), width, height, f.pitch);
    return f;
}

// Detects writes outside the view: before or after the buffer by the 0xA5 guards, and past the end
// of a row by the sentinel left in its padding.
bool guardsintact(const TestFrame& f) {
    const uint8* m = f.memory.data();
    for (int i = 0; i < GUARD; i++)
        if (m[i] != 0xA5 || m[f.memory.size() - 1 - i] != 0xA5) return false;
    // The padding at the end of each row lies outside the view too.
    for (int32 y = 0; y < f.height; y++)
        for (int32 x = f.width; x < f.pitch; x++)
            if (m[GUARD + y * f.pitch + x] != SENTINEL) return false;
    return true;
}

// Counts the pixels still holding the fill value. A pixel drawn in that same colour counts as
// well, so scenes should not use it.
int32 sentinelcount(TestFrame& f) {
    int32 n = 0;
    for (int32 y = 0; y < f.height; y++)
        for (int32 x = 0; x < f.width; x++) n += f.pixels()[y * f.pitch + x] == SENTINEL;
    return n;
}

// Multiplying after each xor makes a pixel's position matter as well as its value, and the product
// wraps modulo 2^64. Row padding is left out. Changing the constants or the scan order invalidates
// every recorded hash.
uint64_t framehash(TestFrame& f) {
    uint64_t h = 1469598103934665603ull;
    for (int32 y = 0; y < f.height; y++)
        for (int32 x = 0; x < f.width; x++) {
            h ^= f.pixels()[y * f.pitch + x];
            h *= 1099511628211ull;
        }
    return h;
}

bool goldenrewrite() {
    const char* e = std::getenv("KOLTA_GOLDEN_WRITE");
    return e && e[0] == '1';
}

void goldenpng(TestFrame& f, const std::string& name, const char* caller) {
    if (!goldenrewrite()) return;
    std::vector<uint8> rgb((size_t)f.width * f.height * 3);
    for (int32 y = 0; y < f.height; y++)
        for (int32 x = 0; x < f.width; x++) {
            const uint8 c = f.pixels()[y * f.pitch + x];
            uint8* o = &rgb[((size_t)y * f.width + x) * 3];
            // Palette components are scaled from 0..63 to 0..255, so 31 becomes 125. Undrawn
            // pixels come out magenta and stand out in the picture.
            for (int k = 0; k < 3; k++)
                o[k] = c == SENTINEL ? (k == 1 ? 0 : 255) : (uint8)(base_palette[c * 3 + k] * 255 / 63);
        }
    const std::string path = (callerfolder(caller) / "golden" / (name + ".png")).string();
    pngwrite(path.c_str(), rgb.data(), f.width, f.height, 3);
}

// In rewrite mode the picture is written and the new hash printed as a literal ready to paste, but
// the comparison still runs, so a changed frame fails until the expected value is updated.
void goldencheck(TestFrame& f, const std::string& name, uint64_t expected, const char* caller) {
    EXPECT_TRUE(guardsintact(f)) << name;
    const uint64_t h = framehash(f);
    if (goldenrewrite()) {
        goldenpng(f, name, caller);
        std::printf("golden %s 0x%016llxull\n", name.c_str(), (unsigned long long)h);
    }
    EXPECT_EQ(h, expected) << name << " hash 0x" << std::hex << h;
}

int roomadd(MapWriter& m, int32 x1, int32 y1, int32 x2, int32 y2, int32 ceil_z, int32 floor_z) {
    return roomadd(m, rectangle(x1, y1, x2, y2), ceil_z, floor_z);
}

int roomadd(MapWriter& m, const std::vector<MapPoint>& outline, int32 ceil_z, int32 floor_z) {
    int s = mapaddsector(m, outline, ceil_z, floor_z);
    // A refused outline returns its negative result before it can be used as an index.
    if (s < 0) return s;
    Sector& sec = m.sectors[s];
    sec.ceil_tile = TILE_CEIL;
    sec.floor_tile = TILE_FLOOR;
    for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) m.walls[w].tile = TILE_WALL;
    return s;
}

MapWriter closedroom() {
    MapWriter m;
    roomadd(m, 0, 0, 4096, 4096, -16384, 0);
    return m;
}

// The first outline has extra points at y 1024 and 3072 on its right side, so one of its walls
// matches the second room's left wall end to end. With ceil2 or floor2 different from -16384 and
// 0, the opening gets a step.
MapWriter tworooms(int32 ceil2, int32 floor2) {
    MapWriter m;
    roomadd(m, {{0, 0}, {4096, 0}, {4096, 1024}, {4096, 3072}, {4096, 4096}, {0, 4096}}, -16384, 0);
    roomadd(m, 4096, 1024, 8192, 3072, ceil2, floor2);
    return m;
}

MapWriter maskedportal() {
    MapWriter m = tworooms(-16384, 0);
    // Only walls with a sector behind them get the masked tile; the outer walls stay plain.
    for (Wall& w : m.walls)
        if (w.other_sector >= 0) {
            w.flags |= WALL_MASKED;
            w.mask_tile = TILE_MASK;
        }
    return m;
}
