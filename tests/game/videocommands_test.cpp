// "vidmode" and "restartvid" on the in-memory platform: which values each argument count
// changes, and the help text for a wrong count.
#include "console/console.h"
#include "game/gamemain.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

TEST(VideoCommands, VidmodeArgumentCountsAndRestart) {
    setenv("KOLTA_HEADLESS", "1", 1);
    ASSERT_EQ(platformstart(), 0);
    ASSERT_EQ(videomodeset(640, 480, 8, 0), 0);
    videocommandsregister();
    std::string log = testing::TempDir() + "kolta_vidmode_" + std::to_string(getpid()) + ".txt";
    ASSERT_EQ(osdlogopen(log.c_str()), 0);

    const struct {
        const char* line;
        int width, height, bpp, fullscreen;
    } cases[] = {
        {"vidmode 800 600", 800, 600, 8, 0},     // size only: depth and fullscreen kept
        {"vidmode 32", 800, 600, 32, 0},         // depth only
        {"vidmode 640 480 8", 640, 480, 8, 0},   // size and depth
        {"vidmode 640 480 8 5", 640, 480, 8, 1}, // nonzero fullscreen is 1
        {"vidmode", 640, 480, 8, 1},             // wrong counts change nothing
        {"vidmode 1 2 3 4 5", 640, 480, 8, 1},
        {"restartvid", 640, 480, 8, 1},
    };
    for (auto& c : cases) {
        EXPECT_EQ(osdexecute(c.line), 0) << c.line;
        EXPECT_EQ(video_width, c.width) << c.line;
        EXPECT_EQ(video_height, c.height) << c.line;
        EXPECT_EQ(video_bpp, c.bpp) << c.line;
        EXPECT_EQ(video_fullscreen, c.fullscreen) << c.line;
    }
    osdlogopen(nullptr);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    const std::string help = "vidmode [xdim ydim] [bpp] [fullscreen]: immediately change the video mode";
    size_t first = text.str().find(help);
    ASSERT_NE(first, std::string::npos) << text.str();
    EXPECT_NE(text.str().find(help, first + 1), std::string::npos) << "help once per wrong count";
    EXPECT_EQ(text.str().find("failed"), std::string::npos) << text.str();
    platformshutdown();
    std::remove(log.c_str());
}

} // namespace
