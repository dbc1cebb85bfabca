// Fuzz target: any map the loader accepts, prepared for play with its tags taken at their
// word; every door and tag is worked and the effects run for a while, frames interpolated.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "fuzz/common/scratch.h"
#include "engine/start/mapload.h"
#include "game/sectors/animvalue.h"
#include "game/sectors/effects.h"
#include "game/loop/loop.h"
#include "game/start/mapprepare.h"
#include "game/player/player.h"
#include "net/net.h"
#include "tests/common/tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzzscratch("sectors") + "/in.map";
    static bool quiet = (std::freopen("/dev/null", "w", stdout), true);
    (void)quiet;
    worldtables();
    fuzzwrite(path, data, size);
    std::string name = path;
    int32 x, y, z;
    int16 angle, start;
    // A map that cannot load ends the game; only maps that load are prepared.
    if (maploadfile(name.data(), 0, &x, &y, &z, &angle, &start) == 0) {
        connect_head = 0;
        connect_next[0] = -1;
        my_player = 0;
        player_count = 1;
        mapprepare(path.c_str());
        playerinit(0);
        for (int s = 0; s < num_sectors; s++) {
            sectoractivate(s);
            activatetag(sectors[s].tag_hi);
        }
        for (int t = 0; t < 96; t++) {
            interpsaveprevious();
            game_clock += 3;
            animatevalues();
            sectoreffects();
            if (t == 40)
                for (int s = 0; s < num_sectors; s++) sectoractivate(s);
            interpapply(t * 683);
            interprestore();
        }
    }
    std::remove(path.c_str());
    return 0;
}
