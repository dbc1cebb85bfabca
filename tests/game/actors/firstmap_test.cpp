// The generated first map played along the monster route: its dormant monsters wake when the
// player walks into the courtyard, and shoot at it. Guards the route the determinism check
// relies on to have actors in play.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/resource/file.h"
#include "engine/resource/tiles.h"
#include "engine/start/engine.h"
#include "game/actors/actor.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "game/loop/record.h"
#include "game/start/mapprepare.h"

namespace {

TEST(FirstMap, TheMonsterRouteWakesTheMonstersAndTheyShoot) {
    const std::string data = KOLTA_DATA_DIR;
    if (!std::filesystem::exists(data + "/stuff.dat")) GTEST_SKIP() << "no generated data";
    grpinit((data + "/stuff.dat").c_str());
    ASSERT_EQ(tablesload(), 0);
    loadpics("tiles000.art", 1048576);
    connect_head = 0;
    connect_next[0] = -1;
    player_count = 1;
    my_player = 0;
    mapprepare("nukeland.map");
    playerinit(0);
    InputPacket* route = nullptr;
    int32 count = 0;
    ASSERT_EQ(scriptload(KOLTA_SOURCE_DIR "/tests/game/actors/nukeland_route.txt", &route, &count), 0);
    int woke = -1, shot = -1;
    for (int32 t = 0; t < count && shot < 0; t++) {
        latest_input[0] = route[t];
        fifopush();
        tickadvance();
        if (woke < 0 && status_sprite_head[STAT_AWAKE] >= 0) woke = t;
        for (int i = status_sprite_head[STAT_PROJECTILE]; i >= 0; i = next_in_status[i]) {
            const int o = sprites[i].owner;
            if (o >= 0 && o < PLAYER_OWNER_BASE && sprites[o].tile == TILE_MONSTER) shot = t;
        }
    }
    std::free(route);
    EXPECT_GE(woke, 0) << "no monster woke along the route";
    EXPECT_GE(shot, 0) << "no monster shot along the route";
}

} // namespace
