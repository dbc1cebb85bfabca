// Writes the saved-game fuzz corpus: saves of the fuzz target's game at its start, with its doors
// moving, and later with the player walked about and shooting.
#include <cstdio>
#include <string>

#include "fuzz/common/seedfile.h"
#include "fuzz/saves/saveworld.h"
#include "game/loop/saveload.h"
#include "game/sectors/effects.h"

namespace {

int writeseed(const std::string& path) {
    std::vector<uint8> bytes;
    savebuild(bytes);
    return seedwrite(path, bytes.data(), bytes.size());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seeds_saves DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    if (!saveworld::prepare(dir + "/saveworld.map")) return 1;
    int failures = writeseed(dir + "/start.gam");
    for (int s = 0; s < num_sectors; s++) sectoractivate(s);
    for (int t = 0; t < 20; t++) saveworld::tick(InputPacket{});
    failures += writeseed(dir + "/doors.gam");
    for (int t = 0; t < 400; t++)
        saveworld::tick(InputPacket{(int8)(t % 90 < 60 ? 100 : 0), 0, (int8)(t % 90 < 60 ? 0 : 40), 0,
                                    (uint16)(t % 7 == 0 ? IP_FIRE | (1 << IP_WEAPON_SHIFT) : 0)});
    failures += writeseed(dir + "/later.gam");
    std::remove((dir + "/saveworld.map").c_str());
    return failures ? 1 : 0;
}
