// Test harness: several transport endpoints in one process, each on its own socket on
// 127.0.0.1, driven by a hand-set clock and stepped in turn. Every loop is bounded in steps
// and in wall time.
#pragma once

#include "net/net.h"

#include <string>
#include <vector>

struct Received {
    int32 from;
    std::vector<uint8> bytes;
};

struct Cluster {
    int32 count = 0;
    std::vector<int32> ports;                 // local port of each endpoint
    std::vector<std::vector<Received>> inbox; // messages taken by netreceive, per endpoint
    std::vector<int> started;
    std::vector<int> waiting; // netinit asked for the handshake and it has not finished
    uint32 step_ms = 5;
    // A socket holding each endpoint's port until the endpoint starts, so that no other
    // process (ctest runs many side by side) is handed the port meanwhile; -1 once released.
    std::vector<int32> holds;
};

extern uint32 fake_clock;
uint32 fakeclock();

// Makes room for n endpoints, each with its own port, held until it starts; none is started.
void clusterprepare(Cluster* c, int32 n);
// netinit for endpoint k with these words after "-net" (a "-p<port>" word is added).
int clusterstart(Cluster* c, int32 k, const std::vector<std::string>& words);
// Advances the clock and lets every started endpoint poll as the game does: netconnectpending
// while netinit asked for the handshake and peers are missing, then netreceive until empty,
// keeping what arrives.
void clusterstep(Cluster* c);
// Steps until done() or the step bound; returns done(). For bounded runs that expect nothing
// to happen; a test waiting for something uses clusterwait.
bool clusterrun(Cluster* c, int32 max_steps, bool (*done)(Cluster*));
// Steps until done(), for up to a minute of real time, however many steps that takes: after a
// step that leaves nothing to read, it waits up to 2 ms for the sockets, so that a busy machine
// delivering datagrams late does not fall behind the hand-set clock. Returns done().
bool clusterwait(Cluster* c, bool (*done)(Cluster*));
// True when every endpoint is started and none waits for the handshake.
bool clusterconnected(Cluster* c);
void clustershutdown(Cluster* c);
// Words naming endpoint k's address for other players' command lines.
std::string clusteraddress(const Cluster* c, int32 k);
