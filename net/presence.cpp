// The players' presence as the transport sees it: how long each has been silent, what is still
// unacknowledged, and players who have left, to whom nothing more is queued.
#include "net/netlocal.h"

#include <cstring>

static NetPeer* peerof(int32 player) {
    if (player < 0 || player >= PLAYER_LIMIT || player == my_player) return nullptr;
    return &net_current->peers[player];
}

int32 netsilence(int32 player) {
    const NetPeer* peer = peerof(player);
    if (!peer) return 0;
    const int32 d = netelapsed(netnow(), peer->last_heard);
    return d > 0 ? d : 0;
}

void netheardreset() {
    const uint32 now = netnow();
    for (NetPeer& peer : net_current->peers) peer.last_heard = now;
}

int32 netunacked(int32 player) {
    const NetPeer* peer = peerof(player);
    if (!peer || peer->gone) return 0;
    int32 n = 0;
    for (int32 s = peer->out_oldest; s < peer->out_next; s++)
        if (peer->out_slot[s & (NET_SLOT_COUNT - 1)]) n++;
    return n;
}

void netdrop(int32 player) {
    NetEndpoint* ep = net_current;
    NetPeer* peer = peerof(player);
    if (!peer || peer->gone) return;
    peer->gone = 1;
    // Everything that came from it counts as arrived, delivered or not.
    peer->gone_ack = peer->in_next;
    for (int32 k = 0; k < NET_SLOT_COUNT; k++)
        if (peer->in_slot[(peer->in_next + k) & (NET_SLOT_COUNT - 1)]) peer->gone_ack = peer->in_next + k + 1;
    std::memset(peer->in_slot, 0, sizeof peer->in_slot);
    std::memset(peer->out_slot, 0, sizeof peer->out_slot);
    peer->out_oldest = peer->out_next;
    // One acknowledgement now: a player leaving waits for it before it goes.
    if (peer->address && ep->token) {
        uint8 bitmap[32] = {};
        uint8 datagram[NET_DATAGRAM_LIMIT];
        int32 used = netbuildbegin(datagram, peer->gone_ack, ep->token, bitmap);
        netsenddatagram(ep, peer->address, peer->port, datagram, netbuildend(datagram, used));
        peer->last_send = netnow();
    }
}

int32 netdroppedby() {
    return net_current->dropped_by;
}

void netpeerinfo(int32 player, NetPeerInfo* info) {
    std::memset(info, 0, sizeof *info);
    if (player < 0 || player >= PLAYER_LIMIT) return;
    const NetEndpoint* ep = net_current;
    const NetPeer* peer = &ep->peers[player];
    info->address = peer->address;
    info->port = peer->port;
    info->gone = peer->gone;
    // The head has heard whoever it welcomed; the others whoever sent data with the token, and
    // the head once it welcomed them.
    info->heard = peer->welcomed || peer->heard_data || (player == 0 && ep->joined);
}
