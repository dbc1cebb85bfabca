// "outpost.map": a small version-7 map. A lit guard room and a yard under the sky, joined by
// a ceiling door, with pick-ups, a crate for cover and one monster; small enough for the
// loader's tests and a quick look from the command line.
#include "tools/gen/content/tileset.h"
#include "tools/gen/maps/levelkit.h"
#include "tools/gen/nukeland.h"

std::vector<uint8_t> makeoutpost() {
    MapWriter m;
    room(m, {{0, 0}, {3072, 0}, {3072, 1024}, {3072, 2048}, {3072, 3072}, {0, 3072}}, -16384, 0, T_WOOD,
         T_FLOORTILE, T_CEILPANEL, 6, 4);
    const int door = room(m, {{3072, 1024}, {3328, 1024}, {3328, 2048}, {3072, 2048}}, 0, 0, T_WOODDOOR,
                          T_WOOD, T_WOOD, 8);
    m.sectors[door].tag_lo = 6;
    const int yard = room(m, {{3328, 0}, {7424, 0}, {7424, 3072}, {3328, 3072}, {3328, 2048}, {3328, 1024}},
                          -32768, -256, T_STONE, T_GRASS, 89, 0);
    m.sectors[yard].ceil_flags = SURF_SKY;
    for (int s : {0, yard}) {
        const Sector& sec = m.sectors[s];
        for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++)
            if (m.walls[w].other_sector == door) m.walls[w].tile = T_WOODDOOR;
    }
    // The guard room hands out health and ammunition before the door; past the door a crate
    // gives cover and more health lies behind it. The yard's guard stands back at the far end
    // and is a small one (its repeats set its health and its shots' damage), so a player coming
    // through the door at full health can win the fight.
    item(m, 1024, 1024, 76);
    item(m, 1024, 2048, 101);
    item(m, 2560, 1280, 79);
    item(m, 2560, 1792, 171);
    const int cover = item(m, 4608, 1536, T_CRATE, 0, SPR_BLOCK | SPR_STOPRAYS);
    if (cover >= 0) m.sprites[cover].repeat_x = m.sprites[cover].repeat_y = 48;
    item(m, 4096, 1536, 79);
    item(m, 6144, 512, 79);
    const int mon = item(m, 6912, 2560, 110, 2, SPR_BLOCK | SPR_STOPRAYS);
    if (mon >= 0) {
        m.sprites[mon].angle = 1024;
        m.sprites[mon].repeat_x = m.sprites[mon].repeat_y = 48;
    }
    squaretexels(m);
    mapsetstart(m, 768, 1536, -8192, 0);
    return mapbytes(m, 7);
}
