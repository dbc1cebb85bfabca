// The game's start-up with "game.cfg": a missing file is reported and written with the
// defaults; a present one is read, its problems reported, and written back in full; the
// video-mode dialog on an in-memory start-up window either ends start-up leaving the file as it
// was, or has the choice written.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/common/run.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the game on the in-memory platform in dir with a map that does not exist, so that it
// stops right after start-up; returns what it printed.
std::string rungame(const fs::path& dir) {
    return runcommand("cd '" + dir.string() + "' && KOLTA_HEADLESS=1 " + std::string(TAMKOLTA_BIN) +
                      " nosuchmap")
        .out;
}

// The same with the in-memory start-up window and its dialog, answered by the script's lines.
Ran rundialog(const fs::path& dir, const std::string& script) {
    std::ofstream(dir / "script.txt") << script;
    return runcommand("cd '" + dir.string() + "' && KOLTA_HEADLESS=1 KOLTA_HEADLESS_STARTWIN=1 " +
                      "KOLTA_HEADLESS_SCRIPT=script.txt " + std::string(TAMKOLTA_BIN) + " nosuchmap");
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

class Startup : public ::testing::Test {
  protected:
    fs::path dir;
    void SetUp() override {
        if (!fs::exists(std::string(KOLTA_DATA_DIR) + "/stuff.dat")) GTEST_SKIP() << "no generated data";
        dir = fs::temp_directory_path() / ("kolta_config_start_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }
};

TEST_F(Startup, MissingFileIsReportedAndWrittenWithTheDefaults) {
    std::string out = rungame(dir);
    EXPECT_EQ(count(out, "Configuration file not found, using defaults."), 1u) << out;
    // The shipped definitions load without a word about them.
    EXPECT_EQ(count(out, "Definitions file loaded.\n"), 1u) << out;
    EXPECT_EQ(count(out, " on line "), 0u) << out;
    EXPECT_EQ(slurp(dir / "game.cfg"), slurp(fs::path(KOLTA_SOURCE_DIR) / "tests/game/config/defaults.cfg"));
    // The second start finds the file and says nothing about it.
    out = rungame(dir);
    EXPECT_EQ(count(out, "Configuration file not found"), 0u) << out;
    EXPECT_EQ(count(slurp(dir / "console.txt"), "game.cfg"), 0u);
}

TEST_F(Startup, PresentFileIsReadReportedAndWrittenBackInFull) {
    std::ofstream(dir / "game.cfg") << "mouse = 1\nvolume = 3\nxdim3d = 800\nbpp = 32\nkeyfire = 0x39\n";
    std::string out = rungame(dir);
    std::string log = slurp(dir / "console.txt");
    EXPECT_NE(log.find("game.cfg:2: unknown setting \"volume\""), std::string::npos) << log;
    std::string cfg = slurp(dir / "game.cfg");
    for (const char* line : {"\nmouse = 1\n", "\nxdim3d = 800\n", "\nydim3d = 200\n", "\nbpp = 32\n",
                             "\nkeyfire = 39\n", "\nkeyconsole = 29\n", "\nmaxrefreshfreq = 60\n"})
        EXPECT_NE(cfg.find(line), std::string::npos) << line << cfg;
    EXPECT_EQ(cfg.find("volume"), std::string::npos);
}

TEST_F(Startup, LeavingTheDialogEndsStartUpAndLeavesTheFileAsItWas) {
    const std::string before = "; mine\nxdim3d = 640\nydim3d = 480\n";
    std::ofstream(dir / "game.cfg") << before;
    // Escape, then a choice and Exit.
    for (const char* script :
         {"0 startup key 0x01\n", "0 startup key 0x0f\n0 startup key 0x0f\n0 startup key "
                                  "0x0f\n0 startup key 0xd0\n0 startup key 0x2d 4\n"}) {
        Ran r = rundialog(dir, script);
        EXPECT_EQ(r.code, 255) << r.out;
        EXPECT_EQ(slurp(dir / "game.cfg"), before);
        EXPECT_EQ(r.out.find("Board not found"), std::string::npos) << r.out;
    }
}

TEST_F(Startup, ContinueWritesTheChosenSizeAndDepth) {
    // Full screen (Alt+F), to the list, the next mode after the current 320x200 8-bit one (the
    // in-memory display lists 32-bit modes after the 8-bit ones), Enter for Continue.
    Ran r =
        rundialog(dir, "0 startup key 0x21 4\n0 startup key 0x0f\n0 startup key 0xd0\n0 startup key 0x1c\n");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("Board not found"), std::string::npos) << r.out; // start-up went on
    std::string cfg = slurp(dir / "game.cfg");
    for (const char* line : {"\nfullscreen = 1\n", "\nxdim3d = 3840\n", "\nydim3d = 2160\n", "\nbpp = 32\n"})
        EXPECT_NE(cfg.find(line), std::string::npos) << line << cfg;
}

} // namespace
