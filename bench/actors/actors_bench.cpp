// The cost of the ray queries and of the actors in the generated "nukeland.map": raycast,
// lineofsight and findnearbytag from the player's start, one game tick with the courtyard's
// monsters awake and hunting the player, and one tick with a crowd of creatures at their limit.
#include <benchmark/benchmark.h>

#include "bench/common/nukeland.h"
#include "engine/geometry/geometry.h"
#include "engine/geometry/ray.h"
#include "engine/resource/tiles.h"
#include "engine/world/tables.h"
#include "game/actors/actor.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "game/start/mapprepare.h"

namespace {

bool world() {
    static const bool ok = [] {
        if (!benchopendata()) return false;
        loadpics("tiles000.art", 1048576); // sprite heights and widths
        return true;
    }();
    return ok;
}

// The map prepared with its effects and actors, the player standing in the courtyard.
void prepare() {
    mapprepare("nukeland.map");
    Player& p = players[0];
    p.x = 7047, p.y = 2304;
    findsector(p.x, p.y, &p.sector);
    p.z = floorzat(p.sector, p.x, p.y) - 8192;
    playerinit(0);
}

#define NEED_WORLD()                                                                                         \
    if (!world()) {                                                                                          \
        state.SkipWithError("generated data (stuff.dat with tables.dat) not found; build kolta_data");       \
        return;                                                                                              \
    }

void Raycast(benchmark::State& state) {
    NEED_WORLD();
    prepare();
    const Player& p = players[0];
    int32 i = 0;
    for (auto _ : state) {
        const int32 a = (i * 97) & 2047, vz = ((i * 7919) & 65535) - 32768;
        i++;
        int16 s, w, sp;
        int32 x, y, z;
        raycast(p.x, p.y, p.z, p.sector, sine_table[(a + 512) & 2047], sine_table[a], vz, &s, &w, &sp, &x, &y,
                &z, 0x01000040);
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(Raycast)->Unit(benchmark::kMicrosecond);

void Lineofsight(benchmark::State& state) {
    NEED_WORLD();
    prepare();
    const Player& p = players[0];
    int32 i = 0;
    for (auto _ : state) {
        const int32 x = 6400 + ((i * 389) & 4095), y = 256 + ((i * 211) & 3583);
        i++;
        int16 s = p.sector;
        findsector(x, y, &s);
        benchmark::DoNotOptimize(lineofsight(p.x, p.y, p.z, p.sector, x, y, p.z, s));
    }
}
BENCHMARK(Lineofsight)->Unit(benchmark::kMicrosecond);

void Findnearbytag(benchmark::State& state) {
    NEED_WORLD();
    prepare();
    const Player& p = players[0];
    int16 a = 0;
    for (auto _ : state) {
        int16 s, w, sp;
        int32 d;
        findnearbytag(p.x, p.y, p.z, p.sector, a, &s, &w, &sp, &d, 1024, 3);
        a = (int16)((a + 37) & 2047);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(Findnearbytag)->Unit(benchmark::kMicrosecond);

// Whole ticks with both monsters awake and the player in their sight.
void TickWithMonsters(benchmark::State& state) {
    NEED_WORLD();
    prepare();
    int32 t = 0;
    const auto wake = [] {
        for (int i = status_sprite_head[STAT_DORMANT], next; i >= 0; i = next) {
            next = next_in_status[i];
            spritesetstatus(i, STAT_AWAKE);
        }
    };
    wake();
    for (auto _ : state) {
        latest_input[0] = InputPacket{};
        fifopush();
        tickadvance();
        if ((++t & 255) == 0) wake();
        if ((t & 4095) == 0) {
            state.PauseTiming();
            prepare();
            wake();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(TickWithMonsters)->Unit(benchmark::kMicrosecond);

// Whole ticks with a crowd of grown creatures at the breeding limit in the courtyard.
void TickWithCreatureCrowd(benchmark::State& state) {
    NEED_WORLD();
    const auto crowd = [] {
        prepare();
        for (int n = 0; n < CREATURE_LIMIT; n++) {
            const int32 x = 6400 + (n % 32) * 110, y = 300 + (n / 32) * 150;
            int16 s = players[0].sector;
            findsector(x, y, &s);
            if (s < 0) continue;
            const int i = spawnsprite(s, STAT_CREATURE, x, y, floorzat(s, x, y));
            if (i < 0) break;
            Sprite& c = sprites[i];
            c.tile = TILE_CREATURE;
            c.flags = SPR_BLOCK | SPR_STOPRAYS;
            c.repeat_x = c.repeat_y = 64;
            c.clip_radius = 32;
            c.tag_lo = 0x60;
        }
    };
    crowd();
    int32 t = 0;
    for (auto _ : state) {
        latest_input[0] = InputPacket{};
        fifopush();
        tickadvance();
        if ((++t & 1023) == 0) {
            state.PauseTiming();
            crowd();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(TickWithCreatureCrowd)->Unit(benchmark::kMicrosecond);

} // namespace
