// The generator's walk through nukeland: the freshly written group file is opened as the game
// opens its data, the walker plays the route, and its packets become "nukeland.rec".
#include "tools/gen/walk/walkrecord.h"

#include <cstdio>

#include "engine/resource/file.h"
#include "engine/resource/tiles.h"
#include "engine/start/engine.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "game/start/mapprepare.h"
#include "tools/gen/walk/walker.h"

std::vector<uint8_t> makewalkrecording(const char* group) {
    if (grpinit(group) < 0) return {};
    // The lookup tables and the tiles the game makes at its start: moves, shots and sizes
    // depend on them.
    if (tablesload() != 0 || loadpics("tiles000.art", 1048576) != 0 || !tileallocpermanent(34, 128, 128)) {
        grpshutdown();
        return {};
    }
    if (tileallocpermanent(9215, 64, 64)) {
        tilecopypiece(48, 0, 0, 64, 64, 9215, 0, 0);
        tilecopypiece(105, 0, 0, 64, 64, 9215, 0, 0);
    }
    connect_head = 0;
    connect_next[0] = -1;
    player_count = 1;
    my_player = 0;
    mapprepare("nukeland.map");
    playerinit(0);
    Walker w;
    const int done = w.walkall();
    if (done < nukeland_route_steps)
        std::fprintf(
            stderr,
            "koltagen: the walk through nukeland stopped at step %d (\"%s\"); the recording ends there\n",
            done, nukeland_route[done].what);
    grpshutdown();
    return walkrecording(w);
}
