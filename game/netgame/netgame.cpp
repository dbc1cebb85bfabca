// Game messages in and out: the sampler's input messages, the receiver that fills the input
// FIFO as far as it has room, and the hand-over of the head of the list.
#include "game/netgame/netgame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "game/start/gamemain.h"
#include "game/loop/loop.h"
#include "game/sound/sound.h"
#include "platform/platform.h"
#include "platform/keys.h"

uint8 ready_count[PLAYER_LIMIT];
int32 tick_messages_applied;
int32 inputs_applied[PLAYER_LIMIT];
uint8 player_left[PLAYER_LIMIT];
uint8 net_game_over;
char net_message[CHAT_TEXT_LIMIT_BYTES];
int32 net_message_length;
int32 net_message_deadline;

namespace {

int32 fifo_refused_reported;
// Master: a slave's packet came since the last tick message; a departed slave whose last packet
// has not been played yet goes idle after the next one.
uint8 slave_fresh[PLAYER_LIMIT];
uint8 idle_pending[PLAYER_LIMIT];

// The connection list as an array; its length (bounded, so a bent list cannot loop).
int32 listorder(int32* order) {
    int32 n = 0;
    for (int32 p = connect_head; p >= 0 && p < PLAYER_LIMIT && n < PLAYER_LIMIT; p = connect_next[p])
        order[n++] = p;
    return n;
}

bool inlist(int32 who) {
    int32 order[PLAYER_LIMIT];
    const int32 n = listorder(order);
    for (int32 k = 0; k < n; k++)
        if (order[k] == who) return true;
    return false;
}

uint32 send_refused_reported; // bit per player

// A refused send loses a message for good: the game will drift apart, so say so once per player.
void sendone(int32 p, const uint8* bytes, int32 length) {
    if (p < 0 || p >= PLAYER_LIMIT || player_left[p]) return;
    if (netsend(p, bytes, length) == 0) return;
    if (send_refused_reported & (1u << p)) return;
    send_refused_reported |= 1u << p;
    osdprint("Player %d is not answering: a message to it was lost\n", int(p) + 1);
}

InputPacket bumped(const InputPacket& p) {
    InputPacket b = p;
    b.move_fwd = int8(uint8(p.move_fwd) + 1);
    b.move_side = int8(uint8(p.move_side) + 1);
    b.move_turn = int8(uint8(p.move_turn) + 1);
    b.buttons = uint16(((p.buttons & 0xFF) + 1) & 0xFF) | uint16((((p.buttons >> 8) + 1) & 0xFF) << 8);
    return b;
}

int32 fifolead(int32 p) {
    return (fifo_end[p] - fifo_done) & (FIFO_SIZE - 1);
}

// A peer's packet into its own FIFO column. The receiver takes a peer's message only when the
// column has room, so this refuses only what was applied from outside the receiver.
void peerfifopush(int32 from) {
    if (fifolead(from) >= FIFO_TAKE_LIMIT) {
        if (!fifo_refused_reported)
            osdprint("Input from player %d refused: its FIFO is full\n", int(from) + 1);
        fifo_refused_reported = 1;
        return;
    }
    input_fifo[fifo_end[from]][from] = latest_input[from];
    fifo_end[from] = (fifo_end[from] + 1) & (FIFO_SIZE - 1);
}

void showchat(const uint8* text, int32 length) {
    if (length > CHAT_TEXT_LIMIT) length = CHAT_TEXT_LIMIT;
    char line[CHAT_TEXT_LIMIT_BYTES];
    // Another machine's bytes: anything the font or the console would take as control is shown
    // as a plain mark.
    for (int32 i = 0; i < length; i++) line[i] = text[i] >= 32 && text[i] < 127 ? char(text[i]) : '?';
    line[length] = 0;
    netshowmessage(line, length, 360 + 16 * length);
    osdprint("%s\n", line);
    soundplayflat("getstuff.wav", 8192, 63, 63);
}

void applyquit(int32 from) {
    char text[80];
    if (net_mode == 0 && from == connect_head && my_player != connect_head) {
        std::snprintf(text, sizeof text, "Player %d, the master, left the game", int(from) + 1);
        netplayerleft(from, PLAYER_QUIT, nullptr);
        netgameend(text);
        return;
    }
    std::snprintf(text, sizeof text, "Player %d left the game", int(from) + 1);
    netplayerleft(from, PLAYER_QUIT, text);
}

} // namespace

void netgamereset() {
    syncringsreset();
    std::memset(ready_count, 0, sizeof ready_count);
    tick_messages_applied = 0;
    std::memset(inputs_applied, 0, sizeof inputs_applied);
    std::memset(player_left, 0, sizeof player_left);
    net_game_over = 0;
    net_message[0] = 0;
    net_message_length = 0;
    net_message_deadline = 0;
    chat_line[0] = 0;
    chat_line_length = 0;
    fifo_refused_reported = 0;
    send_refused_reported = 0;
    std::memset(slave_fresh, 0, sizeof slave_fresh);
    std::memset(idle_pending, 0, sizeof idle_pending);
    netleavereset();
}

void netmessagereset() {
    chat_typing = 0;
    chat_started = 0;
    chat_line[0] = 0;
    chat_line_length = 0;
    net_message[0] = 0;
    net_message_length = 0;
    net_message_deadline = 0;
}

void netshowmessage(const char* text, int32 length, int32 ticks) {
    if (length < 0) length = 0;
    if (length > CHAT_TEXT_LIMIT) length = CHAT_TEXT_LIMIT;
    std::memmove(net_message, text, size_t(length));
    net_message[length] = 0;
    net_message_length = length;
    net_message_deadline = clockticks + ticks;
}

void netslaveidle(int32 p) {
    if (p < 0 || p >= PLAYER_LIMIT) return;
    if (slave_fresh[p])
        idle_pending[p] = 1;
    else
        latest_input[p] = InputPacket{};
}

bool netfiforoom(int32 from) {
    if (from < 0 || from >= PLAYER_LIMIT) return true;
    // A tick message pushes every column at once; they all stand at the same place.
    if (net_mode == 0)
        return connect_head < 0 || connect_head >= PLAYER_LIMIT || fifolead(connect_head) < FIFO_TAKE_LIMIT;
    return fifolead(from) < FIFO_TAKE_LIMIT;
}

void netapply(int32 from, const uint8* bytes, int32 length) {
    if (!bytes || length < 1 || from < 0 || from >= PLAYER_LIMIT || from == my_player || !inlist(from) ||
        player_left[from])
        return;
    const bool peer_game = net_mode == 1;
    const bool head = my_player == connect_head;
    switch (bytes[0]) {
    case MSG_TICK: {
        // Only the head of a master/slave game speaks for everyone.
        if (peer_game || head || from != connect_head || !netfiforoom(from)) return;
        int32 order[PLAYER_LIMIT];
        const int32 n = listorder(order);
        const int32 at = msgreadtick(bytes, length, order, n, latest_input);
        if (at < 0) return;
        syncreceived(from, bytes + at, length - at);
        fifopush();
        tick_messages_applied++;
        return;
    }
    case MSG_SLAVE: {
        if (peer_game || !head) return;
        const int32 at = msgreadslave(bytes, length, &latest_input[from]);
        if (at < 0) return;
        syncreceived(from, bytes + at, length - at);
        inputs_applied[from]++;
        slave_fresh[from] = 1;
        return;
    }
    case MSG_PEER: {
        if (!peer_game || !netfiforoom(from)) return;
        uint8 lag = 0;
        const int32 at = msgreadpeer(bytes, length, &lag, &latest_input[from]);
        if (at < 0) return;
        peer_lag[from] = int8(lag);
        peerfifopush(from);
        syncreceived(from, bytes + at, length - at);
        inputs_applied[from]++;
        return;
    }
    case MSG_CHAT: showchat(bytes + 1, length - 1); return;
    case MSG_PICKUP: soundplayflat("getstuff.wav", 4096, 63, 63); return;
    case MSG_READY: ready_count[from]++; return;
    case MSG_LEFT: {
        // The master's word on one of the other slaves; only the display changes here.
        if (peer_game || head || from != connect_head || length != 2) return;
        const int32 who = bytes[1];
        if (who >= PLAYER_LIMIT || who == my_player || who == connect_head || !inlist(who) ||
            player_left[who])
            return;
        char text[64];
        std::snprintf(text, sizeof text, "Player %d left the game", int(who) + 1);
        netplayerleft(who, PLAYER_QUIT, text);
        return;
    }
    case MSG_QUIT: applyquit(from); return;
    default: return;
    }
}

void netprocess() {
    if (!multiplayer) return;
    netreceive(nullptr, nullptr);
    uint8 buffer[NET_MESSAGE_LIMIT];
    const int32 before = tick_messages_applied;
    int32 order[PLAYER_LIMIT];
    const int32 count = listorder(order);
    // One message per player per round, bounded: a flood cannot keep the game from drawing.
    // A message that needs FIFO room it does not have stays queued, and with it everything
    // that player sent after it.
    for (int32 taken = 0; taken < 4096;) {
        bool any = false;
        for (int32 k = 0; k < count && taken < 4096; k++) {
            const int32 p = order[k];
            if (p == my_player) continue;
            const int32 n = netpeek(p, buffer);
            if (n <= 0) continue;
            if ((buffer[0] == MSG_TICK || buffer[0] == MSG_PEER) && !netfiforoom(p)) continue;
            netreceivefrom(p, buffer);
            netapply(p, buffer, n);
            any = true;
            taken++;
        }
        if (!any) break;
    }
    // A slave drifts its sample clock at random while tick messages come in pairs or not at
    // all, so that it neither runs ahead of nor falls behind the master for long.
    if (net_mode == 0 && my_player != connect_head && ((tick_messages_applied - before) & 1) == 0)
        sample_clock += (std::rand() & 1) ? 1 : -1;
}

void netsendinput(int kind, const InputPacket* local) {
    if (!multiplayer || !local || net_game_over) return;
    uint8 out[NET_MESSAGE_LIMIT];
    uint8 sync[NET_MESSAGE_LIMIT];
    const int32 me = my_player;
    if (kind == MSG_SLAVE) {
        InputPacket sent = last_sent_local;
        int32 used = 0;
        const int32 unsent = syncunsent(connect_head, sync, NET_MESSAGE_LIMIT);
        const int32 n = msgbuildslave(out, *local, &sent, sync, unsent, &used);
        syncmarksent(connect_head, used);
        sendone(connect_head, out, n);
        return;
    }
    int32 order[PLAYER_LIMIT];
    const int32 count = listorder(order);
    if (kind == MSG_TICK) {
        for (int32 p = 0; p < PLAYER_LIMIT; p++)
            if (idle_pending[p] && !slave_fresh[p]) latest_input[p] = InputPacket{}, idle_pending[p] = 0;
        int32 used = 0;
        const int32 unsent = syncunsent(me, sync, NET_MESSAGE_LIMIT);
        const int32 n = msgbuildtick(out, order, count, latest_input, last_sent, sync, unsent, &used);
        syncmarksent(me, used);
        for (int32 k = 0; k < count; k++)
            if (order[k] != me) sendone(order[k], out, n);
        std::memset(slave_fresh, 0, sizeof slave_fresh);
        return;
    }
    if (kind != MSG_PEER) return;
    // The sampler stores the new packet after this call; the lag counts it already.
    const int32 own_end = (fifo_end[me] + 1) & (FIFO_SIZE - 1);
    for (int32 k = 0; k < count; k++) {
        const int32 p = order[k];
        if (p == me || player_left[p]) continue;
        InputPacket sent = last_sent_local;
        const uint8 lag = uint8((own_end - fifo_end[p]) & 255);
        int32 used = 0;
        const int32 unsent = syncunsent(p, sync, NET_MESSAGE_LIMIT);
        const int32 n = msgbuildpeer(out, lag, *local, &sent, sync, unsent, &used);
        syncmarksent(p, used);
        sendone(p, out, n);
    }
}

void masterhandover() {
    if (!multiplayer) return;
    int32 order[PLAYER_LIMIT];
    const int32 count = listorder(order);
    int32 who = -1, pressed = 0;
    for (int32 k = 0; k < count; k++)
        if (current_input[order[k]].buttons & IP_MASTER) who = order[k], pressed++;
    if (pressed != 1 || who == connect_head) return;
    // In a master/slave game the slaves know only the master's address, and the old master's
    // tick messages still on the way would run twice: the role stays where it is.
    if (net_mode == 0) return;
    int32 prev = connect_head;
    while (prev >= 0 && connect_next[prev] != who) prev = connect_next[prev];
    if (prev < 0) return;
    connect_next[prev] = connect_next[who];
    connect_next[who] = connect_head;
    connect_head = who;

    last_sent_local = bumped(last_sent_local);
    for (int32 p = 0; p < PLAYER_LIMIT; p++) last_sent[p] = bumped(last_sent[p]);
    sample_clock = last_sample_clock = clockticks = game_clock;
    // The sync bytes keep their tick numbers: a byte sent before the hand-over and received
    // after it still meets the right own byte.
    char text[64];
    int32 position = 1;
    for (int32 p = connect_head; p >= 0 && p != my_player && position <= PLAYER_LIMIT; p = connect_next[p])
        position++;
    const int len = position == 1 ? std::snprintf(text, sizeof text, "Player 1 (Master)")
                                  : std::snprintf(text, sizeof text, "Player %ld (Slave)", long(position));
    netshowmessage(text, len, 120);
}
