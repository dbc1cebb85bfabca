// The game on the test worlds: preparation, players and the tick driver.
#include "tests/common/play.h"

#include <gtest/gtest.h>

#include "engine/geometry/clip.h"
#include "engine/geometry/geometry.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "game/start/mapprepare.h"
#include "net/net.h"

void gamesingle() {
    connect_head = 0;
    connect_next[0] = -1;
    my_player = 0;
    player_count = 1;
}

// The lookup tables and the connection list are set up before the map is prepared, and player 0 is
// created last, once there is a world to stand in.
void gameprepare(const std::string& path) {
    worldtables();
    gamesingle();
    mapprepare(path.c_str());
    playerinit(0);
}

// A failed write ends only this function, because a fatal assertion merely returns; the calling
// test runs on without the new map.
void gamestart(const MapWriter& m, const std::string& name) {
    const std::string path = worldwrite(m, name, 7);
    ASSERT_FALSE(path.empty()) << name;
    gameprepare(path);
}

// The list must hold at least one player, since at[0] places the local one. Three players give
// connect_next the values 1, 2, -1.
void playersstart(const std::vector<PlayerAt>& at) {
    spritelistsreset();
    player_count = (int32)at.size();
    my_player = 0;
    connect_head = 0;
    for (int p = 0; p < (int)at.size(); p++) connect_next[p] = p + 1 < (int)at.size() ? p + 1 : -1;
    int16 s = 0;
    findsector(at[0].x, at[0].y, &s);
    playersreset(at[0].x, at[0].y, floorzat(s, at[0].x, at[0].y) - 8192, at[0].angle, s);
    for (int p = 1; p < (int)at.size(); p++) {
        Player& pl = players[p];
        int16 q = s;
        findsector(at[p].x, at[p].y, &q);
        pl.x = pl.prev_x = at[p].x, pl.y = pl.prev_y = at[p].y, pl.sector = pl.prev_sector = q;
        pl.z = pl.prev_z = floorzat(q, pl.x, pl.y) - 8192;
        pl.angle = pl.prev_angle = at[p].angle;
    }
    loopreset();
    random_seed = 17;
    // Runs after every position and sector is set and the random seed is fixed, so a repeated
    // start begins from the same state.
    for (int p = 0; p < (int)at.size(); p++) playerinit(p);
}

void playerplace(int32 x, int32 y) {
    Player& pl = players[0];
    pl.x = pl.prev_x = x;
    pl.y = pl.prev_y = y;
    findsector(x, y, &pl.sector);
    pl.prev_sector = pl.sector;
    // Negative z is up: on a floor at 0 the eye goes to -8192 and the body below to 0. With no
    // sector found, the old height stays.
    if (pl.sector >= 0) pl.z = pl.prev_z = floorzat(pl.sector, x, y) - 8192;
    if (pl.body >= 0) spritesetpos(pl.body, x, y, pl.z + 8192);
}

void sceneticks(int n, const InputPacket& in) {
    for (int t = 0; t < n; t++) {
        // One push per tick advanced, so the loop adds a single packet per player for each tick.
        latest_input[0] = in;
        for (int p = 1; p < player_count; p++) latest_input[p] = InputPacket{};
        fifopush();
        tickadvance();
    }
}

InputPacket walkforward() {
    InputPacket in{};
    in.move_fwd = 127;
    return in;
}
