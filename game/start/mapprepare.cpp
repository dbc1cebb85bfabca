// Map preparation: resets the game state, loads the map and its companion file, puts the
// players at the start, builds the effect tables and marks what the first player can reach.
#include "game/start/mapprepare.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/geometry/geometry.h"
#include "engine/script/maphack.h"
#include "engine/start/mapload.h"
#include "game/loop/input.h"
#include "game/loop/interp.h"
#include "game/loop/loop.h"
#include "game/netgame/netgame.h"
#include "game/player/player.h"
#include "game/sectors/animvalue.h"
#include "game/sectors/effects.h"
#include "game/start/gamemain.h"
#include "game/view/view.h"
#include "platform/platform.h"

void markreachable(int16 start) {
    if (start < 0 || start >= num_sectors) return;
    std::vector<int16> todo{start};
    seenset(sector_seen, start);
    while (!todo.empty()) {
        const Sector& sec = sectors[todo.back()];
        todo.pop_back();
        for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count && w < num_walls; w++) {
            const int16 n = walls[w].other_sector;
            if (n >= 0 && n < num_sectors && !seenget(sector_seen, n)) {
                seenset(sector_seen, n);
                todo.push_back(n);
            }
        }
    }
}

void maphackname(const char* name, char* out, int size) {
    if (size <= 0) return;
    std::snprintf(out, (size_t)size, "%s", name);
    char* dot = std::strrchr(out, '.');
    const char* slash = std::strrchr(out, '/');
    if (dot && slash && dot < slash) dot = nullptr;
    const size_t stem = dot ? (size_t)(dot - out) : std::strlen(out);
    if (stem + 5 > (size_t)size) return; // no room for the extension: leave the name as it is
    std::memcpy(out + stem, ".mhk", 5);
}

void mapprepare(const char* name) {
    netmessagereset(); // the typed chat line, the typing flag and the message line
    random_seed = 17;
    animvaluesreset();
    selected_weapon = 0;
    keypad_weapon = 0;
    char buf[MAP_NAME_SIZE];
    std::snprintf(buf, sizeof(buf), "%s", name);
    int32 x = 0, y = 0, z = 0;
    int16 angle = 0, sector = -1;
    if (maploadfile(buf, 0, &x, &y, &z, &angle, &sector) < 0) {
        gameshutdown();
        fatalerror("Board not found\n");
        return;
    }
    char hack[MAP_NAME_SIZE + 8];
    maphackname(name, hack, (int)sizeof(hack));
    maphacksload(hack);
    viewrelayout();
    playersreset(x, y, z, angle, sector);
    loopreset();
    syncringsreset();
    effectsscan();
    for (int i = 0; i < SPRITE_LIMIT; i++) sprite_prev[i] = {sprites[i].x, sprites[i].y, sprites[i].z};
    markreachable(players[connect_head >= 0 && connect_head < PLAYER_LIMIT ? connect_head : 0].sector);
}
