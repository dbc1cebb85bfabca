// Saving and loading "nukeland.map" in mid-game: the player has walked and fought for a while,
// every door is moving and the train is under way. Save: the whole file built and written
// through the temporary file; Load: read, decoded, checked and put in place; and the two halves
// of a load on their own. The file's size is the counter "bytes".
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "bench/common/nukeland.h"
#include "game/loop/loop.h"
#include "game/loop/saveload.h"
#include "game/player/player.h"
#include "game/sectors/effects.h"
#include "game/start/gamemain.h"
#include "game/start/mapprepare.h"
#include "net/net.h"

namespace {

// Walking, turning, now and then running and firing.
InputPacket packet(int32 t) {
    InputPacket p{};
    p.move_fwd = 119;
    p.move_turn = (int8)((t / 50) % 3 == 0 ? 40 : 0);
    p.buttons = (uint16)(((t / 200) % 2 ? IP_RUN : 0) | (t % 16 == 0 ? IP_FIRE | (1 << IP_WEAPON_SHIFT) : 0));
    return p;
}

// Once per process: the map in mid-game, in a scratch working directory.
bool midgame() {
    static const bool ok = [] {
        if (!benchopendata()) return false;
        const std::string dir =
            std::filesystem::temp_directory_path().string() + "/kolta_save_bench_" + std::to_string(getpid());
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        netsetplayers(1, 0);
        mapprepare("nukeland.map");
        playerinit(0);
        for (int32 t = 0; t < 900; t++) {
            latest_input[0] = packet(t);
            fifopush();
            tickadvance();
        }
        for (int s = 0; s < num_sectors; s++) sectoractivate(s);
        for (int d = 0; d < swing_door_count; d++) swingdooractivate(swing_doors[d].sector);
        for (int32 t = 0; t < 4; t++) {
            latest_input[0] = InputPacket{};
            fifopush();
            tickadvance();
        }
        return gamesave() == 0;
    }();
    return ok;
}

void Save(benchmark::State& state) {
    if (!midgame()) {
        state.SkipWithError("generated data (stuff.dat with nukeland.map) not found; build kolta_data");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(gamesave());
    state.counters["bytes"] = (double)std::filesystem::file_size(SAVE_FILE);
}
BENCHMARK(Save)->Unit(benchmark::kMillisecond);

void Load(benchmark::State& state) {
    if (!midgame()) {
        state.SkipWithError("generated data not found; build kolta_data");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(gameload());
    state.counters["bytes"] = (double)std::filesystem::file_size(SAVE_FILE);
}
BENCHMARK(Load)->Unit(benchmark::kMillisecond);

// The file built in memory, without writing it.
void Build(benchmark::State& state) {
    if (!midgame()) {
        state.SkipWithError("generated data not found; build kolta_data");
        return;
    }
    std::vector<uint8> bytes;
    for (auto _ : state) {
        savebuild(bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = (double)bytes.size();
}
BENCHMARK(Build)->Unit(benchmark::kMillisecond);

// Decoding and checking from memory, nothing put in place.
void ReadAndCheck(benchmark::State& state) {
    if (!midgame()) {
        state.SkipWithError("generated data not found; build kolta_data");
        return;
    }
    std::vector<uint8> bytes;
    savebuild(bytes);
    SaveImage img;
    for (auto _ : state) {
        SaveFault fault{};
        benchmark::DoNotOptimize(saveread(bytes.data(), (int64)bytes.size(), img, fault));
    }
}
BENCHMARK(ReadAndCheck)->Unit(benchmark::kMillisecond);

} // namespace
