// LZW coding speed: one block of the map's own records, of noise and of zeros packed and
// unpacked, and the world tables of "nukeland.map" written as record streams into memory and
// read back into scratch tables (bytes per second of unpacked data, and the packed size).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/common/nukeland.h"
#include "engine/resource/lzw.h"
#include "engine/world/world.h"

namespace {

// Builds one full block of input, with kind also indexing KIND for the label. Kind 0 copies the
// start of the wall table, so the map must be loaded first. Kind 1 draws from a generator with a
// fixed seed, so each run packs the same noise. Any other kind keeps the zeros the vector was
// created with.
std::vector<uint8> blockof(int kind) {
    std::vector<uint8> b(LZW_BLOCK_LIMIT);
    if (kind == 0) {
        std::memcpy(b.data(), walls, b.size());
    } else if (kind == 1) {
        std::mt19937 r(1);
        for (uint8& v : b) v = (uint8)r();
    }
    return b;
}
const char* const KIND[] = {"walls", "noise", "zeros"};

void Pack(benchmark::State& state) {
    if (!benchmapready(state)) return;
    const std::vector<uint8> in = blockof((int)state.range(0));
    std::vector<uint8> out(LZW_BLOCK_LIMIT + 4);
    int32 length = 0;
    for (auto _ : state) {
        length = lzwpack(in.data(), (int32)in.size(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(KIND[state.range(0)]);
    state.SetBytesProcessed((int64)state.iterations() * (int64)in.size());
    // The input does not change between passes, so the length from the last pass stands for them
    // all.
    state.counters["packed"] = length;
}
BENCHMARK(Pack)->DenseRange(0, 2);

void Unpack(benchmark::State& state) {
    if (!benchmapready(state)) return;
    const std::vector<uint8> in = blockof((int)state.range(0));
    std::vector<uint8> packed(LZW_BLOCK_LIMIT + 4), out(LZW_BLOCK_LIMIT);
    // Packed once before the loop, so only the unpacking is timed.
    const int32 length = lzwpack(in.data(), (int32)in.size(), packed.data());
    for (auto _ : state) {
        if (lzwunpack(packed.data(), length, out.data()) != (int32)in.size())
            state.SkipWithError("unpack failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(KIND[state.range(0)]);
    // Counts unpacked bytes, as Pack does, which keeps the two rates comparable whatever the
    // packed size.
    state.SetBytesProcessed((int64)state.iterations() * (int64)in.size());
}
BENCHMARK(Unpack)->DenseRange(0, 2);

// The world's tables as a saved game holds them.
struct Table {
    // Points straight at the live world table and does not own it.
    void* data;
    // Bytes per record and number of records; their product is the table's unpacked length.
    int32 size, count;
};
// Sectors and walls go in only up to the counts in use, while sprites and their linked lists go in
// at full capacity. ReadWorld depends on the order here, because the streams carry on from one
// another in a single buffer.
std::vector<Table> worldtables() {
    return {{sectors, (int32)sizeof(Sector), num_sectors},
            {walls, (int32)sizeof(Wall), num_walls},
            {sprites, (int32)sizeof(Sprite), SPRITE_LIMIT},
            {sector_sprite_head, 2, SECTOR_LIMIT + 1},
            {prev_in_sector, 2, SPRITE_LIMIT},
            {next_in_sector, 2, SPRITE_LIMIT},
            {status_sprite_head, 2, STATUS_LIMIT + 1},
            {prev_in_status, 2, SPRITE_LIMIT},
            {next_in_status, 2, SPRITE_LIMIT}};
}

int64 rawbytes(const std::vector<Table>& tables) {
    int64 n = 0;
    for (const Table& t : tables) n += (int64)t.size * t.count;
    return n;
}

void WriteWorld(benchmark::State& state) {
    if (!benchmapready(state)) return;
    const std::vector<Table> tables = worldtables();
    std::vector<uint8> file;
    for (auto _ : state) {
        // Clearing keeps the vector's capacity, so passes after the first append into memory
        // already allocated instead of growing it again.
        file.clear();
        for (const Table& t : tables) lzwappendblocks(t.data, t.size, t.count, file);
        benchmark::DoNotOptimize(file.data());
    }
    state.SetBytesProcessed((int64)state.iterations() * rawbytes(tables));
    state.counters["raw"] = (double)rawbytes(tables);
    state.counters["packed"] = (double)file.size();
}
BENCHMARK(WriteWorld)->Unit(benchmark::kMillisecond);

void ReadWorld(benchmark::State& state) {
    if (!benchmapready(state)) return;
    const std::vector<Table> tables = worldtables();
    std::vector<uint8> file;
    for (const Table& t : tables) lzwappendblocks(t.data, t.size, t.count, file);
    // One buffer of exactly the summed table sizes takes the output, so reading back leaves the
    // live world untouched.
    std::vector<uint8> scratch((size_t)rawbytes(tables));
    for (auto _ : state) {
        // A new source for each pass starts again at the first table's stream.
        LzwSource src = lzwsourcememory(file.data(), (int64)file.size());
        uint8* at = scratch.data();
        for (const Table& t : tables) {
            if (lzwreadstream(src, at, t.size, t.count) != t.count) state.SkipWithError(lzw_fault);
            // Tables are laid end to end, so each starts where the one before it stopped.
            at += (size_t)t.size * t.count;
        }
        benchmark::DoNotOptimize(scratch.data());
    }
    state.SetBytesProcessed((int64)state.iterations() * rawbytes(tables));
}
BENCHMARK(ReadWorld)->Unit(benchmark::kMillisecond);

} // namespace
