// Test harness for in-process loopback endpoints (see loopback.h).
#include "tests/net/loopback.h"

#include "net/netlocal.h"
#include "net/socket.h"

#include <chrono>
#include <poll.h>

// One thread plays all endpoints of a network game by selecting them in turn, so a test needs no
// second process. Call clusterprepare first, then clusterstart for each endpoint, then
// clusterstep, clusterrun or clusterwait, and clustershutdown last. Time comes from the shared
// counter here, which clusterstep moves on, so resends and timeouts follow the steps taken and not
// the wall clock. Messages that arrive are collected in the inbox of the endpoint that received
// them.
uint32 fake_clock = 100000;
uint32 fakeclock() {
    return fake_clock;
}

namespace {

// A socket bound to a port of the system's choosing on 127.0.0.1; NET_NO_SOCKET when none could
// be made.
int32 holdport(int32* port) {
    int32 s = netsocketopen();
    uint32 address = 0;
    uint16 p = 0;
    // Binding to port 0 lets the system choose, and the address query then tells which port it
    // was. On failure *port is left as it was.
    if (s == NET_NO_SOCKET || netsocketbind(s, NET_LOOPBACK, 0) != 0 ||
        netsocketaddress(s, &address, &p) != 0) {
        netsocketclose(s);
        return NET_NO_SOCKET;
    }
    *port = p;
    return s;
}

} // namespace

// Installs the clock hook before an endpoint starts; a test that wants the transport's own clock
// clears the hook after this call.
void clusterprepare(Cluster* c, int32 n) {
    net_clock_hook = fakeclock;
    c->count = n;
    c->ports.assign(size_t(n), 0);
    c->holds.assign(size_t(n), -1);
    c->inbox.assign(size_t(n), {});
    c->started.assign(size_t(n), 0);
    c->waiting.assign(size_t(n), 0);
    // Every port stays bound until its endpoint starts, so the system hands out each only once.
    for (int32 k = 0; k < n; k++) c->holds[size_t(k)] = holdport(&c->ports[size_t(k)]);
}

std::string clusteraddress(const Cluster* c, int32 k) {
    return "127.0.0.1:" + std::to_string(c->ports[size_t(k)]);
}

int clusterstart(Cluster* c, int32 k, const std::vector<std::string>& words) {
    std::vector<std::string> all = {"-net"};
    all.insert(all.end(), words.begin(), words.end());
    all.push_back("-p" + std::to_string(c->ports[size_t(k)]));
    std::vector<const char*> argv;
    // The pointers are taken once the list is complete, because adding another string could move
    // the earlier ones.
    for (const std::string& w : all) argv.push_back(w.c_str());
    netselect(k);
    c->started[size_t(k)] = 1;
    netsocketclose(c->holds[size_t(k)]); // the endpoint binds it next
    c->holds[size_t(k)] = NET_NO_SOCKET;
    int wait = netinit(int(argv.size()), argv.data());
    c->waiting[size_t(k)] = wait;
    return wait;
}

void clusterstep(Cluster* c) {
    fake_clock += c->step_ms;
    for (int32 k = 0; k < c->count; k++) {
        if (!c->started[size_t(k)]) continue;
        netselect(k);
        // Asked only while the endpoint is still waiting; once it reads 0 it stays connected as
        // far as the harness is concerned.
        if (c->waiting[size_t(k)]) c->waiting[size_t(k)] = netconnectpending();
        uint8 buffer[NET_MESSAGE_LIMIT];
        int32 from = -1;
        // Empties the endpoint's queue, since several messages can become ready in one step.
        for (int32 n; (n = netreceive(&from, buffer)) > 0;)
            c->inbox[size_t(k)].push_back({from, std::vector<uint8>(buffer, buffer + n)});
    }
}

// Limits the steps, which suits tests that expect done never to come true; the minute of real time
// is a second bound.
bool clusterrun(Cluster* c, int32 max_steps, bool (*done)(Cluster*)) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int32 i = 0; i < max_steps && !done(c) && std::chrono::steady_clock::now() < deadline; i++)
        clusterstep(c);
    return done(c);
}

bool clusterwait(Cluster* c, bool (*done)(Cluster*)) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done(c) && std::chrono::steady_clock::now() < deadline) {
        clusterstep(c);
        std::vector<pollfd> fds;
        for (int32 k = 0; k < c->count; k++) {
            if (!c->started[size_t(k)]) continue;
            netselect(k);
            // On this system a socket of the net layer is the descriptor itself.
            if (net_current->socket_id >= 0) fds.push_back({net_current->socket_id, POLLIN, 0});
        }
        // Sleeps until a datagram is ready or 2 ms have passed, so the fake clock does not run far
        // ahead of real delivery.
        poll(fds.data(), fds.size(), 2);
    }
    return done(c);
}

bool clusterconnected(Cluster* c) {
    for (int32 k = 0; k < c->count; k++) {
        if (!c->started[size_t(k)] || c->waiting[size_t(k)]) return false;
    }
    return true;
}

// Also closes ports still held for endpoints that never started, then leaves endpoint 0 selected
// and the clock hook cleared for the next test.
void clustershutdown(Cluster* c) {
    for (int32& s : c->holds) {
        netsocketclose(s);
        s = NET_NO_SOCKET;
    }
    for (int32 k = 0; k < c->count; k++) {
        netselect(k);
        netshutdown();
    }
    netselect(0);
    net_clock_hook = nullptr;
}
