// Sprite pass speed: frames of the generated "nukeland.map" with its monster room filled with
// many face sprites, many voxel monsters, or a mix of every kind, and the depth sort alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "bench/common/nukeland.h"
#include "engine/geometry/geometry.h"
#include "engine/render/render.h"
#include "engine/resource/tiles.h"
#include "engine/resource/voxel.h"
#include "engine/start/engine.h"
#include "engine/start/mapload.h"
#include "engine/world/tables.h"

namespace {

// The load runs once per process, inside the initialiser of the static, and later calls return the
// cached result, a failure included. The start position that maploadfile hands back is dropped,
// since room() picks the camera.
bool worldready() {
    static bool ok = [] {
        if (!benchopendata()) return false;
        paletteload();
        loadpics("tiles000.art", 32 * 1048576);
        voxelreset();
        // The slot is used up only when the load returns 0. The check of tile_voxel[110] below
        // turns a missing voxel into a failure.
        if (voxelload(next_voxel_slot, "voxel001.kvx") == 0) tile_voxel[110] = next_voxel_slot++;
        char name[] = "nukeland.map";
        int32 x, y, z;
        int16 a, s;
        return palette_loaded && maploadfile(name, 0, &x, &y, &z, &a, &s) == 0 && tile_voxel[110] >= 0;
    }();
    return ok;
}

// The room of the map's first monster (tile 110), its bounding box and a camera at its -x end.
struct Room {
    // Stays -1 when the map has no sprite of tile 110 in a valid sector. The other fields are then
    // unset, so test this one first.
    int16 sector = -1;
    int32 x1, y1, x2, y2;
    int32 cam_x, cam_y, cam_z;
};

// Worked out once and kept, so the map must be loaded before the first call; an earlier call would
// keep the empty result for the whole run.
const Room& room() {
    static Room r = [] {
        Room m;
        for (int i = 0; i < SPRITE_LIMIT && m.sector < 0; i++)
            if (sprites[i].tile == 110 && sprites[i].sector >= 0 && sprites[i].sector < num_sectors)
                m.sector = sprites[i].sector;
        if (m.sector < 0) return m;
        const Sector& sec = sectors[m.sector];
        m.x1 = m.y1 = 0x7fffffff;
        m.x2 = m.y2 = -0x7fffffff;
        for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) {
            m.x1 = walls[w].x < m.x1 ? walls[w].x : m.x1;
            m.y1 = walls[w].y < m.y1 ? walls[w].y : m.y1;
            m.x2 = walls[w].x > m.x2 ? walls[w].x : m.x2;
            m.y2 = walls[w].y > m.y2 ? walls[w].y : m.y2;
        }
        m.cam_x = m.x1 + 200;
        m.cam_y = (m.y1 + m.y2) / 2;
        // The middle of the box may lie outside a room that is not convex, so the camera moves
        // towards +y until it is inside. With y1 = 0 and y2 = 7000 it tries 3500, 3600 and so on;
        // after 64 steps the last place stands.
        for (int k = 0; k < 64 && pointinsector(m.cam_x, m.cam_y, m.sector) != 1; k++)
            m.cam_y += (m.y2 - m.y1) / 70;
        m.cam_z = sec.floor_z - 6000;
        return m;
    }();
    return r;
}

// The room filled with count sprites of the chosen mix at random places.
enum Mix { FACES, VOXELS, MIXED };
// Empties the sector's sprite list first, so runs do not add up. The fixed seed gives the same
// layout for the same count and mix.
void fill(int count, Mix mix) {
    const Room& r = room();
    while (sector_sprite_head[r.sector] >= 0) spriteremove(sector_sprite_head[r.sector]);
    std::mt19937 rng(99);
    const int face_tiles[] = {76, 79, 101, 148};
    int placed = 0;
    // At most 50 tries a sprite, 10000 for 200, so a room that covers little of its box ends the
    // loop with fewer sprites placed.
    for (int tries = 0; placed < count && tries < count * 50; tries++) {
        // Starts 600 in front of the camera, and a span below 1 becomes 1 so that the modulo never
        // divides by zero. With cam_x = 1000 and x2 = 5000, x falls in 1600 .. 4999.
        int32 x =
            r.cam_x + 600 + (int32)(rng() % (uint32)(r.x2 - r.cam_x - 600 > 1 ? r.x2 - r.cam_x - 600 : 1));
        int32 y = r.y1 + (int32)(rng() % (uint32)(r.y2 - r.y1 > 1 ? r.y2 - r.y1 : 1));
        if (pointinsector(x, y, r.sector) != 1) continue;
        int i = spriteadd(r.sector, 0);
        if (i < 0) break;
        Sprite& s = sprites[i];
        // This overwrites the whole record, so the sector has to be set again below.
        s = Sprite{};
        s.x = x;
        s.y = y;
        s.z = sectors[r.sector].floor_z;
        s.sector = r.sector;
        s.repeat_x = s.repeat_y = 64;
        s.angle = (int16)(rng() % 2048);
        // Kinds 0 to 2 take a face tile, drawn as a plain, wall or floor sprite; kind 3 takes the
        // voxel tile.
        int kind = mix == FACES ? 0 : mix == VOXELS ? 3 : (int)(rng() % 4);
        s.tile = (int16)(kind == 3 ? 110 : face_tiles[rng() % 4]);
        if (kind == 1) s.flags = SPR_WALL, s.z -= 1500;
        if (kind == 2) s.flags = SPR_FLOOR;
        placed++;
    }
}

void Frame(benchmark::State& state) {
    // worldready() has to come first, because room() searches the loaded sprites.
    if (!worldready() || room().sector < 0) {
        state.SkipWithError(
            "generated data (stuff.dat with nukeland.map, a monster and voxel001.kvx) not found");
        return;
    }
    const Room& r = room();
    const int32 w = (int32)state.range(0), h = (int32)state.range(1);
    fill((int)state.range(2), (Mix)state.range(3));
    std::vector<uint8> frame((size_t)w * h);
    renderersregister();
    viewsetbuffer(frame.data(), w, h, w);
    int64 drawn = 0;
    for (auto _ : state) {
        renderscene(r.cam_x, r.cam_y, r.cam_z, 0, 100, r.sector);
        // Counts what renderscene collected, which can differ from the count asked for.
        drawn += num_render_sprites;
        rendermasks();
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["sprites"] = benchmark::Counter((double)drawn / (double)state.iterations());
    state.counters["frames/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    renderstop();
}
BENCHMARK(Frame)
    ->ArgNames({"w", "h", "count", "mix"})
    ->ArgsProduct({{640}, {480}, {0, 50, 200}, {FACES, VOXELS, MIXED}})
    ->Args({1024, 768, 200, FACES})
    ->Args({1024, 768, 200, VOXELS})
    ->Args({1024, 768, 200, MIXED})
    ->Unit(benchmark::kMillisecond);

// The sort of a full render sprite list: shell sort and tie runs.
void Sort(benchmark::State& state) {
    std::mt19937 rng(5);
    std::vector<Sprite> list(RENDER_SPRITE_LIMIT);
    for (Sprite& s : list) {
        s = Sprite{};
        // Range 64 puts x in 2000 .. 2063, so many sprites share a depth and the tie runs get
        // long; 100000 spreads them out.
        s.x = 2000 + (int32)(rng() % (uint32)state.range(0));
        s.z = -(int32)(rng() % 20000);
        s.status = (int16)(rng() % 4);
        s.repeat_x = s.repeat_y = 64;
    }
    // With the camera at the origin, cosine 16384 and sine 0, depth depends on x alone.
    cam_x = cam_y = cam_z = 0;
    cam_cos = cam_cos_range = 16384;
    cam_sin = cam_sin_range = 0;
    view_width = 640;
    for (auto _ : state) {
        // Refilled each time, as the sort would otherwise get its own sorted output; the copy is
        // part of the measured time.
        for (int i = 0; i < RENDER_SPRITE_LIMIT; i++) render_sprites[i] = list[(size_t)i];
        num_render_sprites = RENDER_SPRITE_LIMIT;
        spritesort();
        benchmark::DoNotOptimize(render_sprites);
    }
}
BENCHMARK(Sort)->Arg(100000)->Arg(64)->Unit(benchmark::kMicrosecond);

} // namespace
