// Delta encoding of input packets and the layouts of the slave, peer and tick messages, each
// with the sync bytes at its end.
#include "game/netgame/netmsg.h"

#include <cstring>

namespace {

// Flags of the fields of cur that differ from sent, in the one-byte form.
uint8 changedfields(const InputPacket& cur, const InputPacket& sent) {
    uint8 f = 0;
    if (cur.move_fwd != sent.move_fwd) f |= FIELD_FWD;
    if (cur.move_side != sent.move_side) f |= FIELD_SIDE;
    if (cur.move_turn != sent.move_turn) f |= FIELD_TURN;
    // The two button bytes are compared separately, so going from 0x0100 to 0x0300 flags and sends
    // the high byte alone.
    if ((cur.buttons & 0xFF) != (sent.buttons & 0xFF)) f |= FIELD_BUTTONS_LO;
    if ((cur.buttons >> 8) != (sent.buttons >> 8)) f |= FIELD_BUTTONS_HI;
    return f;
}

// Writes the fields named by f (one-byte form) and returns the bytes written.
int32 putfields(uint8* out, uint8 f, const InputPacket& cur) {
    // The order of these lines is the wire order. getfields must read in the same order, as
    // nothing but the flags tells one byte from another.
    int32 n = 0;
    if (f & FIELD_FWD) out[n++] = uint8(cur.move_fwd);
    if (f & FIELD_SIDE) out[n++] = uint8(cur.move_side);
    if (f & FIELD_TURN) out[n++] = uint8(cur.move_turn);
    if (f & FIELD_BUTTONS_LO) out[n++] = uint8(cur.buttons & 0xFF);
    if (f & FIELD_BUTTONS_HI) out[n++] = uint8(cur.buttons >> 8);
    return n;
}

int32 fieldbytes(uint8 f) {
    return !!(f & FIELD_FWD) + !!(f & FIELD_SIDE) + !!(f & FIELD_TURN) + !!(f & FIELD_BUTTONS_LO) +
           !!(f & FIELD_BUTTONS_HI);
}

// Reads the fields named by f over pkt; the caller has checked that they are there.
void getfields(const uint8* in, uint8 f, InputPacket* pkt) {
    // A field without a flag keeps what pkt already holds, and each button byte replaces only its
    // own half. So pkt must come in as the sender's previous packet.
    int32 n = 0;
    if (f & FIELD_FWD) pkt->move_fwd = int8(in[n++]);
    if (f & FIELD_SIDE) pkt->move_side = int8(in[n++]);
    if (f & FIELD_TURN) pkt->move_turn = int8(in[n++]);
    if (f & FIELD_BUTTONS_LO) pkt->buttons = uint16((pkt->buttons & 0xFF00) | in[n++]);
    if (f & FIELD_BUTTONS_HI) pkt->buttons = uint16((pkt->buttons & 0x00FF) | (in[n++] << 8));
}

// Copies sync bytes while they fit under the message limit.
int32 putsync(uint8* out, int32 used, const uint8* sync, int32 sync_count, int32* sync_used) {
    // Sync bytes go last and carry no count of their own: they run from the returned offset's
    // start to the end of the message.
    int32 room = NET_MESSAGE_LIMIT - used;
    int32 n = sync && sync_count > 0 ? (sync_count < room ? sync_count : room) : 0;
    if (n > 0) std::memcpy(out + used, sync, size_t(n));
    // May be fewer than offered. The caller needs this number to know which bytes are still
    // unsent.
    if (sync_used) *sync_used = n;
    return used + n;
}

} // namespace

// Writes one flag byte and then the changed fields, so 1 to 6 bytes. The packet then becomes the
// base of the next delta, which means the receiver has to apply every message, in order, to stay
// in step.
int32 msgputinput(uint8* out, const InputPacket& cur, InputPacket* sent) {
    uint8 f = changedfields(cur, *sent);
    out[0] = f;
    int32 n = 1 + putfields(out + 1, f, cur);
    *sent = cur;
    return n;
}

// Returns the bytes consumed, flag byte included. On -1 pkt is untouched, because the size the
// flags call for is checked before any field is read.
int32 msggetinput(const uint8* in, int32 length, InputPacket* pkt) {
    if (length < 1) return -1;
    uint8 f = in[0];
    int32 n = fieldbytes(f);
    if (n > length - 1) return -1;
    getfields(in + 1, f, pkt);
    return 1 + n;
}

int32 msgbuildslave(uint8* out, const InputPacket& cur, InputPacket* sent, const uint8* sync,
                    int32 sync_count, int32* sync_used) {
    out[0] = MSG_SLAVE;
    const int32 used = 1 + msgputinput(out + 1, cur, sent);
    return putsync(out, used, sync, sync_count, sync_used);
}

int32 msgbuildpeer(uint8* out, uint8 lag, const InputPacket& cur, InputPacket* sent, const uint8* sync,
                   int32 sync_count, int32* sync_used) {
    out[0] = MSG_PEER;
    out[1] = lag;
    int32 used = 2 + msgputinput(out + 2, cur, sent);
    return putsync(out, used, sync, sync_count, sync_used);
}

// No player numbers are sent: fields follow the sequence in order, so msgreadtick needs the same
// order and count. With three players and only the third's move_fwd changed, the message is type,
// two flag bytes and one field: 4 bytes before the sync bytes.
int32 msgbuildtick(uint8* out, const int32* order, int32 count, const InputPacket* latest, InputPacket* sent,
                   const uint8* sync, int32 sync_count, int32* sync_used) {
    if (count < 0) count = 0;
    if (count > PLAYER_LIMIT) count = PLAYER_LIMIT;
    const int32 flag_bytes = (count + 1) / 2;
    out[0] = MSG_TICK;
    // Cleared first because the loop ORs each player's four bits in.
    std::memset(out + 1, 0, size_t(flag_bytes));
    int32 used = 1 + flag_bytes;
    for (int32 k = 0; k < count; k++) {
        const int32 p = order[k];
        uint8 f = changedfields(latest[p], sent[p]);
        // Both button bytes travel together here, under one flag.
        if (f & (FIELD_BUTTONS_LO | FIELD_BUTTONS_HI))
            f = uint8((f & 7) | FIELD_BUTTONS_LO | FIELD_BUTTONS_HI);
        // Even k takes the low half of a byte and odd k the high half: k = 3 lands in out[2],
        // shifted by 4.
        out[1 + k / 2] |= uint8((f & 15) << (4 * (k & 1)));
        used += putfields(out + used, f, latest[p]);
        sent[p] = latest[p];
    }
    return putsync(out, used, sync, sync_count, sync_used);
}

int32 msgreadslave(const uint8* in, int32 length, InputPacket* pkt) {
    if (length < 2 || in[0] != MSG_SLAVE) return -1;
    // Decoded into a copy, so a short message leaves the caller's packet as it was.
    InputPacket p = *pkt;
    int32 n = msggetinput(in + 1, length - 1, &p);
    if (n < 0) return -1;
    *pkt = p;
    return 1 + n;
}

int32 msgreadpeer(const uint8* in, int32 length, uint8* lag, InputPacket* pkt) {
    // The shortest peer message is type, lag and an empty flag byte.
    if (length < 3 || in[0] != MSG_PEER) return -1;
    InputPacket p = *pkt;
    int32 n = msggetinput(in + 2, length - 2, &p);
    if (n < 0) return -1;
    *lag = in[1];
    *pkt = p;
    return 2 + n;
}

int32 msgreadtick(const uint8* in, int32 length, const int32* order, int32 count, InputPacket* latest) {
    if (count < 1 || count > PLAYER_LIMIT || length < 1 || in[0] != MSG_TICK) return -1;
    const int32 flag_bytes = (count + 1) / 2;
    if (length < 1 + flag_bytes) return -1;
    // Sizes first, so a short message changes nothing.
    int32 used = 1 + flag_bytes;
    for (int32 k = 0; k < count; k++) {
        if (order[k] < 0 || order[k] >= PLAYER_LIMIT) return -1;
        uint8 nib = uint8((in[1 + k / 2] >> (4 * (k & 1))) & 15);
        used +=
            !!(nib & FIELD_FWD) + !!(nib & FIELD_SIDE) + !!(nib & FIELD_TURN) + 2 * !!(nib & FIELD_BUTTONS);
    }
    // Longer is fine: what follows the fields is the sync bytes.
    if (used > length) return -1;
    used = 1 + flag_bytes;
    for (int32 k = 0; k < count; k++) {
        uint8 nib = uint8((in[1 + k / 2] >> (4 * (k & 1))) & 15);
        // Widens the single button flag back to both byte flags, so getfields and fieldbytes take
        // the two bytes msgbuildtick wrote.
        uint8 f = uint8((nib & 7) | ((nib & FIELD_BUTTONS) ? FIELD_BUTTONS_LO | FIELD_BUTTONS_HI : 0));
        getfields(in + used, f, &latest[order[k]]);
        used += fieldbytes(f);
    }
    // The offset where the sync bytes begin, equal to length when there are none.
    return used;
}
