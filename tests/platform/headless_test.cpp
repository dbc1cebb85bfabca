// The platform contract run against the in-memory form: timer, frame lock, characters,
// keys and repeat, mouse, the mode list and its matching rules, the log's lines.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "tests/platform/fixture.h"
#include "platform/keys.h"

TEST_F(Headless, TimerStallCatchesUpInOnePumpWithoutDrift) {
    ASSERT_EQ(timerinit(140), 0);
    int32 start = clockticks;
    // One second at 140 ticks a second is owed at once, and a single pump pays all 140. The count
    // moves only inside pumpevents, never by the clock alone.
    headlessadvance(1000);
    pumpevents();
    EXPECT_EQ(clockticks - start, 140);
    // Many uneven small steps add up exactly, never ahead of real time.
    for (int i = 0; i < 1000; i++) {
        // A step of 3333 us is worth about 0.47 of a tick, so many pumps add nothing and the
        // fraction has to be carried. Over the loop 4333000 us pass, which is 606.62 ticks, so the
        // count must stand at 606.
        headlessadvanceus(3333);
        pumpevents();
        EXPECT_LE(clockticks - start, (int32)((1000000 + (int64)(i + 1) * 3333) * 140 / 1000000));
    }
    EXPECT_EQ(clockticks - start, (int32)((1000000 + 3333000LL) * 140 / 1000000));
    // The game may reset the count; it goes on from there. A second init changes nothing.
    clockticks = 5;
    EXPECT_EQ(timerinit(140), 0);
    headlessadvance(100);
    pumpevents();
    // 100 ms is exactly 14 ticks, so the fraction carried over from the loop (0.62) cannot tip the
    // result, and resetting the count must not disturb it.
    EXPECT_EQ(clockticks, 5 + 14);
    timershutdown();
    headlessadvance(1000);
    pumpevents();
    EXPECT_EQ(clockticks, 5 + 14);
}

TEST_F(Headless, MsclockFollowsTheClock) {
    uint32 t0 = msclock();
    // No pump is needed here: msclock reads the clock directly, unlike clockticks.
    headlessadvance(1234);
    EXPECT_EQ(msclock() - t0, 1234u);
}

TEST_F(Headless, FrameLockNestsAndShowframeReportsStillLocked) {
    ASSERT_EQ(videomodeset(640, 480, 8, 0), 0);
    framelock();
    framelock();
    frameunlock();
    ASSERT_NE(frame_base, nullptr);
    // Two locks and one unlock leave one lock open, so the frame buffer must still be reachable.
    EXPECT_EQ(frame_lock_count, 1);
    EXPECT_EQ(bytes_per_line, 644); // windowed pitch has bit 2 set
    // The table has an entry one past the last row. The pitch is 640 | 4 = 644, so rows are wider
    // than the picture and pixels must be addressed through row_offset, not by width.
    EXPECT_EQ(row_offset[480], 480 * 644);
    frame_base[0] = 7;
    frame_base[row_offset[479] + 639] = 9;
    // One lock is still open on purpose. showframe logs it, drops the count to zero and clears
    // frame_base, yet still shows what was drawn.
    showframe();
    EXPECT_TRUE(logged("Frame still locked 1 times when showframe() called."));
    EXPECT_EQ(frame_lock_count, 0);
    EXPECT_EQ(frame_base, nullptr);
    const uint8* shown = headlessframe();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown[0], 7);
    // The shown frame is packed at 640 bytes a row, without the 4 bytes of padding: the pixel
    // written at 479 * 644 + 639 is read back at 479 * 640 + 639.
    EXPECT_EQ(shown[479 * 640 + 639], 9);

    // Unlocking an unlocked frame does nothing; a full-screen mode has bit 0 set instead.
    frameunlock();
    EXPECT_EQ(frame_lock_count, 0);
    ASSERT_EQ(videomodeset(640, 480, 8, 1), 0);
    framelock();
    // 640 | 1 = 641, so the same size has another pitch once it is full screen, and row offsets
    // from the windowed mode no longer hold.
    EXPECT_EQ(bytes_per_line, 641);
    frameunlock();
}

TEST_F(Headless, FrameLockLeavesARedirectedTargetAlone) {
    ASSERT_EQ(videomodeset(320, 200, 8, 0), 0);
    uint8 tile[64];
    // With this flag set, frame_base belongs to whoever redirected it. framelock, frameunlock and
    // showframe must all leave the pointer as it is.
    offscreen_rendering = 1;
    frame_base = tile;
    framelock();
    EXPECT_EQ(frame_base, tile);
    frameunlock();
    showframe(); // nothing is shown while drawing into a tile
    EXPECT_EQ(headlessframecount(), 0);
    EXPECT_EQ(frame_base, tile);
    // The fixture does not reset these two itself, and frame_base points at a local array that is
    // gone when the test returns.
    offscreen_rendering = 0;
    frame_base = nullptr;
}

TEST_F(Headless, OpenGlModesHaveNoFrameBuffer) {
    // A depth of 32 selects a mode without a byte buffer: locking is allowed, but it gives a null
    // frame_base and a zero pitch, so callers must not draw through it.
    ASSERT_EQ(videomodeset(640, 480, 32, 0), 0);
    framelock();
    EXPECT_EQ(frame_base, nullptr);
    EXPECT_EQ(bytes_per_line, 0);
    EXPECT_EQ(video_pages, 2);
    frameunlock();
}

TEST_F(Headless, CharacterRingHoldsSixtyThree) {
    for (int i = 0; i < 64; i++) headlesschar('A' + i % 26);
    pumpevents();
    std::string got;
    // keyreadchar returns 0 once the ring is empty, which ends the loop.
    for (int c; (c = keyreadchar()) != 0;) got += (char)c;
    EXPECT_EQ(got.size(), 63u);
    // Of the 64 characters posted the newest is the one lost. Had the oldest been overwritten, the
    // text would begin with BCD.
    EXPECT_EQ(got.substr(0, 3), "ABC");
    headlesschar('x');
    pumpevents();
    keyclearchars();
    EXPECT_EQ(keyreadchar(), 0);
}

// Shared by the tests that install recordhook. The fixture clears key_hook but not these, so each
// test has to empty the list and set swallow before posting keys.
static std::vector<std::pair<int, int>> hooked;
static int swallow;
static int recordhook(int code, int pressed) {
    hooked.push_back({code, pressed});
    // Nonzero tells the input code that the key was taken, and key_down is then left untouched.
    return swallow;
}

TEST_F(Headless, KeyHookSeesKeysFirstAndMaySwallowThem) {
    hooked.clear();
    key_hook = recordhook;
    swallow = 1;
    headlesskey(KEY_A, 1);
    pumpevents();
    EXPECT_EQ(key_down[KEY_A], 0);
    swallow = 0;
    headlesskey(KEY_A, 0);
    headlesskey(KEY_UP, 1);
    pumpevents();
    EXPECT_EQ(key_down[KEY_UP], 1);
    // The swallowed press of A is counted too: press A, release A, press UP. The hook is called
    // before its answer can matter.
    ASSERT_EQ(hooked.size(), 3u);
    EXPECT_EQ(hooked[2], std::make_pair(KEY_UP, 1));
    // Releasing everything offers each code's release to the hook.
    hooked.clear();
    inputreleaseall();
    // There is one call for each of the 256 codes although only KEY_UP was down, so a hook must
    // put up with releases of keys it never saw pressed.
    EXPECT_EQ(hooked.size(), 256u);
    EXPECT_EQ(key_down[KEY_UP], 0);
}

TEST_F(Headless, AutoRepeatAfter250ThenEvery30AndFollowsTheLastPress) {
    hooked.clear();
    swallow = 0;
    key_hook = recordhook;
    headlesskey(KEY_D, 1);
    pumpevents();
    // The second member is 1 for a press and 0 for a release, so the sum counts presses alone,
    // repeats included.
    auto presses = [] {
        int n = 0;
        for (auto& h : hooked) n += h.second;
        return n;
    };
    // The limits are tested from both sides: nothing at 249 ms, the first repeat at 250, nothing
    // at 279, the second at 280.
    headlessadvance(249);
    pumpevents();
    EXPECT_EQ(presses(), 1);
    headlessadvance(1);
    pumpevents();
    EXPECT_EQ(presses(), 2);
    headlessadvance(29);
    pumpevents();
    EXPECT_EQ(presses(), 2);
    headlessadvance(1);
    pumpevents();
    EXPECT_EQ(presses(), 3);

    // A second key takes the repeat over; releasing the first does not stop it.
    headlesskey(KEY_F, 1);
    headlesskey(KEY_D, 0);
    pumpevents();
    hooked.clear();
    // F's first repeat falls due at 250 ms and its second at 280, so 251 ms gives exactly one
    // entry. D's release came after F's press and must not have cancelled it.
    headlessadvance(251);
    pumpevents();
    ASSERT_EQ(hooked.size(), 1u);
    EXPECT_EQ(hooked[0], std::make_pair(KEY_F, 1));
    headlesskey(KEY_F, 0);
    pumpevents();
    hooked.clear();
    headlessadvance(500);
    pumpevents();
    EXPECT_TRUE(hooked.empty());
}

TEST_F(Headless, PauseKeyStaysDownUntilCleared) {
    headlesspause();
    pumpevents();
    EXPECT_EQ(key_down[KEY_PAUSE], 1);
    // No release is posted for this key, and a further pump does not clear it either. The code
    // that acts on the pause has to reset the entry.
    pumpevents();
    EXPECT_EQ(key_down[KEY_PAUSE], 1);
}

TEST_F(Headless, MouseMotionButtonsAndWheel) {
    int32 x, y, b;
    headlessmousemove(5, 5);
    pumpevents();
    mousereadstate(&x, &y, &b);
    EXPECT_EQ(x, 0); // not reported before mouseinit
    mouseinit();
    EXPECT_TRUE(logged("Initialising mouse"));
    EXPECT_EQ(headlessgrabbed(), 1);
    headlessmousemove(3, -2);
    headlessmousemove(4, 1);
    headlessmousebutton(MOUSE_RIGHT, 1);
    headlessmousewheel(1);
    pumpevents();
    mousereadstate(&x, &y, &b);
    // Movements add up between reads: 3 + 4 = 7 and -2 + 1 = -1. The 5 moved before mouseinit is
    // lost, not held back, or x would be 12.
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(b, MOUSE_RIGHT | MOUSE_WHEEL_AWAY);
    mousereadstate(&x, &y, &b);
    EXPECT_EQ(x, 0); // motion is cleared by the read
    // The wheel bit holds for the pump that set it and the next 15.
    for (int i = 0; i < 15; i++) pumpevents();
    mousereadstate(&x, &y, &b);
    EXPECT_TRUE(b & MOUSE_WHEEL_AWAY);
    // This is the sixteenth pump after the one that set the wheel bit. It drops the bit, while the
    // right button, which was never released, stays.
    pumpevents();
    mousereadstate(&x, &y, &b);
    EXPECT_EQ(b, MOUSE_RIGHT);
    // Released, the mouse reads all zero.
    mousesetgrab(0);
    EXPECT_EQ(headlessgrabbed(), 0);
    headlessmousemove(9, 9);
    pumpevents();
    mousereadstate(&x, &y, &b);
    // The right button is still held at this point, so a released grab hides buttons as well as
    // motion.
    EXPECT_EQ(x | y | b, 0);
    mouseshutdown();
}

TEST_F(Headless, CloseAndFocusMakeThePumpReportNonzero) {
    EXPECT_EQ(pumpevents(), 0);
    headlessactivate(0);
    // The pump reports nonzero while the program is inactive and goes back to 0 when focus
    // returns. A close request also sets quit_requested, which SetUp clears for the next test.
    EXPECT_NE(pumpevents(), 0);
    EXPECT_EQ(app_active, 0);
    headlessactivate(1);
    EXPECT_EQ(pumpevents(), 0);
    headlessclose();
    EXPECT_NE(pumpevents(), 0);
    EXPECT_EQ(quit_requested, 1);
}

// Mode list: the display offers a few sizes at several rates.
class Modes : public Headless {
  protected:
    void SetUp() override {
        // Static, so the array is still there after SetUp returns. The display is described before
        // the platform starts, and the fixture's TearDown puts the default one back.
        static const DisplayMode display[] = {
            {1600, 1200, 8, 60}, {1024, 768, 8, 60},   {800, 600, 8, 60},   {640, 480, 8, 60},
            {1024, 768, 32, 60}, {1024, 768, 32, 85},  {1024, 768, 32, 75}, {800, 600, 32, 100},
            {800, 600, 32, 120}, {1920, 1080, 32, 60}, {4096, 2160, 8, 60}, {3840, 2400, 32, 60},
        };
        headlesssetdesktop(1024, 768, 32);
        headlesssetdisplaymodes(display, (int)(sizeof display / sizeof display[0]));
        Headless::SetUp();
    }
    // Gives the index of the first entry that matches in all four values, or -1. Check for -1
    // before using the result as an index.
    static int find(int32 w, int32 h, int32 bpp, int32 fs) {
        for (int i = 0; i < num_video_modes; i++)
            if (video_modes[i].width == w && video_modes[i].height == h && video_modes[i].bpp == bpp &&
                video_modes[i].fullscreen == fs)
                return i;
        return -1;
    }
};

TEST_F(Modes, DetectionFollowsTheListRules) {
    // With a limit of 80, the 1024x768 32-bit rates 60, 85 and 75 leave 75. The 800x600 32-bit
    // rates 100 and 120 are both over it, so the one listed first is kept.
    max_refresh_freq = 80;
    int n = videomodesdetect();
    EXPECT_TRUE(logged("Detecting video modes:"));
    EXPECT_TRUE(logged("  - 1024x768 32-bit fullscreen"));
    EXPECT_EQ(find(4096, 2160, 8, 1), -1);  // too wide
    // The width of 3840 is allowed here, so the height alone rules the mode out, just as the width
    // alone rules out 4096x2160.
    EXPECT_EQ(find(3840, 2400, 32, 1), -1); // too tall
    // This is larger than the 1024x768 desktop: the desktop's size limits windows, not full-screen
    // modes.
    EXPECT_GE(find(1920, 1080, 32, 1), 0);
    EXPECT_EQ(video_modes[0].width, 1600); // display order kept
    ASSERT_GE(find(1024, 768, 32, 1), 0);
    EXPECT_EQ(video_modes[find(1024, 768, 32, 1)].refresh, 75); // highest within the limit
    EXPECT_EQ(video_modes[find(800, 600, 32, 1)].refresh, 100); // none within: the first seen
    EXPECT_EQ(video_modes[find(800, 600, 8, 1)].refresh, -1);
    // Windowed: standard sizes smaller than the desktop, in 8 and the desktop depth.
    EXPECT_EQ(find(1024, 768, 8, 0), -1);
    EXPECT_GE(find(800, 600, 8, 0), 0);
    EXPECT_GE(find(320, 200, 32, 0), 0);
    // A repeated call returns the same count and does not append the modes a second time.
    EXPECT_EQ(videomodesdetect(), n); // once only
}

// The widescreen sizes of today's displays are offered as windows where the desktop has room.
TEST(ModeSizes, WindowsOfTheWidescreenSizesFitTheDesktop) {
    setenv("KOLTA_HEADLESS", "1", 1);
    headlesslogecho(0);
    // 1920x1200 fits, being smaller both ways, while 2560x1440 would fill the desktop and
    // 3840x2160 exceeds it.
    headlesssetdesktop(2560, 1440, 32);
    ASSERT_EQ(platformstart(), 0);
    videomodesdetect();
    auto windowed = [](int32 w, int32 h) {
        for (int i = 0; i < num_video_modes; i++)
            if (video_modes[i].width == w && video_modes[i].height == h && video_modes[i].bpp == 8 &&
                !video_modes[i].fullscreen)
                return true;
        return false;
    };
    EXPECT_TRUE(windowed(1920, 1080));
    EXPECT_TRUE(windowed(1920, 1200));
    EXPECT_FALSE(windowed(2560, 1440)); // the desktop's own size
    EXPECT_FALSE(windowed(3840, 2160));
    ASSERT_EQ(videomodeset(1920, 1080, 8, 0), 0);
    // The size was matched to a listed entry and not set up as a custom window.
    EXPECT_NE(video_mode_index, VIDEO_MODE_CUSTOM);
    framelock();
    frame_base[row_offset[1079] + 1919] = 7; // the whole frame is there
    frameunlock();
    platformshutdown();
    // This test runs without the fixture, so it must restore the default desktop itself or later
    // tests would inherit 2560x1440.
    headlessdefaultdisplay();
}

TEST_F(Modes, MatchingRules) {
    // The result is videomodeset's return value, and the sizes and the custom flag count only when
    // it is 0. For 1000x700 full screen, 1024x768 is 24 and 68 away and 800x600 is 200 and 100.
    // For 5000x3000, 1920x1080 is no candidate because the display offers it in 32 bits only.
    struct Case {
        int32 w, h, bpp, fs;
        int result;
        int32 gotw, goth;
        bool custom;
    } cases[] = {
        {1000, 700, 8, 0, 0, 1000, 700, true},    // windowed custom size
        {1000, 700, 8, 1, 0, 1024, 768, false},   // nearest listed full-screen mode
        {645, 480, 8, 1, 0, 640, 480, false},     // 645 becomes 640 before matching
        {645, 480, 8, 0, 0, 640, 480, false},     // and matches the listed window exactly
        {100, 50, 8, 0, 0, 320, 200, false},      // clamped up to 320x200
        {5000, 3000, 8, 1, 0, 1600, 1200, false}, // clamped to 3840x2160, then the nearest
        {640, 480, 16, 0, -1, 0, 0, false},       // no entry of this depth
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.bpp << " fs " << c.fs);
        ASSERT_EQ(videomodeset(c.w, c.h, c.bpp, c.fs), c.result);
        // A refused mode leaves the previous case's size recorded, so there is nothing to compare.
        if (c.result != 0) continue;
        EXPECT_EQ(video_width, c.gotw);
        EXPECT_EQ(video_height, c.goth);
        EXPECT_EQ(video_mode_index == VIDEO_MODE_CUSTOM, c.custom);
    }
}

TEST_F(Modes, SameModeTwiceSwitchesOnceUnlessInvalidated) {
    ASSERT_EQ(videomodeset(800, 600, 8, 0), 0);
    EXPECT_TRUE(logged("Setting video mode 800x600 (8-bit windowed)"));
    headlesslogclear();
    ASSERT_EQ(videomodeset(800, 600, 8, 0), 0);
    // Asking for the current mode succeeds without a switch, so nothing is logged.
    EXPECT_EQ(headlesslogcount(), 0);
    // Drops both the mode list and the record of the current mode: the next call detects again and
    // switches again, even to the same size.
    videoinvalidate();
    ASSERT_EQ(videomodeset(800, 600, 8, 0), 0);
    EXPECT_TRUE(logged("Detecting video modes:"));
    EXPECT_TRUE(logged("Setting video mode 800x600 (8-bit windowed)"));
    // TearDown turns the forced failure off again.
    headlessfailswitch(1);
    EXPECT_EQ(videomodeset(640, 480, 8, 0), -1);
    EXPECT_EQ(video_width, 800); // the old mode stays recorded
}

TEST_F(Modes, UnlistableDisplayUsesTheStandardSizes) {
    // A count of -1 stands for a display that cannot list its modes. It replaces the list given in
    // SetUp.
    headlesssetdisplaymodes(nullptr, -1);
    videomodesdetect();
    EXPECT_TRUE(logged("Unable to enumerate fullscreen modes. Using default list."));
    EXPECT_EQ(video_modes[0].width, 3840);
    EXPECT_EQ(video_modes[0].height, 2160);
    EXPECT_GE(find(320, 200, 32, 1), 0);
}

TEST_F(Headless, PaletteAndTitleReachTheDisplay) {
    ASSERT_EQ(videomodeset(320, 200, 8, 0), 0);
    palette_fade[5][0] = 10;
    palette_fade[5][1] = 20;
    palette_fade[5][2] = 30;
    EXPECT_EQ(videosetpalette(5, 1), 0);
    // The display's palette has four bytes to an entry, so the third channel of entry 5 is at byte
    // 22.
    EXPECT_EQ(headlesspalette()[5 * 4 + 2], 30);
    // Entries 250 to 256 would be needed, and the last one is 255, so the whole range is refused.
    EXPECT_EQ(videosetpalette(250, 7), -1);
    setapptitle("TamKolta");
    EXPECT_STREQ(headlesstitle(), "TamKolta");
    EXPECT_STREQ(app_title, "TamKolta");
}

TEST_F(Headless, LogLinesFollowCarriageReturnsAndLineFeeds) {
    logprintf("a");
    logprintf("b");
    logprintf("c\n");
    logprintf("Loading 10%%\r");
    logprintf("Loading 100%%\n");
    // A carriage return moves back to the start of the line without erasing it: xy replaces ab,
    // and cdef remains. Only a line feed completes a line, which is why the seven texts make three
    // lines.
    logprintf("abcdef\rxy\n");
    ASSERT_EQ(headlesslogcount(), 3);
    EXPECT_STREQ(headlesslogline(0), "abc");
    EXPECT_STREQ(headlesslogline(1), "Loading 100%");
    EXPECT_STREQ(headlesslogline(2), "xycdef");
}

static std::string hooklog;
TEST_F(Headless, LogHookGetsEveryTextWhole) {
    hooklog.clear();
    // log_hook is a plain function pointer, so the lambda cannot capture and collects into a
    // static string. The fixture does not reset this hook, so the test clears it below.
    log_hook = [](const char* t) { hooklog += t; };
    logprintf("%s=%d\n", "x", 5);
    std::string big(2000, 'z');
    logprintf("%s", big.c_str());
    log_hook = nullptr;
    EXPECT_EQ(hooklog.substr(0, 4), "x=5\n");
    EXPECT_EQ(hooklog.size(), 4u + 1023u); // cut to 1023 characters
}

TEST_F(Headless, MaxRefreshCommandRegistersAndRefusesNegatives) {
    static int (*handler)(int, const char* const*);
    // Commands are registered during platformstart, and the fixture has already started the
    // platform. It must be stopped and started again with command_hook in place for the handler to
    // be seen.
    platformshutdown();
    command_hook = [](const char* name, const char*, int (*h)(int, const char* const*)) {
        if (!strcmp(name, "maxrefreshfreq")) handler = h;
        return 0;
    };
    ASSERT_EQ(platformstart(), 0);
    command_hook = nullptr;
    ASSERT_NE(handler, nullptr);
    const char* neg[] = {"-5"};
    // A refused value returns 1 and leaves the old limit in force.
    EXPECT_EQ(handler(1, neg), 1);
    EXPECT_EQ(max_refresh_freq, 0);
    const char* ok[] = {"75"};
    EXPECT_EQ(handler(1, ok), 0);
    EXPECT_EQ(max_refresh_freq, 75);
    // Called without arguments, the handler changes nothing and logs the current limit.
    handler(0, nullptr);
    EXPECT_TRUE(logged("maxrefreshfreq = 75 Hz"));
}

TEST(HeadlessScript, StepClockAndScriptedInputDriveARun) {
    std::string dir = testing::TempDir();
    std::string script = dir + "/input.txt", shot = dir + "/shot.ppm";
    FILE* f = fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Each line starts with the time in milliseconds at which it is due. The two malformed lines
    // stand before shot and close, so the test also proves that a bad line does not stop the rest
    // of the script.
    fprintf(f,
            "# a scripted run\n1000 key 0x1e 1\n1030 key 0x1e 0\n1030 text hi\n1045 bogus line\nnonsense\n"
            "1050 shot %s\n1060 close\n",
            shot.c_str());
    fclose(f);
    setenv("KOLTA_HEADLESS", "1", 1);
    setenv("KOLTA_HEADLESS_CLOCK", "10", 1);
    setenv("KOLTA_HEADLESS_SCRIPT", script.c_str(), 1);
    headlesslogecho(0);
    ASSERT_EQ(platformstart(), 0);
    // Both variables have done their work once the platform has started. Left set, they would
    // change the clock and input of later tests.
    unsetenv("KOLTA_HEADLESS_CLOCK");
    unsetenv("KOLTA_HEADLESS_SCRIPT");
    inputinit();
    timerinit(140);
    const uint32 base = msclock(); // the timer counts from here
    ASSERT_EQ(videomodeset(320, 200, 8, 0), 0);
    palette_fade[4][0] = 200, palette_fade[4][1] = 100, palette_fade[4][2] = 50;
    videosetpalette(0, 256);
    framelock();
    frame_base[row_offset[199] + 319] = 4;
    frameunlock();
    showframe();

    // Every pump adds 10 ms (the log lines of start-up pumped too); lines run when due.
    uint32 t0 = msclock();
    // The first key line is due at 1000 ms, so start-up must not have used up that time already.
    ASSERT_LT(t0, 1000u);
    int32 ticks0 = clockticks;
    // Stops when the next pump would reach 1000 ms, so the pump after the loop is the one that
    // must press the key.
    while (msclock() + 10 < 1000) {
        pumpevents();
        ASSERT_EQ(key_down[KEY_A], 0);
    }
    pumpevents();
    EXPECT_EQ(key_down[KEY_A], 1);
    pumpevents();
    pumpevents();
    EXPECT_EQ(key_down[KEY_A], 1);
    pumpevents(); // 30 ms later
    EXPECT_EQ(key_down[KEY_A], 0);
    EXPECT_EQ(keyreadchar(), 'h');
    EXPECT_EQ(keyreadchar(), 'i');
    // The limit of 100 pumps keeps a lost close request from looping for ever.
    int n = 0;
    while (!pumpevents() && n < 100) n++;
    EXPECT_EQ(msclock() / 10, 106u); // the close request at 1060 ms
    // Ticks are the whole part of the time since timerinit, so the expected count is a difference
    // of two rounded totals. From 10 to 30 ms that is 4 - 1 = 3, whereas rounding the 20 ms alone
    // would give 2.
    EXPECT_EQ(clockticks - ticks0,
              (int32)((msclock() - base) * 140 / 1000) - (int32)((t0 - base) * 140 / 1000));

    f = fopen(shot.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    int w = 0, h = 0, maxv = 0;
    ASSERT_EQ(fscanf(f, "P6 %d %d %d", &w, &h, &maxv), 3);
    // Exactly one whitespace byte separates the header from the pixels. Leaving it unread would
    // shift every colour by one byte.
    fgetc(f);
    std::vector<uint8> rgb((size_t)w * h * 3);
    ASSERT_EQ(fread(rgb.data(), 1, rgb.size(), f), rgb.size());
    fclose(f);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    // The last three bytes are the bottom right pixel, drawn with entry 4, so red is 200 and blue
    // is 50. This checks the row order and the palette together.
    EXPECT_EQ(rgb[rgb.size() - 3], 200);
    EXPECT_EQ(rgb[rgb.size() - 1], 50);
    EXPECT_EQ(rgb[0], 0);
    bool complained = false;
    for (int32 i = 0; i < headlesslogcount(); i++)
        complained |= std::string(headlesslogline(i)).find("bogus") != std::string::npos;
    EXPECT_TRUE(complained);
    platformshutdown();
    // The scripted close set this flag, and no fixture clears it here.
    quit_requested = 0;
}

// The real clock follows the machine's time: the timer ticks and a script line runs once its
// time has come, never before.
TEST(HeadlessScript, RealClockAdvancesAndRunsTheScript) {
    // The process id keeps test processes running at the same time from sharing one script file.
    std::string script = testing::TempDir() + "/real_input_" + std::to_string(getpid()) + ".txt";
    FILE* f = fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fprintf(f, "50 key 0x1e 1\n");
    fclose(f);
    setenv("KOLTA_HEADLESS", "1", 1);
    setenv("KOLTA_HEADLESS_CLOCK", "real", 1);
    setenv("KOLTA_HEADLESS_SCRIPT", script.c_str(), 1);
    headlesslogecho(0);
    ASSERT_EQ(platformstart(), 0);
    unsetenv("KOLTA_HEADLESS_CLOCK");
    unsetenv("KOLTA_HEADLESS_SCRIPT");
    inputinit();
    timerinit(140);
    const int32 ticks0 = clockticks;
    // Generous: a loaded machine may be slow, but the clock must get there.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The loop also ends after the 30 seconds, so the key has to be checked again below.
    while (!key_down[KEY_A] && std::chrono::steady_clock::now() < give_up) {
        pumpevents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(key_down[KEY_A], 1);
    EXPECT_GE(msclock(), 50u);
    EXPECT_GE(clockticks - ticks0, 7);
    platformshutdown();
    std::remove(script.c_str());
}

static int32 pitches_seen, last_pitch, resized_w, resized_h;
TEST_F(Headless, ModeChangesReachTheHooksOnce) {
    pitches_seen = 0;
    pitch_hook = [](int32 p) {
        pitches_seen++;
        last_pitch = p;
    };
    resize_hook = [](int32 w, int32 h) {
        resized_w = w;
        resized_h = h;
    };
    ASSERT_EQ(videomodeset(800, 600, 8, 0), 0);
    EXPECT_EQ(resized_w, 800);
    EXPECT_EQ(resized_h, 600);
    framelock();
    frameunlock();
    framelock();
    frameunlock();
    // Two locks in the same mode bring one call: the pitch is announced per mode change, not per
    // lock. Here it is 800 | 4 = 804.
    EXPECT_EQ(pitches_seen, 1);
    EXPECT_EQ(last_pitch, 804);
    // The renderer flags a change after drawing into a tile: the next lock rebuilds the rows.
    row_offset[1] = 12345;
    video_mode_changed = 1;
    framelock();
    frameunlock();
    // The hook is called again although the pitch is still 804, because the flag alone triggers
    // it.
    EXPECT_EQ(pitches_seen, 2);
    EXPECT_EQ(row_offset[1], 804);
    // The fixture does not clear these hooks, and later mode changes would go on calling them.
    pitch_hook = nullptr;
    resize_hook = nullptr;
}

TEST_F(Headless, DesktopChangeRedetectsTheModes) {
    videomodesdetect();
    bool had1024 = false;
    for (int i = 0; i < num_video_modes; i++)
        had1024 |= !video_modes[i].fullscreen && video_modes[i].width == 1024;
    EXPECT_TRUE(had1024);
    headlessdesktopchange(800, 600, 32);
    // The desktop change takes effect in the pump, which makes the old mode list stale. Without
    // that, the next detection would return the list it already had.
    pumpevents();
    videomodesdetect();
    for (int i = 0; i < num_video_modes; i++) {
        // Full-screen entries are passed over because the desktop's size does not limit them.
        if (!video_modes[i].fullscreen) {
            EXPECT_LT(video_modes[i].width, 799);
        }
    }
    EXPECT_EQ(desktop_width, 800);
}
