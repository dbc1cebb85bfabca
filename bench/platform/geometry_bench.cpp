// Sector search on a large grid map: the neighbour step and the full scan of a stale sector.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/geometry/geometry.h"
#include "tests/common/tables.h"
#include "tools/mapwriter/mapwriter.h"

// Times findsector on an n by n grid of square sectors, 512 units a side, copied into the world
// tables. Sectors are added row by row, so column i of row j is number j * n + i, and both
// benchmarks rely on this numbering for their start hint or target.
static void loadgrid(int n) {
    worldtables();
    MapWriter m;
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++)
            mapaddsector(m,
                         {{i * 512, j * 512},
                          {i * 512 + 512, j * 512},
                          {i * 512 + 512, j * 512 + 512},
                          {i * 512, j * 512 + 512}},
                         -8192, 0);
    num_sectors = (int16)m.sectors.size();
    num_walls = (int16)m.walls.size();
    memcpy(sectors, m.sectors.data(), m.sectors.size() * sizeof(Sector));
    memcpy(walls, m.walls.data(), m.walls.size() * sizeof(Wall));
}

static void BM_FindsectorNeighbour(benchmark::State& state) {
    loadgrid(32);
    int32 x = 100;
    for (auto _ : state) {
        // The hint is the sector of the previous x, since y 300 stays in row 0: x 585 gives sector
        // 1. A step of 97 reaches that sector or the next, except when x returns to 100 from
        // sector 31.
        int16 s = (int16)((x - 1) / 512);
        x = x >= 32 * 512 - 200 ? 100 : x + 97;
        findsector(x, 300, &s);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_FindsectorNeighbour);

static void BM_FindsectorFullScan(benchmark::State& state) {
    loadgrid(32); // 1024 sectors
    for (auto _ : state) {
        int16 s = -1;
        findsector(300, 300, &s); // sector 0: the scan runs from the top down
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_FindsectorFullScan)->Unit(benchmark::kMicrosecond);
