// The transport proper: the peer table and connection list, per-peer sequence numbers with
// acknowledgement bitmaps and resends, the players' presence, and the endpoint records that
// let several transports live in one process. The handshake is in handshake.cpp.
#include "net/args.h"
#include "net/netlocal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <chrono>
#include <climits>

#include "console/console.h"
#include "platform/platform.h"

int32 connect_head = 0;
int32 connect_next[PLAYER_LIMIT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32 my_player = 0;
int32 player_count = 1;
int32 net_state = NET_UNDECIDED;
NetStats net_stats;

uint32 (*net_clock_hook)() = nullptr;
void (*net_print_hook)(const char* text) = nullptr;

static NetEndpoint net_endpoints[NET_ENDPOINT_LIMIT];
static int32 net_selected = 0;
NetEndpoint* net_current = &net_endpoints[0];

static uint32 steadyclock() {
    using namespace std::chrono;
    return uint32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32 netnow() {
    if (net_clock_hook) return net_clock_hook();
    // The platform clock reads 0 until the platform has started (tools, tests); a stopped
    // clock would stop every resend, so a steady clock stands in until then.
    uint32 t = msclock();
    if (t) return t;
    return steadyclock();
}

static void netdeliver(int console, const char* format, va_list args) {
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    if (net_print_hook) {
        net_print_hook(text);
        return;
    }
    if (console) {
        osdprint("%s", text);
        return;
    }
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void netmessage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    netdeliver(1, format, args);
    va_end(args);
}

void netstdout(const char* format, ...) {
    va_list args;
    va_start(args, format);
    netdeliver(0, format, args);
    va_end(args);
}

int32 netelapsed(uint32 now, uint32 then) {
    return int32(now - then);
}

int netdue(uint32 now, uint32 then, int32 ms) {
    int32 d = netelapsed(now, then);
    return d >= ms || d < 0;
}

uint32 netclock() {
    return netnow();
}

void netsetconnectlist(int32 count) {
    connect_head = 0;
    for (int32 i = 0; i < PLAYER_LIMIT; i++) connect_next[i] = i + 1 < count ? i + 1 : -1;
}

static void endpointprepare(NetEndpoint* ep) {
    if (ep->ready) return;
    ep->ready = 1;
    ep->socket_id = NET_NO_SOCKET;
    ep->saved_connect_head = 0;
    for (int32 i = 0; i < PLAYER_LIMIT; i++) ep->saved_connect_next[i] = -1;
    ep->saved_my_player = 0;
    ep->saved_player_count = 1;
    ep->saved_net_state = NET_UNDECIDED;
    ep->dropped_by = -1;
}

// Forgets peers, sequences and queued messages; keeps the socket and the store's memory.
static void endpointreset(NetEndpoint* ep) {
    uint32 now = netnow();
    ep->joined = 0;
    ep->last_hello = now - NET_HELLO_MS;
    ep->overrun_reported = 0;
    ep->token = 0;
    ep->nonce = 0;
    ep->blocked = 0;
    ep->dropped_by = -1;
    ep->problem[0] = 0;
    ep->last_refusal = now - NET_REFUSE_MS;
    ep->refused_next = 0;
    ep->refused_told = 0;
    std::memset(ep->refused_address, 0, sizeof ep->refused_address);
    for (int32 p = 0; p < PLAYER_LIMIT; p++) {
        NetPeer* peer = &ep->peers[p];
        std::memset(peer, 0, sizeof *peer);
        peer->port = uint16(NET_DEFAULT_PORT);
        peer->last_send = now;
        peer->last_heard = now;
        peer->last_notice = now - NET_GONE_MS;
    }
    ep->store_head = 1;
    ep->held_count = 0;
}

void netselect(int32 k) {
    if (k < 0 || k >= NET_ENDPOINT_LIMIT || k == net_selected) return;
    NetEndpoint* from = net_current;
    endpointprepare(from);
    from->saved_connect_head = connect_head;
    std::memcpy(from->saved_connect_next, connect_next, sizeof connect_next);
    from->saved_my_player = my_player;
    from->saved_player_count = player_count;
    from->saved_net_state = net_state;
    from->saved_stats = net_stats;
    NetEndpoint* to = &net_endpoints[k];
    endpointprepare(to);
    connect_head = to->saved_connect_head;
    std::memcpy(connect_next, to->saved_connect_next, sizeof connect_next);
    my_player = to->saved_my_player;
    player_count = to->saved_player_count;
    net_state = to->saved_net_state;
    net_stats = to->saved_stats;
    net_selected = k;
    net_current = to;
}

void netsenddatagram(NetEndpoint* ep, uint32 address, uint16 port, const uint8* bytes, int32 length) {
    net_stats.datagrams_sent++;
    net_stats.bytes_sent += length;
    netfaultsend(ep, address, port, bytes, length);
}

static void storelost(NetEndpoint* ep) {
    if (ep->overrun_reported) return;
    ep->overrun_reported = 1;
    netmessage("Network message store overrun: a message was lost\n");
}

int32 netsenderof(uint32 address, uint16 port) {
    const NetEndpoint* ep = net_current;
    for (int32 p = 0; p < player_count && p < PLAYER_LIMIT; p++)
        if (p != my_player && ep->peers[p].address == address && ep->peers[p].port == port && address)
            return p;
    return -1;
}

static void sendacks(NetEndpoint* ep, int32 p, uint32 now) {
    NetPeer* peer = &ep->peers[p];
    uint8 bitmap[32] = {};
    uint8 datagram[NET_DATAGRAM_LIMIT];
    int32 used = netbuildbegin(datagram, peer->gone_ack, ep->token, bitmap);
    netsenddatagram(ep, peer->address, peer->port, datagram, netbuildend(datagram, used));
    peer->last_send = now;
}

static void netflush(int32 p) {
    NetEndpoint* ep = net_current;
    if (p < 0 || p >= PLAYER_LIMIT || p == my_player) return;
    NetPeer* peer = &ep->peers[p];
    uint32 now = netnow();
    if (!peer->address || peer->gone || !ep->token || !netdue(now, peer->last_send, NET_RESEND_MS)) return;

    uint8 bitmap[32] = {};
    for (int32 k = 0; k < NET_ACK_BITS; k++)
        if (peer->in_slot[(peer->in_next + k) & (NET_SLOT_COUNT - 1)]) bitmap[k >> 3] |= uint8(1 << (k & 7));
    while (peer->out_oldest < peer->out_next && !peer->out_slot[peer->out_oldest & (NET_SLOT_COUNT - 1)])
        peer->out_oldest++;

    uint8 datagram[NET_DATAGRAM_LIMIT];
    uint8 message[NET_MESSAGE_LIMIT];
    int32 used = netbuildbegin(datagram, peer->in_next, ep->token, bitmap);
    for (int32 s = peer->out_oldest; s < peer->out_next; s++) {
        uint64* slot = &peer->out_slot[s & (NET_SLOT_COUNT - 1)];
        if (!*slot) continue;
        int32 n = netstoreget(ep, *slot, message);
        if (n < 0) {
            *slot = 0;
            storelost(ep);
            continue;
        }
        if (!netrecordfits(used, n)) break;
        used = netbuildrecord(datagram, used, s, message, n);
        if (s + 1 > peer->out_sent) peer->out_sent = s + 1;
    }
    int32 length = netbuildend(datagram, used);
    netsenddatagram(ep, peer->address, peer->port, datagram, length);
    peer->last_send = now;
}

// Players this endpoint keeps sending to: once it holds the game's token, which the head has
// from the start and every other player from its welcome.
static int flushesnow() {
    const NetEndpoint* ep = net_current;
    return ep->token != 0 && (ep->joined || my_player == 0);
}

// A departed player is only told what has arrived, so that one waiting for the acknowledgement
// of its goodbye can go, and that it is no longer in the game.
static void answerdeparted(NetEndpoint* ep, const NetDatagram* d, int32 c) {
    NetPeer* peer = &ep->peers[c];
    for (int32 i = 0; i < d->record_count; i++)
        if (d->records[i].sequence >= peer->gone_ack && d->records[i].sequence < INT32_MAX)
            peer->gone_ack = d->records[i].sequence + 1;
    uint32 now = netnow();
    if (netdue(now, peer->last_send, NET_RESEND_MS)) sendacks(ep, c, now);
    if (netdue(now, peer->last_notice, NET_GONE_MS)) {
        peer->last_notice = now;
        uint8 notice[NET_GONE_BYTES];
        netsenddatagram(ep, peer->address, peer->port, notice, netbuildgone(notice, ep->token));
    }
}

static int handledata(const NetDatagram* d, int32 c) {
    NetEndpoint* ep = net_current;
    NetPeer* peer = &ep->peers[c];
    // Without the game's token it is not from this game, whatever its source address says.
    if (!ep->token || d->token != ep->token) return -1;
    peer->last_heard = netnow();
    peer->heard_data = 1;
    if (peer->gone) {
        answerdeparted(ep, d, c);
        return 0;
    }
    // Acknowledgements count only for what was sent; anything beyond says nothing, and the
    // records still count, so no datagram can make this endpoint refuse a real peer.
    if (d->ack_base <= peer->out_sent) {
        if (peer->out_oldest < d->ack_base) {
            for (int32 s = peer->out_oldest; s < d->ack_base; s++)
                peer->out_slot[s & (NET_SLOT_COUNT - 1)] = 0;
            peer->out_oldest = d->ack_base;
        }
        for (int32 k = 0; k < NET_ACK_BITS; k++) {
            int32 s = d->ack_base + k;
            if (s >= peer->out_sent) break;
            if (s >= peer->out_oldest && (d->bitmap[k >> 3] & (1 << (k & 7))))
                peer->out_slot[s & (NET_SLOT_COUNT - 1)] = 0;
        }
    }
    for (int32 i = 0; i < d->record_count; i++) {
        const NetRecord* r = &d->records[i];
        // Below the window: already delivered. Beyond it: the slot would stand for another
        // sequence; the sender keeps it and sends it again once there is room.
        if (r->sequence < peer->in_next || r->sequence - peer->in_next >= NET_SLOT_COUNT) continue;
        uint64* slot = &peer->in_slot[r->sequence & (NET_SLOT_COUNT - 1)];
        if (*slot) continue;
        *slot = netstoreput(ep, r->bytes, r->length);
    }
    return 0;
}

void netfeed(const uint8* bytes, int32 length, uint32 address, uint16 port) {
    NetDatagram d;
    int ok = netparse(bytes, length, &d);
    if (ok == 0) {
        if (d.kind == NET_KIND_DATA) {
            int32 c = netsenderof(address, port);
            ok = c < 0 ? -1 : handledata(&d, c);
        } else {
            ok = nethandlecontrol(&d, address, port);
        }
    }
    if (ok == 0) {
        net_stats.datagrams_received++;
    } else {
        net_stats.datagrams_dropped++;
    }
}

int32 netreceive(int32* from, uint8* buffer) {
    NetEndpoint* ep = net_current;
    endpointprepare(ep);
    // The guards stop a connection list that the game has bent into a loop.
    int32 guard = 0;
    if (flushesnow())
        for (int32 p = connect_head; p >= 0 && p < PLAYER_LIMIT && guard++ < PLAYER_LIMIT;
             p = connect_next[p])
            if (p != my_player) netflush(p);
    netfaultpump(ep);

    uint8 datagram[NET_DATAGRAM_LIMIT + 1];
    // Bounded, so a flood of datagrams cannot keep the game from running.
    for (int32 i = 0; i < 1024; i++) {
        uint32 address = 0;
        uint16 port = 0;
        int32 n = netsocketreceive(ep->socket_id, datagram, NET_DATAGRAM_LIMIT, &address, &port);
        if (n < 0) break;
        netfeed(datagram, n, address, port);
    }

    if (!buffer) return 0;
    guard = 0;
    for (int32 p = connect_head; p >= 0 && p < PLAYER_LIMIT && guard++ < PLAYER_LIMIT; p = connect_next[p]) {
        if (p == my_player) continue;
        int32 n = netreceivefrom(p, buffer);
        if (n <= 0) continue;
        if (from) *from = p;
        return n;
    }
    return 0;
}

// The next in-order message of p: its length, 0 when none, with take it is consumed.
static int32 nextmessage(int32 p, uint8* buffer, int take) {
    NetEndpoint* ep = net_current;
    if (p < 0 || p >= PLAYER_LIMIT || p == my_player || !buffer) return 0;
    NetPeer* peer = &ep->peers[p];
    for (;;) {
        if (peer->gone) return 0;
        uint64* slot = &peer->in_slot[peer->in_next & (NET_SLOT_COUNT - 1)];
        if (!*slot) return 0;
        int32 n = netstoreget(ep, *slot, buffer);
        if (n >= 0 && !take) return n;
        *slot = 0;
        peer->in_next++;
        if (n >= 0) return n;
        storelost(ep);
    }
}

int32 netpeek(int32 player, uint8* buffer) {
    return nextmessage(player, buffer, 0);
}

int32 netreceivefrom(int32 player, uint8* buffer) {
    return nextmessage(player, buffer, 1);
}

int netsend(int32 player, const void* bytes, int32 length) {
    NetEndpoint* ep = net_current;
    endpointprepare(ep);
    if (player_count < 2) return 0;
    if (player < 0 || player >= PLAYER_LIMIT || player == my_player || !bytes || length < 1 ||
        length > NET_MESSAGE_LIMIT)
        return -1;
    NetPeer* peer = &ep->peers[player];
    if (peer->gone) return 0;
    if (peer->out_next - peer->out_oldest >= NET_SLOT_COUNT) return -1;
    uint64 position = netstoreput(ep, static_cast<const uint8*>(bytes), length);
    if (!position) return -1;
    peer->out_slot[peer->out_next & (NET_SLOT_COUNT - 1)] = position;
    peer->out_next++;
    netflush(player);
    return 0;
}

int netsendall(const void* bytes, int32 length) {
    int result = 0, guard = 0;
    for (int32 p = connect_head; p >= 0 && p < PLAYER_LIMIT && guard++ < PLAYER_LIMIT; p = connect_next[p]) {
        if (p == my_player) continue;
        if (net_state == NET_MASTER_SLAVE && my_player != connect_head && p != connect_head) continue;
        if (net_current->peers[p].gone) continue;
        if (netsend(p, bytes, length) != 0) result = -1;
    }
    return result;
}

// A socket bound to the local port on every local address, or NET_NO_SOCKET.
static int32 openbound(uint16 port) {
    int32 s = netsocketopen();
    if (s != NET_NO_SOCKET && netsocketbind(s, NET_ANY_ADDRESS, port) != 0) {
        netsocketclose(s);
        s = NET_NO_SOCKET;
    }
    return s;
}

int netinit(int argc, const char* const* argv) {
    NetEndpoint* ep = net_current;
    endpointprepare(ep);
    netsocketclose(ep->socket_id);
    ep->socket_id = NET_NO_SOCKET;
    endpointreset(ep);
    std::memset(&net_stats, 0, sizeof net_stats);

    NetConfig cfg;
    netparseargs(argc, argv, &cfg, netresolve);
    if (cfg.refused_count) {
        // The welcome could not number that many: say so on the waiting screen, and answer nobody.
        std::snprintf(ep->problem, sizeof ep->problem,
                      "A master/slave game holds at most %d players: -n0:%d refused",
                      int(NET_MASTER_SLAVE_LIMIT), int(cfg.refused_count));
        netmessage("%s\n", ep->problem);
        ep->blocked = 1;
    }
    // A game of one has nobody to talk to: no socket, so a second copy on this machine is fine.
    if (cfg.player_count >= 2 && !ep->blocked) ep->socket_id = openbound(uint16(cfg.local_port));
    if (cfg.player_count >= 2 && !ep->blocked && ep->socket_id == NET_NO_SOCKET)
        netmessage("Network socket could not be opened on port %d\n", int(cfg.local_port));

    player_count = cfg.player_count;
    my_player = cfg.my_player;
    net_state = cfg.net_state;
    for (int32 p = 0; p < PLAYER_LIMIT; p++) {
        ep->peers[p].address = cfg.address[p];
        ep->peers[p].port = cfg.port[p];
    }
    ep->peers[my_player].address = 0; // the local player's own slot is never a destination
    netsetconnectlist(player_count);
    // The head chooses the game's token; every other player learns it from its welcome.
    ep->nonce = netrandom();
    if (my_player == 0 && player_count >= 2) ep->token = netrandom();

    NetFault fault{};
    const char* text = std::getenv("KOLTA_NETFAULT");
    if (text && *text && netfaultparse(text, &fault) != 0) {
        netmessage("KOLTA_NETFAULT ignored: expected seed,drop,duplicate,delay,delaymax,reorder\n");
        fault = NetFault{};
    }
    netfaultset(&fault);
    return player_count >= 2 || ep->blocked ? 1 : 0;
}

void netshutdown() {
    NetEndpoint* ep = net_current;
    endpointprepare(ep);
    netsocketclose(ep->socket_id);
    ep->socket_id = NET_NO_SOCKET;
    endpointreset(ep);
    std::free(ep->store);
    ep->store = nullptr;
    std::memset(&ep->fault, 0, sizeof ep->fault);
    ep->fault_on = 0;
    player_count = 1;
    my_player = 0;
    net_state = NET_UNDECIDED;
    netsetconnectlist(1);
}
