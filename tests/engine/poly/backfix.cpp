// Fixture of the polygonal back-end tests.
#include "tests/engine/poly/backfix.h"

#include <cstring>

#include "engine/poly/raster.h"
#include "engine/resource/tiles.h"
#include "engine/world/tables.h"

namespace {

// Gives the drawing tests a known world: shared tables and tiles are built once, then each frame
// gets fresh memory ringed with 0xA5 bytes and becomes the global drawing target. The view,
// surface and mapping are reset with it, so a test changes them only after making its frame.
uint8 shades[32 * 256];
uint8 counting[65536];
uint8 one_texel[1] = {0};
std::vector<uint8> grid(64 * 64), odd_store;

} // namespace

bool BackFrame::guardsintact() const {
    const uint8* m = memory.data();
    // Checks both guard blocks in one pass, i bytes in from either end.
    for (int i = 0; i < BACK_GUARD; i++)
        if (m[i] != 0xA5 || m[memory.size() - 1 - i] != 0xA5) return false;
    // The bytes between width and pitch still hold 0xA5 too, so a span running past the right edge
    // shows.
    for (int32 y = 0; y < height; y++)
        for (int32 x = width; x < pitch; x++)
            if (m[BACK_GUARD + y * pitch + x] != 0xA5) return false;
    return true;
}

void backinit() {
    static bool done = false;
    if (done) return;
    done = true;
    num_shades = 32;
    for (int s = 0; s < 32; s++)
        for (int c = 0; c < 256; c++) shades[s * 256 + c] = (uint8)c;
    // Each entry is its row number plus one, whatever the column; row 255 wraps to 0.
    for (int a = 0; a < 256; a++)
        for (int b = 0; b < 256; b++) counting[a * 256 + b] = (uint8)(a + 1);
    palette_lookups[0] = shades;
    translucency_table = counting;
    tile_width[TILE_COUNT] = tile_height[TILE_COUNT] = 1;
    tile_pixels[TILE_COUNT] = one_texel;
    // Texels lie column after column, so x steps by the tile's height: column 5, row 10 is at 330
    // and holds 35.
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) grid[x * 64 + y] = (uint8)((x + 3 * y) & 127);
    tile_width[TILE_GRID] = tile_height[TILE_GRID] = 64;
    tile_pixels[TILE_GRID] = grid.data();
    // The tile's 48 x 40 texels, then a whole column's worth of padding.
    odd_store.assign(48 * 40 + 64 * 64, BACK_GUARDTEXEL);
    // The stride is 40, this tile's height. Values stay at or below 127, so the padding's 200
    // can't be mistaken for a texel.
    for (int x = 0; x < 48; x++)
        for (int y = 0; y < 40; y++) odd_store[x * 40 + y] = (uint8)((x + 3 * y) & 127);
    tile_width[TILE_ODDSIZE] = 48;
    tile_height[TILE_ODDSIZE] = 40;
    tile_pixels[TILE_ODDSIZE] = odd_store.data();
    for (int t : {TILE_COUNT, TILE_GRID, TILE_ODDSIZE}) tile_lock[t] = 255;
    // Tile 0, what out-of-range numbers draw: texel 77.
    static uint8 zero[4] = {77, 77, 77, 77};
    tile_width[0] = tile_height[0] = 2;
    tile_pixels[0] = zero;
    tile_lock[0] = 255;
}

BackFrame backframe(int32 width, int32 height, int32 mode, bool world, uint8 fill) {
    backinit();
    BackFrame f;
    f.width = width;
    f.height = height;
    f.pitch = width + 8;
    // A 64 x 64 frame has a pitch of 72 and takes 72 * 64 + 8192 = 12800 bytes.
    f.memory.assign((size_t)f.pitch * height + 2 * BACK_GUARD, 0xA5);
    for (int32 y = 0; y < height; y++) std::memset(f.pixels() + y * f.pitch, fill, width);
    // The target points into f.memory. Returning or moving the frame keeps that buffer, but the
    // frame must outlive all drawing to it.
    poly_target = PolyTarget{f.pixels(), f.pitch, height, 0, 0, width, height, mode, world, false};
    polyroll(0);
    polyviewcompute(width, height, height >> 1, false);
    poly_surface = PolySurface{TILE_COUNT, 0, 0, false, false, 0};
    poly_mapping = PolyMapping{0, 0, 1, 0, 0, 0, 0, 0, 0};
    depthdeferreset();
    return f;
}

void mappingscreen() {
    poly_mapping = PolyMapping{0, 0, 1, 1, 0, 0, 0, 1, 0};
}

int32 backcount(BackFrame& f, uint8 value) {
    int32 n = 0;
    for (int32 y = 0; y < f.height; y++)
        for (int32 x = 0; x < f.width; x++) n += f.at(x, y) == value;
    return n;
}
