// The handshake: hellos to the head until it answers, the head's welcome with the player's
// number and the game's token, its refusal when it will not take a player, and the notice to a
// player that is no longer in the game. A hello carries a random nonce that the answer echoes,
// so nobody who cannot see the hello can answer it in the head's name.
#include "net/netlocal.h"

#include <cstdio>
#include <cstring>

#include <chrono>
#include <random>

uint32 netrandom() {
    static uint32 mix = 0;
    std::random_device device;
    uint32 v = device();
    // Clock and a counter as well, in case the device is a weak one on some system.
    const uint64 t = uint64(std::chrono::steady_clock::now().time_since_epoch().count());
    mix = mix * 747796405u + 2891336453u;
    v ^= uint32(t) ^ uint32(t >> 32) * 2654435761u ^ mix;
    return v ? v : 0x6B43A9B5u;
}

void netaddresstext(uint32 address, uint16 port, char* text) {
    std::snprintf(text, 22, "%u.%u.%u.%u:%u", unsigned(address >> 24), unsigned((address >> 16) & 255),
                  unsigned((address >> 8) & 255), unsigned(address & 255), unsigned(port));
}

const char* netproblem() {
    const NetEndpoint* ep = net_current;
    return ep->problem[0] ? ep->problem : nullptr;
}

static void sendcontrol(NetEndpoint* ep, uint32 address, uint16 port, const uint8* bytes, int32 length) {
    netsenddatagram(ep, address, port, bytes, length);
}

// Refusals are answered at a bounded rate, so a flood of hellos cannot turn this endpoint into
// a flood of its own; the console hears of each refused address once.
static void refuse(NetEndpoint* ep, uint32 address, uint16 port, int32 reason, uint32 nonce) {
    uint32 now = netnow();
    if (!netdue(now, ep->last_refusal, NET_REFUSE_MS)) return;
    ep->last_refusal = now;
    uint8 datagram[NET_REFUSE_BYTES];
    sendcontrol(ep, address, port, datagram, netbuildrefuse(datagram, reason, nonce));
    for (int32 i = 0; i < NET_REFUSED_MEMORY; i++)
        if (ep->refused_address[i] == address && ep->refused_port[i] == port) return;
    ep->refused_address[ep->refused_next] = address;
    ep->refused_port[ep->refused_next] = port;
    ep->refused_next = (ep->refused_next + 1) % NET_REFUSED_MEMORY;
    // Many strangers knocking would fill the console: a few lines, then one that says so.
    if (ep->refused_told > NET_REFUSALS_TOLD) return;
    if (ep->refused_told++ == NET_REFUSALS_TOLD) {
        netmessage("More players were refused; the console hears of no more of them\n");
        return;
    }
    char text[24];
    netaddresstext(address, port, text);
    const char* why = reason == NET_REFUSED_FULL      ? "every place in the game is taken"
                      : reason == NET_REFUSED_PLAYING ? "its place belongs to a player already playing"
                                                      : "the game does not list its address";
    netmessage("Refused the player at %s: %s\n", text, why);
}

static int handlehello(const NetDatagram* d, uint32 address, uint16 port) {
    NetEndpoint* ep = net_current;
    if (my_player != 0 || player_count < 2 || ep->blocked || !ep->token) return -1;
    int32 slot = -1;
    // A player already in the table gets its old slot back; in a master/slave game a new one
    // the first free slot, in a peer-to-peer game only the listed players have one.
    for (int32 p = 1; p < player_count && slot < 0; p++)
        if (ep->peers[p].address == address && ep->peers[p].port == port) slot = p;
    if (slot < 0 && net_state == NET_MASTER_SLAVE)
        for (int32 p = 1; p < player_count && slot < 0; p++)
            if (!ep->peers[p].address) slot = p;
    if (slot < 0) {
        refuse(ep, address, port, net_state == NET_PEER_TO_PEER ? NET_REFUSED_UNLISTED : NET_REFUSED_FULL,
               d->nonce);
        return -1;
    }
    NetPeer* peer = &ep->peers[slot];
    // Another process at the same address and port: a restarted player may have its place
    // again until it has begun to play, not once the game holds messages it never got.
    if (peer->welcomed && peer->nonce != d->nonce && peer->heard_data) {
        refuse(ep, address, port, NET_REFUSED_PLAYING, d->nonce);
        return -1;
    }
    if (peer->gone) return -1;
    peer->address = address;
    peer->port = port;
    peer->nonce = d->nonce;
    peer->welcomed = 1;
    peer->last_heard = netnow();
    uint8 datagram[NET_WELCOME_BYTES];
    sendcontrol(ep, address, port, datagram,
                netbuildwelcome(datagram, slot, player_count, d->nonce, ep->token));
    return 0;
}

// An answer to this endpoint's hello: only while it waits, only from the head's address as the
// command line gave it, and only with the nonce of its own hellos.
static int fromhead(const NetDatagram* d, uint32 address, uint16 port) {
    const NetEndpoint* ep = net_current;
    if (my_player == 0 || ep->joined || ep->blocked) return 0;
    return ep->peers[0].address && address == ep->peers[0].address && port == ep->peers[0].port &&
           d->nonce == ep->nonce;
}

static int handlewelcome(const NetDatagram* d, uint32 address, uint16 port) {
    NetEndpoint* ep = net_current;
    if (!fromhead(d, address, port) || d->token == 0) return -1;
    if (net_state == NET_PEER_TO_PEER) {
        // Every peer's command line lists the same players in the same order.
        if (d->welcome_player != my_player || d->welcome_count != player_count) {
            char text[24];
            netaddresstext(address, port, text);
            std::snprintf(ep->problem, sizeof ep->problem,
                          "Player 1 at %s numbers this machine %d of %d, its command line %d of %d: "
                          "list the players in the same order everywhere",
                          text, int(d->welcome_player) + 1, int(d->welcome_count), int(my_player) + 1,
                          int(player_count));
            return -1;
        }
    } else {
        if (d->welcome_player < 1 || d->welcome_player >= d->welcome_count ||
            d->welcome_count > NET_MASTER_SLAVE_LIMIT)
            return -1;
        my_player = d->welcome_player;
        player_count = d->welcome_count;
        netsetconnectlist(player_count);
        for (int32 p = 1; p < PLAYER_LIMIT; p++) ep->peers[p].address = 0;
    }
    ep->token = d->token;
    ep->joined = 1;
    ep->problem[0] = 0;
    ep->peers[0].last_heard = netnow();
    return 0;
}

static int handlerefuse(const NetDatagram* d, uint32 address, uint16 port) {
    NetEndpoint* ep = net_current;
    if (!fromhead(d, address, port)) return -1;
    char text[24];
    netaddresstext(address, port, text);
    const char* why = d->reason == NET_REFUSED_FULL ? "every place is taken"
                      : d->reason == NET_REFUSED_PLAYING
                          ? "this address's place belongs to a player already playing"
                          : "it does not list this machine's address and port";
    std::snprintf(ep->problem, sizeof ep->problem, "The game at %s refused this machine: %s", text, why);
    return 0;
}

static int handlegone(const NetDatagram* d, uint32 address, uint16 port) {
    NetEndpoint* ep = net_current;
    int32 c = netsenderof(address, port);
    if (c < 0 || !ep->token || d->token != ep->token) return -1;
    if (ep->dropped_by < 0) ep->dropped_by = c;
    return 0;
}

int nethandlecontrol(const NetDatagram* d, uint32 address, uint16 port) {
    if (d->kind == NET_KIND_HELLO) return handlehello(d, address, port);
    if (d->kind == NET_KIND_WELCOME) return handlewelcome(d, address, port);
    if (d->kind == NET_KIND_REFUSE) return handlerefuse(d, address, port);
    if (d->kind == NET_KIND_GONE) return handlegone(d, address, port);
    return -1;
}

void nethellodue(NetEndpoint* ep) {
    uint32 now = netnow();
    if (!netdue(now, ep->last_hello, NET_HELLO_MS)) return;
    ep->last_hello = now;
    uint8 datagram[NET_HELLO_BYTES];
    sendcontrol(ep, ep->peers[0].address, ep->peers[0].port, datagram, netbuildhello(datagram, ep->nonce));
}

int netconnectpending() {
    NetEndpoint* ep = net_current;
    netreceive(nullptr, nullptr);
    if (ep->blocked) return 1;
    if (my_player == connect_head) {
        for (int32 p = 1; p < player_count; p++)
            if (!ep->peers[p].address) return 1;
        return 0;
    }
    if (ep->joined) return 0;
    nethellodue(ep);
    return 1;
}
