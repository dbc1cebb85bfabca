// The first map saved in mid-action through the headless run of the game itself: loaded again
// in the same run, or in a fresh start of the program, the game goes on to the world the game
// that was never saved reaches.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>

#include "game/loop/record.h"
#include "tests/common/run.h"
#include "tests/game/loop/savefixture.h"

namespace {

std::string line(const std::string& out, const std::string& start) {
    const size_t at = out.find(start);
    if (at == std::string::npos) return "";
    return out.substr(at, out.find('\n', at) - at);
}

TEST(SavedRun, NukelandSavedInMidActionGoesOnAsIfNeverSaved) {
    if (!savefixtureopen()) GTEST_SKIP() << "no generated data";
    const int32 at = midactiontick();
    ASSERT_GE(at, 0) << "the save route never has everything in motion at once";
    char hash[32];
    std::snprintf(hash, sizeof(hash), "%016" PRIx64, worldhash());
    const std::string dir = std::filesystem::current_path().string() + "/run";
    std::filesystem::create_directories(dir);
    std::filesystem::remove(dir + "/save0000.gam");
    const auto play = [&](int32 ticks, const std::string& env) {
        return runcommand("cd '" + dir +
                          "' && KOLTA_HEADLESS=1 KOLTA_DATA='" KOLTA_DATA_DIR "' KOLTA_SCRIPT='" +
                          KOLTA_SOURCE_DIR "/tests/game/loop/nukeland_save_route.txt' KOLTA_TICKS=" +
                          std::to_string(ticks) + " " + env + " '" TAMKOLTA_BIN "' nukeland");
    };
    const std::string t = std::to_string(at), later = std::to_string(at + 300);
    const int32 end = at + 900;
    const std::string hashed = "after " + std::to_string(end) + " ticks";

    // The headless game is the one this test found in mid-action.
    const Ran here = play(at, "");
    ASSERT_EQ(here.code, 0) << here.out;
    EXPECT_NE(here.out.find(std::string("world hash ") + hash), std::string::npos) << here.out;

    const Ran never = play(end, "");
    ASSERT_EQ(never.code, 0) << never.out;
    const std::string want = line(never.out, "world hash");
    ASSERT_NE(want.find(hashed), std::string::npos) << never.out;

    const Ran same = play(end, "KOLTA_SAVE_AT=" + t + " KOLTA_LOAD_AT=" + later);
    ASSERT_EQ(same.code, 0) << same.out;
    EXPECT_NE(same.out.find("tick " + t + ": Game saved."), std::string::npos) << same.out;
    EXPECT_NE(same.out.find("tick " + later + ": Game loaded. (now at tick " + t + ")"), std::string::npos)
        << same.out;
    EXPECT_EQ(line(same.out, "world hash"), want);

    const Ran fresh = play(end, "KOLTA_LOAD_AT=0");
    ASSERT_EQ(fresh.code, 0) << fresh.out;
    EXPECT_NE(fresh.out.find("tick 0: Game loaded. (now at tick " + t + ")"), std::string::npos) << fresh.out;
    EXPECT_EQ(line(fresh.out, "world hash"), want);
    std::filesystem::remove_all(dir);
}

} // namespace
