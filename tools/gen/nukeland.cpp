// "nukeland.map": the demo level. The route runs from the hall through a ceiling door and a
// corridor into an open courtyard (slime pool, a platform bobbing over a pit, a turret the
// triggers fire), through a split door to a station, by train through a dark tunnel to a
// second station, past a swinging door, over a turning dais, through a floor door that a
// switch lowers, into a vault under a second sky, up its lift to a balcony, and back to the hall
// by warp. A ramp climbs from the hall to a loft; a closet behind a switch-worked door holds
// ammunition; off the west station a press that keeps time with the train guards a store.
#include "tools/gen/nukeland.h"

#include "tools/gen/content/tileset.h"
#include "tools/gen/maps/levelkit.h"

namespace {

// Tiles whose meaning the game fixes.
constexpr int16 SWITCH_ONCE = 15;
constexpr int16 SLIME = 34;
constexpr int16 SHOOTABLE = 48;
constexpr int16 SWITCH_A = 66;
constexpr int16 HEALTH_SMALL = 76;
constexpr int16 HEALTH_LARGE = 77;
constexpr int16 BODY_HEALTH = 78;
constexpr int16 HEALTH_MEDIUM = 79;
constexpr int16 SKY_WIDE = 89;
constexpr int16 FAUCET = 90;
constexpr int16 SKY_NARROW = 93;
constexpr int16 AMMO_B = 101;
constexpr int16 MONSTER = 110;
constexpr int16 POD = 114;
constexpr int16 CREATURE = 115;
constexpr int16 SWITCH_B = 146;
constexpr int16 FLIGHT = 148;
constexpr int16 BUMPER = 162;
constexpr int16 MIRROR = 165;
constexpr int16 WATER = 166;
constexpr int16 AMMO_G = 168;
constexpr int16 AMMO_M = 171;

// Sector tags.
constexpr int16 ONCE_TRIGGER = 1, ENTRY_TRIGGER = 2, SLIME_POOL = 4, CEILING_DOOR = 6, FLOOR_DOOR = 7,
                SPLIT_DOOR = 8, SLIDING = 9, WARP = 10, SCROLLING = 11, PLATFORM = 12, SWINGING = 13,
                ROTATING = 14, TRAIN = 15, SLIDING_EDGES = 16;
// Wall tags.
constexpr int16 SCROLL_UP = 1, SWITCH = 2, LEADING = 3, HINGE = 4, STOP = 5, MOVING_EDGE = 6, FAUCET_TAG = 7,
                BOUNCY = 8;
// Sprite tags.
constexpr int16 USABLE_POD = 1, TURRET = 2, SPINNING = 3, SWITCH_SPRITE = 4, TARGET = 5;

// Channels linking switches and triggers to what they work.
constexpr int16 CH_WARP = 1, CH_CLOSET = 2, CH_TURRET = 3, CH_FLOORDOOR = 5, CH_PRESS = 6, CH_STORE = 7;

constexpr int32 EYE = 8192;

// Walls whose repeat and panning are set by hand, applied after squaretexels() has set every
// wall's repeat from its length; a repeat of 0 keeps that one.
struct FixedTexture {
    int wall;
    uint8 repeat_x, repeat_y, pan_x, pan_y;
};
std::vector<FixedTexture> fixed_textures;

void fixtexture(int w, uint8 repeat_x, uint8 repeat_y, uint8 pan_x, uint8 pan_y) {
    if (w >= 0) fixed_textures.push_back({w, repeat_x, repeat_y, pan_x, pan_y});
}

void sky(MapWriter& m, int s, int16 tile) {
    m.sectors[s].ceil_flags |= SURF_SKY;
    m.sectors[s].ceil_tile = tile;
}

void tagwall(MapWriter& m, int w, int16 lo, int16 hi = 0) {
    if (w < 0) return;
    m.walls[w].tag_lo = lo;
    m.walls[w].tag_hi = hi;
}

// A wall switch: a square panel at hand height in the wall from a to b (256 long), set in a shallow frame;
// `out` points away from the room. The panel is a blocking masked portal from the frame onto a niche behind
// it, one tile high and across, so the switch tile shows whole at square texels, and its toggled tile shows
// in the same place.
constexpr int32 SWITCH_BOTTOM = 5120, SWITCH_TOP = 9216; // above the floor
void wallswitch(MapWriter& m, MapPoint a, MapPoint b, MapPoint out, int32 floor_z, int16 tile,
                int16 channel) {
    const auto at = [&](MapPoint p, int32 d) { return MapPoint{p.x + out.x * d, p.y + out.y * d}; };
    const int32 top = floor_z - SWITCH_TOP, bottom = floor_z - SWITCH_BOTTOM;
    const int frame = room(m, {at(a, 16), at(b, 16), b, a}, top, bottom, T_METAL, T_METAL, T_METAL, 8);
    room(m, {at(a, 128), at(b, 128), at(b, 16), at(a, 16)}, top, bottom, T_METAL, T_METAL, T_METAL, 12);
    const MapPoint fa = at(a, 16), fb = at(b, 16);
    const int w = wallalong(m, frame, fa.x, fa.y, fb.x, fb.y);
    if (w < 0) return;
    m.walls[w].flags |= WALL_BLOCK | WALL_MASKED;
    m.walls[w].mask_tile = tile;
    tagwall(m, w, SWITCH, channel);
    fixtexture(w, 8, 32, 0, 0);
}

// The faces a door shows are the walls of its neighbours that look into it. A ceiling door's
// faces hang from its lower edge, so the door seems to slide up into the frame.
void doorfaces(MapWriter& m, int s, int16 tile) {
    const Sector& sec = m.sectors[s];
    for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) {
        m.walls[w].tile = tile;
        const int o = m.walls[w].other_wall;
        if (o < 0) continue;
        m.walls[o].tile = tile;
        if (sec.tag_lo == CEILING_DOOR) m.walls[o].flags |= WALL_ALIGNOTHER;
    }
}

int sprite(MapWriter& m, int32 x, int32 y, int16 tile, int16 flags, int repeat, int16 angle = 0) {
    const int i = item(m, x, y, tile, 0, flags);
    if (i < 0) return i;
    m.sprites[i].repeat_x = m.sprites[i].repeat_y = (uint8)repeat;
    m.sprites[i].angle = angle;
    return i;
}

// A glowing arrow on the floor at (x, y), pointing the way on along `angle`.
void sign(MapWriter& m, int32 x, int32 y, int16 angle) {
    const int i = sprite(m, x, y, T_ARROW, SPR_FLOOR, 40, angle);
    if (i < 0) return;
    m.sprites[i].z -= 32; // just above the floor it lies on
    m.sprites[i].shade = -8;
}

int monster(MapWriter& m, int32 x, int32 y, int16 angle) {
    const int i = sprite(m, x, y, MONSTER, SPR_BLOCK | SPR_STOPRAYS, 64, angle);
    if (i >= 0) m.sprites[i].status = 2;
    return i;
}

// The hall, its mirror, switch closet, daises, warp pad, the ramp and the loft.
void hall(MapWriter& m) {
    const int h = room(m,
                       {{{0, 0},
                         {1536, 0},
                         {2560, 0},
                         {3072, 0},
                         {3328, 0},
                         {4096, 0},
                         {4096, 1536},
                         {3968, 1536},
                         {3968, 2560},
                         {4096, 2560},
                         {4096, 4096},
                         {3072, 4096},
                         {1024, 4096},
                         {0, 4096},
                         {0, 3328},
                         {0, 2816}},
                        {{512, 512}, {1024, 512}, {1024, 1024}, {512, 1024}},
                        {{3072, 512}, {3584, 512}, {3584, 1024}, {3072, 1024}},
                        {{256, 3328}, {768, 3328}, {768, 3840}, {256, 3840}}},
                       -24576, 0, T_BRICK, T_FLOORTILE, T_CEILPANEL, 4);
    m.sectors[h].floor_flags = SURF_DOUBLE;

    // The mirror: a blocking one-way portal onto a dummy room no one enters.
    room(m, {{1536, -256}, {2560, -256}, {2560, 0}, {1536, 0}}, -24576, 0, T_BRICK, T_FLOORTILE, T_CEILPANEL,
         4);
    const int mw = wallalong(m, h, 1536, 0, 2560, 0);
    m.walls[mw].flags = WALL_BLOCK | WALL_ONEWAY;
    m.walls[mw].mask_tile = MIRROR;

    // A one-shot switch opens the closet door.
    wallswitch(m, {3072, 0}, {3328, 0}, {0, -1}, 0, SWITCH_ONCE, CH_CLOSET);
    const int door =
        room(m, {{-256, 2816}, {0, 2816}, {0, 3328}, {-256, 3328}}, 0, 0, T_WOODDOOR, T_WOOD, T_WOOD, 8);
    m.sectors[door].tag_lo = CEILING_DOOR;
    m.sectors[door].tag_hi = CH_CLOSET;
    room(m, {{-1280, 2560}, {-256, 2560}, {-256, 2816}, {-256, 3328}, {-256, 3584}, {-1280, 3584}}, -16384, 0,
         T_WOOD, T_WOOD, T_CEILPANEL, 14, 12);
    const int closet = (int)m.sectors.size() - 1;
    m.sectors[closet].floor_palette = 18;
    // Its back wall gives way to a shot.
    m.walls[wallalong(m, closet, -1280, 3584, -1280, 2560)].tile = SHOOTABLE;
    doorfaces(m, door, T_WOODDOOR);

    // Daises: one a climbable step, the other a step too high.
    const int low = room(m, {{3072, 512}, {3584, 512}, {3584, 1024}, {3072, 1024}}, -24576, -256, T_PLATE,
                         T_PLATE, T_CEILPANEL, 2);
    const int high = room(m, {{512, 512}, {1024, 512}, {1024, 1024}, {512, 1024}}, -24576, -257, T_PLATE,
                          T_PLATE, T_CEILPANEL, 2);
    for (int s : {low, high})
        for (int w = m.sectors[s].first_wall; w < m.sectors[s].first_wall + m.sectors[s].wall_count; w++)
            m.walls[m.walls[w].other_wall].flags |= WALL_BOTTOMSWAP;

    const int pad = room(m, {{256, 3328}, {768, 3328}, {768, 3840}, {256, 3840}}, -24576, 0, T_BRICK, T_FIELD,
                         T_CEILPANEL, 0);
    m.sectors[pad].tag_lo = WARP;
    m.sectors[pad].tag_hi = CH_WARP;

    // The ramp climbs 2048 over its length from its first wall on the hall's edge; the loft's
    // ceiling leans down toward its far wall.
    const int ramp = room(m, {{1024, 4096}, {3072, 4096}, {3072, 6144}, {1024, 6144}}, -20480, 0, T_STONE,
                          T_FLOORTILE, T_CEILPANEL, 8, 4);
    m.sectors[ramp].floor_flags = SURF_SLOPED | SURF_ALIGNWALL;
    m.sectors[ramp].floor_slope = -256;
    const int loft = room(m,
                          {{{0, 6144}, {1024, 6144}, {3072, 6144}, {4096, 6144}, {4096, 8192}, {0, 8192}},
                           {{3328, 7424}, {3840, 7424}, {3840, 7936}, {3328, 7936}}},
                          -20480, -2048, T_BRICK, T_CONCRETE, T_CEILPANEL, 10, 6);
    // A crawl space too low to stand in, a wall of slime, and walls drawn mirrored.
    room(m, {{3328, 7424}, {3840, 7424}, {3840, 7936}, {3328, 7936}}, -3584, -2048, T_PIPES, T_CONCRETE,
         T_PIPES, 16);
    m.walls[wallalong(m, loft, 4096, 6144, 4096, 8192)].tile = SLIME;
    m.walls[wallalong(m, loft, 4096, 8192, 0, 8192)].flags |= WALL_FLIPX | WALL_FLIPY;
    m.walls[wallalong(m, loft, 0, 8192, 0, 6144)].flags |= WALL_FLIPY;
    m.sectors[loft].ceil_flags = SURF_SLOPED;
    m.sectors[loft].ceil_slope = 512;
    m.sectors[loft].floor_flags = SURF_SWAPXY | SURF_FLIPX;

    // What lies about in the hall.
    // Nothing is fought here, so it hands out little health; bombs wait by the way out east.
    item(m, 3000, 1024 + 512, HEALTH_SMALL);
    item(m, 3584, 3328, AMMO_B);
    item(m, 3712, 2432, AMMO_B);
    const int c1 = sprite(m, 1024, 1536, T_CRATE, SPR_BLOCK | SPR_STOPRAYS, 40);
    m.sprites[c1].palette = 3;
    const int c2 = sprite(m, 1280, 1536, T_CRATE, SPR_BLOCK | SPR_STOPRAYS | SPR_FLIPX, 40);
    m.sprites[c2].palette = 5;
    const int tinted = sprite(m, 1152, 1792, T_CRATE, SPR_BLOCK | SPR_STOPRAYS | SPR_FLIPY, 40);
    m.sprites[tinted].palette = 16;
    // A lamp in the ceiling, a rug on the floor, a glowing beacon that spins.
    const int lamp = sprite(m, 2048, 2048, T_LIGHTPANEL, SPR_FLOOR | SPR_FLIPY, 64);
    m.sprites[lamp].z = -24576 + 64;
    sprite(m, 2048, 1024, T_GRATE, SPR_FLOOR, 48);
    const int beacon = sprite(m, 2048, 2048, T_BEACON, SPR_TRANSLUCENT | SPR_CENTERED, 24);
    m.sprites[beacon].z = -12288;
    m.sprites[beacon].tag_lo = SPINNING;
    // Banner cards by the south wall, one readable from one side only, one blending the
    // other way round.
    const int banner = sprite(m, 1536, 3968, T_SCREEN, SPR_WALL | SPR_ONESIDED, 48, 0);
    m.sprites[banner].offset_y = 8;
    sprite(m, 2560, 3968, T_SCREEN, SPR_WALL | SPR_TRANSLUCENT | SPR_TRANSREVERSE, 48, 0);
    // An unseen post that still blocks the way to the warp pad's back.
    sprite(m, 128, 3584, T_CRATE, SPR_BLOCK | SPR_INVISIBLE, 32);

    // The closet's stock, a crate fogged blue like its floor, and a pod. The pod is tagged
    // usable, but preparing the map retags every pod, so it hatches only when shot.
    item(m, -768, 2816, AMMO_G);
    item(m, -768, 3328, AMMO_M);
    const int pod = sprite(m, -1024, 3072, POD, SPR_BLOCK | SPR_STOPRAYS, 40);
    m.sprites[pod].tag_lo = USABLE_POD;
    const int foggy = sprite(m, -1152, 3456, T_CRATE, SPR_BLOCK | SPR_STOPRAYS, 32);
    m.sprites[foggy].palette = 18;
    // The loft: flight, and a little health.
    // Flight for a short while (its repeats set how long): enough to look around the loft.
    const int fly = item(m, 3072, 7168, FLIGHT);
    m.sprites[fly].repeat_x = m.sprites[fly].repeat_y = 24;
    item(m, 1024, 7168, HEALTH_SMALL);
    // Seven boards on the loft's far wall, one for each player's colour: palettes 1..7 are the
    // players' remaps of the green their screens are drawn in, made as the players join.
    for (int k = 0; k < 7; k++) {
        const int b = sprite(m, 448 + k * 448, 8184, T_SCREEN, SPR_WALL | SPR_ONESIDED, 24, 1536);
        if (b < 0) continue;
        m.sprites[b].palette = (uint8)(k + 1);
        m.sprites[b].z = -2048 - 3072;
    }
}

// A sliding door in a doorway 256 deep (x) and 1024 wide (y) from (x, y): two halves 32
// thick that meet at the centre, ending in a point, or in a flat edge with `flat`. The halves
// are notches in the door's outline and slide into the jambs when opened.
std::vector<MapPoint> slidingdoor(int32 x, int32 y, bool flat) {
    const int32 a = x + 112, c = x + 128, b = x + 144, e = x + 256, m = y + 512, f = y + 1024;
    if (!flat)
        return {{x, y}, {a, y}, {a, m - 32}, {c, m}, {b, m - 32}, {b, y}, {e, y},
                {e, f}, {b, f}, {b, m + 32}, {c, m}, {a, m + 32}, {a, f}, {x, f}};
    return {{x, y}, {a, y}, {a, m - 32}, {a, m}, {b, m}, {b, m - 32}, {b, y}, {e, y},
            {e, f}, {b, f}, {b, m + 32}, {b, m}, {a, m}, {a, m + 32}, {a, f}, {x, f}};
}

// The ceiling door, the corridor with its windows, and the courtyard.
void courtyard(MapWriter& m) {
    // Doors stand in a frame as high as they open, so the wall above them is the room's own.
    room(m, {{3968, 1536}, {4096, 1536}, {4096, 2560}, {3968, 2560}}, -16384, 0, T_METAL, T_FLOORTILE,
         T_METAL, 6);
    const int door =
        room(m, {{4096, 1536}, {4352, 1536}, {4352, 2560}, {4096, 2560}}, 0, 0, T_DOOR, T_PLATE, T_PLATE, 6);
    m.sectors[door].tag_lo = CEILING_DOOR;

    // The corridor in three lengths with a sliding door between each: halves ending in a
    // point (tag 9), then halves ending in a flat edge (tag 16).
    const int corr_a =
        room(m, {{4352, 1536}, {4864, 1536}, {4864, 2560}, {4736, 2560}, {4480, 2560}, {4352, 2560}}, -16384,
             -256, T_METAL, T_CONCRETE, T_METAL, 10, 8);
    doorfaces(m, door, T_DOOR);
    const int slide = room(m, slidingdoor(4864, 1536, false), -16384, -256, T_DOOR, T_PLATE, T_METAL, 8);
    m.sectors[slide].tag_lo = SLIDING;
    const int corr_b =
        room(m, {{5120, 1536}, {5632, 1536}, {5632, 2560}, {5504, 2560}, {5248, 2560}, {5120, 2560}}, -16384,
             -256, T_METAL, T_CONCRETE, T_METAL, 10, 8);
    const int edge = room(m, slidingdoor(5632, 1536, true), -16384, -256, T_DOOR, T_PLATE, T_METAL, 8);
    m.sectors[edge].tag_lo = SLIDING_EDGES;
    for (int w = m.sectors[edge].first_wall; w < m.sectors[edge].first_wall + m.sectors[edge].wall_count; w++)
        if (m.walls[w].y == 2048 && m.walls[m.walls[w].next_point].y == 2048) tagwall(m, w, MOVING_EDGE);
    room(m, {{5888, 1536}, {6144, 1536}, {6144, 2560}, {5888, 2560}}, -16384, -256, T_METAL, T_CONCRETE,
         T_METAL, 10, 8);
    const int fall = wallalong(m, corr_b, 5120, 1536, 5632, 1536);
    m.walls[fall].tile = T_LAVA;
    tagwall(m, fall, SCROLL_UP);
    // Two windows onto lit boxes: a grate that stops shots, and translucent panes.
    const int box1 = room(m, {{4480, 2560}, {4736, 2560}, {4736, 3072}, {4480, 3072}}, -16384, -256, T_TECH,
                          T_CONCRETE, T_LIGHTPANEL, 0);
    m.sectors[box1].tag_lo = SCROLLING;
    room(m, {{5248, 2560}, {5504, 2560}, {5504, 3072}, {5248, 3072}}, -16384, -256, T_PIPES, T_CONCRETE,
         T_LIGHTPANEL, 0);
    // Behind the panes a creature lives, and breeds as it sees whoever passes.
    const int specimen = sprite(m, 5376, 2880, CREATURE, SPR_BLOCK | SPR_STOPRAYS, 40);
    if (specimen >= 0) m.sprites[specimen].angle = 1536;
    const int g = wallalong(m, corr_a, 4736, 2560, 4480, 2560);
    m.walls[g].flags = WALL_BLOCK | WALL_MASKED | WALL_STOPRAYS;
    m.walls[g].mask_tile = T_GRATE;
    const int p = wallalong(m, corr_b, 5504, 2560, 5248, 2560);
    m.walls[p].flags = WALL_BLOCK | WALL_MASKED | WALL_TRANSLUCENT | WALL_STOPRAYS;
    m.walls[p].mask_tile = T_WINDOW;
    fixtexture(p, 8, 0, 0, 0); // the whole frame across the opening

    // The store's back door opens off the courtyard's north-east corner, in a frame as high as
    // the store, under the courtyard's own wall; a sliver of solid wall closes the frame's side.
    const int yard = room(m,
                          {{{6144, 0},
                            {10112, 0},
                            {10112, 512},
                            {10112, 640},
                            {10240, 640},
                            {10240, 1536},
                            {10112, 1536},
                            {10112, 2560},
                            {10240, 2560},
                            {10240, 4096},
                            {6144, 4096},
                            {6144, 2560},
                            {6144, 1536}},
                           {{8960, 256}, {9984, 256}, {9984, 1280}, {8960, 1280}},
                           {{6912, 3072}, {9472, 3072}, {9472, 3968}, {6912, 3968}},
                           {{6656, 1536}, {7168, 1536}, {7168, 2560}, {6656, 2560}},
                           {{9472, 1536}, {9984, 1536}, {9984, 2560}, {9472, 2560}},
                           {{7680, 1536}, {8448, 1536}, {8448, 2304}, {7680, 2304}}},
                          -49152, -512, T_STONE, T_EARTH, SKY_WIDE, 0);
    sky(m, yard, SKY_WIDE);
    tagwall(m, wallalong(m, yard, 10240, 640, 10240, 1536), BOUNCY);
    room(m, {{10112, 0}, {10240, 0}, {10240, 512}, {10112, 512}}, -16384, -512, T_CONCRETE, T_PLATE,
         T_CONCRETE, 4);

    // A rain pond a step down. Its floor is masked and translucent, the other blend order from
    // the vault's water: the sky's reflection is drawn first and shows through.
    const int pond = room(m, {{7680, 1536}, {8448, 1536}, {8448, 2304}, {7680, 2304}}, -49152, -256, T_STONE,
                          WATER, SKY_WIDE, 0);
    sky(m, pond, SKY_WIDE);
    m.sectors[pond].floor_flags = SURF_MASKED | SURF_TRANSLUCENT;

    // Slime drags whoever wades in; its floor is the game's own animated slime.
    const int pool = room(m, {{8960, 256}, {9984, 256}, {9984, 1280}, {8960, 1280}}, -49152, -256, T_STONE,
                          SLIME, SKY_WIDE, 0);
    sky(m, pool, SKY_WIDE);
    m.sectors[pool].tag_lo = SLIME_POOL;

    // The pit shows the sky below; the platform slides about in it and bobs up and down,
    // level with the courtyard at its lowest.
    const int pit = room(m,
                         {{{6912, 3072}, {9472, 3072}, {9472, 3968}, {6912, 3968}},
                          {{7040, 3200}, {8064, 3200}, {8064, 3840}, {7040, 3840}}},
                         -49152, -256, T_ROCK, SKY_WIDE, SKY_WIDE, 6);
    sky(m, pit, SKY_WIDE);
    m.sectors[pit].floor_flags = SURF_SKY;
    // Its deck is a grate. Nothing is drawn under a floor, so its holes show black.
    const int plat = room(m, {{7040, 3200}, {8064, 3200}, {8064, 3840}, {7040, 3840}}, -49152, -2560,
                          T_HAZARD, T_GRATE, SKY_WIDE, 0);
    m.sectors[plat].floor_flags = SURF_MASKED;
    sky(m, plat, SKY_WIDE);
    m.sectors[plat].tag_lo = PLATFORM;
    tagwall(m, wallfrom(m, plat, 8064, 3200), LEADING);

    const int once = room(m, {{6656, 1536}, {7168, 1536}, {7168, 2560}, {6656, 2560}}, -49152, -512, T_STONE,
                          T_GRASS, SKY_WIDE, 0);
    sky(m, once, SKY_WIDE);
    m.sectors[once].tag_lo = ONCE_TRIGGER;
    m.sectors[once].tag_hi = CH_TURRET;
    const int entry = room(m, {{9472, 1536}, {9984, 1536}, {9984, 2560}, {9472, 2560}}, -49152, -512, T_STONE,
                           T_GRASS, SKY_WIDE, 0);
    sky(m, entry, SKY_WIDE);
    m.sectors[entry].tag_lo = ENTRY_TRIGGER;
    m.sectors[entry].tag_hi = CH_TURRET;

    // The turret fires along the north wall toward the bouncy east wall, away from the path.
    const int turret = sprite(m, 6400, 896, T_SCREEN, SPR_BLOCK, 32, 0);
    m.sprites[turret].tag_lo = TURRET;
    m.sprites[turret].tag_hi = CH_TURRET;
    // A sprite switch that fires it too, hung on the north wall.
    const int sw = sprite(m, 7680, 24, SWITCH_B, SPR_WALL | SPR_ONESIDED, 32, 512);
    m.sprites[sw].tag_lo = SWITCH_SPRITE;
    m.sprites[sw].tag_hi = CH_TURRET;
    // Targets and bumpers to shoot at, monsters, and a pod that hatches a creature when shot.
    const int target = sprite(m, 8448, 3584 - 512 - 128, T_CRATE, SPR_BLOCK | SPR_STOPRAYS, 32);
    m.sprites[target].tag_lo = TARGET;
    sprite(m, 6656, 3584, BUMPER, SPR_STOPRAYS, 48);
    sprite(m, 10200, 3072, BUMPER, SPR_WALL | SPR_STOPRAYS, 48, 512);
    monster(m, 9728, 3584, 1024);
    monster(m, 7680, 512, 512);
    const int pod = sprite(m, 9856, 3840, POD, SPR_BLOCK | SPR_STOPRAYS, 40);
    m.sprites[pod].tag_lo = USABLE_POD;
    // Supplies for the courtyard's fight: ammunition on the way in, health by the corridor's
    // mouth to fall back on, more by the pit, and a body left from an earlier fight.
    item(m, 8064, 2688, HEALTH_MEDIUM);
    item(m, 5376, 1792, AMMO_B);
    item(m, 6016, 1792, AMMO_M);
    item(m, 6400, 2944, HEALTH_LARGE);
    const int body = item(m, 7040, 1152, BODY_HEALTH);
    m.sprites[body].repeat_x = m.sprites[body].repeat_y = 48;
}

// The split door, the two stations and the train between them.
void railway(MapWriter& m) {
    room(m, {{10112, 1536}, {10240, 1536}, {10240, 2560}, {10112, 2560}}, -16384, -512, T_METAL, T_EARTH,
         T_METAL, 4);
    const int door = room(m, {{10240, 1536}, {10496, 1536}, {10496, 2560}, {10240, 2560}}, -8448, -8448,
                          T_DOOR, T_PLATE, T_PLATE, 6);
    m.sectors[door].tag_lo = SPLIT_DOOR;

    const int west = room(m,
                          {{10496, 1024},
                           {10624, 1024},
                           {11136, 1024},
                           {11264, 1024},
                           {11264, 3072},
                           {10496, 3072},
                           {10496, 2560},
                           {10496, 1536}},
                          -16384, -512, T_CONCRETE, T_FLOORTILE, T_LIGHTPANEL, 6, 4);
    doorfaces(m, door, T_DOOR);

    // Off the west station a press keeps time with the train: it rises as the train comes in
    // and slams shut just before it leaves, on whoever stands under it. Beyond it lies a store whose
    // back door into the courtyard opens from inside, by a switch.
    const int press = room(m, {{10624, 512}, {11136, 512}, {11136, 1024}, {10624, 1024}}, -512, -512,
                           T_HAZARD, T_PLATE, T_PLATE, 8);
    m.sectors[press].tag_lo = CEILING_DOOR;
    m.sectors[press].tag_hi = CH_PRESS;
    const int store = room(m,
                           {{10496, -512},
                            {10752, -512},
                            {11008, -512},
                            {11264, -512},
                            {11264, 512},
                            {11136, 512},
                            {10624, 512},
                            {10496, 512},
                            {10496, 0}},
                           -16384, -512, T_CONCRETE, T_FLOORTILE, T_LIGHTPANEL, 2, 4);
    doorfaces(m, press, T_HAZARD);
    // The press's two faces show one tile of stripes each.
    fixtexture(wallalong(m, west, 10624, 1024, 11136, 1024), 8, 8, 0, 0);
    fixtexture(wallalong(m, store, 11136, 512, 10624, 512), 8, 8, 0, 0);
    const int back = room(m, {{10240, 0}, {10496, 0}, {10496, 512}, {10240, 512}}, -512, -512, T_DOOR,
                          T_PLATE, T_PLATE, 6);
    m.sectors[back].tag_lo = CEILING_DOOR;
    m.sectors[back].tag_hi = CH_STORE;
    doorfaces(m, back, T_DOOR);
    wallswitch(m, {10752, -512}, {11008, -512}, {0, -1}, -512, SWITCH_B, CH_STORE);
    // A guard on the platform, met coming through the split door.
    monster(m, 11136, 2816, 1024);
    item(m, 10880, 0, HEALTH_LARGE);
    item(m, 11072, -256, AMMO_B);
    // The tunnel lies a step below the platforms; the car is a step above it, so its riders
    // move with it and the track does not.
    const int track =
        room(m,
             {{{11264, 1024}, {11392, 1024}, {17792, 1024}, {19456, 1024}, {19456, 3072}, {11264, 3072}},
              {{11392, 1152}, {12928, 1152}, {12928, 2944}, {11392, 2944}}},
             -20480, -256, T_PIPES, T_ROCK, T_CONCRETE, 16, 24);
    m.sectors[track].tag_lo = TRAIN;
    m.sectors[track].tag_hi = CH_PRESS;
    m.sectors[track].floor_palette = 17; // grey fog in the tunnel
    tagwall(m, wallfrom(m, track, 11392, 1024), STOP);
    tagwall(m, wallfrom(m, track, 17792, 1024), STOP);
    tagwall(m, wallfrom(m, track, 11392, 1152), STOP);
    const int car = room(m, {{11392, 1152}, {12928, 1152}, {12928, 2944}, {11392, 2944}}, -12288, -512,
                         T_PLATE, T_PLATE, T_LIGHTPANEL, 0);
    m.sectors[car].floor_flags = SURF_FLIPY;
    item(m, 12544, 2560, HEALTH_SMALL);
    sprite(m, 12672, 1408, T_CRATE, SPR_BLOCK, 32);

    const int east =
        room(m, {{19456, 1024}, {20224, 1024}, {20224, 1536}, {20224, 2560}, {20224, 3072}, {19456, 3072}},
             -16384, -512, T_CONCRETE, T_FLOORTILE, T_LIGHTPANEL, 6, 4);
    m.sectors[east].floor_flags = SURF_ALIGNWALL;
    // A fence onto a lit store, blending the frame over the fence rather than the other way.
    room(m, {{20224, 1536}, {20480, 1536}, {20480, 2560}, {20224, 2560}}, -16384, -512, T_CRATE, T_PLATE,
         T_LIGHTPANEL, 0);
    const int fence = wallalong(m, east, 20224, 1536, 20224, 2560);
    m.walls[fence].flags = WALL_BLOCK | WALL_MASKED | WALL_TRANSLUCENT | WALL_TRANSREVERSE;
    m.walls[fence].mask_tile = T_FENCE;
    item(m, 20000, 2816, AMMO_M);
    // Health before the turning room's guard.
    item(m, 19712, 2304, HEALTH_LARGE);
    // A crate by the tunnel's mouth, greyed by the tunnel's fog.
    const int grey = sprite(m, 19648, 2816, T_CRATE, SPR_BLOCK | SPR_STOPRAYS, 32);
    if (grey >= 0) m.sprites[grey].palette = 17;
}

// The swinging door, the turning dais, the switch and its floor door, the vault and the warp.
void vault(MapWriter& m) {
    const int swing = room(m,
                           {{{19456, -2048},
                             {19840, -2048},
                             {20608, -2048},
                             {20992, -2048},
                             {20992, 1024},
                             {20224, 1024},
                             {19456, 1024}},
                            {{19584, 224}, {20928, 224}, {20928, 288}, {19584, 288}}},
                           -16384, -512, T_WOOD, T_WOOD, T_CEILPANEL, 8, 4);
    m.sectors[swing].tag_lo = SWINGING;
    tagwall(m, wallfrom(m, swing, 19584, 224), HINGE);
    for (int w = m.sectors[swing].first_wall; w < m.sectors[swing].first_wall + m.sectors[swing].wall_count;
         w++)
        if (m.walls[w].other_sector < 0 && m.walls[w].y >= 224 && m.walls[w].y <= 288)
            m.walls[w].tile = T_WOODDOOR;

    const int rot = room(m,
                         {{{18688, -5120},
                           {18944, -5120},
                           {19200, -5120},
                           {19328, -5120},
                           {20096, -5120},
                           {21760, -5120},
                           {21760, -2048},
                           {20608, -2048},
                           {19840, -2048},
                           {18688, -2048}},
                          {{19968, -4096}, {20992, -4096}, {20992, -3072}, {19968, -3072}}},
                         -20480, -512, T_TECH, T_CONCRETE, T_METAL, 12, 4);
    const int dais = room(m, {{19968, -4096}, {20992, -4096}, {20992, -3072}, {19968, -3072}}, -20480, -768,
                          T_PLATE, T_PLATE, T_METAL, 4);
    m.sectors[dais].tag_lo = ROTATING;
    // A beacon over the dais; a model drawn for it keeps a little in front of what it stands on.
    sprite(m, 20480, -3584, T_BEACON, SPR_CENTERED | 0x0400, 32);
    monster(m, 21248, -4608, 1536);

    wallswitch(m, {18944, -5120}, {19200, -5120}, {0, -1}, -512, SWITCH_A, CH_FLOORDOOR);
    const int fdoor = room(m, {{19328, -5632}, {20096, -5632}, {20096, -5120}, {19328, -5120}}, -16384,
                           -16384, T_TECH, T_PLATE, T_PLATE, 6);
    m.sectors[fdoor].tag_lo = FLOOR_DOOR;
    m.sectors[fdoor].tag_hi = CH_FLOORDOOR;
    // The room's panels are panned ten texels down so their lamps sit at eye height.
    for (int w = m.sectors[rot].first_wall; w < m.sectors[rot].first_wall + m.sectors[rot].wall_count; w++)
        if (m.walls[w].other_sector < 0) fixtexture(w, 0, 0, 0, 216);

    // The vault. Its north-east corner holds a balcony and, below it, a lift up to it.
    const int v = room(m,
                       {{{18688, -8704},
                         {20224, -8704},
                         {20480, -8704},
                         {20736, -8704},
                         {20736, -8192},
                         {21248, -8192},
                         {21248, -7168},
                         {21760, -7168},
                         {21760, -5632},
                         {20096, -5632},
                         {19328, -5632},
                         {18688, -5632}},
                        {{19968, -7424}, {20992, -7424}, {20992, -6400}, {19968, -6400}},
                        {{19200, -8192}, {19712, -8192}, {19712, -7680}, {19200, -7680}}},
                       -32768, -512, T_ROCK, T_STONE, SKY_NARROW, 2, 2);
    sky(m, v, SKY_NARROW);
    doorfaces(m, fdoor, T_HAZARD);
    // The faucet is set in the wall at floor height: a blocking masked portal onto a niche one
    // tile high, showing the middle half of the tile (panned a quarter across) at square texels.
    room(m, {{20224, -8832}, {20480, -8832}, {20480, -8704}, {20224, -8704}}, -8704, -512, T_CONCRETE,
         T_STONE, T_CONCRETE, 2);
    const int tap = wallalong(m, v, 20224, -8704, 20480, -8704);
    m.walls[tap].flags |= WALL_BLOCK | WALL_MASKED;
    m.walls[tap].tile = T_CONCRETE;
    m.walls[tap].mask_tile = FAUCET;
    tagwall(m, tap, FAUCET_TAG);
    fixtexture(tap, 4, 16, 16, 0);
    // Water a step down: its floor is translucent so the reflection drawn under it shows.
    const int water = room(m, {{19968, -7424}, {20992, -7424}, {20992, -6400}, {19968, -6400}}, -32768, -256,
                           T_ROCK, WATER, SKY_NARROW, 0);
    sky(m, water, SKY_NARROW);
    m.sectors[water].floor_flags = SURF_TRANSLUCENT;
    const int pad = room(m, {{19200, -8192}, {19712, -8192}, {19712, -7680}, {19200, -7680}}, -32768, -512,
                         T_ROCK, T_FIELD, SKY_NARROW, 0);
    sky(m, pad, SKY_NARROW);
    m.sectors[pad].tag_lo = WARP;
    m.sectors[pad].tag_hi = CH_WARP;
    // A monster keeps to its balcony (and the lift, when that stands up there): the drop to the
    // vault's floor is more than it will take.
    const int balcony =
        room(m, {{20736, -8704}, {21760, -8704}, {21760, -8192}, {21248, -8192}, {20736, -8192}}, -32768,
             -13312, T_ROCK, T_PLATE, SKY_NARROW, 4);
    sky(m, balcony, SKY_NARROW);
    // The lift: a floor door standing open at the vault's floor. Used, its floor closes up to
    // its ceiling, which is the balcony's height where it meets the lift's front (its first
    // wall) and leans up from there toward the balcony, so a rider has room to step off and the
    // lift comes to rest flush with the balcony. Used again it sinks back to the vault's floor.
    const int lift = room(m, {{21760, -7168}, {21248, -7168}, {21248, -8192}, {21760, -8192}}, -13312, -512,
                          T_HAZARD, T_PLATE, T_METAL, 6);
    m.sectors[lift].tag_lo = FLOOR_DOOR;
    m.sectors[lift].ceil_flags = SURF_SLOPED;
    m.sectors[lift].ceil_slope = -3072;
    for (int w = m.sectors[v].first_wall; w < m.sectors[v].first_wall + m.sectors[v].wall_count; w++) {
        if (m.walls[w].other_sector == balcony) m.walls[w].tile = T_CONCRETE;
        // The shaft's faces below the lift's floor are its own striped walls.
        if (m.walls[w].other_sector == lift) m.walls[w].flags |= WALL_BOTTOMSWAP;
    }
    monster(m, 21504, -8512, 512);
    item(m, 19072, -6144, HEALTH_LARGE);
    item(m, 21248, -6016, AMMO_G);
    item(m, 20992, -8448, HEALTH_MEDIUM);
}

} // namespace

const RouteStep nukeland_route[] = {
    {ROUTE_WALK, 2048, 2304, 0, 0, "into the hall"},
    {ROUTE_USE, 3200, 384, 3200, -64, "the closet's switch"},
    {ROUTE_LOOK, 2048, 640, 2048, -128, "the mirror"},
    {ROUTE_WALK, 1536, 2688, 0, 0, "back across the hall"},
    {ROUTE_WALK, 384, 3072, 0, 0, "to the closet door"},
    {ROUTE_WALK, -704, 3072, 0, 0, "the closet's stock"},
    {ROUTE_WALK, 1024, 3072, 0, 0, "out of the closet"},
    {ROUTE_WALK, 2048, 3712, 0, 0, "to the ramp"},
    {ROUTE_WALK, 2048, 5888, 0, 0, "up the ramp"},
    {ROUTE_WALK, 1024, 7168, 0, 0, "the loft"},
    {ROUTE_FLY, 3072, 7168, 0, 0, "flying in the loft"},
    {ROUTE_RUN, 2048, 4352, 0, 0, "running down the ramp"},
    {ROUTE_CROUCH, 2560, 3072, 0, 0, "crouching across the hall"},
    {ROUTE_JUMP, 3328, 2048, 0, 0, "a jump before the door"},
    {ROUTE_USE, 3712, 2048, 4224, 2048, "the ceiling door"},
    {ROUTE_USE, 4608, 2048, 4992, 2048, "the sliding door"},
    {ROUTE_USE, 5376, 2048, 5760, 2048, "the door with sliding edges"},
    {ROUTE_WALK, 6016, 2048, 0, 0, "the corridor's end"},
    {ROUTE_WALK, 6912, 2048, 0, 0, "the one-shot trigger"},
    {ROUTE_WALK, 7552, 2880, 0, 0, "the pit's edge"},
    {ROUTE_PLATFORM, 8960, 2816, 0, 0, "the moving platform"},
    {ROUTE_WADE, 9472, 768, 0, 0, "through the slime pool"},
    {ROUTE_WALK, 9728, 2048, 0, 0, "the entry trigger"},
    {ROUTE_USE, 9984, 2048, 10368, 2048, "the split door"},
    {ROUTE_BOARD, 12160, 2048, 10880, 2048, "aboard the train"},
    {ROUTE_RIDE, 0, 0, 0, 0, "the ride"},
    {ROUTE_WALK, 19840, 2048, 0, 0, "the east station"},
    {ROUTE_USE, 20224, 704, 20224, 256, "the swinging door"},
    {ROUTE_WALK, 20224, -1792, 0, 0, "past the door"},
    {ROUTE_WALK, 20224, -2304, 0, 0, "into the turning room"},
    {ROUTE_DAIS, 20480, -3584, 0, 0, "on the turning dais"},
    {ROUTE_USE, 19072, -4736, 19072, -5184, "the switch"},
    {ROUTE_WALK, 19712, -4864, 0, 0, "to the floor door"},
    {ROUTE_WALK, 19712, -6144, 0, 0, "into the vault"},
    {ROUTE_WADE, 20480, -6912, 0, 0, "through the water"},
    {ROUTE_LIFT, 21504, -7936, 21504, -8448, "up the lift"},
    {ROUTE_WALK, 20864, -8576, 0, 0, "onto the balcony"},
    {ROUTE_WALK, 19200, -6912, 0, 0, "down from the balcony"},
    {ROUTE_WARP, 19456, -7936, 0, 0, "the warp home"},
};
const int nukeland_route_steps = (int)(sizeof nukeland_route / sizeof nukeland_route[0]);

std::vector<uint8_t> makenukeland() {
    MapWriter m;
    fixed_textures.clear();
    hall(m);
    courtyard(m);
    railway(m);
    vault(m);
    squaretexels(m);
    // Door and switch faces show one whole tile across.
    for (Wall& w : m.walls)
        if (w.tile == T_DOOR || w.tile == T_WOODDOOR || w.tag_lo == SWITCH) w.repeat_x = 8;
    for (const FixedTexture& f : fixed_textures) {
        Wall& w = m.walls[f.wall];
        if (f.repeat_x) w.repeat_x = f.repeat_x;
        if (f.repeat_y) w.repeat_y = f.repeat_y;
        w.pan_x = f.pan_x, w.pan_y = f.pan_y;
    }
    // Arrows on the floor lead a newcomer along the way through: out of the hall east, into the
    // courtyard and across it to the split door, along the platform to the train, north from the
    // far station, through the turning room to the floor door, and across the vault to the warp.
    const struct {
        int32 x, y;
        int16 angle;
    } signs[] = {{2560, 2048, 0},     {6400, 2048, 0},      {8832, 2048, 0},      {10880, 2432, 0},
                 {19840, 1536, 1536}, {19712, -4352, 1536}, {19712, -6656, 1536}, {19456, -7424, 1536}};
    for (const auto& g : signs) sign(m, g.x, g.y, g.angle);
    mapsetstart(m, 1024, 2304, -EYE, 0);
    return mapbytes(m, 8);
}
