// The generated game data: stuff.dat holds every file the engine starts from, its map
// loads with sound links, and its art loads through the tile loader.
#include "engine/resource/file.h"
#include "engine/resource/tileload.h"
#include "engine/resource/tiles.h"
#include "engine/start/mapload.h"
#include "tools/gen/writers.h"

#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Opens the built stuff.dat through the engine's own file, map and tile loaders and checks what
// they leave in the engine's globals. The fixture opens the file before each of its tests and
// shuts the tiles and the file down after it, so no test relies on another's loading. The last
// test uses no engine code: it runs the generator again and compares the bytes, with an unreadable
// file counting as empty.
std::vector<uint8_t> slurp(const char* path) {
    std::vector<uint8_t> b;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return b;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
    std::fclose(f);
    return b;
}

struct GenData : testing::Test {
    // A failed ASSERT here skips the test's body, but TearDown still runs.
    void SetUp() override { ASSERT_GE(grpinit(KOLTA_DATA_DIR "/stuff.dat"), 0); }
    void TearDown() override {
        tilesshutdown();
        grpshutdown();
    }
};

TEST_F(GenData, HoldsTheStartFilesInTheirFormats) {
    for (const char* name : {"tables.dat", "palette.dat", "tiles000.art", "nukeland.map"}) {
        int h = fileopen(name, 2);
        EXPECT_GE(h, 0) << name;
        fileclose(h);
    }
    int h = fileopen("tables.dat", 2);
    std::vector<uint8_t> tables(filesize(h));
    fileread(h, tables.data(), (int)tables.size());
    fileclose(h);
    // The file read through the engine must equal what the generator's own function gives, byte
    // for byte.
    EXPECT_EQ(tables, tablesbytes());
}

TEST_F(GenData, MapLoadsWithPortalsSlopeSkyAndSprites) {
    char name[] = "nukeland.map";
    int32 x, y, z;
    int16 angle, sector;
    ASSERT_EQ(maploadfile(name, 0, &x, &y, &z, &angle, &sector), 0);
    EXPECT_GE(sector, 0);
    EXPECT_EQ(mapchecklinks(sectors, num_sectors, walls, num_walls, sprites, 0, nullptr, nullptr), 0);
    bool sky = false, slope = false;
    int portals = 0;
    // One sector with each flag is enough, so the flags are gathered over the whole map and
    // checked after the loop.
    for (int s = 0; s < num_sectors; s++) {
        sky |= (sectors[s].ceil_flags & SURF_SKY) != 0;
        slope |= (sectors[s].floor_flags & SURF_SLOPED) != 0;
    }
    for (int w = 0; w < num_walls; w++) portals += walls[w].other_sector >= 0;
    EXPECT_TRUE(sky);
    EXPECT_TRUE(slope);
    EXPECT_GE(portals, 8); // four joins at least, each seen from both sides
    // Counts by walking each sector's list until a negative index, so a sprite counts only if the
    // loader linked it into a sector.
    int placed = 0;
    for (int s = 0; s < num_sectors; s++)
        for (int i = sector_sprite_head[s]; i >= 0; i = next_in_sector[i]) placed++;
    EXPECT_GE(placed, 3);
}

TEST_F(GenData, ArtLoadsAndTheSkyAndWorldTilesArePresent) {
    // Keeps whatever loadpics prints out of the test output; the captured text is dropped.
    testing::internal::CaptureStdout();
    ASSERT_EQ(loadpics("tiles000.art", 1 << 20), 0);
    testing::internal::GetCapturedStdout();
    char name[] = "nukeland.map";
    int32 x, y, z;
    int16 angle, sector;
    ASSERT_EQ(maploadfile(name, 0, &x, &y, &z, &angle, &sector), 0);
    // A width above 0 stands for a tile that the art file supplied, so no surface of the map may
    // name a missing tile.
    for (int w = 0; w < num_walls; w++)
        EXPECT_GT(tile_width[walls[w].tile], 0) << "wall tile " << walls[w].tile;
    for (int s = 0; s < num_sectors; s++) {
        EXPECT_GT(tile_width[sectors[s].floor_tile], 0) << "floor tile " << sectors[s].floor_tile;
        EXPECT_GT(tile_width[sectors[s].ceil_tile], 0) << "ceiling tile " << sectors[s].ceil_tile;
    }
    EXPECT_GT(tile_width[0], 0);
    EXPECT_GT(tile_width[89], 0); // sky
    // The width alone does not prove that the pixels are there, so the sky tile is loaded and its
    // pointer checked.
    loadtile(89);
    EXPECT_NE(tile_pixels[89], nullptr);
}

TEST(GenDataBytes, SameBytesEveryRun) {
    // The build wrote stuff.dat; the generator run again writes the same file.
    std::vector<uint8_t> built = slurp(KOLTA_DATA_DIR "/stuff.dat");
    // Two unreadable files would both come back empty and compare as equal, so the built one must
    // have content.
    ASSERT_FALSE(built.empty());
    std::string again = testing::TempDir() + "/stuff_again_" + std::to_string(getpid()) + ".dat";
    // The call waits for the generator to finish, so the new file is complete when it is read.
    ASSERT_EQ(std::system((std::string(KOLTA_GEN) + " " + again).c_str()), 0);
    EXPECT_EQ(slurp(again.c_str()), built);
    std::remove(again.c_str());
}

} // namespace
