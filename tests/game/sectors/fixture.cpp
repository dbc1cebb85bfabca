// Scene helpers for the sector effect tests.
#include <unistd.h>

#include "tests/game/sectors/fixture.h"

#include <gtest/gtest.h>

#include "engine/geometry/clip.h"
#include "engine/geometry/geometry.h"
#include "engine/world/world.h"
#include "game/sectors/effects.h"
#include "game/loop/loop.h"
#include "game/start/mapprepare.h"
#include "game/player/player.h"
#include "net/net.h"

// Builds small maps, loads them as a one-player game and steps that game tick by tick. Corners run
// (x1, y1), (x2, y1), (x2, y2), (x1, y2), and since a wall is looked up by its starting point, the
// last one runs back to the first corner. The map lookup serves before scenestart, the world
// lookup after it; placing the player and ticking also need scenestart first.
std::vector<MapPoint> rect(int32 x1, int32 y1, int32 x2, int32 y2) {
    return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

int room(MapWriter& m, int32 x1, int32 y1, int32 x2, int32 y2, int32 ceil_z, int32 floor_z) {
    return mapaddsector(m, rect(x1, y1, x2, y2), ceil_z, floor_z);
}

int wallat(const MapWriter& m, int s, int32 x, int32 y) {
    const Sector& sec = m.sectors[(size_t)s];
    for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++)
        if (m.walls[(size_t)w].x == x && m.walls[(size_t)w].y == y) return w;
    return -1;
}

int worldwallat(int s, int32 x, int32 y) {
    const Sector& sec = sectors[s];
    for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++)
        if (walls[w].x == x && walls[w].y == y) return w;
    return -1;
}

void scenestart(MapWriter& m, const std::string& name) {
    // Per-process names: ctest runs the cases of one suite in parallel processes.
    const std::string path = testing::TempDir() + std::to_string(getpid()) + "_" + name;
    // A failed write leaves only this function, so the calling test carries on without a prepared
    // world.
    ASSERT_EQ(mapwrite(m, path, 7), 0);
    connect_head = 0;
    // The -1 ends the player list after player 0.
    connect_next[0] = -1;
    my_player = 0;
    player_count = 1;
    mapprepare(path.c_str());
    playerinit(0);
}

void playerplace(int32 x, int32 y) {
    Player& pl = players[0];
    // Old and new positions are set alike, so the jump doesn't look like movement.
    pl.x = pl.prev_x = x;
    pl.y = pl.prev_y = y;
    findsector(x, y, &pl.sector);
    pl.prev_sector = pl.sector;
    // Height grows downward: over a floor at 0 the eye is at -8192 and the body at 0. Outside
    // every sector the old height stays.
    if (pl.sector >= 0) pl.z = pl.prev_z = floorzat(pl.sector, x, y) - 8192;
    if (pl.body >= 0) spritesetpos(pl.body, x, y, pl.z + 8192);
}

void scenetick(const InputPacket& in) {
    // The packet must be in place before fifopush queues the input.
    latest_input[my_player] = in;
    fifopush();
    while (tickready()) tickadvance();
}

void sceneticks(int n, const InputPacket& in) {
    for (int i = 0; i < n; i++) scenetick(in);
}

InputPacket walkforward() {
    InputPacket in{};
    in.move_fwd = 127;
    return in;
}

uint64 geometryhash() {
    uint64 h = 1469598103934665603ull;
    auto add = [&h](const void* p, size_t n) {
        const uint8* b = static_cast<const uint8*>(p);
        // Multiplying after each byte makes the result depend on byte order as well as content.
        for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 1099511628211ull;
    };
    add(sectors, sizeof(Sector) * (size_t)num_sectors);
    add(walls, sizeof(Wall) * (size_t)num_walls);
    return h;
}
