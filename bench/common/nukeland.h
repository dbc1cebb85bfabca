// The generated data opened for the benchmarks, and with "nukeland.map" loaded for the renderer
// benchmarks.
#pragma once

#include "engine/world/world.h"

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
