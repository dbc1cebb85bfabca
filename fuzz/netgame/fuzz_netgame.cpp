// Any bytes as one game message from any player, to a machine in any role: nothing read may
// reach outside the FIFO, the input tables or the sync rings. The first three bytes choose the
// game (player count, local player, mode) and the sender; the rest is the message.
#include <cstddef>
#include <cstdint>

#include "game/start/gamemain.h"
#include "game/loop/loop.h"
#include "game/netgame/netgame.h"
#include "platform/platform.h"
#include "platform/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int32 count = 2 + data[0] % (PLAYER_LIMIT - 1);
    player_count = count;
    my_player = data[1] % count;
    connect_head = 0;
    for (int32 p = 0; p < PLAYER_LIMIT; p++) connect_next[p] = p + 1 < count ? p + 1 : -1;
    multiplayer = 1;
    net_mode = data[1] >> 7;
    // Sender numbers beyond the table as well as inside it.
    const int32 from = int32(data[2]) - 8;
    // Three copies of the message, so the FIFO and the rings move on between them.
    for (int i = 0; i < 3; i++) netapply(from, data + 3, int32(size - 3));
    key_down[KEY_ESCAPE] = 0;
    return 0;
}
