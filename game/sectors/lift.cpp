// Moving platforms (sector tag 12): the sector slides about inside its outer sector, bouncing
// off the outer sector's bounds, while its floor bobs; players on it ride along.
#include "engine/geometry/clip.h"
#include "engine/geometry/geometry.h"
#include "engine/world/tables.h"
#include "game/sectors/effects.h"
#include "game/loop/loop.h"
#include "game/player/player.h"

// Moves each platform one step per call: the bounds settle the direction first, then the walls,
// the floor and the riders all use that same step. The bounds apply to the first wall's point,
// which stands for the whole sector.
void platformsadvance() {
    for (int i = 0; i < platform_count; i++) {
        Platform& pf = platforms[i];
        Sector& sec = sectors[pf.sector];
        const Wall& first = walls[sec.first_wall];
        // With low_x 1000 and the point at 1008, a step of -16 would reach 992, so it turns to 16
        // and the point goes to 1024.
        if ((int64)first.x + pf.step_x < pf.low_x) pf.step_x = 16;
        if ((int64)first.y + pf.step_y < pf.low_y) pf.step_y = 16;
        if ((int64)first.x + pf.step_x > pf.high_x) pf.step_x = -16;
        if ((int64)first.y + pf.step_y > pf.high_y) pf.step_y = -16;
        const int32 dx = pf.step_x, dy = pf.step_y;
        for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++)
            vertexmove((int16)w, wrapadd(walls[w].x, dx), wrapadd(walls[w].y, dy));
        // Taken from base_z rather than the current floor, so the bobbing never drifts; one cycle
        // lasts 128 clock units.
        sec.floor_z = wrapadd(pf.base_z, sine_table[(game_clock & 127) * 16] >> 3);
        for (int p = connect_head; p >= 0 && p < PLAYER_LIMIT; p = connect_next[p]) {
            Player& pl = players[p];
            if (pl.sector != pf.sector) continue;
            pl.x = wrapadd(pl.x, dx);
            pl.y = wrapadd(pl.y, dy);
            // The local player's predicted position shifts equally, to stay level with the real
            // one.
            if (p == my_player) {
                predict.x = wrapadd(predict.x, dx);
                predict.y = wrapadd(predict.y, dy);
            }
            if (pl.body >= 0) spritesetpos(pl.body, pl.x, pl.y, sprites[pl.body].z);
        }
    }
}
