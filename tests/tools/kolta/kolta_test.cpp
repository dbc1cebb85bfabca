// The `kolta` utility as a user runs it: verb dispatch, the mapinfo report and where names are
// looked up.
#include "tools/mapwriter/mapwriter.h"
#include "tests/common/run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// The arguments are pasted into the command line unquoted, so spaces separate them, and a path
// with a space would be split.
Ran kolta(const std::string& args) {
    return runcommand(std::string(KOLTA_BIN) + " " + args);
}

// Two 1024-unit squares side by side, meeting at x = 1024. Walls 0 to 3 belong to sector 0 and 4
// to 7 to sector 1, with wall 1 on the shared edge. The start at x 1500 lies in sector 1 although
// the map says 0.
MapWriter room() {
    MapWriter m;
    mapaddsector(m, {{0, 0}, {1024, 0}, {1024, 1024}, {0, 1024}}, -8192, 0);
    mapaddsector(m, {{1024, 0}, {2048, 0}, {2048, 1024}, {1024, 1024}}, -8192, 0);
    mapaddsprite(m, 500, 500, 1);
    mapsetstart(m, 1500, 500, 0, 512);
    m.start_sector = 0; // stale on purpose
    return m;
}

// No verb and an unknown verb are both usage errors with code 2, while asking for help succeeds
// with 0.
TEST(Kolta, VerbDispatch) {
    Ran r = kolta("");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("mapinfo FILE"), std::string::npos);
    r = kolta("nosuchverb");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("unknown verb 'nosuchverb'"), std::string::npos);
    EXPECT_EQ(kolta("help").code, 0);
}

TEST(Kolta, MapinfoReportsASoundMap) {
    std::string path = testing::TempDir() + "kolta_info_good_" + std::to_string(getpid()) + ".map";
    // The version sets the limits shown in the report: version 7 gives 1024 sectors, 8192 walls
    // and 4096 sprites, where version 8 gives 4096, 16384 and 16384.
    ASSERT_EQ(mapwrite(room(), path, 7), 0);
    Ran r = kolta("mapinfo " + path);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("version 7"), std::string::npos) << r.out;
    // This line repeats the stored sector 0, while the check for sector 1 below expects the one
    // found from the position. The stale number is reported but the map still counts as sound,
    // with exit code 0.
    EXPECT_NE(r.out.find("start: x 1500 y 500 z 0 angle 512 sector 0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("sectors 2 of 1024, walls 8 of 8192, sprites 1 of 4096"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("start point lies in sector 1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(": sound"), std::string::npos) << r.out;
    std::remove(path.c_str());
}

TEST(Kolta, MapinfoListsEveryBrokenLink) {
    MapWriter m = room();
    // The map has only walls 0 to 7, so 99 points past the end and -3 before the start. All four
    // faults go into one file to show that the report doesn't stop at the first.
    m.walls[1].other_wall = 99;
    m.walls[6].next_point = -3;
    m.sprites[0].status = 2000;
    m.walls[2].x = 2000000000;
    std::string path = testing::TempDir() + "kolta_info_bad_" + std::to_string(getpid()) + ".map";
    ASSERT_EQ(mapwrite(m, path, 8), 0);
    Ran r = kolta("mapinfo " + path);
    EXPECT_EQ(r.code, 1);
    for (const char* want : {"wall 1: other_wall 99", "wall 6: next_point -3", "sprite 0: status 2000",
                             "wall 2: point (2000000000, ", ": malformed"})
        EXPECT_NE(r.out.find(want), std::string::npos) << want << "\n" << r.out;

    // Files broken below the link level: cut short, an unknown version, a negative count.
    std::vector<uint8> whole = mapbytes(room(), 8);
    // Each row keeps the first keep bytes of a good version 8 map and then sets the byte at
    // position at. Byte 0 is the version, so writing 8 there changes nothing and only the cut
    // counts. Byte 21 is the high byte of the sector count: 2 becomes 0xFF02, read as -254.
    const struct {
        size_t keep;
        size_t at;
        uint8 value;
        const char* want;
    } files[] = {
        {whole.size() - 10, 0, 8, "ends inside the sprites"},
        {10, 0, 8, "too short for a map header"},
        {whole.size(), 0, 6, "not a known version"},
        {whole.size(), 21, 0xFF, "the sector count is -"},
    };
    for (auto& c : files) {
        std::vector<uint8> bytes(whole.begin(), whole.begin() + (long)c.keep);
        // at must stay below keep, or the write would land outside the shortened copy.
        bytes[c.at] = c.value;
        // Opening with "wb" empties the file first, so no bytes of a longer earlier case remain
        // behind a shorter one.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        r = kolta("mapinfo " + path);
        EXPECT_EQ(r.code, 1) << c.want;
        EXPECT_NE(r.out.find(c.want), std::string::npos) << r.out;
    }
    std::remove(path.c_str());
    // A map that can't be opened gives 2, set apart from the 1 for a map that was read and found
    // malformed.
    EXPECT_EQ(kolta("mapinfo /nonexistent.map").code, 2);
}

TEST(Kolta, MapinfoReportsMapsWithEmptyTables) {
    // Clearing the sprites leaves sectors and walls intact, so this case tests one empty table and
    // the default-made map tests all three.
    MapWriter nosprites = room();
    nosprites.sprites.clear();
    const MapWriter nothing;
    // The rows hold pointers, so both maps must outlive the loop.
    const struct {
        const MapWriter* map;
        const char* counts;
    } cases[] = {
        {&nosprites, "sectors 2 of 4096, walls 8 of 16384, sprites 0 of 16384"},
        {&nothing, "sectors 0 of 4096, walls 0 of 16384, sprites 0 of 16384"},
    };
    std::string path = testing::TempDir() + "kolta_info_empty_" + std::to_string(getpid()) + ".map";
    for (auto& c : cases) {
        ASSERT_EQ(mapwrite(*c.map, path, 8), 0);
        Ran r = kolta("mapinfo " + path);
        // Empty tables are no fault: even a map with no sectors must end in "sound" and exit code
        // 0.
        EXPECT_EQ(r.code, 0) << r.out;
        EXPECT_NE(r.out.find(c.counts), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(": sound"), std::string::npos) << r.out;
    }
    std::remove(path.c_str());
}

// Every verb that takes a file name finds it on disk first, then inside the data's group file.
TEST(Kolta, NamesAreLookedUpOnDiskThenInTheGroupFile) {
    const std::string dir = testing::TempDir() + "kolta_names_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
    const std::string png = dir + "/frame.png";
    // The directory starts out empty, so the first names can only come from the group file. The
    // render row also shows that a relative output name lands in the working directory.
    const struct {
        const char* args;
        const char* want;
    } cases[] = {
        {"voxel info voxel000.kvx", "voxel000.kvx: "},
        {"mapinfo nukeland.map", "nukeland.map: sound"},
        {"art list tiles000.art", " tiles\n"},
        {"render nukeland.map --size 64x48 --out frame.png", "frame.png: 64x48"},
    };
    for (auto& c : cases) {
        // The cd decides what "on disk" means, since plain names are looked up from the working
        // directory.
        Ran r = runcommand("cd " + dir + " && " + KOLTA_BIN + " " + c.args);
        EXPECT_EQ(r.code, 0) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.want), std::string::npos) << c.args << "\n" << r.out;
    }
    // A file on disk wins over the group's entry of the same name.
    std::FILE* f = std::fopen((dir + "/voxel000.kvx").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The same command succeeded in the loop above, so failure now proves the disk file was read
    // and that the tool doesn't fall back to the group's entry. The file must be made after the
    // loop for that reason.
    std::fputs("not a voxel", f);
    std::fclose(f);
    Ran r = runcommand("cd " + dir + " && " + KOLTA_BIN + " voxel info voxel000.kvx");
    EXPECT_EQ(r.code, 1) << r.out;
    r = runcommand("cd " + dir + " && " + KOLTA_BIN + " voxel info nosuch.kvx");
    EXPECT_EQ(r.code, 1);
    // With the name in neither place, the message has to mention both places searched.
    EXPECT_NE(r.out.find("cannot open nosuch.kvx (on disk or in "), std::string::npos) << r.out;
    ASSERT_EQ(std::system(("rm -rf " + dir).c_str()), 0);
}

} // namespace
