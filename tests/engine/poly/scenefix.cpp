// Worlds and helpers of the polygonal scene tests.
#include "tests/engine/poly/scenefix.h"

#include <cstdlib>
#include <vector>

#include "engine/render/render.h"
#include "engine/world/tables.h"
#include "tools/pngwrite/pngwrite.h"

// Builds the worlds that the polygonal scene tests draw and saves drawn frames as PNGs. Each
// builder starts from a plain room or a fixture world, changes its sectors and walls, and returns
// the map. skyroom also sets global sky state, which outlives the map it returns. scenepng does
// not consult goldenwrite, so the caller must check the switch before overwriting a picture.
bool goldenwrite() {
    const char* e = std::getenv("KOLTA_GOLDEN_WRITE");
    return e && e[0] == '1';
}

void scenepng(TestFrame& f, const std::string& name) {
    std::vector<uint8> rgb((size_t)f.width * f.height * 3);
    for (int32 y = 0; y < f.height; y++)
        for (int32 x = 0; x < f.width; x++) {
            const uint8 c = f.pixels()[y * f.pitch + x];
            uint8* o = &rgb[((size_t)y * f.width + x) * 3];
            // Pixels still holding the frame's fill value come out magenta, bypassing the palette,
            // so holes stand out.
            if (c == SENTINEL) {
                o[0] = 255, o[1] = 0, o[2] = 255;
                continue;
            }
            // Scales palette components from 0..63 to 0..255, rounding down: 63 gives 255, 32
            // gives 129.
            for (int k = 0; k < 3; k++) o[k] = (uint8)(base_palette[c * 3 + k] * 255 / 63);
        }
    const std::string path = std::string(KOLTA_SOURCE_DIR) + "/tests/engine/poly/golden/" + name + ".png";
    pngwrite(path.c_str(), rgb.data(), f.width, f.height, 3);
}

MapWriter slopedroom() {
    MapWriter m;
    roomadd(m, 0, 0, 4096, 4096, -32768, 0);
    Sector& s = m.sectors[0];
    s.floor_flags |= SURF_SLOPED;
    s.floor_slope = -1000;
    s.ceil_flags |= SURF_SLOPED;
    s.ceil_slope = 1000;
    return m;
}

MapWriter skyroom(int bits) {
    MapWriter m = closedroom();
    m.sectors[0].ceil_flags |= SURF_SKY;
    m.sectors[0].ceil_tile = TILE_SKY;
    // With bits at 2 the sky uses all four offsets set below; a larger value would need more.
    sky_tile_bits = (int16)bits;
    for (int i = 0; i < 4; i++) sky_tile_offsets[i] = (int16)i;
    return m;
}

MapWriter flagged() {
    MapWriter m = tworooms(-12000, -3000);
    Sector& a = m.sectors[0];
    a.floor_flags |= SURF_SWAPXY | SURF_FLIPX;
    a.ceil_flags |= SURF_ALIGNWALL | SURF_DOUBLE;
    a.floor_panx = 40;
    for (int w = a.first_wall; w < a.first_wall + a.wall_count; w++) {
        Wall& wall = m.walls[w];
        if (wall.other_sector >= 0) {
            wall.flags |= WALL_BOTTOMSWAP | WALL_FLIPY;
            wall.tile = TILE_ODD;
        } else if (w & 1) {
            wall.flags |= WALL_FLIPX | WALL_ALIGNOTHER;
            wall.pan_x = 16;
            wall.pan_y = 64;
        } else {
            wall.tile = TILE_ODD;
            wall.repeat_x = 5;
        }
    }
    // These are the neighbour's portal walls, leading back into sector 0.
    for (Wall& w : m.walls)
        if (w.other_sector == 0) w.tile = TILE_CEIL;
    return m;
}

MapWriter translucentportal() {
    MapWriter m = maskedportal();
    // Only the side leading to sector 1 is reversed, so each side blends in its own order.
    for (Wall& w : m.walls)
        if (w.flags & WALL_MASKED)
            w.flags |= WALL_TRANSLUCENT | ((w.other_sector == 1) ? WALL_TRANSREVERSE : 0);
    return m;
}

MapWriter hugeandtiny() {
    MapWriter m;
    roomadd(m, -400000, -400000, 400000, 400000, -40000, 0);
    int s = roomadd(m, 3000, 3000, 3016, 3016, -20000, -2000);
    m.sectors[s].floor_tile = TILE_ODD;
    return m;
}
