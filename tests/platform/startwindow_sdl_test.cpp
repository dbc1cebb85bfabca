// The start-up window on a real X display (Xvfb in CI): it shows its picture and its log, the
// dialog on it answers keys sent through SDL's queue and through the X server, closing it asks
// to quit, and the game's window takes it away.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <string>

#include "platform/sdl/sdlform.h"
#include "tests/platform/sdlfix.h"
#include "tests/platform/startfixture.h"

namespace {

std::string told;

void record(int control, int notification) {
    told += std::to_string(control) + (notification == DIALOG_CLICKED ? "c " : "s ");
}

void pushkey(SDL_Scancode sc, SDL_Keycode sym, uint16 mod) {
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(sdlstartupwindow());
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

TEST(SdlStartupWindow, ShowsItsLogAndItsDialogAnswersKeysAndTheGameWindowTakesItAway) {
    Display* x = nullptr;
    if (!getenv("DISPLAY") || !(x = XOpenDisplay(nullptr))) GTEST_SKIP() << "no X display";
    unsetenv("KOLTA_HEADLESS");
    unsetenv("KOLTA_NOSTARTWIN");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    headlesslogecho(0);
    quit_requested = 0;
    // Opened before the platform starts, as the process entry does.
    ASSERT_EQ(startupwindowopen("Starting the test..."), 0);
    SDL_Window* w = sdlstartupwindow();
    ASSERT_NE(w, nullptr);
    int ww, wh;
    SDL_GetWindowSize(w, &ww, &wh);
    EXPECT_EQ(ww % 616, 0);
    EXPECT_EQ(wh * 616, ww * 320);
    int k = ww / 616;
    std::vector<uint8> bmp = testbmp(24, 240, 320, false);
    ASSERT_EQ(startupwindowpicture(bmp.data(), (int32)bmp.size(), "p.bmp"), 0);
    for (int i = 0; i < 30; i++) logprintf("line %d\n", i);

    Window xw = x11window(w);
    auto pixel = [&](int px, int py) {
        XSync(x, False);
        XImage* img = XGetImage(x, xw, px * k, py * k, 1, 1, AllPlanes, ZPixmap);
        if (!img) return ~0ul;
        unsigned long v = XGetPixel(img, 0, 0) & 0xFFFFFF;
        XDestroyImage(img);
        return v;
    };
    EXPECT_TRUE(pumpuntil([&] { return pixel(10, 20) == testcolour(24, 10, 20); }));
    // The last line is highlighted in the list.
    const StartupRect& l = startup_window.list;
    int32 last = l.y + 1 + (startuploglines() - 1) * STARTUP_LINE_HEIGHT + 1;
    EXPECT_TRUE(pumpuntil([&] { return pixel(l.x + 150, last) == 0x2A5DB0ul; }));

    // The platform starts: the window's events now come through the SDL form's pump.
    ASSERT_EQ(platformstart(), 0);
    ASSERT_EQ(platform_headless, 0);
    told.clear();
    ASSERT_EQ(dialogcreate(DIALOG_VIDEOMODE, record), 0);
    const StartupWindow& sw = startup_window;
    dialogmove(0, sw.area.x, sw.area.y, sw.area.w, sw.area.h);
    dialoglistadd(DIALOG_MODELIST, "640x480 8bpp", 0);
    dialogshow();
    dialogfocus(DIALOG_CONTINUE);
    pushkey(SDL_SCANCODE_TAB, SDLK_TAB, 0);
    EXPECT_TRUE(pumpuntil([] { return dialogfocused() == DIALOG_EXIT; }));
    pushkey(SDL_SCANCODE_F, SDLK_f, KMOD_LALT);
    EXPECT_TRUE(pumpuntil([] { return told == "100c "; })) << told;
    EXPECT_EQ(dialogfocused(), DIALOG_FULLSCREEN);
    EXPECT_EQ(key_down[KEY_F], 0); // the window's keys are its own

    // Through the X server, when the test tool is there.
    if (system("command -v xdotool >/dev/null 2>&1") == 0) {
        told.clear();
        std::string id = std::to_string(xw);
        bool heard = false;
        for (int attempt = 0; attempt < 3 && !heard; attempt++) {
            ASSERT_EQ(system(("xdotool windowfocus --sync " + id + " key Return 2>/dev/null").c_str()), 0);
            heard = pumpuntil([] { return !told.empty(); });
        }
        EXPECT_EQ(told.substr(0, 3), "1c ");
    }

    SDL_Event close = {};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(w);
    SDL_PushEvent(&close);
    EXPECT_TRUE(pumpuntil([] { return quit_requested != 0; }));
    quit_requested = 0;

    if (videomodeset(320, 200, 8, 0) == 0) {
        EXPECT_EQ(sdlstartupwindow(), nullptr);
        EXPECT_EQ(startupwindowisopen(), 0);
        EXPECT_NE(sdlwindow(), nullptr);
    }
    platformshutdown();
    XCloseDisplay(x);
}

} // namespace
