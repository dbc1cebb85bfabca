// Resource benchmarks: cache allocation under constant eviction, streaming tiles from a
// group file, and nearest-colour look-ups.
#include "engine/resource/cache.h"
#include "engine/resource/file.h"
#include "engine/resource/tileload.h"
#include "engine/resource/tiles.h"
#include "engine/start/engine.h"
#include "tools/gen/writers.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>

namespace {

// A full arena of evictable 4 KB blocks: every allocation evicts, ageing runs now and then.
void BM_AllocacheEvicting(benchmark::State& state) {
    static std::vector<uint8> memory(1 << 20);
    initcache(memory.data(), 1 << 20);
    static uint8* slots[1024];
    static uint8 locks[1024];
    // The arena has just been set up anew, so pointers left in the static slots by an earlier run
    // must not be taken for live blocks.
    for (uint8*& p : slots) p = nullptr;
    int i = 0;
    for (auto _ : state) {
        int k = i++ & 1023;
        // A slot is null when it was never filled or its block has been evicted; a block still
        // held is left alone, and that pass allocates nothing.
        if (!slots[k]) {
            // Lock values run from 100 to 198 and then repeat: k 98 gives 198, k 99 gives 100
            // again.
            locks[k] = (uint8)(100 + (k % 99));
            // Sizes run from 4096 to 7680 bytes in steps of 512. A full round of 1024 slots asks
            // for about 5.75 times the 1 MB arena, which is what forces the evictions.
            allocache(&slots[k], 4096 + (k & 7) * 512, &locks[k]);
        }
        if ((i & 15) == 0) cacheage();
        benchmark::DoNotOptimize(slots[k]);
    }
    state.counters["allocations"] = cache_allocations;
}
BENCHMARK(BM_AllocacheEvicting);

// Tiles of 64 x 64 read in file order from a group file (no seeks) and in scattered order.
void BM_LoadtileFromGroup(benchmark::State& state) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "kolta_bench_tiles";
    std::filesystem::create_directories(dir);
    // Changes the directory of the whole process, so the bare file names below resolve inside it.
    std::filesystem::current_path(dir);
    std::vector<GenTile> tiles;
    for (int t = 0; t < 256; t++) tiles.push_back({t, 64, 64, 0, std::vector<uint8_t>(4096, (uint8_t)t)});
    writefile("b.grp", grpbytes({{"tiles000.art", artbytes(tiles, 0, 255)}}));
    grpinit("b.grp");
    loadpics("tiles000.art", 1 << 20);
    bool scattered = state.range(0) != 0;
    int i = 0;
    for (auto _ : state) {
        // 97 is odd, so the scattered order still visits all 256 tiles once per round: 0, 97, 194,
        // 35 and so on.
        int t = scattered ? (i * 97) & 255 : i & 255;
        i++;
        if (tile_pixels[t]) cachefree(tile_pixels[t]); // so every call reads
        loadtile(t);
        benchmark::DoNotOptimize(tile_pixels[t]);
    }
    state.SetBytesProcessed(state.iterations() * 4096);
    tilesshutdown();
    grpshutdown();
}
BENCHMARK(BM_LoadtileFromGroup)->Arg(0)->Arg(1);

void BM_Paletteclosest(benchmark::State& state) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "kolta_bench_palette";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    GenPalette pal{};
    for (int i = 0; i < 256; i++) {
        // Eight ramps of 32 levels, where the ramp's low three bits choose which of red, green and
        // blue reach 63. Entry 63 is ramp 1 at level 31, giving 63, 25, 30.
        int ramp = i / 32, level = i % 32;
        pal.rgb[3 * i] = (uint8_t)((ramp & 1 ? 63 : 20) * level / 31);
        pal.rgb[3 * i + 1] = (uint8_t)((ramp & 2 ? 63 : 25) * level / 31);
        pal.rgb[3 * i + 2] = (uint8_t)((ramp & 4 ? 63 : 30) * level / 31);
    }
    pal.num_shades = 32;
    pal.shades.assign(32 * 256, 0);
    pal.translucency.assign(65536, 0);
    writefile("palette.dat", palettebytes(pal));
    paletteload();
    std::mt19937 rng(1);
    for (auto _ : state) {
        // One draw supplies all three channels, six bits each, matching the palette's range of 0
        // to 63.
        uint32 c = rng();
        benchmark::DoNotOptimize(paletteclosest(c & 63, (c >> 6) & 63, (c >> 12) & 63));
    }
    paletteshutdown();
}
BENCHMARK(BM_Paletteclosest);

} // namespace
