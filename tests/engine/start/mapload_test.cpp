// Map loading: records and start position as stored, list order, orientation fix-up,
// version limits, and refusal of malformed files with an empty world left behind.
#include "engine/start/mapload.h"
#include "tools/mapwriter/mapwriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// ctest runs the cases of this file as parallel processes: each uses its own file names.
std::string tmppath(const std::string& leaf) {
    return testing::TempDir() + "kolta_mapload_" + std::to_string(getpid()) + "_" + leaf;
}

// Two rooms side by side (sectors 0 and 1, one portal each way) and a pillar room with a hole.
MapWriter tworooms() {
    // Walls are numbered in the order added: 0-3 for sector 0, 4-7 for sector 1, 8-11 for the
    // outer loop of sector 2 and 12-15 for its hole. Walls 1 and 7 run along x = 1024 in opposite
    // directions and form the portal. The edits in the malformed-map test depend on these numbers.
    MapWriter m;
    mapaddsector(m, {{0, 0}, {1024, 0}, {1024, 1024}, {0, 1024}}, -8192, 0);
    mapaddsector(m, {{1024, 0}, {2048, 0}, {2048, 1024}, {1024, 1024}}, -4096, 512);
    mapaddsector(m,
                 {{{0, 2048}, {1024, 2048}, {1024, 3072}, {0, 3072}},
                  {{256, 2304}, {768, 2304}, {768, 2816}, {256, 2816}}},
                 -8192, 0);
    mapsetstart(m, 100, 100, -1024, 512);
    return m;
}

struct Loaded {
    int result;
    int32 x, y, z;
    int16 angle, sector;
    std::string output;
    std::string path;
};

// Writes the bytes to a real file, loads it, captures what the loader prints and deletes the file
// again. The path is kept in the result because refusal messages name it.
Loaded loadbytes(const std::vector<uint8>& bytes, const std::string& leaf = "map.map") {
    std::string path = tmppath(leaf);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // The loader needs a writable name, since it may edit the buffer: it removes a trailing 0xFF
    // marker.
    std::vector<char> name(path.begin(), path.end());
    name.push_back(0);
    Loaded l{};
    l.path = path;
    testing::internal::CaptureStdout();
    l.result = maploadfile(name.data(), 0, &l.x, &l.y, &l.z, &l.angle, &l.sector);
    l.output = testing::internal::GetCapturedStdout();
    std::remove(path.c_str());
    return l;
}

Loaded load(const MapWriter& m, int version = 8) {
    return loadbytes(mapbytes(m, version));
}

// Follows the links from the sector's head until a negative index, giving the sprites in list
// order and not sorted, so tests can check the order too.
std::vector<int> sectorlist(int sect) {
    std::vector<int> out;
    for (int s = sector_sprite_head[sect]; s >= 0; s = next_in_sector[s]) out.push_back(s);
    return out;
}

std::vector<int> statuslist(int stat) {
    std::vector<int> out;
    for (int s = status_sprite_head[stat]; s >= 0; s = next_in_status[s]) out.push_back(s);
    return out;
}

// Free sprites hang on the lists with index SECTOR_LIMIT and STATUS_LIMIT. Both are walked in step
// and must name the same sprite each time, for SPRITE_LIMIT sprites in total.
bool allspritesfree() {
    int n = 0;
    // The || keeps the loop going when one list ends early. The -1 then differs from the other
    // index and the function returns false before that -1 is used to index the records.
    for (int s = sector_sprite_head[SECTOR_LIMIT], t = status_sprite_head[STATUS_LIMIT]; s >= 0 || t >= 0;
         s = next_in_sector[s], t = next_in_status[t]) {
        if (s != t) return false;
        // A free sprite is marked free in its record too, where spriteremove looks.
        if (sprites[s].sector != SECTOR_LIMIT || sprites[s].status != STATUS_LIMIT) return false;
        n++;
    }
    return n == SPRITE_LIMIT;
}

TEST(MapLoad, RecordsListsAndStartAsStored) {
    MapWriter m = tworooms();
    int a = mapaddsprite(m, 1500, 500, 10);
    int b = mapaddsprite(m, 1600, 500, 11);
    int c = mapaddsprite(m, 100, 900, 12);
    m.sprites[a].status = 3;
    m.sprites[b].status = 3;
    m.sprites[c].status = 7;
    m.sectors[1].tag_lo = 42;
    m.start_sector = 1; // stale: the point lies in sector 0

    // Filled with nonzero bytes so that the zero checks at the end show that the load cleared both
    // tables.
    std::memset(sector_seen, 0xFF, sizeof(sector_seen));
    std::memset(sprite_extra, 0x55, sizeof(sprite_extra));
    Loaded l = load(m);
    ASSERT_EQ(l.result, 0) << l.output;
    EXPECT_EQ(l.output, "");
    EXPECT_EQ(l.x, 100);
    EXPECT_EQ(l.y, 100);
    EXPECT_EQ(l.z, -1024);
    EXPECT_EQ(l.angle, 512);
    EXPECT_EQ(l.sector, 0);
    ASSERT_EQ(num_sectors, 3);
    // 4 + 4 + 8 walls, the last 8 being the outer loop and the hole of the pillar room.
    ASSERT_EQ(num_walls, 16);
    // Compared byte for byte: for a valid map the loader must not adjust sector, wall or sprite
    // records, apart from the orientation fix-up, which these sprites don't trigger.
    EXPECT_EQ(std::memcmp(sectors, m.sectors.data(), 3 * sizeof(Sector)), 0);
    EXPECT_EQ(std::memcmp(walls, m.walls.data(), 16 * sizeof(Wall)), 0);
    EXPECT_EQ(std::memcmp(sprites, m.sprites.data(), 3 * sizeof(Sprite)), 0);
    // Lists run in reverse file order; the rest of the table stays free.
    EXPECT_EQ(sectorlist(1), (std::vector<int>{b, a}));
    EXPECT_EQ(sectorlist(0), (std::vector<int>{c}));
    EXPECT_EQ(statuslist(3), (std::vector<int>{b, a}));
    // Sprites 0 to 2 are in use, so both free lists start at 3.
    EXPECT_EQ(sector_sprite_head[SECTOR_LIMIT], 3);
    EXPECT_EQ(status_sprite_head[STATUS_LIMIT], 3);
    EXPECT_FALSE(seenget(sector_seen, 0));
    EXPECT_FALSE(seenget(sector_seen, 4095));
    EXPECT_EQ(sprite_extra[SPRITEEXTRA_LIMIT - 1].anim_start_time, 0);
    EXPECT_EQ(sprite_extra[0].extra_flags, 0);
}

TEST(MapLoad, StartOutsideEverySectorLoadsWithSectorMinusOne) {
    MapWriter m = tworooms();
    mapsetstart(m, -5000, -5000, 0, 0);
    // The stored sector is valid but wrong for this point. The load must still answer -1, which
    // shows that the sector comes from the position and that a start outside the map is no ground
    // for refusal.
    m.start_sector = 2;
    Loaded l = load(m);
    EXPECT_EQ(l.result, 0);
    EXPECT_EQ(l.sector, -1);
}

TEST(MapLoad, OrientationThreeBecomesFace) {
    // The orientation sits in the bits 0x30. Just the value 3, both bits set, is cleared to 0, and
    // the other bits stay: in 0x80F1 the F loses its low two bits and becomes C, giving 0x80C1.
    // Values 1 and 2 (0x10, 0x20) pass unchanged.
    const struct {
        int16 stored, loaded;
    } cases[] = {{0x0031, 0x0001},
                 {0x0030, 0x0000},
                 {0x0010, 0x0010},
                 {0x0020, 0x0020},
                 {(int16)0x80F1, (int16)0x80C1}};
    MapWriter m = tworooms();
    // mapaddsprite returns the new index, and the map starts without sprites, so sprite i belongs
    // to case i below.
    for (auto& c : cases) m.sprites[mapaddsprite(m, 500, 500, 1)].flags = c.stored;
    ASSERT_EQ(load(m).result, 0);
    for (size_t i = 0; i < std::size(cases); i++) EXPECT_EQ(sprites[i].flags, cases[i].loaded) << i;
}

// A map with `sects` sectors, `wls` walls (at least 3 per sector) and `sprs` sprites.
MapWriter sized(int sects, int wls, int sprs) {
    MapWriter m;
    // Each sector is a triangle and takes 3 walls; whatever remains goes to the first one. For 1
    // sector and 8192 walls that is 8189 extra points.
    int extra = wls - 3 * sects;
    for (int i = 0; i < sects; i++) {
        // Sectors stand on a grid of 64 per row, 4096 apart with sides of 2048, so neighbours
        // share no edge and no portals arise.
        int32 x = (i % 64) * 4096, y = (i / 64) * 4096;
        std::vector<MapPoint> loop = {{x, y}};
        // The first sector takes the surplus walls as extra points along its top edge.
        for (int k = 1; i == 0 && k <= extra; k++) loop.push_back({x + k, y});
        loop.push_back({x + 2048, y});
        loop.push_back({x, y + 2048});
        mapaddsector(m, loop, -1024, 0);
    }
    // The point (100, 100) lies inside the first triangle, so the sprites all land in sector 0.
    for (int i = 0; i < sprs; i++) mapaddsprite(m, 100, 100, 0);
    return m;
}

TEST(MapLoad, CountsAtTheVersionLimitLoadAndOneAboveIsRefused) {
    // Each row puts one kind of count at its limit or one above. Version 7 stops at 1024 sectors,
    // 8192 walls and 4096 sprites; version 8 at 4096, 16384 and 16384. When sectors are tested the
    // wall count is three times theirs, as 3075 for 1025, and stays within its own limit.
    const struct {
        int version, sects, wls, sprs;
        bool ok;
    } cases[] = {
        {7, 1024, 3072, 1, true},  {7, 1025, 3075, 1, false},  {7, 1, 8192, 1, true},
        {7, 1, 8193, 1, false},    {7, 1, 3, 4096, true},      {7, 1, 3, 4097, false},
        {8, 4096, 12288, 1, true}, {8, 4097, 12291, 1, false}, {8, 1, 16384, 1, true},
        {8, 1, 16385, 1, false},   {8, 1, 3, 16385, false},
    };
    for (auto& c : cases) {
        MapWriter m = sized(c.sects, c.wls, c.sprs);
        // Guards the helper: with a different wall count the row would test something other than
        // its numbers say.
        ASSERT_EQ((int)m.walls.size(), c.wls);
        Loaded l = load(m, c.version);
        EXPECT_EQ(l.result == 0, c.ok)
            << "v" << c.version << " " << c.sects << "/" << c.wls << "/" << c.sprs << ": " << l.output;
        if (c.ok) {
            EXPECT_EQ(num_sectors, c.sects);
            EXPECT_EQ(num_walls, c.wls);
        } else {
            EXPECT_NE(l.output.find("refused"), std::string::npos);
            EXPECT_TRUE(allspritesfree());
        }
    }
}

// With no sprite left over, both free lists must be empty (-1) and spriteadd must fail with -1.
TEST(MapLoad, FullSpriteTableLeavesNoFreeSprite) {
    ASSERT_EQ(load(sized(1, 3, SPRITE_LIMIT)).result, 0);
    EXPECT_EQ(sector_sprite_head[SECTOR_LIMIT], -1);
    EXPECT_EQ(status_sprite_head[STATUS_LIMIT], -1);
    EXPECT_EQ(spriteadd(0, 0), -1);
    EXPECT_EQ(sectorlist(0).size(), (size_t)SPRITE_LIMIT);
}

// These two failures are found before the current world is touched, so the map loaded first stays
// in place. A malformed map, by contrast, leaves an empty world.
TEST(MapLoad, MissingFileAndUnknownVersionLeaveTheWorldAlone) {
    MapWriter m = tworooms();
    mapaddsprite(m, 500, 500, 1);
    ASSERT_EQ(load(m).result, 0);
    char missing[] = "/nonexistent/kolta.map";
    int32 x, y, z;
    int16 a, s;
    EXPECT_EQ(maploadfile(missing, 0, &x, &y, &z, &a, &s), -1);
    Loaded l = load(m, 6);
    EXPECT_EQ(l.result, -1);
    EXPECT_NE(l.output.find("version 6"), std::string::npos);
    // Still the counts and lists of the first load: three sectors, and sprite 0 in sector 0.
    EXPECT_EQ(num_sectors, 3);
    EXPECT_EQ(sectorlist(0), (std::vector<int>{0}));
}

TEST(MapLoad, TrailingFFSearchesOnlyTheFirstGroupFile) {
    // The file exists on disk, but with the marker byte only group file 0 is searched.
    std::string path = tmppath("ff.map");
    ASSERT_EQ(mapwrite(tworooms(), path, 8), 0);
    std::vector<char> name(path.begin(), path.end());
    // The marker goes last, right before the terminating zero.
    name.push_back((char)0xFF);
    name.push_back(0);
    int32 x, y, z;
    int16 a, s;
    EXPECT_EQ(maploadfile(name.data(), 0, &x, &y, &z, &a, &s), -1);
    // Even though the load failed, the marker has been removed from the caller's buffer. The
    // second call therefore sees a plain name and finds the file on disk.
    EXPECT_EQ(std::string(name.data()), path);
    EXPECT_EQ(maploadfile(name.data(), 0, &x, &y, &z, &a, &s), 0);
    std::remove(path.c_str());
}

TEST(MapLoad, MalformedMapsAreRefusedWithTheirProblem) {
    using Edit = std::function<void(MapWriter&)>;
    // Each row damages one thing in the map from tworooms. Sector 2 starts at wall 8, so 9 walls
    // would end past the 16 in the table. Pointing wall 3 at 4 enters sector 1, while pointing it
    // at 1 goes round 1, 2, 3 without returning to 0. The two-wall case splits 8-11 into the pairs
    // 8, 9 and 10, 11, which do close but are too short. Wall 9 belongs to sector 2, though wall 1
    // names sector 1 as its neighbour.
    const struct {
        const char* what;
        Edit edit;
        // A part of the expected message, enough to show that the map was refused for this problem
        // and not for another.
        const char* message;
    } cases[] = {
        {"first_wall negative", [](MapWriter& m) { m.sectors[1].first_wall = -1; }, "sector 1: first_wall"},
        {"walls past the table", [](MapWriter& m) { m.sectors[2].wall_count = 9; }, "sector 2: first_wall"},
        {"no walls", [](MapWriter& m) { m.sectors[0].wall_count = 0; }, "sector 0: first_wall"},
        {"next_point outside", [](MapWriter& m) { m.walls[3].next_point = 16; }, "wall 3: next_point 16"},
        {"next_point negative", [](MapWriter& m) { m.walls[3].next_point = -1; }, "wall 3: next_point -1"},
        {"loop leaves its sector", [](MapWriter& m) { m.walls[3].next_point = 4; }, "leaves the sector"},
        {"loop never closes", [](MapWriter& m) { m.walls[3].next_point = 1; }, "never closes"},
        {"two-wall loop", [](MapWriter& m) { m.walls[9].next_point = 8, m.walls[11].next_point = 10; },
         "only"},
        {"other_wall outside", [](MapWriter& m) { m.walls[1].other_wall = 300; }, "wall 1: other_wall 300"},
        {"other_sector outside", [](MapWriter& m) { m.walls[1].other_sector = 3; }, "wall 1: other_sector 3"},
        {"portal half set", [](MapWriter& m) { m.walls[1].other_sector = -1; }, "wall 1: other_wall"},
        {"other_wall below -1", [](MapWriter& m) { m.walls[0].other_wall = -2; }, "wall 0: other_wall -2"},
        {"other_wall in another sector", [](MapWriter& m) { m.walls[1].other_wall = 9; }, "not a wall of"},
        {"sprite sector negative", [](MapWriter& m) { m.sprites[0].sector = -1; }, "sprite 0: sector -1"},
        {"sprite sector past the map", [](MapWriter& m) { m.sprites[0].sector = 3; }, "sprite 0: sector 3"},
        {"sprite sector at the limit", [](MapWriter& m) { m.sprites[0].sector = SECTOR_LIMIT; },
         "sprite 0: sector"},
        {"sprite status at the limit", [](MapWriter& m) { m.sprites[0].status = STATUS_LIMIT; },
         "sprite 0: status"},
        {"sprite status negative", [](MapWriter& m) { m.sprites[0].status = -1; }, "sprite 0: status -1"},
        {"negative sector count", [](MapWriter& m) { m.sectors.clear(); }, "-5 sectors"},
        // Values the engine's sums and cross products cannot carry.
        {"wall x past the limit", [](MapWriter& m) { m.walls[2].x = MAP_VALUE_LIMIT + 1; }, "wall 2: point"},
        {"wall y below the limit", [](MapWriter& m) { m.walls[5].y = INT32_MIN; }, "wall 5: point"},
        {"ceiling past the limit", [](MapWriter& m) { m.sectors[1].ceil_z = -MAP_VALUE_LIMIT - 1; },
         "sector 1: ceiling"},
        {"floor past the limit", [](MapWriter& m) { m.sectors[2].floor_z = INT32_MAX; }, "sector 2: ceiling"},
        {"sprite x past the limit", [](MapWriter& m) { m.sprites[0].x = INT32_MAX - 100; },
         "sprite 0: position"},
        {"sprite z past the limit", [](MapWriter& m) { m.sprites[0].z = MAP_VALUE_LIMIT + 1; },
         "sprite 0: position"},
        {"start past the limit", [](MapWriter& m) { m.start_y = -MAP_VALUE_LIMIT - 1; }, "the start ("},
        {"start height past the limit", [](MapWriter& m) { m.start_z = INT32_MAX; }, "the start ("},
    };
    for (auto& c : cases) {
        // A fresh map for each row, so that damage doesn't add up. The one sprite is there for the
        // sprite rows to edit.
        MapWriter m = tworooms();
        mapaddsprite(m, 500, 500, 1);
        c.edit(m);
        std::vector<uint8> bytes = mapbytes(m, 8);
        // An emptied sector list stands for the negative count, which a vector's size can't
        // express. The count is patched into the bytes: it follows the 20 bytes of version and
        // start, and -5 as a little-endian 16-bit value is FB FF.
        if (m.sectors.empty()) bytes[20] = 0xFB, bytes[21] = 0xFF; // count -5
        Loaded l = loadbytes(bytes, "bad.map");
        EXPECT_EQ(l.result, -1) << c.what;
        EXPECT_NE(l.output.find("Map " + l.path + " refused"), std::string::npos)
            << c.what << ": " << l.output;
        EXPECT_NE(l.output.find(c.message), std::string::npos) << c.what << ": " << l.output;
        // A refused map must leave nothing half loaded: both counts are zero and the sprites are
        // all back on the free lists.
        EXPECT_EQ(num_sectors, 0) << c.what;
        EXPECT_EQ(num_walls, 0) << c.what;
        EXPECT_TRUE(allspritesfree()) << c.what;
    }
}

// The limits are inclusive: -L and L load here, while the malformed-map test refuses values one
// beyond them.
TEST(MapLoad, ValuesAtTheLimitLoad) {
    const int32 L = MAP_VALUE_LIMIT;
    MapWriter m;
    mapaddsector(m, {{-L, -L}, {L, -L}, {L, L}, {-L, L}}, -L, L);
    // One unit inside the corner, so that the point lies within the sector and not on its edge.
    // Height is set separately below, right at the limit.
    ASSERT_EQ(mapaddsprite(m, L - 1, -L + 1, 0), 0);
    m.sprites[0].z = -L;
    mapsetstart(m, -L, L, L, 0);
    Loaded l = load(m);
    EXPECT_EQ(l.result, 0) << l.output;
    EXPECT_EQ(l.x, -L);
    EXPECT_EQ(l.z, L);
    EXPECT_EQ(sectors[0].ceil_z, -L);
    EXPECT_EQ(sprites[0].x, L - 1);
}

TEST(MapLoad, TruncatedFilesAreRefusedAtEveryCut) {
    MapWriter m = tworooms();
    mapaddsprite(m, 500, 500, 1);
    std::vector<uint8> whole = mapbytes(m, 8);
    // The uncut file must load first; otherwise the refusals below could have a cause other than
    // the cut.
    ASSERT_EQ(loadbytes(whole).result, 0);
    // Cuts in the version, the header, each count and each record block.
    for (size_t cut : {2ul, 4ul, 21ul, 22ul, 22ul + 39, 22ul + 120, 23ul + 120, 24ul + 120 + 31,
                       24ul + 120 + 512 + 1, whole.size() - 1}) {
        std::vector<uint8> bytes(whole.begin(), whole.begin() + (long)cut);
        Loaded l = loadbytes(bytes, "cut.map");
        EXPECT_EQ(l.result, -1) << cut;
        EXPECT_NE(l.output.find("Map " + l.path + " refused"), std::string::npos) << cut;
    }
}

} // namespace
