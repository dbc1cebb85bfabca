// Headless actor scenes: world, players, actors and the tick driver.
#include "tests/game/actors/scene.h"

#include <cstring>

#include "engine/geometry/geometry.h"
#include "engine/resource/tiles.h"
#include "game/actors/actor.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "platform/platform.h"
#include "tests/engine/rays/rayworld.h"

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

void scenestart(const MapWriter& m, const std::vector<ScenePlayer>& ps) {
    std::memset(key_down, 0, sizeof(key_down));
    scenetiles();
    worldload(m);
    spritelistsreset(); // the scenes place their own sprites
    std::memset(sector_seen, 0, sizeof(sector_seen));
    local_acc = InputAccumulators{};
    player_count = (int32)ps.size();
    my_player = 0;
    connect_head = 0;
    for (int p = 0; p < (int)ps.size(); p++) connect_next[p] = p + 1 < (int)ps.size() ? p + 1 : -1;
    int16 s = 0;
    findsector(ps[0].x, ps[0].y, &s);
    playersreset(ps[0].x, ps[0].y, floorzat(s, ps[0].x, ps[0].y) - 8192, ps[0].angle, s);
    for (int p = 1; p < (int)ps.size(); p++) {
        Player& pl = players[p];
        int16 q = s;
        findsector(ps[p].x, ps[p].y, &q);
        pl.x = pl.prev_x = ps[p].x, pl.y = pl.prev_y = ps[p].y, pl.sector = pl.prev_sector = q;
        pl.z = pl.prev_z = floorzat(q, pl.x, pl.y) - 8192;
        pl.angle = pl.prev_angle = ps[p].angle;
    }
    loopreset();
    random_seed = 17;
    for (int p = 0; p < (int)ps.size(); p++) playerinit(p);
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
    m.z -= tile_height[TILE_MONSTER] * m.repeat_y * 2;
    m.flags = SPR_CENTERED | SPR_BLOCK | SPR_STOPRAYS;
    m.clip_radius = (uint8)((tile_width[TILE_MONSTER] * m.repeat_x) >> 7);
    m.angle = angle;
    m.tag_extra = angle;
    m.tag_lo = (int16)(m.repeat_x * m.repeat_y / 32);
    return i;
}

void scenerun(int ticks, InputPacket in) {
    for (int t = 0; t < ticks; t++) {
        latest_input[0] = in;
        for (int p = 1; p < player_count; p++) latest_input[p] = InputPacket{};
        fifopush();
        tickadvance();
    }
}

std::vector<int> scenelist(int16 status) {
    std::vector<int> out;
    for (int i = status_sprite_head[status]; i >= 0; i = next_in_status[i]) out.push_back(i);
    return out;
}
