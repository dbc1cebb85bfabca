// The game started on a "stuff.dat" that is really the generator's ZIP archive: it recognises the
// archive by its first bytes, and nukeland's route (the one the level's walk test plays and
// writes out, fights included) replays to the walker's end exactly as it does from the group file.
#include "tests/common/run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string line(const std::string& out, const char* start) {
    const size_t at = out.find(start);
    return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

TEST(ZipData, TheGamePlaysItsRouteFromAZipArchiveNamedStuffDat) {
    const fs::path data = KOLTA_DATA_DIR;
    if (!fs::exists(data / "stuff.dat") || !fs::exists(data / "stuff.zip"))
        GTEST_SKIP() << "no generated data";
    const fs::path dir = fs::path(testing::TempDir()) / ("kolta_zipdata_" + std::to_string(getpid()));
    fs::remove_all(dir);
    for (const char* kind : {"group", "zip"}) fs::create_directories(dir / kind / "data");
    fs::copy_file(data / "stuff.dat", dir / "group/data/stuff.dat");
    fs::copy_file(data / "stuff.zip", dir / "zip/data/stuff.dat");
    const Ran walk = runcommand("KOLTA_ROUTE_OUT='" + (dir / "route.txt").string() + "' " + TEST_LEVELS_BIN +
                                " --gtest_filter='Route.TheWalker*'");
    int x, y, z, angle, health, ticks;
    ASSERT_EQ(std::sscanf(line(walk.out, "walker at").c_str(),
                          "walker at (%d, %d, %d) angle %d health %d after %d", &x, &y, &z, &angle, &health,
                          &ticks),
              6)
        << walk.out;
    char end[96];
    std::snprintf(end, sizeof end, "player 0 at (%d, %d, %d) angle %d ", x, y, z, angle);
    std::string out[2], log[2];
    int k = 0;
    for (const char* kind : {"group", "zip"}) {
        const fs::path here = dir / kind;
        const Ran r = runcommand("cd '" + here.string() + "' && KOLTA_HEADLESS=1 KOLTA_DATA='" +
                                 (here / "data").string() + "' KOLTA_SCRIPT=../route.txt KOLTA_TICKS=" +
                                 std::to_string(ticks) + " " + TAMKOLTA_BIN + " nukeland");
        ASSERT_EQ(r.code, 0) << kind << "\n" << r.out;
        out[k] = r.out;
        log[k++] = slurp(here / "console.txt");
    }
    EXPECT_EQ(line(out[1], "player 0 at").rfind(end, 0), 0u) << out[1];
    EXPECT_NE(line(out[1], "player 0 at").find("health " + std::to_string(health)), std::string::npos)
        << out[1];
    EXPECT_FALSE(line(out[1], "world hash").empty()) << out[1];
    EXPECT_EQ(line(out[1], "player 0 at"), line(out[0], "player 0 at"));
    EXPECT_EQ(line(out[1], "world hash"), line(out[0], "world hash"));
    // Everything the game read, it read the same: its log does not differ by a line.
    EXPECT_EQ(log[1], log[0]);
    fs::remove_all(dir);
}

} // namespace
