// One headless player of a networked test game: loads the generated first map, plays a
// scripted input of its own (made from a seed and its player number) through the network and
// prints the world hash. With --reference it plays every player's script on one machine
// without a network instead, for the hash the networked players must all reach.
//   netgame_peer <ticks> <seed> <deadline ms> -net ...
//   netgame_peer <ticks> <seed> --reference <players>
// NETGAME_DIVERGE (below) makes one machine's sync bytes go wrong.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/resource/file.h"
#include "engine/resource/tiles.h"
#include "engine/start/engine.h"
#include "game/start/gamemain.h"
#include "game/loop/loop.h"
#include "game/netgame/netgame.h"
#include "game/player/player.h"
#include "game/loop/record.h"
#include "game/loop/testseams.h"
#include "game/start/mapprepare.h"

namespace {

// A varied, deterministic input for one player: runs of walking, turning, strafing, jumps,
// crouches, looks, shots and weapon changes. Never the master button.
std::vector<InputPacket> script(uint32 seed, int32 player, int32 ticks) {
    uint32 s = seed * 2654435761u + uint32(player) * 40503u + 1;
    auto next = [&s]() { return s = s * 1103515245u + 12345u, (s >> 16) & 0x7FFF; };
    std::vector<InputPacket> out;
    InputPacket p{};
    if (seed == 0) return std::vector<InputPacket>(size_t(ticks), p);
    while ((int32)out.size() < ticks) {
        p.move_fwd = int8(int32(next() % 240) - 120);
        p.move_side = int8(int32(next() % 240) - 120);
        p.move_turn = int8(int32(next() % 224) - 112);
        p.buttons =
            uint16(next() & (IP_JUMP | IP_CROUCH | IP_LOOKUP | IP_LOOKDOWN | IP_RUN | IP_USE | IP_FIRE));
        p.buttons |= uint16((next() % 5) << IP_WEAPON_SHIFT);
        for (uint32 n = 1 + next() % 6; n > 0 && (int32)out.size() < ticks; n--) out.push_back(p);
    }
    return out;
}

// NETGAME_DIVERGE=<tick>: from that tick on this machine records a wrong seed byte, as if its
// world had drifted, for the sync check to catch.
int32 diverge_at = -1;
void divergingsync(uint8 seed_byte) {
    netsyncrecord(tick_count >= diverge_at ? uint8(seed_byte ^ 0x40) : seed_byte);
}

void startplayers() {
    view_player = my_player;
    for (int32 p = connect_head; p >= 0; p = connect_next[p]) playerinit(p);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::printf("usage: netgame_peer <ticks> <seed> (<deadline ms> -net ... | --reference <players>)\n");
        return 1;
    }
    const int32 ticks = std::atoi(argv[1]);
    const uint32 seed = uint32(std::strtoul(argv[2], nullptr, 10));
    const char* data = std::getenv("KOLTA_DATA");
    const std::string dir = data && *data ? data : KOLTA_DATA_DIR;
    grpinit((dir + "/stuff.dat").c_str());
    if (tablesload() != 0) {
        std::printf("no tables\n");
        return 1;
    }
    loadpics("tiles000.art", 1 << 20);

    if (std::strcmp(argv[3], "--reference") == 0) {
        const int32 count = std::atoi(argv[4]);
        player_count = count;
        my_player = 0;
        connect_head = 0;
        for (int32 p = 0; p < PLAYER_LIMIT; p++) connect_next[p] = p + 1 < count ? p + 1 : -1;
        mapprepare("nukeland.map");
        startplayers();
        std::vector<std::vector<InputPacket>> scripts;
        for (int32 p = 0; p < count; p++) scripts.push_back(script(seed, p, ticks));
        for (int32 t = 0; t < ticks; t++) {
            for (int32 p = 0; p < count; p++) latest_input[p] = scripts[size_t(p)][size_t(t)];
            fifopush();
            while (tickready()) tickadvance();
        }
        std::printf("world hash %016" PRIx64 "\n", worldhash());
        return 0;
    }

    const int32 deadline = std::atoi(argv[3]);
    if (netinit(argc - 4, argv + 4)) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline);
        while (netconnectpending()) {
            if (std::chrono::steady_clock::now() > end) {
                std::printf("no connection\n");
                return 2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    netgamebegin();
    if (const char* d = std::getenv("NETGAME_DIVERGE")) {
        diverge_at = std::atoi(d);
        syncrecord_hook = divergingsync;
    }
    mapprepare("nukeland.map");
    startplayers();
    const std::vector<InputPacket> mine = script(seed, my_player, ticks);
    bool ok = false;
    const uint64 h = netscriptedrun(mine.data(), (int32)mine.size(), ticks, deadline, &ok);
    std::printf("player %d of %d\n", int(my_player), int(player_count));
    if (!ok) {
        std::printf("deadline passed after %d ticks\n", int(tick_count));
        return 2;
    }
    std::printf("world hash %016" PRIx64 "\n", h);
    std::printf("sync %s\n", out_of_sync ? "differs" : "agrees");
    std::fflush(stdout);
    netshutdown();
    return 0;
}
