// Pieces shared by the network benchmarks: free loopback ports, the transport totals of every
// player, and the delivery lag counters.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/types.h"

// A UDP port on 127.0.0.1 that is free now and not among those already taken.
int32 benchfreeport(const std::vector<int32>& taken);
// Adds the bytes and datagrams each of the players' transports sent, then shuts each down.
void benchnetclose(int32 players, int64& bytes, int64& datagrams);
// Mean, 99th percentile and largest lag in ticks (sorts the samples).
void benchlagcounters(benchmark::State& state, std::vector<double>& lag);
