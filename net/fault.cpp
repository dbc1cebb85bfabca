// The fault layer under the socket: a seeded generator decides for every outgoing datagram
// whether it is dropped, sent twice, held back for a while, or held until the next datagram to
// the same address has gone (reordering). Off unless configured; needs no privileges.
#include "net/netlocal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static uint32 faultroll(NetEndpoint* ep) {
    // xorshift32: small, fast and the same sequence on every machine for a given seed.
    uint32 x = ep->fault_random;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    ep->fault_random = x;
    return x;
}

static int chance(NetEndpoint* ep, int32 percent) {
    return percent > 0 && int32(faultroll(ep) % 100) < percent;
}

static void netfaultreset(NetEndpoint* ep) {
    ep->held_count = 0;
    ep->fault_random = ep->fault.seed ? ep->fault.seed : 0x9E3779B9u;
}

void netfaultset(const NetFault* fault) {
    NetEndpoint* ep = net_current;
    // Whatever is held goes out now, so turning the layer off loses nothing more.
    for (int32 i = 0; i < ep->held_count; i++)
        netsocketsend(ep->socket_id, ep->held[i].address, ep->held[i].port, ep->held[i].bytes,
                      ep->held[i].length);
    std::memset(&ep->fault, 0, sizeof ep->fault);
    if (fault) ep->fault = *fault;
    ep->fault_on = ep->fault.drop_percent > 0 || ep->fault.duplicate_percent > 0 ||
                   ep->fault.delay_percent > 0 || ep->fault.reorder_percent > 0;
    netfaultreset(ep);
}

int netfaultparse(const char* text, NetFault* fault) {
    long v[6] = {0, 0, 0, 0, 0, 0};
    const char* p = text;
    for (int i = 0; i < 6; i++) {
        char* end = nullptr;
        v[i] = std::strtol(p, &end, 10);
        if (end == p || v[i] < 0) return -1;
        p = end;
        if (i < 5) {
            if (*p != ',') return -1;
            p++;
        }
    }
    if (*p != 0 || v[1] > 100 || v[2] > 100 || v[3] > 100 || v[5] > 100 || v[4] > 60000) return -1;
    fault->seed = uint32(v[0]);
    fault->drop_percent = int32(v[1]);
    fault->duplicate_percent = int32(v[2]);
    fault->delay_percent = int32(v[3]);
    fault->delay_max_ms = int32(v[4]);
    fault->reorder_percent = int32(v[5]);
    return 0;
}

static void hold(NetEndpoint* ep, uint32 address, uint16 port, const uint8* bytes, int32 length,
                 uint32 release, int after_next) {
    if (ep->held_count == NET_HELD_LIMIT) {
        netsocketsend(ep->socket_id, address, port, bytes, length);
        return;
    }
    NetHeld* h = &ep->held[ep->held_count++];
    h->release = release;
    h->address = address;
    h->port = port;
    h->after_next = uint8(after_next);
    h->length = int16(length);
    std::memcpy(h->bytes, bytes, size_t(length));
}

static void release(NetEndpoint* ep, int32 i) {
    NetHeld* h = &ep->held[i];
    netsocketsend(ep->socket_id, h->address, h->port, h->bytes, h->length);
    ep->held[i] = ep->held[--ep->held_count];
}

// Sends the datagrams held for reorder to this address, now that a later one has gone.
static void releasebehind(NetEndpoint* ep, uint32 address, uint16 port) {
    for (int32 i = ep->held_count - 1; i >= 0; i--)
        if (ep->held[i].after_next && ep->held[i].address == address && ep->held[i].port == port)
            release(ep, i);
}

void netfaultsend(NetEndpoint* ep, uint32 address, uint16 port, const uint8* bytes, int32 length) {
    if (!ep->fault_on) {
        netsocketsend(ep->socket_id, address, port, bytes, length);
        return;
    }
    const NetFault* f = &ep->fault;
    if (chance(ep, f->drop_percent)) return;
    int copies = chance(ep, f->duplicate_percent) ? 2 : 1;
    uint32 now = netnow();
    for (int c = 0; c < copies; c++) {
        if (chance(ep, f->delay_percent) && f->delay_max_ms > 0) {
            hold(ep, address, port, bytes, length, now + 1 + faultroll(ep) % uint32(f->delay_max_ms), 0);
        } else if (chance(ep, f->reorder_percent)) {
            hold(ep, address, port, bytes, length, now + NET_REORDER_TIMEOUT_MS, 1);
        } else {
            netsocketsend(ep->socket_id, address, port, bytes, length);
            releasebehind(ep, address, port);
        }
    }
}

void netfaultpump(NetEndpoint* ep) {
    if (!ep->held_count) return;
    uint32 now = netnow();
    for (int32 i = ep->held_count - 1; i >= 0; i--)
        if (int32(now - ep->held[i].release) >= 0) release(ep, i);
}
