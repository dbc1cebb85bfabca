// Network start-up and the ready handshake: the wait for missing peers, then the ready screen
// that holds the first tick until every player has said it is ready. Both screens list the
// players by address, with who has joined, who is ready and who is missing, and Escape leaves
// at once.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "engine/render/render.h"
#include "game/config/config.h"
#include "game/start/gamemain.h"
#include "game/loop/loop.h"
#include "game/netgame/netgame.h"
#include "game/player/player.h"
#include "platform/platform.h"
#include "platform/keys.h"

namespace {

bool ready_sent;
bool mode_tried;

int32 since(uint32 then) {
    return int32(netclock() - then);
}
uint32 joined_reported; // bit per player whose joining the console has been told of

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
    drawtext8(x < 0 ? 0 : x, y, colour, 0, text, 0);
}

bool playerready(int32 p) {
    return player_left[p] || ready_count[p] >= ready_count[my_player];
}

// The waiting screens draw in the game's mode, set here if start-up has not set it yet.
bool screenready() {
    if (mode_ready != MODE_READY && !mode_tried) {
        mode_tried = true;
        changevideomode(config_fullscreen, config_xdim3d, config_ydim3d, 8);
    }
    return mode_ready == MODE_READY;
}

// One line per player: its number, its address and what is known of it. `ready_phase` adds
// the ready state; before it the line says whether the player has joined.
void playerline(int32 p, int32 position, bool ready_phase, int32 y) {
    const int32 hw = screen_width / 2;
    NetPeerInfo info;
    netpeerinfo(p, &info);
    char address[24] = "";
    if (p == my_player)
        std::snprintf(address, sizeof address, "this machine");
    else if (info.address)
        netaddresstext(info.address, info.port, address);
    const bool slave = net_mode == 0 && my_player != connect_head;
    const char* state;
    int32 colour = 31;
    if (player_left[p] || info.gone) {
        state = "left";
        colour = 127;
    } else if (p == my_player) {
        state = ready_phase ? "ready" : "joined";
    } else if (slave && p != connect_head) {
        // A slave hears only from its master.
        state = "";
        colour = 15;
    } else if (!info.heard) {
        state = ready_phase || my_player == connect_head ? "missing" : "no answer yet";
        colour = 127;
    } else if (ready_phase && netsilence(p) >= NET_QUIET_MS) {
        state = "not answering";
        colour = 127;
    } else if (!ready_phase) {
        state = "joined";
    } else if (playerready(p)) {
        state = "ready";
    } else {
        state = "NOT ready";
        colour = 127;
    }
    char text[64];
    // A slave not welcomed yet does not know its number.
    if (p == my_player && slave && !ready_phase)
        std::snprintf(text, sizeof text, "This machine, waiting for a place");
    else
        std::snprintf(text, sizeof text, "Player %d%s%s%s%s", int(position + 1), *address ? " " : "", address,
                      *state ? " " : "", state);
    // Long lines start further left, so that they still fit.
    int32 x = hw - 64;
    const int32 width = int32(std::strlen(text)) * 8;
    if (x + width > screen_width) x = screen_width - width;
    if (x < 40) x = 40;
    drawtext8(x, y, colour, 0, text, 0);
    if (p == my_player) drawtext8(x - 40, y, 95, 0, "You->", 0);
}

// The problem that keeps the game from starting, in rows of at most 40 characters (the font's
// width on the smallest screens) broken between words.
void problemlines(const char* problem, int32 y) {
    const int32 length = int32(std::strlen(problem));
    for (int32 at = 0; at < length; y += 8) {
        int32 n = length - at;
        if (n > 40) {
            n = 40;
            while (n > 0 && problem[at + n] != ' ') n--;
            if (n == 0) n = 40;
        }
        char row[41];
        std::snprintf(row, sizeof row, "%.*s", int(n), problem + at);
        centred(y, 127, row);
        at += n;
        while (at < length && problem[at] == ' ') at++;
    }
}

void drawscreen(bool ready_phase) {
    const int32 hh = screen_height / 2;
    centred(hh - 32, 31, net_mode == 1 ? "Peer-peer mode" : "Master/slave mode");
    centred(hh - 24, 31, ready_phase ? "Waiting for players" : "Waiting for the players to join");
    // What keeps the game from starting says more than the list of players.
    if (const char* problem = netproblem()) {
        problemlines(problem, hh - 8);
    } else {
        const bool waiting_slave = !ready_phase && net_mode == 0 && my_player != connect_head;
        int32 k = 0;
        for (int32 p = connect_head; p >= 0 && k < PLAYER_LIMIT; p = connect_next[p], k++)
            // A slave waiting for its place knows only the master.
            if (!waiting_slave || p == connect_head || p == my_player)
                playerline(p, k, ready_phase, hh - 8 + 8 * k);
    }
    // A player who left, or the end of the game, as the status line would say it.
    if (net_message_length > 0 && clockticks < net_message_deadline) centred(hh - 48, 31, net_message);
    centred(screen_height - 16, 15, "Press Escape to leave");
    presentframe();
}

void drawreadyscreen() {
    if (!screenready()) return;
    const Player& me = players[my_player];
    renderscene(me.x, me.y, me.z, me.angle, me.horizon, me.sector);
    drawscreen(true);
}

void drawjoinscreen() {
    if (!screenready()) return;
    fillscreen(0);
    drawscreen(false);
}

// The console hears of every player the head learns of, once.
void reportjoined() {
    if (my_player != connect_head) return;
    for (int32 p = 0; p < player_count && p < PLAYER_LIMIT; p++) {
        if (p == my_player || (joined_reported & (1u << p))) continue;
        NetPeerInfo info;
        netpeerinfo(p, &info);
        if (!info.heard || !info.address) continue;
        joined_reported |= 1u << p;
        char address[24];
        netaddresstext(info.address, info.port, address);
        osdprint("Player %d joined from %s\n", int(p) + 1, address);
    }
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
    joined_reported = 0;
    if (netinit(argc, argv)) {
        // net_mode is what the screen shows; netgamebegin sets it again once connected.
        net_mode = net_state == NET_PEER_TO_PEER ? 1 : 0;
        uint32 drawn = netclock() - 1000;
        while (netconnectpending()) {
            pumpevents();
            if (quitting()) return -1;
            reportjoined();
            // A few frames a second are enough for a list of names.
            if (since(drawn) >= 100) {
                drawn = netclock();
                drawjoinscreen();
            }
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
    uint32 drawn = netclock() - 1000, over_seen = netclock();
    do {
        pumpevents();
        if (since(drawn) >= 50) {
            drawn = netclock();
            drawreadyscreen();
        }
        // The master leaving before the game began ends it here too, once its message was up.
        if (net_game_over && since(over_seen) >= NET_OVER_SHOW_MS) key_down[KEY_ESCAPE] = 1;
        if (quitting()) {
            // Leaving from the ready screen ends the program here (the shutdown says goodbye).
            gameshutdown();
            fatalerror("");
            return;
        }
        if (!net_game_over) over_seen = netclock();
        netprocess();
        reportjoined();
        if (!readydone()) sleepms(1);
    } while (!readydone());
    netgameplay();
}
