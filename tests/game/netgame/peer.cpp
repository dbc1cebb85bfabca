// One headless player of a networked test game: loads the generated first map, plays a
// scripted input of its own (made from a seed and its player number) through the network and
// prints the world hash. With --reference it plays every player's script on one machine
// without a network instead, for the hash the networked players must all reach; "k:n" words
// after the player count make player k idle from tick n on (a player who left).
//   netgame_peer <ticks> <seed> <deadline ms> -net ...
//   netgame_peer <ticks> <seed> --reference <players> [k:n ...]
// Environment: NETGAME_DIVERGE=<tick> makes this machine's sync bytes go wrong from that tick;
// NETGAME_PACE_MS=<ms> spaces its samples; NETGAME_QUIT_AT=<samples> makes it leave after that
// many; NETGAME_FORGE=<kind> feeds it datagrams in its players' names, as a sender that forges
// source addresses but cannot see the game's traffic would (kinds below).
// Exit codes: 0 the hash was reached, 2 no connection or the deadline passed, 3 the game ended
// (the message is printed), 4 this machine left as asked.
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
#include "net/datagram.h"
#include "net/netlocal.h"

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

// ---- Forged datagrams ------------------------------------------------------------------------
// Each kind claims to come from every other player's address and port, with everything right
// that can be known without seeing the traffic: the format, the CRC, the sequence numbers a
// game of this length uses. The token and the hello's nonce are guessed.
//   acks     acknowledges everything that could have been sent
//   inputs   records of input messages for the sender's slot, and tick messages
//   welcomes welcomes giving this machine another number
//   gone     notices that this machine is out of the game
//   hellos   hellos from the players' addresses with new nonces, as a restarted player's
std::string forge_kind;
uint32 forge_random = 12345;
int32 forge_passes;

uint32 forgeroll() {
    forge_random = forge_random * 1664525u + 1013904223u;
    return forge_random;
}

void forgeone(int32 p) {
    const NetPeer& peer = net_current->peers[p];
    if (!peer.address) return;
    uint8 d[NET_DATAGRAM_LIMIT];
    int32 n = 0;
    const uint32 token = forgeroll();
    if (forge_kind == "acks") {
        uint8 bitmap[32];
        std::memset(bitmap, 0xFF, sizeof bitmap);
        n = netbuildend(d, netbuildbegin(d, int32(forgeroll() % 4096), token, bitmap));
    } else if (forge_kind == "inputs") {
        uint8 bitmap[32] = {};
        int32 used = netbuildbegin(d, 0, token, bitmap);
        const int32 base = int32(forgeroll() % 2048);
        const uint8 slave[] = {MSG_SLAVE, FIELD_FWD | FIELD_TURN, 100, 77};
        const uint8 peer_input[] = {MSG_PEER, 1, FIELD_FWD | FIELD_TURN, 100, 77};
        const uint8 tick[] = {MSG_TICK, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
        for (int32 k = 0; k < 8; k++) {
            const uint8* m = k % 3 == 0 ? slave : k % 3 == 1 ? peer_input : tick;
            const int32 len = k % 3 == 0 ? 4 : k % 3 == 1 ? 5 : 9;
            used = netbuildrecord(d, used, base + k, m, len);
        }
        n = netbuildend(d, used);
    } else if (forge_kind == "welcomes") {
        n = netbuildwelcome(d, 1 + int32(forgeroll() % 3), 4, forgeroll(), token);
    } else if (forge_kind == "gone") {
        n = netbuildgone(d, token);
    } else if (forge_kind == "hellos") {
        n = netbuildhello(d, forgeroll());
    }
    if (n > 0) netfeed(d, n, peer.address, peer.port);
}

void forgepass() {
    // A few hundred a second, against every slot.
    if (++forge_passes % 4 != 0) return;
    for (int32 p = 0; p < player_count; p++)
        if (p != my_player) forgeone(p);
}

// Once per pass of the run: the forged datagrams, and a line every 50 ticks so that a test can
// act in the middle of a game.
int32 next_mark = 50;
void eachpass() {
    if (!forge_kind.empty()) forgepass();
    if (tick_count >= next_mark) {
        std::printf("at tick %d\n", int(next_mark));
        std::fflush(stdout);
        next_mark += 50;
    }
}

void printline(const char* text) {
    std::printf("net: %s", text);
    std::fflush(stdout);
}

int32 envnumber(const char* name, int32 otherwise) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : otherwise;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::printf("usage: netgame_peer <ticks> <seed> (<deadline ms> -net ... | --reference <players> [k:n "
                    "...])\n");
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
        for (int i = 5; i < argc; i++) {
            int32 who = 0, from = 0;
            if (std::sscanf(argv[i], "%d:%d", &who, &from) == 2 && who >= 0 && who < count)
                for (int32 t = from; t < ticks; t++) scripts[size_t(who)][size_t(t)] = InputPacket{};
        }
        for (int32 t = 0; t < ticks; t++) {
            for (int32 p = 0; p < count; p++) latest_input[p] = scripts[size_t(p)][size_t(t)];
            fifopush();
            while (tickready()) tickadvance();
        }
        std::printf("world hash %016" PRIx64 "\n", worldhash());
        return 0;
    }

    const int32 deadline = std::atoi(argv[3]);
    net_print_hook = printline;
    if (netinit(argc - 4, argv + 4)) {
        std::printf("waiting to join\n");
        std::fflush(stdout);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline);
        while (netconnectpending()) {
            if (std::chrono::steady_clock::now() > end) {
                std::printf("no connection%s%s\n", netproblem() ? ": " : "",
                            netproblem() ? netproblem() : "");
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
    if (const char* f = std::getenv("NETGAME_FORGE")) forge_kind = f;
    mapprepare("nukeland.map");
    startplayers();
    const std::vector<InputPacket> mine = script(seed, my_player, ticks);
    int outcome = NET_RUN_TIMEOUT;
    const NetScriptRun run{mine.data(),
                           (int32)mine.size(),
                           ticks,
                           deadline,
                           envnumber("NETGAME_PACE_MS", 0),
                           envnumber("NETGAME_QUIT_AT", 0),
                           eachpass};
    const uint64 h = netscriptedrun(run, &outcome);
    std::printf("player %d of %d\n", int(my_player), int(player_count));
    std::fflush(stdout);
    int code = 0;
    if (outcome == NET_RUN_DONE) {
        std::printf("world hash %016" PRIx64 "\n", h);
        std::printf("sync %s\n", out_of_sync ? "differs" : "agrees");
    } else if (outcome == NET_RUN_ENDED) {
        std::printf("game over after %d ticks: %s\n", int(tick_count), net_message);
        code = 3;
    } else if (outcome == NET_RUN_LEFT) {
        std::printf("left after %d ticks\n", int(tick_count));
        code = 4;
    } else {
        std::printf("deadline passed after %d ticks\n", int(tick_count));
        code = 2;
    }
    std::fflush(stdout);
    netshutdown();
    return code;
}
