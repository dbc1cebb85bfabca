// Every demo map, as the generator packs it into the game data, passes `kolta mapinfo`'s check
// of its links and start position, and loads through the map loader within its version's limits.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "engine/start/mapload.h"
#include "tools/gen/nukeland.h"
#include "tools/mapwriter/mapwriter.h"

namespace {

// These tests run the built programs through the shell and search what they print, and also hand
// freshly generated map bytes to the loader inside this process. The helper here collects a
// command's output and passes its exit status back through a pointer, leaving that pointer's
// target alone when the command cannot be started. The first two tests therefore need the programs
// in the bin directory beside the data directory; the third needs only a writable /tmp.
std::string run(const std::string& command, int* status) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    *status = pclose(p);
    return out;
}

struct MapCase {
    const char* name;
    int version;
};

TEST(Maps, EveryMapInTheDataPassesTheChecker) {
    for (MapCase c : {MapCase{"nukeland.map", 8}, MapCase{"outpost.map", 7}}) {
        SCOPED_TRACE(c.name);
        // Starting at -1 makes a command that never ran fail the status check below, since run()
        // then writes no status.
        int status = -1;
        const std::string out =
            run(std::string(KOLTA_DATA_DIR "/../bin/kolta mapinfo ") + c.name + " 2>&1", &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find(std::string(c.name) + ": sound"), std::string::npos) << out;
        EXPECT_NE(out.find("version " + std::to_string(c.version)), std::string::npos) << out;
        EXPECT_NE(out.find("start point lies in sector"), std::string::npos) << out;
    }
}

// Each map named on the command line (".map" appended) plays headless for a second of ticks.
TEST(Maps, EachMapPlaysFromTheCommandLine) {
    // The process number keeps two test runs at the same time out of each other's directory.
    const std::string dir = "/tmp/kolta_levels_run_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
    for (const char* name : {"nukeland", "outpost"}) {
        SCOPED_TRACE(name);
        int status = -1;
        const std::string out =
            run("cd " + dir + " && KOLTA_HEADLESS=1 KOLTA_TICKS=47 " KOLTA_DATA_DIR "/../bin/tamkolta " +
                    name + " 2>&1",
                &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find("world hash"), std::string::npos) << out;
        // The hash line is matched without a map name, so the absence of this message is what
        // shows that the named map was found.
        EXPECT_EQ(out.find("Board not found"), std::string::npos) << out;
    }
    std::system(("rm -rf " + dir).c_str());
}

TEST(Maps, TheLoaderTakesBothVersions) {
    struct Made {
        std::vector<uint8_t> bytes;
        int version;
    } made[] = {{makenukeland(), 8}, {makeoutpost(), 7}};
    for (const Made& m : made) {
        ASSERT_FALSE(m.bytes.empty());
        const std::string path = "/tmp/kolta_levels_" + std::to_string(getpid()) + ".map";
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(m.bytes.data(), 1, m.bytes.size(), f);
        std::fclose(f);
        int32 x, y, z;
        int16 a, s;
        // The loader is given a writable pointer, so it gets a copy and path stays intact for the
        // removal below.
        std::string name = path;
        EXPECT_EQ(maploadfile(name.data(), 0, &x, &y, &z, &a, &s), 0) << "version " << m.version;
        std::remove(path.c_str());
        EXPECT_GE(s, 0);
        EXPECT_GT(num_sectors, 1);
    }
}

} // namespace
