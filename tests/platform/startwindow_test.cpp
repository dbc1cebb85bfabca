// The start-up window on the in-memory form: when it opens, its layout around the picture, the
// picture reader, the log list that follows the last line, closing it, and its going away.
#include "tests/platform/startfixture.h"

#include <vector>

#include "platform/log.h"

namespace {

TEST(StartupWindowOpen, OpensOnlyWhereItCanBeSeenAndAnswered) {
    setenv("KOLTA_HEADLESS", "1", 1);
    unsetenv("KOLTA_NOSTARTWIN");
    headlesslogecho(0);
    // The in-memory form has one only when a test asks for it, so that scripted runs go on.
    headlessstartupallow(0);
    EXPECT_EQ(startupwindowopen("Starting..."), -1);
    StartupArea area;
    EXPECT_EQ(startupwindowquery(&area, nullptr), -1);
    headlessstartupallow(1);
    setenv("KOLTA_NOSTARTWIN", "1", 1);
    EXPECT_EQ(startupwindowopen("Starting..."), -1);
    setenv("KOLTA_NOSTARTWIN", "0", 1);
    EXPECT_EQ(startupwindowopen("Starting..."), 0);
    EXPECT_EQ(headlessstartupshown(), 1);
    unsetenv("KOLTA_NOSTARTWIN");
    // The caption follows the application title.
    setapptitle("Game");
    EXPECT_STREQ(headlessstartupcaption(), "Game Startup");
    startupwindowclose();
    EXPECT_EQ(headlessstartupshown(), 0);
    startupwindowclose();
    headlessstartupallow(0);
    setapptitle("Kolta Engine");
}

TEST(StartupWindowOpen, ClosingItAtAnyPointAsksToQuitAndTheGameWindowTakesItAway) {
    setenv("KOLTA_HEADLESS", "1", 1);
    headlesslogecho(0);
    headlessstartupallow(1);
    quit_requested = 0;
    // Before the platform starts, the window's own events still arrive through the pump.
    ASSERT_EQ(startupwindowopen("Starting..."), 0);
    headlessstartupclose();
    pumpevents();
    EXPECT_EQ(quit_requested, 1);
    EXPECT_EQ(startupwindowisopen(), 1); // the request is the game's to act on

    quit_requested = 0;
    ASSERT_EQ(platformstart(), 0);
    headlessstartupclose();
    EXPECT_NE(pumpevents(), 0);
    EXPECT_EQ(quit_requested, 1);
    quit_requested = 0;

    static int gone;
    gone = 0;
    StartupArea area;
    ASSERT_EQ(startupwindowquery(&area, [] { gone++; }), 0);
    ASSERT_EQ(videomodeset(320, 200, 8, 0), 0);
    EXPECT_EQ(startupwindowisopen(), 0);
    EXPECT_EQ(headlessstartupshown(), 0);
    EXPECT_EQ(gone, 1);
    platformshutdown();
    headlessstartupallow(0);
}

class StartupLayout : public StartupFixture {};

TEST_F(StartupLayout, ThePictureSetsTheWindowAndTheAreaBesideIt) {
    int32 w, h;
    headlessstartupsize(&w, &h);
    EXPECT_EQ(w, 240 + 376); // room for the picture before it arrives
    EXPECT_EQ(h, 320);

    std::vector<uint8> bmp = testbmp(8, 300, 400, false);
    ASSERT_EQ(startupwindowpicture(bmp.data(), (int32)bmp.size(), "p.bmp"), 0);
    headlessstartupsize(&w, &h);
    EXPECT_EQ(w, 676);
    EXPECT_EQ(h, 400);
    StartupArea area;
    ASSERT_EQ(startupwindowquery(&area, nullptr), 0);
    EXPECT_EQ(area.x, 300);
    EXPECT_EQ(area.y, 0);
    EXPECT_EQ(area.width, 376);
    EXPECT_EQ(area.height, 400);
    const StartupWindow& sw = startup_window;
    EXPECT_EQ(sw.text.x, 305);
    EXPECT_EQ(sw.text.y, 5);
    EXPECT_EQ(sw.text.w, 366);
    EXPECT_EQ(sw.list.x, 305);
    EXPECT_EQ(sw.list.y, 13 + 10);
    EXPECT_EQ(sw.list.w, 366);
    EXPECT_EQ(sw.list.h, 400 - 13 - 15);
    // Bottom-up rows through the palette.
    EXPECT_EQ(sw.picture[0], testcolour(8, 0, 0));
    EXPECT_EQ(sw.picture[399 * 300 + 299], testcolour(8, 299, 399));

    // A short picture still leaves room for the dialog.
    bmp = testbmp(24, 64, 48, true);
    ASSERT_EQ(startupwindowpicture(bmp.data(), (int32)bmp.size(), "p.bmp"), 0);
    headlessstartupsize(&w, &h);
    EXPECT_EQ(w, 64 + 376);
    EXPECT_EQ(h, 280);
    EXPECT_EQ(sw.picture[0], testcolour(24, 0, 0));
    EXPECT_EQ(sw.picture[47 * 64 + 63], testcolour(24, 63, 47));
}

TEST_F(StartupLayout, ABrokenPictureIsRefusedWithItsReason) {
    std::vector<uint8> good = testbmp(8, 16, 16, false);
    struct Case {
        const char* what;
        std::vector<uint8> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"not a BMP picture", std::vector<uint8>(100, 'x')});
    std::vector<uint8> cut = good;
    cut.resize(cut.size() - 1);
    cases.push_back({"the pixels are cut short", cut});
    std::vector<uint8> rle = good;
    rle[30] = 1;
    cases.push_back({"only uncompressed pictures", rle});
    std::vector<uint8> huge = testbmp(8, 16, 16, false);
    writele32(&huge[18], 100000);
    cases.push_back({"1 to 640 pixels", huge});
    std::vector<uint8> header = good;
    writele32(&header[14], 0xFFFFFFF0u);
    cases.push_back({"BMP header", header});
    std::vector<uint8> offset = good;
    writele32(&offset[10], 0xFFFFFFF0u);
    cases.push_back({"the pixels are cut short", offset});
    cases.push_back({"not a BMP picture", std::vector<uint8>(good.begin(), good.begin() + 20)});
    for (const Case& c : cases) {
        headlesslogclear();
        EXPECT_EQ(startupwindowpicture(c.bytes.data(), (int32)c.bytes.size(), "p.bmp"), -1) << c.what;
        ASSERT_EQ(headlesslogcount(), 1);
        std::string line = headlesslogline(0);
        EXPECT_NE(line.find("p.bmp: "), std::string::npos) << line;
        EXPECT_NE(line.find(c.what), std::string::npos) << line;
        EXPECT_EQ(startup_window.has_picture, 0);
    }
}

TEST_F(StartupLayout, AnyBytesAreReadSafely) {
    // Damaged copies of good pictures: every field and every length is checked before use.
    uint32 seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (int bpp : {8, 24}) {
        const std::vector<uint8> good = testbmp(bpp, 33, 17, bpp == 24);
        for (int i = 0; i < 3000; i++) {
            std::vector<uint8> b = good;
            for (uint32 n = 1 + next() % 4; n > 0; n--) b[next() % 70] = (uint8)next();
            if (next() % 3 == 0) b.resize(next() % b.size());
            std::vector<uint8> exact(b.begin(), b.end()); // no slack past the end for an overrun
            if (startupwindowpicture(exact.data(), (int32)exact.size(), "p.bmp") == 0) {
                ASSERT_GE(startup_window.picture_w, 1);
                ASSERT_LE(startup_window.picture_w * startup_window.picture_h, 33 * 17 * 8);
            }
        }
    }
}

class StartupLog : public StartupFixture {};

TEST_F(StartupLog, TheListShowsAndSelectsTheLastLineAsLinesArrive) {
    const StartupWindow& sw = startup_window;
    int32 rows = startuploglines();
    EXPECT_EQ(rows, (320 - 28 - 2) / 13);
    int32 before = headlessstartupredraws();
    for (int i = 0; i < 40; i++) logprintf("line %d\n", i);
    EXPECT_GT(headlessstartupredraws(), before); // each line is shown as it arrives
    EXPECT_EQ(sw.log_selected, 39);
    EXPECT_EQ(sw.log_top, 40 - rows);

    // Lines built from pieces replace the unfinished last line in place.
    logprintf("a");
    EXPECT_EQ(log_list.count, 41);
    EXPECT_EQ(sw.log_selected, 40);
    logprintf("b");
    logprintf("c\n");
    logprintf("Loading 10%%\r");
    logprintf("Loading 100%%\n");
    ASSERT_EQ(log_list.count, 42);
    EXPECT_STREQ(loglistline(&log_list, 40), "abc");
    EXPECT_STREQ(loglistline(&log_list, 41), "Loading 100%");
    EXPECT_EQ(sw.log_selected, 41);

    // The player may look back; the next line brings the list back to the end.
    headlessstartupkey(KEY_HOME);
    pumpevents();
    EXPECT_EQ(sw.log_selected, 0);
    EXPECT_EQ(sw.log_top, 0);
    headlessstartupmouse(SM_WHEEL_DOWN, sw.list.x + 10, sw.list.y + 10);
    pumpevents();
    EXPECT_EQ(sw.log_top, 3);
    headlessstartupclick(sw.list.x + 10, sw.list.y + 1 + 2 * 13 + 6);
    pumpevents();
    EXPECT_EQ(sw.log_selected, 5);
    logprintf("more\n");
    EXPECT_EQ(sw.log_selected, 42);
    EXPECT_EQ(sw.log_top, 43 - rows);
    // The scroll bar's upper arrow steps one line back.
    headlessstartupclick(sw.list.x + sw.list.w - 5, sw.list.y + 4);
    pumpevents();
    EXPECT_EQ(sw.log_top, 42 - rows);
}

} // namespace
