// Network start-up and the ready handshake: the wait for missing peers, then the ready screen
// that holds the first tick until every player has said it is ready.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/render/render.h"
#include "game/start/gamemain.h"
#include "game/loop/loop.h"
#include "game/netgame/netgame.h"
#include "game/player/player.h"
#include "platform/platform.h"
#include "platform/keys.h"

namespace {

bool ready_sent;

// Whether the player asked to leave; a quit request also counts as Escape.
bool quitting() {
    if (quit_requested) {
        key_down[KEY_ESCAPE] = 1;
        quit_requested = 0;
    }
    return key_down[KEY_ESCAPE] != 0;
}

void centred(int32 y, int32 colour, const char* text) {
    const int32 x = screen_width / 2 - int32(std::strlen(text)) * 4;
    drawtext8(x, y, colour, 0, text, 0);
}

bool playerready(int32 p) {
    return ready_count[p] >= ready_count[my_player];
}

void drawreadyscreen() {
    if (mode_ready != MODE_READY) return;
    const Player& me = players[my_player];
    renderscene(me.x, me.y, me.z, me.angle, me.horizon, me.sector);
    const int32 hw = screen_width / 2, hh = screen_height / 2;
    centred(hh - 24, 31, net_mode == 1 ? "Peer-peer mode" : "Master/slave mode");
    centred(hh - 16, 31, "Waiting for players");
    int32 k = 0;
    for (int32 p = connect_head; p >= 0 && k < PLAYER_LIMIT; p = connect_next[p], k++) {
        char text[32];
        int32 colour;
        if (playerready(p)) {
            std::snprintf(text, sizeof text, "Player %d ready", int(k + 1));
            colour = 31;
        } else if (net_mode == 1 || my_player == connect_head || p == connect_head) {
            std::snprintf(text, sizeof text, "Player %d NOT ready", int(k + 1));
            colour = 127;
        } else {
            std::snprintf(text, sizeof text, "Player %d", int(k + 1));
            colour = 15;
        }
        drawtext8(hw - 64, hh + 8 * k, colour, 0, text, 0);
        if (p == my_player) drawtext8(hw - 104, hh + 8 * k, 95, 0, "You->", 0);
    }
    presentframe();
}

} // namespace

void netgamebegin() {
    multiplayer = player_count >= 2;
    net_mode = net_state == NET_PEER_TO_PEER ? 1 : 0;
    ready_sent = false;
    netgamereset();
}

int netgamestart(int argc, const char* const* argv) {
    multiplayer = 0;
    if (argc <= 0 || !argv) return 0;
    if (netinit(argc, argv)) {
        while (netconnectpending()) {
            pumpevents();
            if (quitting()) return -1;
            sleepms(1);
        }
    }
    netgamebegin();
    return 0;
}

void readysend() {
    if (ready_sent || !multiplayer || player_count < 2) return;
    ready_sent = true;
    const uint8 msg = MSG_READY;
    netsendall(&msg, 1);
    ready_count[my_player]++;
}

bool readydone() {
    if (!multiplayer || player_count < 2) return true;
    const bool slave = net_mode == 0 && my_player != connect_head;
    int32 k = 0;
    for (int32 p = connect_head; p >= 0 && k < PLAYER_LIMIT; p = connect_next[p], k++) {
        if (p == my_player || (slave && p != connect_head)) continue;
        if (!playerready(p)) return false;
    }
    return true;
}

void waitforplayers() {
    if (!multiplayer || player_count < 2) return;
    readysend();
    do {
        pumpevents();
        drawreadyscreen();
        if (quitting()) {
            // Leaving from the ready screen ends the program here; nothing to report.
            gameshutdown();
            fatalerror("");
            return;
        }
        netprocess();
        if (!readydone()) sleepms(1);
    } while (!readydone());
}
