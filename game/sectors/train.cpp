// Trains (sector tag 15): the car sectors inside the train sector's bounding box, the train
// sector's inner points and the riders move along x toward the goal stop, accelerating and
// braking; at each stop the train waits and triggers its tag_hi, then heads for the next stop.
#include <cstdlib>

#include "engine/geometry/clip.h"
#include "game/sectors/effects.h"
#include "game/player/player.h"

namespace {

bool insidebox(const Train& t, int32 x, int32 y) {
    return x > t.box_x1 && x < t.box_x2 && y > t.box_y1 && y < t.box_y2;
}

void movetrain(Train& t, int32 v) {
    const Sector& ts = sectors[t.sectors[0]];
    for (int w = ts.first_wall; w < ts.first_wall + ts.wall_count; w++)
        if (insidebox(t, walls[w].x, walls[w].y)) walls[w].x = wrapadd(walls[w].x, v);
    for (int k = 1; k < t.sector_count; k++) {
        const int16 s = t.sectors[k];
        const Sector& cs = sectors[s];
        for (int w = cs.first_wall; w < cs.first_wall + cs.wall_count; w++)
            walls[w].x = wrapadd(walls[w].x, v);
        for (int i = sector_sprite_head[s]; i >= 0; i = next_in_sector[i])
            sprites[i].x = wrapadd(sprites[i].x, v);
    }
    for (int p = connect_head; p >= 0 && p < PLAYER_LIMIT; p = connect_next[p]) {
        Player& pl = players[p];
        if (!insidebox(t, pl.x, pl.y) || pl.sector < 0 || pl.sector >= num_sectors) continue;
        if (pl.sector == t.sectors[0] || sectors[pl.sector].floor_z == ts.floor_z) continue;
        pl.x = wrapadd(pl.x, v);
        if (pl.body >= 0) spritesetpos(pl.body, pl.x, pl.y, sprites[pl.body].z);
    }
    t.position = wrapadd(t.position, v);
}

} // namespace

void trainsadvance() {
    for (int i = 0; i < train_count; i++) {
        Train& t = trains[i];
        if (std::abs(t.velocity) > 2) movetrain(t, t.velocity);
        const int64 diff = (int64)t.stops[t.goal] - t.position;
        if (diff > 0) {
            if (diff <= 4096)
                t.velocity = (int32)(diff >> 4) + 1;
            else if (t.velocity < 256)
                t.velocity++;
        } else if (diff < 0) {
            if (diff >= -4096)
                t.velocity = (int32)(diff >> 4) - 1;
            else if (t.velocity >= -255)
                t.velocity--;
        }
        if (std::abs(t.velocity) > 2 || std::llabs(diff) >= 2048) continue;
        if (t.wait == TRAIN_WAIT || (t.wait >= 120 && t.wait <= 122))
            activatetag(sectors[t.sectors[0]].tag_hi);
        t.wait -= 3;
        if (t.wait >= 0) continue;
        t.wait = TRAIN_WAIT;
        // A train with a single stop stays there.
        if (t.stop_count < 2) continue;
        t.goal += t.velocity < 0 ? -1 : 1;
        if (t.goal < 0) {
            t.goal = 1;
            t.velocity = 1;
        } else if (t.goal >= t.stop_count) {
            t.goal = t.stop_count - 2;
            t.velocity = -1;
        }
    }
}
