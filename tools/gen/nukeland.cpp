// "nukeland.map": a hall, a raised corridor into an open courtyard under the sky with a
// low platform and a slime pool, and a ramp up to a room above the hall's floor. Enough to
// walk through portals at different heights, a slope and a parallax sky, with a few sprites
// (a flight power-up among them).
#include "tools/gen/nukeland.h"

#include "tools/mapwriter/mapwriter.h"

namespace {

// Tile numbers of the demo art.
constexpr int16 BRICK = 1;
constexpr int16 STONE = 2;
constexpr int16 METAL = 3;
constexpr int16 FLOORTILE = 6;
constexpr int16 EARTH = 7;
constexpr int16 CEILPANEL = 9;
constexpr int16 CONCRETE = 10;
constexpr int16 SKY = 89;
constexpr int16 HEALTH_SMALL = 76;
constexpr int16 HEALTH_MEDIUM = 79;
constexpr int16 AMMO_B = 101;
constexpr int16 MONSTER = 110;
constexpr int16 SLIME = 34;
constexpr int16 FLIGHT = 148;
constexpr int16 SLIME_POOL_TAG = 4;

void surfaces(MapWriter& m, int s, int16 wall, int16 floor, int16 ceil) {
    Sector& sec = m.sectors[s];
    sec.floor_tile = floor;
    sec.ceil_tile = ceil;
    sec.vis_factor = 0;
    for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) m.walls[w].tile = wall;
}

} // namespace

std::vector<uint8_t> makenukeland() {
    MapWriter m;
    // Loops run clockwise on the map (x east, y south) so each keeps its first wall.
    int hall = mapaddsector(
        m,
        {{0, 0}, {4096, 0}, {4096, 1536}, {4096, 2560}, {4096, 4096}, {3072, 4096}, {1024, 4096}, {0, 4096}},
        -24576, 0);
    surfaces(m, hall, BRICK, FLOORTILE, CEILPANEL);

    // One step up (256) from the hall, lower ceiling.
    int corridor = mapaddsector(m, {{4096, 1536}, {6144, 1536}, {6144, 2560}, {4096, 2560}}, -16384, -256);
    surfaces(m, corridor, METAL, CONCRETE, METAL);

    int yard = mapaddsector(m,
                            {{{6144, 0}, {10240, 0}, {10240, 4096}, {6144, 4096}, {6144, 2560}, {6144, 1536}},
                             {{7680, 1536}, {8704, 1536}, {8704, 2560}, {7680, 2560}},
                             {{8960, 256}, {9984, 256}, {9984, 1280}, {8960, 1280}}},
                            -49152, -512);
    surfaces(m, yard, STONE, EARTH, SKY);
    m.sectors[yard].ceil_flags = SURF_SKY;

    int platform = mapaddsector(m, {{7680, 1536}, {8704, 1536}, {8704, 2560}, {7680, 2560}}, -49152, -768);
    surfaces(m, platform, CONCRETE, CONCRETE, SKY);
    m.sectors[platform].ceil_flags = SURF_SKY;

    // A slime pool in the courtyard's corner, a little below its ground: it lowers the eye and
    // drags whoever wades in.
    int pool = mapaddsector(m, {{8960, 256}, {9984, 256}, {9984, 1280}, {8960, 1280}}, -49152, -256);
    surfaces(m, pool, STONE, SLIME, SKY);
    m.sectors[pool].ceil_flags = SURF_SKY;
    m.sectors[pool].tag_lo = SLIME_POOL_TAG;

    // The ramp's first wall lies on the hall's edge; the floor climbs 2048 over its length
    // (slope / 256 z units per world unit away from that wall).
    int ramp = mapaddsector(m, {{1024, 4096}, {3072, 4096}, {3072, 6144}, {1024, 6144}}, -20480, 0);
    surfaces(m, ramp, STONE, FLOORTILE, CEILPANEL);
    m.sectors[ramp].floor_flags = SURF_SLOPED;
    m.sectors[ramp].floor_slope = -256;

    int upper = mapaddsector(
        m, {{0, 6144}, {1024, 6144}, {3072, 6144}, {4096, 6144}, {4096, 8192}, {0, 8192}}, -20480, -2048);
    surfaces(m, upper, BRICK, CONCRETE, CEILPANEL);
    m.sectors[upper].floor_shade = 4;
    m.sectors[upper].ceil_shade = 4;

    mapaddsprite(m, 3072, 1024, HEALTH_SMALL);
    mapaddsprite(m, 5120, 2048, AMMO_B);
    mapaddsprite(m, 8192, 2048, HEALTH_MEDIUM);
    int mon = mapaddsprite(m, 9216, 3072, MONSTER);
    if (mon >= 0) m.sprites[mon].angle = 1024;
    mapaddsprite(m, 2048, 7168, HEALTH_SMALL);
    mapaddsprite(m, 7168, 3584, FLIGHT);

    mapsetstart(m, 2048, 2048, -8192, 0);
    return mapbytes(m, 8);
}
