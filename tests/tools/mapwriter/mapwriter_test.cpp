// Map writer: automatic other sides, loop orientation, sprite placement, the file image.
#include "tools/mapwriter/mapwriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The engine's front side of a wall (the inside of its sector).
bool front(const MapWriter& m, int w, int32 x, int32 y) {
    const Wall& a = m.walls[w];
    const Wall& b = m.walls[a.next_point];
    return (int64)(b.y - y) * (a.x - x) >= (int64)(b.x - x) * (a.y - y);
}

TEST(MapWriter, SharedEdgesAreLinkedBothWays) {
    MapWriter m;
    // Three rooms in an L; the middle one given in the other winding.
    mapaddsector(m, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, -10, 0);
    mapaddsector(m, {{100, 0}, {100, 100}, {200, 100}, {200, 0}}, -10, 0);
    mapaddsector(m, {{100, 100}, {200, 100}, {200, 200}, {100, 200}}, -10, 0);
    int portals = 0;
    for (int w = 0; w < (int)m.walls.size(); w++) {
        const Wall& a = m.walls[w];
        if (a.other_wall < 0) {
            EXPECT_EQ(a.other_sector, -1);
            continue;
        }
        portals++;
        const Wall& o = m.walls[a.other_wall];
        EXPECT_EQ(o.other_wall, w);
        // The other side runs the same edge the opposite way, and lies in other_sector.
        EXPECT_EQ(o.x, m.walls[a.next_point].x);
        EXPECT_EQ(o.y, m.walls[a.next_point].y);
        EXPECT_EQ(m.walls[o.next_point].x, a.x);
        const Sector& s = m.sectors[a.other_sector];
        EXPECT_TRUE(a.other_wall >= s.first_wall && a.other_wall < s.first_wall + s.wall_count);
    }
    EXPECT_EQ(portals, 4);
}

TEST(MapWriter, OuterLoopsFaceInAndHolesFaceOut) {
    MapWriter m;
    // Outer loop in the opposite winding to the hole, to show both get fixed.
    int s = mapaddsector(
        m, {{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}, {{400, 400}, {600, 400}, {600, 600}, {400, 600}}},
        -10, 0);
    ASSERT_EQ(s, 0);
    ASSERT_EQ(m.sectors[0].wall_count, 8);
    for (int w = 0; w < 4; w++) EXPECT_TRUE(front(m, w, 200, 500)) << w;  // the ring is in front
    for (int w = 4; w < 8; w++) EXPECT_FALSE(front(m, w, 500, 500)) << w; // the hole is behind
    EXPECT_EQ(mapfindsector(m, 200, 500), 0);
    EXPECT_EQ(mapfindsector(m, 500, 500), -1); // inside the hole
    EXPECT_EQ(mapaddsector(m, {{0, 0}, {1, 1}}, 0, 0), -1);
}

TEST(MapWriter, SpritesTakeTheSectorAndFloorUnderThem) {
    MapWriter m;
    mapaddsector(m, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, -10, 40);
    mapaddsector(m, {{100, 0}, {200, 0}, {200, 100}, {100, 100}}, -10, 80);
    int a = mapaddsprite(m, 150, 50, 7);
    ASSERT_EQ(a, 0);
    EXPECT_EQ(m.sprites[a].sector, 1);
    EXPECT_EQ(m.sprites[a].z, 80);
    EXPECT_EQ(m.sprites[a].tile, 7);
    EXPECT_EQ(mapaddsprite(m, 500, 50, 7), -1);
    EXPECT_EQ(m.sprites.size(), 1u);
    mapsetstart(m, 10, 10, 0, 1536);
    EXPECT_EQ(m.start_sector, 0);
}

TEST(MapWriter, FileImageIsTheHeaderCountsAndRecords) {
    MapWriter m;
    mapaddsector(m, {{0, 0}, {100, 0}, {0, 100}}, -10, 0);
    mapaddsprite(m, 10, 10, 3);
    mapsetstart(m, 10, 20, 30, 40);
    std::vector<uint8> b = mapbytes(m, 7);
    ASSERT_EQ(b.size(), 22u + 40 + 2 + 3 * 32 + 2 + 44);
    const uint8 head[] = {7, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0, 40, 0, 0, 0, 1, 0};
    EXPECT_EQ(std::memcmp(b.data(), head, sizeof(head)), 0);
    EXPECT_EQ(std::memcmp(b.data() + 22, &m.sectors[0], 40), 0);
    EXPECT_EQ(b[62], 3);
    EXPECT_EQ(b[64 + 96], 1);
    EXPECT_EQ(std::memcmp(b.data() + 66 + 96, &m.sprites[0], 44), 0);
}

} // namespace
