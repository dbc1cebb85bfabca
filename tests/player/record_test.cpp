// Input scripts and recordings: the three file forms, their refusals, a recording read back,
// and the scripted run of the generated map end to end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "game/loop.h"
#include "game/record.h"

namespace {

// Writes small files for scriptload to read, saves a recording with recordsave and loads it back,
// and runs the built game through the shell to check what it prints. Scratch names carry the
// process id, so test processes running side by side do not share files, and each test removes its
// own. On success scriptload hands over a packet array that the test releases with std::free. The
// recording test sets the recorder's globals by hand, and the scripted run is skipped when the
// generated data is absent.
std::string scratch(const char* what) {
    return testing::TempDir() + "kolta_record_" + std::to_string(getpid()) + "_" + what;
}

// The ASSERT needs a function returning void, and its failure leaves only this function, not the
// calling test. The size comes from the string, so null bytes are written too.
void writefile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

TEST(Script, TextLinesWithRepeatsAndComments) {
    const std::string path = scratch("text.txt");
    // The fields are forward, side, turn, buttons and an optional repeat. The first packet line
    // gives three packets and the other two one each, five in all; the comment and the blank line
    // give none, and the carriage return is accepted.
    writefile(path, "# a comment\n100 -5 7 0x100 3\n\n  0 0 0 2048 # fire\r\n-128 127 -1 65535\n");
    InputPacket* p = nullptr;
    int32 n = 0;
    ASSERT_EQ(scriptload(path.c_str(), &p, &n), 0);
    ASSERT_EQ(n, 5);
    // Index 2 is the last of the three repeated packets, so this also shows that the repeats are
    // full copies.
    EXPECT_EQ(p[2].move_fwd, 100);
    EXPECT_EQ(p[2].move_side, -5);
    EXPECT_EQ(p[2].move_turn, 7);
    EXPECT_EQ(p[2].buttons, IP_RUN);
    EXPECT_EQ(p[3].buttons, IP_FIRE);
    // The last line uses the ends of the ranges, -128 and 127 for a move and 65535 for the
    // buttons, which must still be accepted.
    EXPECT_EQ(p[4].move_fwd, -128);
    EXPECT_EQ(p[4].buttons, 65535);
    std::free(p);
    std::remove(path.c_str());
}

TEST(Script, DamagedFilesAreRefused) {
    // The binary cases pass their length because a plain literal would end at its first null byte.
    // The literals are split before "abc" because a, b and c are hex digits and would be read as
    // part of the \x00 escape. In the first KREC case only 3 bytes follow the 10 header bytes,
    // half of one 6-byte packet.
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
        // A refusal leaves the pointer null, so there is nothing to free.
        EXPECT_EQ(p, nullptr);
    }
    std::remove(path.c_str());
    InputPacket* p = nullptr;
    int32 n = 0;
    EXPECT_EQ(scriptload("/nonexistent/kolta/script", &p, &n), -1);
}

TEST(Script, RawPacketsAndARecordingReadBack) {
    const std::string raw = scratch("raw.bin");
    writefile(raw, std::string("\x05\xfb\x00\x09\x00\x01"
                               "\x01\x02\x03\x00\x00\x08",
                               12));
    InputPacket* p = nullptr;
    int32 n = 0;
    ASSERT_EQ(scriptload(raw.c_str(), &p, &n), 0);
    ASSERT_EQ(n, 2);
    // The byte 0xfb read as a signed 8-bit number is -5. The buttons are the last two bytes, low
    // byte first: 00 01 gives 0x100.
    EXPECT_EQ(p[0].move_side, -5);
    EXPECT_EQ(p[0].spare, 0); // the spare byte is never taken from outside
    EXPECT_EQ(p[0].buttons, 0x100);
    EXPECT_EQ(p[1].buttons, 0x800);
    std::free(p);
    std::remove(raw.c_str());

    // Sets up a list of one player: it starts at player 0, and -1 ends it.
    connect_head = 0;
    connect_next[0] = -1;
    player_count = 1;
    recorded_ticks = 3;
    // Each tick gets its own values, so lost or reordered ticks show up: tick 2 has forward 3,
    // turn -2 and buttons 512.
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
    // The count is a global, so it goes back to 0 to leave no recording for later tests.
    recorded_ticks = 0;
}

// The code is -1 when the program could not be started or did not exit normally. The text holds
// both its standard output and its error output.
struct Ran {
    int code;
    std::string out;
};

// The env text goes into the shell command as it stands, so a caller must quote values that may
// hold spaces, as the script path is below.
Ran tamkolta(const std::string& env) {
    const std::string cmd = "cd '" + testing::TempDir() + "' && KOLTA_HEADLESS=1 " + env + " " +
                            std::string(TAMKOLTA_BIN) + " nukeland 2>&1";
    Ran r{-1, ""};
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), p)) > 0) r.out.append(buf, n);
    // The output is read to its end first, since a program facing a full pipe would wait. The
    // result is a wait status, from which the exit code has to be extracted.
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Returns the text from the match up to the end of its line, or an empty string when there is no
// match. If no newline follows, the count becomes very large and substr stops at the end of the
// text.
std::string line(const std::string& out, const char* start) {
    const size_t at = out.find(start);
    if (at == std::string::npos) return "";
    return out.substr(at, out.find('\n', at) - at);
}

TEST(ScriptedRun, TheGeneratedMapRouteEndsInTheSlimePoolTheSameEveryTime) {
    if (!std::filesystem::exists(std::string(KOLTA_DATA_DIR) + "/stuff.dat"))
        GTEST_SKIP() << "no generated data";
    const std::string route = std::string(KOLTA_SOURCE_DIR) + "/tests/player/nukeland_route.txt";
    const std::string env = "KOLTA_SCRIPT='" + route + "' KOLTA_TICKS=288";
    const Ran a = tamkolta(env), b = tamkolta(env);
    ASSERT_EQ(a.code, 0) << a.out;
    // Through the corridor, across the courtyard and 100 ticks in the slime: the eye 2048 above
    // the pool's floor, dragged toward its north-west corner.
    int x = 0, y = 0, z = 0, angle = 0, horizon = 0, sector = -1, health = 0;
    // All seven numbers must be read. A missing line gives an empty string, which fails here too.
    ASSERT_EQ(std::sscanf(line(a.out, "player 0 at").c_str(),
                          "player 0 at (%d, %d, %d) angle %d horizon %d sector %d health %d", &x, &y, &z,
                          &angle, &horizon, &sector, &health),
              7)
        << a.out;
    EXPECT_EQ(sector, 4);
    // Height grows toward smaller z, so an eye 2048 above a floor at -256 is at -2304.
    EXPECT_EQ(z, -256 - 2048);
    EXPECT_GT(x, 8960 + 128);
    EXPECT_LT(x, 9494);
    EXPECT_GT(y, 256 + 128);
    EXPECT_LT(y, 737);
    EXPECT_EQ(angle, 1872);
    EXPECT_EQ(horizon, 0);
    // Without this check two runs that both printed no hash would compare as equal empty strings.
    EXPECT_FALSE(line(a.out, "world hash").empty()) << a.out;
    EXPECT_EQ(line(a.out, "world hash"), line(b.out, "world hash"));

    // A bad setting must end the program with code 1 and a message naming the cause, not be
    // ignored.
    const Ran bad = tamkolta("KOLTA_TICKS=ten");
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.out.find("KOLTA_TICKS"), std::string::npos) << bad.out;
    const Ran missing = tamkolta("KOLTA_TICKS=5 KOLTA_SCRIPT=/nonexistent/route.txt");
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.out.find("Cannot open the input script"), std::string::npos) << missing.out;
}

} // namespace
