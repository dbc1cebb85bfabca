// Any bytes as a run of game messages from any player, to a machine in any role (a master, a
// slave, the head or a later peer of a peer-to-peer game), with players leaving, sync bytes
// recorded and inputs sent between them: nothing read may reach outside the FIFO, the input
// tables or the sync rings. The first two bytes choose the game (player count, local player,
// mode); then each step is a control byte, a sender byte, a length byte and the message.
#include <cstddef>
#include <cstdint>

#include "game/start/gamemain.h"
#include "game/loop/loop.h"
#include "game/netgame/netgame.h"
#include "platform/platform.h"
#include "platform/keys.h"

static uint32 fuzz_clock = 1000;
static uint32 fuzzclock() {
    return fuzz_clock;
}
static void quiet(const char*) {}
static volatile int32 sink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    net_clock_hook = fuzzclock;
    net_print_hook = quiet;
    // A fresh transport (its store's memory kept) and a fresh game for every input.
    netinit(0, nullptr);
    const int32 count = 2 + data[0] % (PLAYER_LIMIT - 1);
    player_count = count;
    my_player = data[1] % count;
    connect_head = 0;
    for (int32 p = 0; p < PLAYER_LIMIT; p++) connect_next[p] = p + 1 < count ? p + 1 : -1;
    multiplayer = 1;
    net_mode = data[1] >> 7;
    loopreset();
    netgamereset();
    netgameplay();
    size_t at = 2;
    while (at + 3 <= size) {
        const uint8 control = data[at];
        // Sender numbers beyond the table as well as inside it.
        const int32 from = int32(data[at + 1]) - 8;
        size_t length = data[at + 2];
        at += 3;
        if (length > size - at) length = size - at;
        const uint8* message = data + at;
        at += length;
        switch (control % 8) {
        case 0:
        case 1:
        case 2: netapply(from, message, int32(length)); break;
        case 3: netplayerleft(from, uint8(1 + control / 8 % 2), nullptr); break;
        case 4: netsyncrecord(uint8(control)); break;
        case 5: {
            InputPacket own{int8(control), 0, 0, 0, uint16(length)};
            netsendinput(net_mode == 1 ? MSG_PEER : my_player == connect_head ? MSG_TICK : MSG_SLAVE, &own);
            break;
        }
        case 6:
            fuzz_clock += uint32(control) * 64;
            sink = netwatch();
            break;
        case 7:
            if (tickready()) sink = int32(fifo_done + 1);
            masterhandover();
            break;
        }
        sink = netfiforoom(from) + out_of_sync;
    }
    key_down[KEY_ESCAPE] = 0;
    return 0;
}
