// Game messages in and out: the sampler's input messages, the receiver that fills the input
// FIFO, the sync rings and their comparison, and the hand-over of the head of the list.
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

uint8 sync_history[SYNC_RING];
uint8 peer_sync_history[SYNC_RING];
int32 sync_write, peer_sync_write, sync_compare, sync_send;
uint8 out_of_sync;
uint8 ready_count[PLAYER_LIMIT];
int32 tick_messages_applied;
int32 inputs_applied[PLAYER_LIMIT];
char net_message[CHAT_TEXT_LIMIT_BYTES];
int32 net_message_length;
int32 net_message_deadline;

namespace {

int32 fifo_refused_reported;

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

// A refused send loses an input for good: the game will drift apart, so say so once per player.
void sendone(int32 p, const uint8* bytes, int32 length) {
    if (netsend(p, bytes, length) == 0 || p < 0 || p >= PLAYER_LIMIT) return;
    if (send_refused_reported & (1u << p)) return;
    send_refused_reported |= 1u << p;
    osdprint("Player %d is not answering: a message to it was lost\n", int(p) + 1);
}

void sendeveryone(const uint8* bytes, int32 length) {
    int32 order[PLAYER_LIMIT];
    const int32 n = listorder(order);
    const bool slave = net_mode == 0 && my_player != connect_head;
    for (int32 k = 0; k < n; k++)
        if (order[k] != my_player && (!slave || order[k] == connect_head)) sendone(order[k], bytes, length);
}

void ringappend(uint8* ring, int32* write, const uint8* bytes, int32 n) {
    for (int32 i = 0; i < n; i++) {
        ring[*write] = bytes[i];
        *write = (*write + 1) & (SYNC_RING - 1);
    }
}

// The own sync bytes not sent yet, in order; their count.
int32 unsentsync(uint8* out) {
    int32 n = (sync_write - sync_send) & (SYNC_RING - 1);
    for (int32 i = 0; i < n; i++) out[i] = sync_history[(sync_send + i) & (SYNC_RING - 1)];
    return n;
}

InputPacket bumped(const InputPacket& p) {
    InputPacket b = p;
    b.move_fwd = int8(uint8(p.move_fwd) + 1);
    b.move_side = int8(uint8(p.move_side) + 1);
    b.move_turn = int8(uint8(p.move_turn) + 1);
    b.buttons = uint16(((p.buttons & 0xFF) + 1) & 0xFF) | uint16((((p.buttons >> 8) + 1) & 0xFF) << 8);
    return b;
}

// A peer's packet into its own FIFO column. A column that would wrap onto the next tick to run
// is refused: the peer is a whole FIFO ahead, which pacing never allows.
void peerfifopush(int32 from) {
    if (((fifo_end[from] + 1) & (FIFO_SIZE - 1)) == fifo_done) {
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

} // namespace

void syncringsreset() {
    std::memset(sync_history, 0, sizeof sync_history);
    std::memset(peer_sync_history, 0, sizeof peer_sync_history);
    sync_write = peer_sync_write = sync_compare = sync_send = 0;
}

void netgamereset() {
    syncringsreset();
    out_of_sync = 0;
    std::memset(ready_count, 0, sizeof ready_count);
    tick_messages_applied = 0;
    std::memset(inputs_applied, 0, sizeof inputs_applied);
    net_message[0] = 0;
    net_message_length = 0;
    net_message_deadline = 0;
    chat_line[0] = 0;
    chat_line_length = 0;
    fifo_refused_reported = 0;
    send_refused_reported = 0;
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
    std::memcpy(net_message, text, size_t(length));
    net_message[length] = 0;
    net_message_length = length;
    net_message_deadline = clockticks + ticks;
}

void netapply(int32 from, const uint8* bytes, int32 length) {
    if (!bytes || length < 1 || from < 0 || from >= PLAYER_LIMIT || from == my_player || !inlist(from))
        return;
    const bool peer_game = net_mode == 1;
    const bool head = my_player == connect_head;
    switch (bytes[0]) {
    case MSG_TICK: {
        // Only the head of a master/slave game speaks for everyone.
        if (peer_game || head || from != connect_head) return;
        int32 order[PLAYER_LIMIT];
        const int32 n = listorder(order);
        const int32 at = msgreadtick(bytes, length, order, n, latest_input);
        if (at < 0) return;
        ringappend(peer_sync_history, &peer_sync_write, bytes + at, length - at);
        synccompare();
        fifopush();
        tick_messages_applied++;
        return;
    }
    case MSG_SLAVE:
        if (peer_game || !head) return;
        if (msgreadslave(bytes, length, &latest_input[from]) < 0) return;
        inputs_applied[from]++;
        return;
    case MSG_PEER: {
        if (!peer_game) return;
        uint8 lag = 0;
        const int32 at = msgreadpeer(bytes, length, &lag, &latest_input[from]);
        if (at < 0) return;
        peer_lag[from] = int8(lag);
        peerfifopush(from);
        ringappend(peer_sync_history, &peer_sync_write, bytes + at, length - at);
        synccompare();
        inputs_applied[from]++;
        return;
    }
    case MSG_CHAT: showchat(bytes + 1, length - 1); return;
    case MSG_PICKUP: soundplayflat("getstuff.wav", 4096, 63, 63); return;
    case MSG_READY: ready_count[from]++; return;
    case MSG_QUIT: key_down[KEY_ESCAPE] = 1; return;
    default: return;
    }
}

void netprocess() {
    if (!multiplayer) return;
    uint8 buffer[NET_MESSAGE_LIMIT];
    const int32 before = tick_messages_applied;
    // Bounded: a flood cannot keep the game from drawing.
    for (int32 i = 0; i < 4096; i++) {
        int32 from = -1;
        const int32 n = netreceive(&from, buffer);
        if (n <= 0) break;
        netapply(from, buffer, n);
    }
    // A slave drifts its sample clock at random while tick messages come in pairs or not at
    // all, so that it neither runs ahead of nor falls behind the master for long.
    if (net_mode == 0 && my_player != connect_head && ((tick_messages_applied - before) & 1) == 0)
        sample_clock += (std::rand() & 1) ? 1 : -1;
}

void netsendinput(int kind, const InputPacket* local) {
    if (!multiplayer || !local) return;
    uint8 out[NET_MESSAGE_LIMIT];
    uint8 sync[SYNC_RING];
    const int32 me = my_player;
    if (kind == MSG_SLAVE) {
        InputPacket sent = last_sent_local;
        const int32 n = msgbuildslave(out, *local, &sent);
        sendone(connect_head, out, n);
        return;
    }
    if (kind == MSG_TICK) {
        int32 order[PLAYER_LIMIT];
        const int32 count = listorder(order);
        int32 used = 0;
        const int32 unsent = unsentsync(sync);
        const int32 n = msgbuildtick(out, order, count, latest_input, last_sent, sync, unsent, &used);
        sync_send = (sync_send + used) & (SYNC_RING - 1);
        sendeveryone(out, n);
        return;
    }
    if (kind != MSG_PEER) return;
    // The sync bytes go to one partner only: the head sends to the second player, the second to
    // the head, so the check runs between the first two of the list.
    int32 partner = -1;
    if (me == connect_head)
        partner = connect_next[connect_head];
    else if (connect_head >= 0 && connect_next[connect_head] == me)
        partner = connect_head;
    int32 order[PLAYER_LIMIT];
    const int32 count = listorder(order);
    // The sampler stores the new packet after this call; the lag counts it already.
    const int32 own_end = (fifo_end[me] + 1) & (FIFO_SIZE - 1);
    for (int32 k = 0; k < count; k++) {
        const int32 p = order[k];
        if (p == me) continue;
        InputPacket sent = last_sent_local;
        const uint8 lag = uint8((own_end - fifo_end[p]) & 255);
        int32 unsent = 0, used = 0;
        if (p == partner) unsent = unsentsync(sync);
        const int32 n = msgbuildpeer(out, lag, *local, &sent, sync, unsent, &used);
        if (p == partner) sync_send = (sync_send + used) & (SYNC_RING - 1);
        sendone(p, out, n);
    }
}

void netsyncrecord(uint8 seed_byte) {
    ringappend(sync_history, &sync_write, &seed_byte, 1);
}

void synccompare() {
    uint8 differ = 0;
    int32 i = sync_compare, compared = 0;
    while (i != sync_write && i != peer_sync_write) {
        differ |= uint8(sync_history[i] ^ peer_sync_history[i]);
        i = (i + 1) & (SYNC_RING - 1);
        compared++;
    }
    sync_compare = i;
    // An empty stretch says nothing either way.
    if (compared) out_of_sync = differ;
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
    sync_write = peer_sync_write = sync_compare = sync_send = 0;
    char text[64];
    int32 position = 1;
    for (int32 p = connect_head; p >= 0 && p != my_player && position <= PLAYER_LIMIT; p = connect_next[p])
        position++;
    const int len = position == 1 ? std::snprintf(text, sizeof text, "Player 1 (Master)")
                                  : std::snprintf(text, sizeof text, "Player %ld (Slave)", long(position));
    netshowmessage(text, len, 120);
}
