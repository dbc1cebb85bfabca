// The video-mode dialog on the in-memory start-up window: the list of the checked kind with the
// current mode selected, refilled by the toggle; the choice kept by Continue; Exit, Escape and
// closing the window asking to quit; the buttons kept at the corner; when it is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/config/config.h"
#include "game/config/modedialog.h"
#include "platform/form.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"
#include "platform/startform.h"

namespace {

// What the window showed at one redraw.
struct Seen {
    std::vector<std::string> items;
    int selection, checked, focus, log_enabled;
    int32 continue_x, continue_y, exit_x, exit_y, exit_right, exit_bottom;
};

// One action of the player, given at a redraw and taking effect at the next pump.
struct Action {
    enum { KEY, CLICK, CLOSE } kind;
    int code, mods; // a key, or the control clicked
};

std::vector<Seen> seen;
std::vector<Action> actions;
size_t next_action;

void watch() {
    Seen s{};
    if (dialogexists()) {
        for (int i = 0; i < dialoglistcount(DIALOG_MODELIST); i++)
            s.items.push_back(dialoglisttext(DIALOG_MODELIST, i));
        s.selection = dialoglistselection(DIALOG_MODELIST);
        s.checked = dialogcheckget(DIALOG_FULLSCREEN);
        s.focus = dialogfocused();
        int32 dx, dy, dw, dh, w, h;
        dialogrect(0, &dx, &dy, &dw, &dh);
        dialogrect(DIALOG_CONTINUE, &s.continue_x, &s.continue_y, &w, &h);
        dialogrect(DIALOG_EXIT, &s.exit_x, &s.exit_y, &w, &h);
        s.exit_right = dw - (s.exit_x + w);
        s.exit_bottom = dh - (s.exit_y + h);
    }
    s.log_enabled = startup_window.log_enabled;
    seen.push_back(s);
    if (next_action >= actions.size()) return;
    const Action& a = actions[next_action++];
    if (a.kind == Action::KEY) headlessstartupkey(a.code, a.mods);
    if (a.kind == Action::CLOSE) headlessstartupclose();
    if (a.kind == Action::CLICK) {
        int32 dx, dy, dw, dh, x, y, w, h;
        dialogrect(0, &dx, &dy, &dw, &dh);
        dialogrect(a.code, &x, &y, &w, &h);
        headlessstartupclick(dx + x + w / 2, dy + y + h / 2);
    }
}

class ModeDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("KOLTA_HEADLESS", "1", 1);
        unsetenv("KOLTA_NOSTARTWIN");
        headlesslogecho(0);
        headlessstartupallow(1);
        static const DisplayMode modes[] = {
            {1024, 768, 8, 60}, {800, 600, 8, 60}, {640, 480, 8, 60}, {1024, 768, 32, 60}, {640, 480, 32, 60},
        };
        headlesssetdisplaymodes(modes, 5);
        headlesssetdesktop(1280, 1024, 32);
        ASSERT_EQ(platformstart(), 0);
        videomodesdetect();
        ASSERT_EQ(startupwindowopen("Starting..."), 0);
        configdefaults();
        quit_requested = 0;
        seen.clear();
        actions.clear();
        next_action = 0;
        headlessstartupwatch(watch);
    }
    void TearDown() override {
        headlessstartupwatch(nullptr);
        startupwindowclose();
        headlessstartupallow(0);
        headlessstartupctrl(0);
        platformshutdown();
        headlessdefaultdisplay();
        quit_requested = 0;
    }
    static std::vector<std::string> windowedtexts() {
        std::vector<std::string> t;
        for (const char* depth : {"8", "32"})
            for (const char* size : {"1152x864", "1024x768", "800x600", "640x480", "640x400", "512x384",
                                     "480x360", "400x300", "320x240", "320x200"})
                t.push_back(std::string(size) + " " + depth + "bpp");
        return t;
    }
};

TEST_F(ModeDialog, TheToggleRefillsTheListAndContinueKeepsTheChoice) {
    config_xdim3d = 640, config_ydim3d = 480, config_bpp = 8, config_fullscreen = 0;
    actions = {{Action::KEY, KEY_F, STARTKEY_ALT},
               {Action::KEY, KEY_TAB, 0},
               {Action::KEY, KEY_DOWN, 0},
               {Action::KEY, KEY_ENTER, 0}};
    EXPECT_EQ(modedialog(1), 0);
    EXPECT_EQ(quit_requested, 0);
    ASSERT_EQ(seen.size(), 5u);
    // Windowed first, the current mode selected, Continue focused, the log list disabled.
    EXPECT_EQ(seen[0].items, windowedtexts());
    EXPECT_EQ(seen[0].selection, 3);
    EXPECT_EQ(seen[0].checked, 0);
    EXPECT_EQ(seen[0].focus, DIALOG_CONTINUE);
    EXPECT_EQ(seen[0].log_enabled, 0);
    // Full screen: only those modes, in the list's order, the current one still selected.
    const std::vector<std::string> full = {"1024x768 8bpp", "800x600 8bpp", "640x480 8bpp", "1024x768 32bpp",
                                           "640x480 32bpp"};
    EXPECT_EQ(seen[1].items, full);
    EXPECT_EQ(seen[1].selection, 2);
    EXPECT_EQ(seen[1].checked, 1);
    EXPECT_EQ(seen[3].selection, 3);
    EXPECT_EQ(startup_window.log_enabled, 1);
    EXPECT_EQ(dialogexists(), 0);

    EXPECT_EQ(config_fullscreen, 1);
    EXPECT_EQ(config_xdim3d, 1024);
    EXPECT_EQ(config_ydim3d, 768);
    EXPECT_EQ(config_bpp, 32);
    std::string path =
        std::filesystem::temp_directory_path() / ("kolta_modedialog_" + std::to_string(getpid()));
    ASSERT_EQ(configwrite(path.c_str()), 0);
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    std::filesystem::remove(path);
    for (const char* line : {"\nfullscreen = 1\n", "\nxdim3d = 1024\n", "\nydim3d = 768\n", "\nbpp = 32\n"})
        EXPECT_NE(text.str().find(line), std::string::npos) << line;
}

TEST_F(ModeDialog, ACurrentModeMissingFromTheListSelectsNothingAndStays) {
    config_xdim3d = 1000, config_ydim3d = 700, config_bpp = 8;
    actions = {{Action::CLICK, DIALOG_CONTINUE, 0}};
    EXPECT_EQ(modedialog(1), 0);
    ASSERT_GE(seen.size(), 1u);
    EXPECT_EQ(seen[0].selection, -1);
    EXPECT_EQ(config_xdim3d, 1000);
    EXPECT_EQ(config_ydim3d, 700);
    EXPECT_EQ(config_bpp, 8);
    EXPECT_EQ(config_fullscreen, 0);
}

TEST_F(ModeDialog, ExitEscapeAndClosingTheWindowAskToQuit) {
    const Action ways[] = {
        {Action::CLICK, DIALOG_EXIT, 0}, {Action::KEY, KEY_ESCAPE, 0}, {Action::CLOSE, 0, 0}};
    for (const Action& way : ways) {
        quit_requested = 0;
        config_xdim3d = 640, config_ydim3d = 480;
        // A choice made before leaving is not kept: start-up ends before the file is written.
        actions = {{Action::KEY, KEY_TAB, 0},
                   {Action::KEY, KEY_TAB, 0},
                   {Action::KEY, KEY_TAB, 0},
                   {Action::KEY, KEY_DOWN, 0},
                   way};
        next_action = 0;
        seen.clear();
        EXPECT_NE(modedialog(1), 0);
        EXPECT_EQ(quit_requested, 1);
        EXPECT_EQ(dialogexists(), 0);
        EXPECT_EQ(startup_window.log_enabled, 1);
    }
    // A request made before the dialog ends it at once.
    quit_requested = 1;
    actions.clear();
    EXPECT_NE(modedialog(1), 0);
}

TEST_F(ModeDialog, TheDialogFillsTheAreaWithItsButtonsAtTheCorner) {
    actions = {{Action::KEY, KEY_ENTER, 0}};
    ASSERT_EQ(modedialog(1), 0);
    ASSERT_GE(seen.size(), 1u);
    StartupArea area;
    ASSERT_EQ(startupwindowquery(&area, nullptr), 0);
    EXPECT_EQ(area.x, 240);
    EXPECT_EQ(area.width, 376);
    // The template's Exit button stands 11 and 9 pixels from its corner: so it does on the area.
    EXPECT_EQ(seen[0].exit_right, 11);
    EXPECT_EQ(seen[0].exit_bottom, 9);
    EXPECT_EQ(seen[0].exit_x - seen[0].continue_x, 102);
    EXPECT_EQ(seen[0].exit_y, seen[0].continue_y);
}

TEST_F(ModeDialog, SkippedUnlessForcedOrCtrlIsHeldAndWithoutAWindow) {
    config_xdim3d = 640;
    EXPECT_EQ(modedialog(0), 0);
    EXPECT_TRUE(seen.empty());
    headlessstartupctrl(1);
    actions = {{Action::KEY, KEY_ENTER, 0}};
    EXPECT_EQ(modedialog(0), 0);
    EXPECT_FALSE(seen.empty());
    startupwindowclose();
    seen.clear();
    EXPECT_EQ(modedialog(1), 0);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(config_xdim3d, 640);
}

} // namespace
