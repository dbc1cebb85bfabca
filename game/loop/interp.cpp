// Previous positions of players and sprites between ticks, and the view drawn between them.
#include "game/loop/interp.h"

#include <algorithm>

#include "engine/render/render.h"
#include "game/start/gamemain.h"
#include "game/loop/loop.h"
#include "game/player/player.h"

SpritePrevious sprite_prev[SPRITE_LIMIT];
// Matches how often each status list's sprites move.
const int8 status_interp_mask[13] = {-1, 0, -1, 0, 0, 0, 1, 3, 0, 3, 15, -1, -1};

void interpsavesprites(int32 tick) {
    for (int list = 12; list >= 0; list--) {
        const int32 m = status_interp_mask[list];
        if (m < 0) continue;
        for (int i = status_sprite_head[list]; i >= 0; i = next_in_status[i])
            if ((((uint32)tick - (uint32)i) & (uint32)m) == 0)
                sprite_prev[i] = {sprites[i].x, sprites[i].y, sprites[i].z};
    }
}

int32 interpangle(int16 prev, int16 cur, int32 fraction) {
    const int32 d = ((cur - prev + 1024) & 2047) - 1024;
    return (prev + ((d * fraction) >> 16)) & 2047;
}

void interpdrawview(int viewer, int32 fraction) {
    if (mode_ready != MODE_READY || viewer < 0 || viewer >= PLAYER_LIMIT) return;
    fraction = std::clamp(fraction, 0, 65536);
    const Player& pl = players[viewer];
    int32 x, y, z, horizon, angle;
    int16 sector = pl.sector;
    if (viewer == my_player && predicting()) {
        x = predict.x, y = predict.y, z = predict.z, horizon = predict.horizon, angle = predict.angle;
        sector = predict.sector;
    } else {
        x = interpvalue(pl.prev_x, pl.x, fraction);
        y = interpvalue(pl.prev_y, pl.y, fraction);
        z = interpvalue(pl.prev_z, pl.z, fraction);
        horizon = interpvalue(pl.prev_horizon, pl.horizon, fraction);
        angle = interpangle(pl.prev_angle, pl.angle, fraction);
    }
    if (sector < 0 || sector >= num_sectors) {
        fillscreen(0);
    } else {
        renderscene(x, y, z, angle, horizon, sector);
        rendermasks();
    }
    presentframe();
}
