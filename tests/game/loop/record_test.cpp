// Input scripts and recordings: the three file forms, their refusals, a recording read back,
// and the scripted run of a map end to end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "game/loop/loop.h"
#include "game/loop/record.h"
#include "tests/common/run.h"
#include "tools/mapwriter/mapwriter.h"

namespace {

// Feeds the script loader files written byte by byte, and saves a recording that it must read
// back. The last test goes further: it writes a map and a script into a scratch directory, runs
// the game program there as a separate process and reads the result from its printed output.
// Scratch names carry the process id, so test processes running side by side don't share files. A
// successful load hands over a malloc-style buffer, which each test frees itself.
std::string scratch(const char* what) {
    return testing::TempDir() + "kolta_record_" + std::to_string(getpid()) + "_" + what;
}

// Binary mode keeps the bytes as given, including CR LF pairs and zeros. A failed assertion here
// returns from this helper alone, and the calling test carries on.
void writefile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

TEST(Script, TextLinesWithRepeatsAndComments) {
    const std::string path = scratch("text.txt");
    writefile(path, "# a comment\n100 -5 7 0x100 3\n\n  0 0 0 2048 # fire\r\n-128 127 -1 65535\n");
    InputPacket* p = nullptr;
    int32 n = 0;
    ASSERT_EQ(scriptload(path.c_str(), &p, &n), 0);
    // The first line's repeat of 3 fills packets 0 to 2, and the other two lines give packets 3
    // and 4. Comment lines, blank lines, leading spaces and a carriage return add nothing.
    ASSERT_EQ(n, 5);
    EXPECT_EQ(p[2].move_fwd, 100);
    EXPECT_EQ(p[2].move_side, -5);
    EXPECT_EQ(p[2].move_turn, 7);
    EXPECT_EQ(p[2].buttons, IP_RUN);
    EXPECT_EQ(p[3].buttons, IP_FIRE);
    EXPECT_EQ(p[4].move_fwd, -128);
    EXPECT_EQ(p[4].buttons, 65535);
    std::free(p);
    std::remove(path.c_str());
}

TEST(Script, DamagedFilesAreRefused) {
    // The explicit lengths keep the zero bytes, at which a plain C string would end. A recording
    // starts with KREC, a two-byte player count and a four-byte tick count, low byte first: the
    // first one here promises 16 ticks but has 3 bytes after its 10-byte header.
    const std::string cases[] = {
        std::string("1 2 3\n"),                 // too few fields
        std::string("1 2 3 4 5 6\n"),           // too many
        std::string("200 0 0 0\n"),             // out of range
        std::string("0 0 0 70000\n"),           // buttons out of range
        std::string("0 0 0 0 -1\n"),            // negative repeat
        std::string("one two three four\n"),    // not numbers
        std::string("\x01\x02\x03\x04\x05", 5), // binary, not whole packets
        std::string("KREC\x01\x00\x10\x00\x00\x00"
                    "abc",
                    13), // fewer packets than it says
        std::string("KREC\x09\x00\x01\x00\x00\x00"
                    "abcdef",
                    16), // too many players
    };
    const std::string path = scratch("bad");
    for (const std::string& c : cases) {
        writefile(path, c);
        InputPacket* p = nullptr;
        int32 n = 0;
        EXPECT_EQ(scriptload(path.c_str(), &p, &n), -1) << c;
        // A refusal must leave the pointer null, so the caller has nothing to free.
        EXPECT_EQ(p, nullptr);
    }
    std::remove(path.c_str());
    InputPacket* p = nullptr;
    int32 n = 0;
    EXPECT_EQ(scriptload("/nonexistent/kolta/script", &p, &n), -1);
}

TEST(Script, RawPacketsAndARecordingReadBack) {
    const std::string raw = scratch("raw.bin");
    // Two packets of six bytes: forward, side, turn, spare, then the buttons with the low byte
    // first. In the first, fb is -5 as a signed byte and 00 01 reads as 0x100; its spare byte is
    // 9, so that dropping it can be seen.
    writefile(raw, std::string("\x05\xfb\x00\x09\x00\x01"
                               "\x01\x02\x03\x00\x00\x08",
                               12));
    InputPacket* p = nullptr;
    int32 n = 0;
    ASSERT_EQ(scriptload(raw.c_str(), &p, &n), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(p[0].move_side, -5);
    EXPECT_EQ(p[0].spare, 0); // the spare byte is never taken from outside
    EXPECT_EQ(p[0].buttons, 0x100);
    EXPECT_EQ(p[1].buttons, 0x800);
    std::free(p);
    std::remove(raw.c_str());

    connect_head = 0;
    connect_next[0] = -1;
    player_count = 1;
    // The recording is filled by hand, without running ticks. Each tick gets its own values, so a
    // swapped order would show: tick 2 holds forward 3, turn -2 and buttons 0x200.
    recorded_ticks = 3;
    for (int t = 0; t < 3; t++)
        record_buffer[t][0] = InputPacket{(int8)(t + 1), 0, (int8)-t, 0, (uint16)(t << 8)};
    const std::string rec = scratch("game.rec");
    ASSERT_EQ(recordsave(rec.c_str()), 0);
    ASSERT_EQ(scriptload(rec.c_str(), &p, &n), 0);
    ASSERT_EQ(n, 3);
    for (int t = 0; t < 3; t++) {
        EXPECT_EQ(p[t].move_fwd, t + 1);
        EXPECT_EQ(p[t].move_turn, -t);
        EXPECT_EQ(p[t].buttons, t << 8);
    }
    std::free(p);
    std::remove(rec.c_str());
    // The count is global, so it is put back to zero for whatever runs next in this process.
    recorded_ticks = 0;
}

// The command changes into the directory first, so the map and the script can be given by bare
// names. The environment settings stand before the program and hold for that one run.
Ran tamkolta(const std::string& dir, const std::string& env, const std::string& map) {
    return runcommand("cd '" + dir + "' && KOLTA_HEADLESS=1 " + env + " " + std::string(TAMKOLTA_BIN) + " " +
                      map);
}

std::string line(const std::string& out, const char* start) {
    const size_t at = out.find(start);
    if (at == std::string::npos) return "";
    // Without a newline after the match, find gives npos and substr stops at the end of the text,
    // so an unfinished last line is still returned.
    return out.substr(at, out.find('\n', at) - at);
}

TEST(ScriptedRun, AWalkIntoASlimePoolEndsThereTheSameEveryTime) {
    if (!std::filesystem::exists(std::string(KOLTA_DATA_DIR) + "/stuff.dat"))
        GTEST_SKIP() << "no generated data";
    const std::string dir = scratch("run");
    std::filesystem::create_directories(dir);
    // A room, and east of it, a step down, a slime pool.
    MapWriter m;
    // The room's east wall is split at y 1024 and 3072, so that its middle piece has the same end
    // points as the pool's west wall.
    mapaddsector(m, {{0, 0}, {4096, 0}, {4096, 1024}, {4096, 3072}, {4096, 4096}, {0, 4096}}, -16384, 0);
    const int pool = mapaddsector(m, {{4096, 1024}, {6144, 1024}, {6144, 3072}, {4096, 3072}}, -16384, 256);
    m.sectors[pool].tag_lo = 4;
    mapsetstart(m, 1024, 2048, -8192, 0);
    ASSERT_EQ(mapwrite(m, dir + "/pool.map", 8), 0);
    writefile(dir + "/walk.txt", "# forward into the pool, then stand in it\n119 0 0 0 80\n0 0 0 0 100\n");

    // The script's 80 walking ticks and 100 standing ticks add up to the 180 asked for.
    const std::string env = "KOLTA_SCRIPT=walk.txt KOLTA_TICKS=180";
    const Ran a = tamkolta(dir, env, "pool"), b = tamkolta(dir, env, "pool");
    ASSERT_EQ(a.code, 0) << a.out;
    int x = 0, y = 0, z = 0, angle = 0, horizon = 0, sector = -1, health = 0;
    // A missing line gives an empty string, from which sscanf can't read seven values, so the
    // failure prints the program's whole output.
    ASSERT_EQ(std::sscanf(line(a.out, "player 0 at").c_str(),
                          "player 0 at (%d, %d, %d) angle %d horizon %d sector %d health %d", &x, &y, &z,
                          &angle, &horizon, &sector, &health),
              7)
        << a.out;
    // 80 ticks at 44 units a tick reach x 4544; the slime then drags the player 3 units a tick
    // toward the north-west, with the eye 2048 above the pool's floor.
    EXPECT_EQ(sector, pool);
    EXPECT_EQ(z, 256 - 2048);
    // Bounds instead of exact positions: x between 4224 and 4344 is still inside the pool but over
    // 200 units short of where the walk alone would end, and y below 1848 shows the same drag
    // northward.
    EXPECT_GT(x, 4096 + 128);
    EXPECT_LT(x, 4544 - 200);
    EXPECT_LT(y, 2048 - 200);
    EXPECT_EQ(health, 100);
    // Two missing lines would compare equal below, so the hash line must first be there.
    EXPECT_FALSE(line(a.out, "world hash").empty()) << a.out;
    EXPECT_EQ(line(a.out, "world hash"), line(b.out, "world hash"));

    // A bad setting has to end the program with code 1 and a message that names the setting,
    // instead of running with some default.
    const Ran bad = tamkolta(dir, "KOLTA_TICKS=ten", "pool");
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.out.find("KOLTA_TICKS"), std::string::npos) << bad.out;
    const Ran missing = tamkolta(dir, "KOLTA_TICKS=5 KOLTA_SCRIPT=/nonexistent/route.txt", "pool");
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.out.find("Cannot open the input script"), std::string::npos) << missing.out;
    std::filesystem::remove_all(dir);
}

} // namespace
