// Headless actor scenes: tiles, world, players and actors.
#include "tests/game/actors/scene.h"

#include <cstring>

#include "engine/geometry/geometry.h"
#include "engine/resource/tiles.h"
#include "game/actors/actor.h"
#include "game/player/player.h"
#include "platform/platform.h"

// Sets up a small playable world without a display and fills it with sprites. Starting a scene
// zeroes the held keys, gives the art its sizes, loads the map and then puts the players in, so it
// has to come before any sprite is placed. Sprites are spawned on the floor of their sector, and
// monsters build on that. Everything lives in the engine's global tables, and the returned numbers
// index the sprite table.
void scenetiles() {
    const struct {
        int16 tile, w, h;
    } sizes[] = {
        {TILE_DEAD_MONSTER, 32, 16}, {TILE_DEBRIS, 16, 16}, {TILE_SHOT, 8, 8},      {TILE_BOMB, 8, 8},
        {TILE_EXPLOSION, 32, 32},    {TILE_SPLASH, 32, 16}, {TILE_MONSTER, 32, 32}, {TILE_POD, 32, 32},
        {TILE_CREATURE, 32, 32},     {120, 32, 40},         {TILE_HOMING, 8, 8},    {TILE_HEAVY, 8, 8},
        {TILE_BUMPER, 32, 32},       {76, 16, 16}};
    for (const auto& s : sizes) {
        tile_width[s.tile] = s.w;
        tile_height[s.tile] = s.h;
        tile_anim[s.tile] = 0;
    }
}

void scenestart(const MapWriter& m, const std::vector<PlayerAt>& ps) {
    std::memset(key_down, 0, sizeof(key_down));
    scenetiles();
    worldload(m);
    std::memset(sector_seen, 0, sizeof(sector_seen));
    local_acc = InputAccumulators{};
    playersstart(ps); // the scenes place their own sprites
}

int scenesprite(int32 x, int32 y, int16 tile, int16 status) {
    int16 s = 0;
    findsector(x, y, &s);
    const int i = spawnsprite(s, status, x, y, floorzat(s, x, y));
    Sprite& sp = sprites[i];
    sp.tile = tile;
    sp.repeat_x = sp.repeat_y = 64;
    sp.clip_radius = 32;
    sp.owner = -1;
    return i;
}

int scenemonster(int32 x, int32 y, int16 angle, int16 status) {
    const int i = scenesprite(x, y, TILE_MONSTER, status);
    Sprite& m = sprites[i];
    // Lifts the monster off the floor by 32 * 64 * 2 = 4096, since smaller z is higher and it is
    // drawn centred.
    m.z -= tile_height[TILE_MONSTER] * m.repeat_y * 2;
    m.flags = SPR_CENTERED | SPR_BLOCK | SPR_STOPRAYS;
    m.clip_radius = (uint8)((tile_width[TILE_MONSTER] * m.repeat_x) >> 7);
    m.angle = angle;
    m.tag_extra = angle;
    // At repeat 64 this gives 64 * 64 / 32 = 128 health; a changed repeat changes it.
    m.tag_lo = (int16)(m.repeat_x * m.repeat_y / 32);
    return i;
}

std::vector<int> scenelist(int16 status) {
    std::vector<int> out;
    // Copies the indices in list order, so a caller can move sprites between lists while looping
    // over the result.
    for (int i = status_sprite_head[status]; i >= 0; i = next_in_status[i]) out.push_back(i);
    return out;
}
