// The tamkolta executable end to end on the in-memory platform: start-up with the generated
// data, the map named on the command line, and the exit when the map cannot be loaded.
#include "tools/mapwriter/mapwriter.h"
#include "tests/common/run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

Ran tamkolta(const std::string& dir, const std::string& args) {
    return runcommand("cd '" + dir + "' && KOLTA_HEADLESS=1 " + std::string(TAMKOLTA_BIN) + " " + args);
}

class Tamkolta : public testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::string(KOLTA_DATA_DIR) + "/stuff.dat"))
            GTEST_SKIP() << "no generated data";
        // Cases run as parallel processes; each gets its own directory.
        dir = testing::TempDir() + "kolta_game_run_" + std::to_string(getpid());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // TearDown runs even when SetUp has skipped the test, and dir is still empty then.
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    std::string dir;
};

TEST_F(Tamkolta, LoadsTheNamedMapAndPrintsItsSummary) {
    MapWriter m;
    mapaddsector(m, {{0, 0}, {2048, 0}, {2048, 2048}, {0, 2048}}, -16384, 0);
    mapaddsector(m, {{2048, 0}, {4096, 0}, {4096, 2048}, {2048, 2048}}, -16384, 1024);
    mapaddsprite(m, 3000, 1000, 1);
    mapsetstart(m, 3000, 1000, -8192, 1024);
    // Deliberately not the sector of the start point: x = 3000 lies in the second room, so the
    // summary must name sector 1, found from the position.
    m.start_sector = 0;
    ASSERT_EQ(mapwrite(m, dir + "/arena.map", 8), 0);
    Ran r = tamkolta(dir, "arena");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(
        r.out.find(
            "arena.map: 2 sectors, 8 walls, 1 sprites; start (3000, 1000, -8192) angle 1024 in sector 1"),
        std::string::npos)
        << r.out;
    EXPECT_TRUE(std::filesystem::exists(dir + "/console.txt"));
}

TEST_F(Tamkolta, MissingOrMalformedMapEndsWithBoardNotFound) {
    MapWriter m;
    mapaddsector(m, {{0, 0}, {2048, 0}, {2048, 2048}}, -16384, 0);
    // The triangle has only walls 0 to 2, so 7 points outside the map. The writer still stores it,
    // and the refusal must come from the game's loader.
    m.walls[0].next_point = 7;
    ASSERT_EQ(mapwrite(m, dir + "/broken.map", 8), 0);
    for (const char* name : {"nosuchmap", "broken"}) {
        Ran r = tamkolta(dir, name);
        // A map that cannot be loaded still ends with exit code 0, so only the output tells the
        // two outcomes apart.
        EXPECT_EQ(r.code, 0) << name;
        EXPECT_NE(r.out.find("Board not found"), std::string::npos) << name << "\n" << r.out;
    }
    EXPECT_NE(tamkolta(dir, "broken").out.find("Map broken.map refused: wall 0: next_point 7"),
              std::string::npos);
}

} // namespace
