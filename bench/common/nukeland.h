// The generated data opened for the benchmarks, and with "nukeland.map" loaded for the renderer
// benchmarks.
#pragma once

#include "engine/world/world.h"

namespace benchmark {
class State;
}

struct BenchStart {
    int32 x, y, z;
    int16 angle, sector;
    bool ok; // false when the data or the map could not be loaded
};

// Opens the generated group file (KOLTA_DATA, else the build's data directory) and loads the
// tables; once per process. False when either is missing.
bool benchopendata();
// benchopendata, then the palette, the art and the map with its start; once per process.
const BenchStart& benchnukeland();
// For a benchmark that needs the data (benchopendata) or the map (benchnukeland): true when it
// is there, else the benchmark is skipped with the reason.
bool benchdataready(benchmark::State& state);
bool benchmapready(benchmark::State& state);

// The renderer benchmarks' fixed views, offsets from the map's start: the start, turned toward the
// rooms beyond, and looking down a little.
struct BenchView {
    int32 dx, dy, dz, dangle, pitch;
};
inline constexpr BenchView bench_views[] = {
    {0, 0, 0, 0, 100}, {0, 0, 0, 300, 100}, {-600, 300, -2000, 1800, 70}};
