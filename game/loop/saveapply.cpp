// Putting a checked saved game in place of the game in play, and what a load sets up beyond
// the file's items.
#include <cstring>

#include "engine/render/render.h"
#include "game/loop/interp.h"
#include "game/loop/loop.h"
#include "game/loop/record.h"
#include "game/loop/saveload.h"
#include "game/player/player.h"
#include "game/sectors/animvalue.h"
#include "game/sectors/effects.h"
#include "platform/platform.h"

namespace {

// Values the file leaves out because the world gives them.
void derivecounts() {
    for (int d = 0; d < swing_door_count; d++) {
        SwingDoor& door = swing_doors[d];
        door.point_count =
            (int16)saveleafpoints(sectors, num_sectors, walls, num_walls, door.sector, door.walls);
    }
    for (int r = 0; r < rotator_count; r++) rotators[r].point_count = sectors[rotators[r].sector].wall_count;
}

// Nothing interpolates from where things stood before the load. The values registered when the
// map was prepared stay registered (the map is the same), and every running animation's value
// is registered again, as starting it did.
void interpolationreset() {
    interp_count = interp_permanent;
    for (int i = 0; i < interp_count; i++)
        interp_values[i].previous = interp_values[i].saved = *interp_values[i].target;
    for (int a = 0; a < animation_count; a++) interpadd(animations[a].target);
    for (int i = 0; i < SPRITE_LIMIT; i++) sprite_prev[i] = {sprites[i].x, sprites[i].y, sprites[i].z};
    for (Player& pl : players) {
        pl.prev_x = pl.x, pl.prev_y = pl.y, pl.prev_z = pl.z;
        pl.prev_horizon = pl.horizon, pl.prev_zoom = pl.zoom, pl.prev_angle = pl.angle;
    }
}

} // namespace

void saveapply(const SaveImage& img) {
    const int32 old_brightness = brightness;
    for (int i = 1; i <= STATE_ITEMS; i++) statescatter(i, img.count[i], saveitem(img, i));
    statelocalscatter();
    derivecounts();
    // The tick count staggers the actors; it and the game clock start together and step
    // together (3 clock units a tick), so the clock gives it back.
    tick_count = game_clock / 3;
    // The timer resumes from the saved game's clock.
    clockticks = sample_clock = last_sample_clock = game_clock;
    interpolationreset();
    const Player& me = players[my_player];
    predict = PredictState{me.x, me.y, me.z, me.vel_z, me.horizon, me.angle, me.sector};
    predict_done = fifo_done;
    // The recording holds the game from the start of the map; what follows a load is another game.
    record_enabled = 0;
    for (int32 p = connect_head; p >= 0; p = connect_next[p]) playerinit(p);
    if (brightness != old_brightness) applybrightness(brightness, nullptr, PALETTE_ALL);
}
