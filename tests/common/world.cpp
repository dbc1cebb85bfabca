// Writer maps into the world tables, directly or through the map loader, and the lookups the
// tests find walls with.
#include "tests/common/world.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "engine/start/mapload.h"

// Only the first num_sectors and num_walls entries are replaced; later ones keep what an earlier
// world left, so readers must stay within the counts.
void worldload(const MapWriter& m) {
    worldtables();
    num_sectors = (int16)m.sectors.size();
    num_walls = (int16)m.walls.size();
    std::copy(m.sectors.begin(), m.sectors.end(), sectors);
    std::copy(m.walls.begin(), m.walls.end(), walls);
    spritelistsreset();
    for (const Sprite& s : m.sprites) {
        const int i = spriteadd(s.sector, s.status);
        // The copy repeats the sector and status the sprite was just linked under, so record and
        // lists agree.
        sprites[i] = s;
    }
}

std::string worldwrite(const MapWriter& m, const std::string& name, int version) {
    // Per-process names: ctest runs the cases of one suite in parallel processes.
    const std::string path = testing::TempDir() + std::to_string(getpid()) + "_" + name;
    return mapwrite(m, path, version) == 0 ? path : std::string();
}

bool worldloadfile(const MapWriter& m, int version) {
    worldtables();
    std::string path = worldwrite(m, "world.map", version);
    if (path.empty()) return false;
    int32 x, y, z;
    int16 a, s;
    // The start position and angle are read only because the loader returns them. The file is
    // removed whether or not the load succeeds.
    const int rc = maploadfile(path.data(), 0, &x, &y, &z, &a, &s);
    std::remove(path.c_str());
    return rc == 0;
}

// With x1 < x2 and y1 < y2, wall 0 runs along y1 and wall 1 along x2. Swapping just one pair of
// coordinates reverses the winding.
std::vector<MapPoint> rectangle(int32 x1, int32 y1, int32 x2, int32 y2) {
    return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

int room(MapWriter& m, int32 x1, int32 y1, int32 x2, int32 y2, int32 ceil_z, int32 floor_z) {
    return mapaddsector(m, rectangle(x1, y1, x2, y2), ceil_z, floor_z);
}

// Matches the start point exactly and searches the writer's records, so it works before the map is
// loaded.
int wallat(const MapWriter& m, int s, int32 x, int32 y) {
    const Sector& sec = m.sectors[(size_t)s];
    for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++)
        if (m.walls[(size_t)w].x == x && m.walls[(size_t)w].y == y) return w;
    return -1;
}

// Reads the live tables, so a wall that has moved is found only at its present position.
int worldwallat(int s, int32 x, int32 y) {
    const Sector& sec = sectors[s];
    for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++)
        if (walls[w].x == x && walls[w].y == y) return w;
    return -1;
}

int wallalong(int s, int32 v, bool horizontal) {
    for (int w = sectors[s].first_wall; w < sectors[s].first_wall + sectors[s].wall_count; w++) {
        const Wall& a = walls[w];
        // A wall stores only its start; its end is the start of next_point. In a room from (0, 0)
        // to (4096, 4096), the vertical search at 4096 gives the second wall. If several walls lie
        // on the line, the lowest number wins.
        const Wall& b = walls[a.next_point];
        if (!horizontal && a.x == v && b.x == v) return w;
        if (horizontal && a.y == v && b.y == v) return w;
    }
    return -1;
}

// Mixes in the raw bytes of each record in order, so any changed field counts and the value
// depends on the structures' memory layout. Entries past the counts are left out.
uint64 geometryhash() {
    uint64 h = 1469598103934665603ull;
    auto add = [&h](const void* p, size_t n) {
        const uint8* b = static_cast<const uint8*>(p);
        for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 1099511628211ull;
    };
    add(sectors, sizeof(Sector) * (size_t)num_sectors);
    add(walls, sizeof(Wall) * (size_t)num_walls);
    return h;
}
