// Opens the generated data once for the benchmarks, and loads the first map for the renderer ones.
#include "bench/common/nukeland.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/resource/file.h"
#include "engine/resource/tiles.h"
#include "engine/resource/voxel.h"
#include "engine/start/engine.h"
#include "engine/start/mapload.h"
#include "engine/world/tables.h"

bool benchopendata() {
    static const bool ok = [] {
        const char* env = std::getenv("KOLTA_DATA");
        const std::string data = env && *env ? env : KOLTA_DATA_DIR;
        grpinit((data + "/stuff.dat").c_str());
        return tablesload() == 0;
    }();
    return ok;
}

const BenchStart& benchnukeland() {
    static const BenchStart s = [] {
        BenchStart r{};
        if (!benchopendata()) return r;
        // As the engine's start-up does: without it every tile would name voxel slot 0, and the
        // classic renderer would skip each sprite as an empty voxel instead of drawing its tile.
        voxelreset();
        paletteload();
        loadpics("tiles000.art", 32 * 1048576);
        char name[] = "nukeland.map";
        r.ok = palette_loaded && maploadfile(name, 0, &r.x, &r.y, &r.z, &r.angle, &r.sector) == 0;
        return r;
    }();
    return s;
}

bool benchdataready(benchmark::State& state) {
    if (benchopendata()) return true;
    state.SkipWithError("generated data (stuff.dat with tables.dat) not found; build kolta_data");
    return false;
}

bool benchmapready(benchmark::State& state) {
    if (benchnukeland().ok) return true;
    state.SkipWithError("generated data (stuff.dat with nukeland.map) not found; build kolta_data");
    return false;
}
