// Fuzz target: the whole saved-game reader on any bytes from memory, decoding every stream and
// checking the world and every table; a file it accepts for the game in play is loaded and played
// for a few ticks, then the game goes back to where it was for the next input.
#include <cstdio>

#include "fuzz/common/scratch.h"
#include "fuzz/saves/saveworld.h"
#include "game/loop/saveload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SaveImage pristine;
    static const bool ready = [] {
        if (!std::freopen("/dev/null", "w", stdout)) return false;
        if (!saveworld::prepare(fuzzscratch("saves") + "/saveworld.map")) return false;
        std::vector<uint8> bytes;
        savebuild(bytes);
        SaveFault fault{};
        return saveread(bytes.data(), (int64)bytes.size(), pristine, fault) == 0;
    }();
    if (!ready) std::abort();
    static SaveImage img;
    SaveFault fault{};
    if (saveread(data, (int64)size, img, fault) == 0 && savematches(img, fault) == 0) {
        saveapply(img);
        for (int t = 0; t < 4; t++) saveworld::tick(InputPacket{(int8)(t * 9), 0, 24, 0, IP_USE | IP_FIRE});
        saveapply(pristine);
    }
    return 0;
}
