// The first map in play for the saved-game tests.
#include "tests/game/loop/savefixture.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "engine/resource/file.h"
#include "engine/resource/tiles.h"
#include "engine/start/engine.h"
#include "engine/world/tables.h"
#include "game/actors/actor.h"
#include "game/loop/loop.h"
#include "game/loop/record.h"
#include "game/loop/savestate.h"
#include "game/player/player.h"
#include "game/sectors/animvalue.h"
#include "game/sectors/effects.h"
#include "game/start/gamemain.h"
#include "game/start/mapprepare.h"
#include "net/net.h"

// Brings the game to a repeatable moment for the saved-game tests. The data is opened once per
// process and the working directory moved to a scratch one; after that a map can be prepared, and
// the recorded route is fed to it through the FIFO, one packet a tick, until a wanted tick. The
// result of opening is kept, a failure too, so it is not tried again. Preparing must come before
// playing, and both act on the game's global state.
bool savefixtureopen() {
    static const bool ok = [] {
        const std::string data = KOLTA_DATA_DIR;
        if (!std::filesystem::exists(data + "/stuff.dat")) return false;
        grpinit((data + "/stuff.dat").c_str());
        if (tablesload() != 0) return false;
        paletteload();
        if (!palette_loaded || loadpics("tiles000.art", 1048576) != 0) return false;
        const std::string dir =
            std::filesystem::temp_directory_path().string() + "/kolta_saves_" + std::to_string(getpid());
        std::filesystem::create_directories(dir);
        // Changes the directory for the whole process, so relative file names used from here on
        // land in the scratch directory.
        std::filesystem::current_path(dir);
        return true;
    }();
    return ok;
}

const std::vector<InputPacket>& saveroute() {
    static const std::vector<InputPacket> route = [] {
        InputPacket* p = nullptr;
        int32 n = 0;
        std::vector<InputPacket> r;
        // If the script can't be loaded the route stays empty. The search for a tick in mid-action
        // then finds none and returns -1.
        if (scriptload(KOLTA_SOURCE_DIR "/tests/game/loop/nukeland_save_route.txt", &p, &n) == 0)
            r.assign(p, p + n);
        std::free(p);
        return r;
    }();
    return route;
}

void saveprepare(const char* map) {
    netsetplayers(1, 0);
    multiplayer = 0;
    std::snprintf(map_name, sizeof(map_name), "%s", map);
    mapprepare(map);
    playerinit(0);
    view_player = 0;
    // Scratch of the last nearby-tag search, which map preparation leaves as it was.
    near_sector = near_wall = near_sprite = -1;
    near_distance = 0;
    // Input left over from an earlier game would reach the first packets, and two runs of the same
    // route could then differ.
    local_acc = InputAccumulators{};
    mouse_buttons_prev = 0;
    last_sent_local = InputPacket{};
    for (InputPacket& p : last_sent) p = InputPacket{};
    recorded_ticks = 0;
    // Switched on again here because loading a save turns recording off.
    record_enabled = 1;
}

void saveplay(int32 to) {
    const std::vector<InputPacket>& route = saveroute();
    while (tick_count < to) {
        // The packet is chosen by the tick number, not by a separate position. Play can thus be
        // split over several calls, or resumed after a load has moved the tick back, and each tick
        // still gets the same input. Past the route's end the player gets empty packets.
        latest_input[0] =
            tick_count >= 0 && tick_count < (int32)route.size() ? route[tick_count] : InputPacket{};
        fifopush();
        tickadvance();
    }
}

std::string midactionmissing() {
    std::string missing;
    bool doors = animation_count > 0;
    for (int i = 0; i < swing_door_count; i++) doors = doors || swing_doors[i].velocity != 0;
    if (!doors) missing += " doors";
    bool train = false;
    // A speed of 2 or less either way counts as a standing train.
    for (int i = 0; i < train_count; i++) train = train || std::abs(trains[i].velocity) > 2;
    if (!train) missing += " train";
    if (platform_count == 0) missing += " platform";
    if (status_sprite_head[STAT_AWAKE] < 0) missing += " monsters";
    if (status_sprite_head[STAT_PROJECTILE] < 0) missing += " projectiles";
    return missing;
}

int32 midactiontick() {
    saveprepare("nukeland.map");
    const int32 n = (int32)saveroute().size();
    for (int32 t = 0; t < n; t++) {
        // Looks before playing, so on return the game stands at tick t itself with packet t not
        // yet used.
        if (midactionmissing().empty()) return t;
        saveplay(t + 1);
    }
    return -1;
}

std::vector<std::vector<uint8>> saveitems() {
    statelocalgather();
    // One entry more than there are items, so the index is the item number; entry 0 stays empty.
    std::vector<std::vector<uint8>> items(STATE_ITEMS + 1);
    for (int i = 1; i <= STATE_ITEMS; i++) {
        const int32 n = statecount(i);
        items[i].resize((size_t)state_blocks[i].size * (size_t)n);
        stategather(i, n, items[i].data());
    }
    return items;
}
