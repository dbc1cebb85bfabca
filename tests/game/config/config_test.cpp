// The settings file: a table of files against the settings they give and the problems they
// report, a write read back, and the written text for the defaults.
#include "console/console.h"
#include "game/config/config.h"
#include "engine/render/render.h"
#include "platform/keys.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Checks how the settings file is read, searched, written and applied. The settings are globals,
// so tests take a snapshot of them all, change the fields a file should affect and compare that
// with a second snapshot after the read. Each test gets its own directory, a console log in it and
// default settings. Problems are checked through the log, from which only the text added since the
// last look is taken. The console's own key is part of the snapshot because it is held apart from
// the key bindings.
struct Settings {
    int32_t fullscreen, xdim2d, ydim2d, xdim3d, ydim3d, bpp, samplerate, music, mouse, renderer, brightness,
        maxrefresh;
    double sensitivity;
    uint8_t keys[KEY_BINDING_COUNT];
    int console_key;

    static Settings now() {
        // The values are matched to the fields by position, so a new setting needs the same place
        // in both lists. The keys start as zeros and are copied in afterwards.
        Settings s{config_fullscreen,
                   config_xdim2d,
                   config_ydim2d,
                   config_xdim3d,
                   config_ydim3d,
                   config_bpp,
                   config_samplerate,
                   config_music,
                   mouse_enabled,
                   config_renderer,
                   config_brightness,
                   config_maxrefreshfreq,
                   config_mousesensitivity,
                   {},
                   osdgetkey()};
        std::memcpy(s.keys, key_bindings, sizeof(s.keys));
        return s;
    }
};

void expectsame(const Settings& want, const Settings& got, const std::string& what) {
    // Names the case in every failure below; the checks do not stop at the first difference, so
    // one run shows all the fields that differ.
    SCOPED_TRACE(what);
    EXPECT_EQ(want.fullscreen, got.fullscreen);
    EXPECT_EQ(want.xdim2d, got.xdim2d);
    EXPECT_EQ(want.ydim2d, got.ydim2d);
    EXPECT_EQ(want.xdim3d, got.xdim3d);
    EXPECT_EQ(want.ydim3d, got.ydim3d);
    EXPECT_EQ(want.bpp, got.bpp);
    EXPECT_EQ(want.samplerate, got.samplerate);
    EXPECT_EQ(want.music, got.music);
    EXPECT_EQ(want.mouse, got.mouse);
    EXPECT_EQ(want.renderer, got.renderer);
    EXPECT_EQ(want.brightness, got.brightness);
    EXPECT_EQ(want.maxrefresh, got.maxrefresh);
    EXPECT_DOUBLE_EQ(want.sensitivity, got.sensitivity);
    for (int i = 0; i < KEY_BINDING_COUNT; i++) EXPECT_EQ(want.keys[i], got.keys[i]) << config_key_names[i];
    EXPECT_EQ(want.console_key, got.console_key);
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Config : public ::testing::Test {
  protected:
    fs::path dir, cfg, log;

    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // directories.
        dir = fs::temp_directory_path() / ("kolta_config_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        cfg = dir / "game.cfg";
        log = dir / "console.txt";
        ASSERT_EQ(osdlogopen(log.c_str()), 0);
        // The settings outlive a test within one process, so each test starts from the defaults
        // and the default console key.
        configdefaults();
        osdsetkey(OSD_DEFAULT_KEY);
    }
    void TearDown() override {
        osdshutdown();
        fs::remove_all(dir);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // read follows. Binary mode keeps the "\r\n" endings that some cases need.
    void writecfg(const std::string& text) { std::ofstream(cfg, std::ios::binary) << text; }
    // The console log since the last call.
    std::string messages() {
        // Reads the whole log again and cuts off what was returned before: with 40 characters seen
        // and 65 in the log, the last 25 come back. A log no longer than that gives an empty
        // string.
        std::string all = slurp(log), fresh = all.substr(seen < all.size() ? seen : all.size());
        seen = all.size();
        return fresh;
    }
    size_t seen = 0;
};

TEST_F(Config, FilesGiveSettingsAndReportProblems) {
    // Makes 1502 characters before the line end, past the 999 that are read at once.
    const std::string long_line = "; " + std::string(1500, 'x') + "\n";
    // Each case lists only what differs from the defaults. The key case changes just the use key,
    // because C8 and 1D already are the defaults of the other two. Sample rate indices are kept
    // times 16 in a byte: 6 gives 96, while 17 gives 272, which wraps to 16. The value of thirty
    // zeros and "1234" is cut after 31 characters, leaving the zeros and a 1, so it reads as 1.
    const struct {
        const char* name;
        std::string text;
        std::function<void(Settings&)> change;
        std::vector<std::string> reports; // each expected in the console log
    } cases[] = {
        {"mixed case name with blanks",
         "  FullScreen \t=  1 \r\n",
         [](Settings& s) { s.fullscreen = 1; },
         {}},
        {"comment and line without '='",
         ";fullscreen = 1\nfullscreen 1\n",
         [](Settings&) {},
         {"game.cfg:2: no '=' in this line"}},
        {"first of two lines counts",
         "xdim3d = 1024\nydim3d = 768\nxdim3d = 800\n",
         [](Settings& s) {
             s.xdim3d = 1024;
             s.ydim3d = 768;
         },
         {"game.cfg:3: \"xdim3d\" is set again"}},
        {"size index, then 3D width",
         "resolution = 8\nxdim3d = 800\n",
         [](Settings& s) {
             // Index 8 stands for 640x480 in both 2D and 3D; the explicit width replaces only the
             // 3D width, leaving 800x480.
             s.xdim3d = 800, s.ydim3d = 480;
             s.xdim2d = 640, s.ydim2d = 480;
         },
         {}},
        {"3D width, then size index",
         "xdim3d = 800\nresolution = 8\n",
         [](Settings& s) {
             // The same result as in the case before: an explicit width wins over the size index
             // whichever line comes first.
             s.xdim3d = 800, s.ydim3d = 480;
             s.xdim2d = 640, s.ydim2d = 480;
         },
         {}},
        {"size index past the table", "resolution = 13\n", [](Settings&) {}, {"game.cfg:1: size index 13"}},
        {"size index from the low four bits",
         "resolution = 24\n",
         [](Settings& s) {
             // 24 is 16 + 8, so its low four bits give index 8 again.
             s.xdim3d = s.xdim2d = 640;
             s.ydim3d = s.ydim2d = 480;
         },
         {}},
        {"2D size index only",
         "2dresolution = 12\n",
         [](Settings& s) {
             s.xdim2d = 1600;
             s.ydim2d = 1200;
         },
         {}},
        {"brightness above the range", "brightness = 20\n", [](Settings& s) { s.brightness = 15; }, {}},
        {"brightness below the range", "brightness = -3\n", [](Settings& s) { s.brightness = 0; }, {}},
        {"key code in lower case",
         "keyforward = c8\nkeyfire = 0x1d\nkeyuse=0X10\n",
         [](Settings& s) { s.keys[KEY_USE] = 0x10; },
         {}},
        {"key code that is no number",
         "\n\nkeyrun = lshift\n",
         [](Settings& s) { s.keys[KEY_RUN] = 0; },
         {"game.cfg:3: \"lshift\" is not a key code"}},
        {"key code past a byte",
         "keychat = 1C8\n",
         [](Settings& s) { s.keys[KEY_CHAT] = 0xC8; },
         {"key code 1C8 is larger than FF"}},
        {"console key",
         "keyconsole = 3B\n",
         [](Settings& s) {
             // One line sets two things, the binding and the key the console itself listens to.
             s.keys[KEY_CONSOLE] = 0x3B;
             s.console_key = 0x3B;
         },
         {}},
        {"console key 0 keeps the console's key", "keyconsole = 0\n", [](Settings&) {}, {}},
        {"sample rate index", "samplerate = 6\n", [](Settings& s) { s.samplerate = 96; }, {}},
        {"sample rate index past the table",
         "samplerate = 9\n",
         [](Settings& s) { s.samplerate = 144; },
         {"sample rate index 9 is past the table; 48000 Hz"}},
        {"sample rate index wraps in a byte",
         "samplerate = 17\n",
         [](Settings& s) { s.samplerate = 16; },
         {}},
        {"flags from any nonzero number",
         "music = 5\nmouse = -1\n",
         [](Settings& s) { s.music = s.mouse = 1; },
         {}},
        {"text that is no number reads as 0",
         "music = 1\nmaxrefreshfreq = fast\n",
         [](Settings& s) {
             s.music = 1;
             // Unlike an empty value, which leaves the setting alone, unreadable text overwrites
             // it with 0.
             s.maxrefresh = 0;
         },
         {"game.cfg:2: \"fast\" is not a whole number"}},
        {"leading digits count",
         "xdim3d = 640x\n",
         [](Settings& s) { s.xdim3d = 640; },
         {"\"640x\" is not a whole number"}},
        {"empty value leaves the setting", "music =\nbpp = \t\n", [](Settings&) {}, {}},
        {"value cut to 31 characters",
         "xdim3d = " + std::string(30, '0') + "1234\n",
         [](Settings& s) { s.xdim3d = 1; },
         {}},
        {"unknown setting",
         "volume = 11\nmouse = 1\n",
         [](Settings& s) { s.mouse = 1; },
         {"game.cfg:1: unknown setting \"volume\""}},
        {"mouse sensitivity", "mousesensitivity = 2.5\n", [](Settings& s) { s.sensitivity = 2.5; }, {}},
        {"mouse sensitivity not finite",
         "mousesensitivity = inf\n",
         [](Settings&) {},
         {"is not a finite number"}},
        {"line longer than one read",
         long_line + "mouse = 1\n",
         [](Settings& s) { s.mouse = 1; },
         {"game.cfg:1: line longer than 999 characters"}},
        {"a setting in the rest of an overlong line counts",
         std::string(999, 'x') + "mouse = 1\nmouse = 0\n",
         [](Settings& s) { s.mouse = 1; },
         {"game.cfg:1: line longer than 999 characters", "game.cfg:1: no '=' in this line"}},
        {"an empty first value still wins",
         "music =\nmusic = 1\n",
         [](Settings&) {},
         {"game.cfg:2: \"music\" is set again"}},
        {"polygonal renderer asked for", "renderer = 2\n", [](Settings& s) { s.renderer = 2; }, {}},
        {"deep colour asked for", "bpp = 32\n", [](Settings& s) { s.bpp = 32; }, {}},
    };
    for (const auto& c : cases) {
        configdefaults();
        osdsetkey(OSD_DEFAULT_KEY);
        // Must be taken after the reset and before the read, so that it holds the defaults and
        // nothing from the file.
        Settings want = Settings::now();
        c.change(want);
        writecfg(c.text);
        // Throws away what was logged so far, so the next call returns only what this read
        // reports.
        messages();
        ASSERT_EQ(configread(cfg.c_str()), 0) << c.name;
        expectsame(want, Settings::now(), c.name);
        std::string got = messages();
        // Looks for parts of messages, so further output does not fail a case that lists reports;
        // only a case with none demands a silent read.
        for (const auto& r : c.reports) EXPECT_NE(got.find(r), std::string::npos) << c.name << ": " << got;
        if (c.reports.empty()) {
            EXPECT_EQ(got, "") << c.name;
        }
    }
}

TEST_F(Config, RendererSwitchesTheModeAtOnce) {
    // Before any video mode: the software modes as asked, anything above them the textured one.
    for (auto [text, mode] : {std::pair{"renderer = 1\n", RENDER_POLYFLAT},
                              {"renderer = 2\n", RENDER_POLYTEXTURED},
                              {"renderer = 3\n", RENDER_POLYTEXTURED},
                              {"renderer = 0\n", RENDER_CLASSIC}}) {
        // No configapply follows: the read alone has to change the render mode.
        writecfg(text);
        ASSERT_EQ(configread(cfg.c_str()), 0);
        EXPECT_EQ(rendermode, mode) << text;
    }
    // The render mode is a global outside the settings, so it is put back for the tests that run
    // later in this process.
    rendermode = RENDER_CLASSIC;
}

// The file is read once, front to back: a pipe, which cannot be read twice, gives every setting.
TEST_F(Config, ReadsTheFileInOnePass) {
    const fs::path fifo = dir / "pipe.cfg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe for writing blocks until someone opens it for reading, so the writer needs
    // its own thread while configread runs here.
    std::thread writer(
        [&] { std::ofstream(fifo, std::ios::binary) << "xdim3d = 800\nmouse = 1\nkeyuse = 10\n"; });
    // The result is kept and checked after the join, so the thread has ended before anything is
    // judged.
    const int rc = configread(fifo.c_str());
    writer.join();
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(config_xdim3d, 800);
    EXPECT_EQ(mouse_enabled, 1);
    EXPECT_EQ(key_bindings[KEY_USE], 0x10);
}

TEST_F(Config, AFileOfJunkShowsItsFirstProblemsAndACount) {
    std::string text;
    for (int i = 0; i < 60; i++) text += "junk\n";
    writecfg(text + "mouse = 1\n");
    messages();
    ASSERT_EQ(configread(cfg.c_str()), 0);
    EXPECT_EQ(mouse_enabled, 1);
    const std::string got = messages();
    EXPECT_NE(got.find("game.cfg:50: no '='"), std::string::npos) << got;
    EXPECT_EQ(got.find("game.cfg:51:"), std::string::npos) << got;
    EXPECT_NE(got.find("game.cfg: 10 more lines with problems not shown"), std::string::npos) << got;
}

TEST_F(Config, MissingFileKeepsSettings) {
    config_xdim3d = 1024;
    // A failed read returns -1 and leaves earlier values in place, so it does not fall back to the
    // defaults. Writing fails the same way when the directory does not exist, as none is created.
    EXPECT_EQ(configread((dir / "none.cfg").c_str()), -1);
    EXPECT_EQ(config_xdim3d, 1024);
    EXPECT_EQ(configwrite((dir / "no" / "such" / "game.cfg").c_str()), -1);
}

TEST_F(Config, FindCopiesAtMostTheBuffer) {
    writecfg("; key = commented\nKey\t= value with blanks \t\r\nkey = second\n");
    std::FILE* f = std::fopen(cfg.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[8] = "unset";
    // A size of 0 leaves the buffer untouched, without even a terminating zero.
    EXPECT_EQ(configfind(f, "key", buf, 0), 0);
    EXPECT_STREQ(buf, "unset");
    // The 8 bytes hold 7 characters and the terminator, and the result is the copied length, not
    // the full 17. The name matches in either case, the commented line is passed over and the
    // first "key" line wins.
    EXPECT_EQ(configfind(f, "KEY", buf, sizeof(buf)), 7);
    EXPECT_STREQ(buf, "value w");
    char big[64];
    // Finds the first line again although the file was already read from, so a search does not
    // depend on where the last one stopped.
    EXPECT_EQ(configfind(f, "key", big, sizeof(big)), 17);
    EXPECT_STREQ(big, "value with blanks");
    EXPECT_EQ(configfind(f, "missing", big, sizeof(big)), 0);
    std::fclose(f);
}

TEST_F(Config, WriteThenReadGivesTheSameSettings) {
    config_fullscreen = 1;
    config_xdim2d = 800, config_ydim2d = 600;
    config_xdim3d = 1024, config_ydim3d = 768;
    config_bpp = 32;
    // Stored as the index times 16, the form a read of "samplerate = 6" leaves, so it can survive
    // the round trip.
    config_samplerate = 6 << 4;
    config_music = 1;
    mouse_enabled = 1;
    config_brightness = 9;
    config_renderer = 3;
    config_maxrefreshfreq = 0;
    config_mousesensitivity = 0.375;
    // Steps of 7 give neighbouring bindings different codes, so two swapped or shifted keys show
    // up in the comparison.
    for (int i = 0; i < KEY_BINDING_COUNT; i++) key_bindings[i] = (uint8_t)(0x10 + 7 * i);
    osdsetkey(KEY_F10);
    // Comes after the loop, which overwrites this binding too. It has to equal the console's key,
    // because reading the file back sets both from one line.
    key_bindings[KEY_CONSOLE] = KEY_F10;
    key_bindings[KEY_FORWARD] = 0x05; // a single hex digit
    Settings want = Settings::now();
    ASSERT_EQ(configwrite(cfg.c_str()), 0);

    // Without this reset the old values would still be in the globals and the comparison would
    // pass even if nothing were read.
    configdefaults();
    osdsetkey(OSD_DEFAULT_KEY);
    ASSERT_EQ(configread(cfg.c_str()), 0);
    expectsame(want, Settings::now(), "read back");
    EXPECT_NE(slurp(cfg).find("\nkeyforward = 5\n"), std::string::npos);
}

TEST_F(Config, ApplyHandsOnTheRefreshLimitAndTheBrightness) {
    config_brightness = 8;
    config_maxrefreshfreq = 75;
    configapply();
    EXPECT_EQ(brightness, 8);
    EXPECT_EQ(max_refresh_freq, 75);
    // The second round shows that applying also takes the brightness back down to 0.
    configdefaults();
    configapply();
    EXPECT_EQ(brightness, 0);
}

TEST_F(Config, DefaultsWriteTheFileLayout) {
    ASSERT_EQ(configwrite(cfg.c_str()), 0);
    // Compares the whole text, so any change to the names, order, comments or defaults written
    // needs the same change in the stored file.
    EXPECT_EQ(slurp(cfg), slurp(fs::path(KOLTA_SOURCE_DIR) / "tests/game/config/defaults.cfg"));
    EXPECT_EQ(configsamplerate(), 6000);
    // The first start's file keeps a key that opens the console.
    osdsetkey(KEY_ESCAPE);
    ASSERT_EQ(configread(cfg.c_str()), 0);
    EXPECT_EQ(osdgetkey(), OSD_DEFAULT_KEY);
    // Nothing has been taken from the log before, so this covers the write as well as the read: a
    // file of defaults must load without a report.
    EXPECT_EQ(messages(), "");
}

} // namespace
