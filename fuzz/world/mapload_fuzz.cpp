// Fuzz target: any bytes given to the map loader. A load either fails or leaves a world
// whose every link stays inside the tables; the target walks them all to prove it.
#include "fuzz/common/scratch.h"
#include "engine/geometry/geometry.h"
#include "engine/start/mapload.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "map loader let through: %s\n", what);
    std::abort();
}

void walkworld(int32 x, int32 y, int16 start) {
    require(num_sectors >= 0 && num_sectors <= SECTOR_LIMIT, "sector count");
    require(num_walls >= 0 && num_walls <= WALL_LIMIT, "wall count");
    for (int s = 0; s < num_sectors; s++) {
        const Sector& sec = sectors[s];
        require(sec.first_wall >= 0 && sec.wall_count > 0 && sec.first_wall + sec.wall_count <= num_walls,
                "wall range");
        for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) {
            // Every loop closes within the sector's walls.
            int k = w, steps = 0;
            do {
                k = walls[k].next_point;
                require(k >= sec.first_wall && k < sec.first_wall + sec.wall_count, "next_point");
            } while (k != w && ++steps <= sec.wall_count);
            require(k == w, "open loop");
            const Wall& wl = walls[w];
            if (wl.other_sector >= 0) {
                require(wl.other_sector < num_sectors, "other_sector");
                require(wl.other_wall >= 0 && wl.other_wall < num_walls, "other_wall");
                const Sector& o = sectors[wl.other_sector];
                require(wl.other_wall >= o.first_wall && wl.other_wall < o.first_wall + o.wall_count,
                        "other side");
            } else {
                require(wl.other_wall == -1, "half portal");
            }
        }
        for (int p = sector_sprite_head[s]; p >= 0; p = next_in_sector[p])
            require(sprites[p].sector == s, "list");
    }
    // Loaded sprites fill slots 0..n-1; the free lists start right after them, in step.
    int p = 0;
    for (; p < SPRITE_LIMIT && sprites[p].sector != SECTOR_LIMIT; p++) {
        require(sprites[p].sector >= 0 && sprites[p].sector < num_sectors, "sprite sector");
        require(sprites[p].status >= 0 && sprites[p].status < STATUS_LIMIT, "sprite status");
        require((sprites[p].flags & SPR_ORIENT_MASK) != SPR_ORIENT_MASK, "orientation 3");
    }
    int free_head = p < SPRITE_LIMIT ? p : -1;
    require(sector_sprite_head[SECTOR_LIMIT] == free_head && status_sprite_head[STATUS_LIMIT] == free_head,
            "free lists");
    require(start >= -1 && start < num_sectors, "start sector");
    int16 s = start;
    findsector((int32)((uint32)x + 17), (int32)((uint32)y - 5), &s);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzzscratch("map") + "/in.map";
    fuzzwrite(path, data, size);
    std::string name = path;
    int32 x, y, z;
    int16 angle, start;
    // The loader reports refusals on standard output; keep the fuzzer's output readable.
    static bool quiet = (std::freopen("/dev/null", "w", stdout), true);
    (void)quiet;
    int loaded = maploadfile(name.data(), 0, &x, &y, &z, &angle, &start);
    std::remove(path.c_str());
    if (loaded == 0) walkworld(x, y, start);
    return 0;
}
