// "vidmode" and "restartvid" on the in-memory platform: which values each argument count
// changes, that the renderer's screen and the game's view follow, and the help text for a
// wrong count.
#include "console/console.h"
#include "engine/render/render.h"
#include "game/start/gamemain.h"
#include "game/view/view.h"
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
        bool relayout; // an accepted "vidmode", or "restartvid"
    } cases[] = {
        {"vidmode 800 600", 800, 600, 8, 0, true},     // size only: depth and fullscreen kept
        {"vidmode 32", 800, 600, 32, 0, true},         // depth only
        {"vidmode 640 480 8", 640, 480, 8, 0, true},   // size and depth
        {"vidmode 640 480 8 5", 640, 480, 8, 1, true}, // nonzero fullscreen is 1
        {"vidmode", 640, 480, 8, 1, false},            // wrong counts change nothing
        {"vidmode 1 2 3 4 5", 640, 480, 8, 1, false},
        {"restartvid", 640, 480, 8, 1, true}, // the same mode, laid out again
    };
    for (auto& c : cases) {
        game_view_width = 100;
        EXPECT_EQ(osdexecute(c.line), 0) << c.line;
        EXPECT_EQ(video_width, c.width) << c.line;
        EXPECT_EQ(video_height, c.height) << c.line;
        EXPECT_EQ(video_bpp, c.bpp) << c.line;
        EXPECT_EQ(video_fullscreen, c.fullscreen) << c.line;
        // The renderer draws at the new size; the next frame lays the view out again.
        EXPECT_EQ(screen_width, c.width) << c.line;
        EXPECT_EQ(screen_height, c.height) << c.line;
        EXPECT_EQ(screen_bpp, c.bpp) << c.line;
        EXPECT_EQ(screen_fullscreen, c.fullscreen) << c.line;
        EXPECT_EQ(game_view_width > screen_width, c.relayout) << c.line;
    }
    // The layout the next frame makes fills the new screen above the status bar, which is drawn
    // twice as large on a screen that holds 320 x 200 twice.
    ASSERT_EQ(osdexecute("vidmode 800 600 8 0"), 0);
    viewlayout();
    EXPECT_EQ(game_view_width, 800);
    EXPECT_EQ(view_x1, 0);
    EXPECT_EQ(view_x2, 799);
    EXPECT_EQ(view_y2, 600 - 2 * STATUS_BAR_HEIGHT - 1);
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
