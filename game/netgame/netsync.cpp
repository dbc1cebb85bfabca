// The sync check: the low byte of the random seed after each tick, kept for this machine and
// for every player it hears from, compared byte for byte. Bytes are numbered by tick from the
// start of play on every machine, so every pair of machines compares the same ticks whatever
// the order in which messages arrive. Which bytes ride in which message: a master sends its
// bytes in every tick message (the same ones to every slave), a slave its own in every slave
// input message, a peer its own in every peer input message, to every other peer.
#include "game/netgame/netgame.h"

#include <cstring>

uint8 sync_history[SYNC_RING];
int32 sync_count;
uint8 peer_sync_history[PLAYER_LIMIT][SYNC_RING];
int32 peer_sync_count[PLAYER_LIMIT];
int32 sync_compared[PLAYER_LIMIT];
int32 sync_sent[PLAYER_LIMIT];
uint8 sync_differs[PLAYER_LIMIT];
uint8 out_of_sync;

namespace {

bool valid(int32 p) {
    return p >= 0 && p < PLAYER_LIMIT;
}

// A player who left keeps its last verdict: divergence is reported, never forgotten quietly.
void raiseflag() {
    uint8 any = 0;
    for (int32 p = 0; p < PLAYER_LIMIT; p++) any |= sync_differs[p];
    out_of_sync = any;
}

void compareone(int32 p) {
    const int32 upto = sync_count < peer_sync_count[p] ? sync_count : peer_sync_count[p];
    int32 i = sync_compared[p];
    // Bytes the rings no longer hold cannot be compared: start where both still have them.
    if (i < sync_count - SYNC_RING) i = sync_count - SYNC_RING;
    if (i < peer_sync_count[p] - SYNC_RING) i = peer_sync_count[p] - SYNC_RING;
    if (i >= upto) return;
    uint8 differ = 0;
    for (; i < upto; i++)
        differ |= uint8(sync_history[i & (SYNC_RING - 1)] ^ peer_sync_history[p][i & (SYNC_RING - 1)]);
    sync_compared[p] = upto;
    // An empty stretch says nothing either way; a matching one clears the flag again.
    sync_differs[p] = differ ? 1 : 0;
}

} // namespace

void syncringsreset() {
    std::memset(sync_history, 0, sizeof sync_history);
    std::memset(peer_sync_history, 0, sizeof peer_sync_history);
    sync_count = 0;
    for (int32 p = 0; p < PLAYER_LIMIT; p++) {
        peer_sync_count[p] = sync_compared[p] = sync_sent[p] = 0;
        sync_differs[p] = 0;
    }
    out_of_sync = 0;
}

void netsyncrecord(uint8 seed_byte) {
    sync_history[sync_count & (SYNC_RING - 1)] = seed_byte;
    sync_count++;
    synccompare();
}

int32 syncunsent(int32 channel, uint8* out, int32 room) {
    if (!valid(channel) || room <= 0) return 0;
    // Bytes older than the ring are gone: they were never going to be compared anyway.
    if (sync_sent[channel] < sync_count - SYNC_RING) sync_sent[channel] = sync_count - SYNC_RING;
    int32 n = sync_count - sync_sent[channel];
    if (n > room) n = room;
    for (int32 i = 0; i < n; i++) out[i] = sync_history[(sync_sent[channel] + i) & (SYNC_RING - 1)];
    return n;
}

void syncmarksent(int32 channel, int32 count) {
    if (valid(channel) && count > 0) sync_sent[channel] += count;
}

void syncreceived(int32 from, const uint8* bytes, int32 count) {
    if (!valid(from) || count <= 0) return;
    for (int32 i = 0; i < count; i++) {
        // No machine runs a whole ring of ticks ahead of this one: more says nothing.
        if (peer_sync_count[from] - sync_count >= SYNC_RING) break;
        peer_sync_history[from][peer_sync_count[from] & (SYNC_RING - 1)] = bytes[i];
        peer_sync_count[from]++;
    }
    compareone(from);
    raiseflag();
}

void synccompare() {
    for (int32 p = 0; p < PLAYER_LIMIT; p++)
        if (peer_sync_count[p] > sync_compared[p]) compareone(p);
    raiseflag();
}
