// The timedemo through the game itself, on the in-memory platform: the shipped recording plays
// one frame a tick to the world the headless run of the same recording reaches, Escape ends it
// early, and a recording that cannot be read ends the game with a message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "tests/common/run.h"

namespace {

std::string line(const std::string& out, const std::string& start) {
    const size_t at = out.find(start);
    if (at == std::string::npos) return "";
    return out.substr(at, out.find('\n', at) - at);
}

class Timedemo : public testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(KOLTA_DATA_DIR "/stuff.dat")) GTEST_SKIP() << "no generated data";
        dir = std::filesystem::current_path().string() + "/timedemo_" +
              testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string(getpid());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    Ran play(const std::string& env) {
        return runcommand("cd '" + dir + "' && KOLTA_HEADLESS=1 KOLTA_DATA='" KOLTA_DATA_DIR "' " + env +
                          " '" + TAMKOLTA_BIN "' nukeland");
    }
    std::string dir;
};

TEST_F(Timedemo, TheShippedRecordingEndsWhereTheHeadlessRunDoes) {
    const Ran demo = play("KOLTA_TIMEDEMO=nukeland.rec");
    ASSERT_EQ(demo.code, 0) << demo.out;
    const std::string figures = line(demo.out, "timedemo nukeland.rec: ");
    int ticks = 0, frames = 0;
    ASSERT_EQ(std::sscanf(figures.c_str(), "timedemo nukeland.rec: %d ticks, %d frames", &ticks, &frames), 2)
        << demo.out;
    EXPECT_GT(ticks, 2000); // the walk through the whole level
    EXPECT_EQ(frames, ticks);
    EXPECT_NE(figures.find(" seconds, "), std::string::npos);
    EXPECT_NE(figures.find(" frames per second"), std::string::npos);
    EXPECT_EQ(figures.find("stopped"), std::string::npos);

    const Ran run = play("KOLTA_SCRIPT=nukeland.rec KOLTA_TICKS=" + std::to_string(ticks));
    ASSERT_EQ(run.code, 0) << run.out;
    const std::string hash = line(run.out, "world hash");
    EXPECT_NE(hash.find(" after " + std::to_string(ticks) + " ticks"), std::string::npos) << run.out;
    EXPECT_EQ(line(demo.out, "world hash"), hash);
    EXPECT_EQ(line(demo.out, "player 0 at"), line(run.out, "player 0 at"));
}

TEST_F(Timedemo, EscapeEndsItAndAMissingRecordingIsReported) {
    // Every pump moves the clock on 10 ms: start-up takes a second or so, then each tick one pump.
    std::ofstream(dir + "/keys.txt") << "4000 key 0x01 1\n";
    const Ran stopped =
        play("KOLTA_HEADLESS_CLOCK=10 KOLTA_HEADLESS_SCRIPT=keys.txt KOLTA_TIMEDEMO=nukeland.rec");
    ASSERT_EQ(stopped.code, 0) << stopped.out;
    const std::string figures = line(stopped.out, "timedemo nukeland.rec: ");
    int ticks = 0;
    ASSERT_EQ(std::sscanf(figures.c_str(), "timedemo nukeland.rec: %d ticks", &ticks), 1) << stopped.out;
    EXPECT_GT(ticks, 100);
    EXPECT_LT(ticks, 400);
    EXPECT_NE(figures.find("(stopped early)"), std::string::npos) << figures;

    const Ran missing = play("KOLTA_TIMEDEMO=nothing_here.rec");
    EXPECT_EQ(missing.code, 1) << missing.out;
    EXPECT_NE(missing.out.find("Cannot open the input script nothing_here.rec"), std::string::npos)
        << missing.out;
}

} // namespace
