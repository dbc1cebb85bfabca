// The input line's editing keys, history, completion, and the key filter's rules.
#include "consoletest.h"
#include "platform/keys.h"

#include <string>

namespace {

using InputLine = ConsoleTest;

TEST_F(InputLine, EditingKeys) {
    struct Case {
        const char* script;
        const char* line;
        int cursor;
    };
    const Case cases[] = {
        {"hello", "hello", 5},
        {"hello{LEFT}{LEFT}X", "helXlo", 4},
        {"hello{HOME}X", "Xhello", 1},
        {"hello{HOME}{END}X", "helloX", 6},
        {"{LEFT}{RIGHT}{BS}{DEL}", "", 0},
        {"hello{RIGHT}", "hello", 5},
        {"hello{BS}{BS}", "hel", 3},
        {"hello{HOME}{BS}", "hello", 0},
        {"hello{HOME}{DEL}", "ello", 0},
        {"hello{DEL}", "hello", 5},
        {"hello{INS}{HOME}XY", "XYllo", 2},
        {"ab{INS}{BS}{BS}", "ab", 0},
        {"ab{INS}cd", "abcd", 4},
        {"ab{INS}{INS}{HOME}X", "Xab", 1},
        {"one two three{^W}", "one two ", 8},
        {"one two   {^W}", "one ", 4},
        {"one two{LEFT}{LEFT}{^W}", "one wo", 4},
        {"one two{LEFT}{LEFT}{^U}", "wo", 0},
        {"one  two three{CTRL}{LEFT}{LEFT}{/CTRL}X", "one  Xtwo three", 6},
        {"one  two three{HOME}{CTRL}{RIGHT}{/CTRL}X", "one  Xtwo three", 6},
        {"one two{CTRL}{RIGHT}{HOME}{LEFT}{/CTRL}", "one two", 4},
        {"\x01\x1b"
         "a\x7f",
         "a\x7f", 2},
        {"caf\xe9", "caf\xe9", 4},
        {"done{ENTER}", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        osdshutdown();
        open();
        type(c.script);
        EXPECT_EQ(input(), c.line);
        EXPECT_EQ(osd.cursor, c.cursor);
    }
}

TEST_F(InputLine, LongLinesStopAtTheLimitAndScroll) {
    open();
    type(std::string(520, 'a'));
    EXPECT_EQ(osd.input_length, 512);
    EXPECT_EQ(osd.cursor, 512);
    EXPECT_EQ(osd.input_scroll, 512 - 56 + 1);
    type("{INS}{LEFT}b"); // overwriting still works on a full line
    EXPECT_EQ(osd.input[511], 'b');
    type("{HOME}");
    EXPECT_EQ(osd.input_scroll, 0);
    type("{END}{CTRL}{LEFT}{/CTRL}");
    EXPECT_EQ(osd.cursor, 0);
}

TEST_F(InputLine, HistoryBrowsing) {
    open();
    type("a{ENTER}b{ENTER}c{ENTER}partial");
    const char* expected[] = {"c", "b", "a", "a", "b", "c", "", ""};
    const char* keys[] = {"{UP}", "{UP}", "{UP}", "{UP}", "{DOWN}", "{DOWN}", "{DOWN}", "{DOWN}"};
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        type(keys[i]);
        EXPECT_EQ(input(), expected[i]);
        EXPECT_EQ(osd.cursor, osd.input_length);
    }
    // Sixteen lines are kept, newest first.
    for (int i = 0; i < 20; i++) {
        std::string line = "l";
        line += std::to_string(i);
        line += "{ENTER}";
        type(line);
        osdrunqueued();
    }
    EXPECT_EQ(osd.history_count, 16);
    for (int i = 0; i < 17; i++) type("{UP}");
    EXPECT_EQ(input(), "l4");
}

TEST_F(InputLine, TabCompletesAndCycles) {
    auto none = [](const OsdParams*) { return 0; };
    static char text[16];
    ASSERT_EQ(OSD_RegisterFunction("mapsave", nullptr, +none), 0);
    ASSERT_EQ(OSD_RegisterFunction("map", nullptr, +none), 0);
    ASSERT_EQ(OSD_RegisterVariable("MapName", OSD_STRING, text, sizeof text, nullptr), 0);
    ASSERT_EQ(OSD_RegisterFunction("mapinfo", nullptr, +none), 0);
    struct Case {
        const char* script;
        const char* line;
        int cursor;
    };
    const Case cases[] = {
        {"{TAB}", "", 0},
        {"xyz{TAB}", "xyz", 3},
        {"ma{TAB}", "map", 3},
        {"MA{TAB}{TAB}", "mapinfo", 7},
        {"ma{TAB}{TAB}{TAB}", "MapName", 7},
        {"ma{TAB}{TAB}{TAB}{TAB}{TAB}", "map", 3},
        {"mapn{TAB}{TAB}", "MapName", 7},
        {"help os{TAB}", "help osdrows", 12},
        {"help {TAB}", "help ", 5},
        {"ma rest{HOME}{RIGHT}{RIGHT}{TAB}", "map rest", 3},
        // Any other key ends the completion: the next Tab starts from the new word.
        {"ma{TAB}{TAB} h{TAB}", "mapinfo help", 12},
        {"ma{TAB}{LEFT}{RIGHT}{TAB}", "map", 3},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        type("{END}{^U}");
        type(c.script);
        EXPECT_EQ(input(), c.line);
        EXPECT_EQ(osd.cursor, c.cursor);
    }
}

TEST_F(InputLine, KeyFilterPassesKeysOnlyWhileClosed) {
    osdshutdown();
    EXPECT_EQ(osdkeyfilter(KEY_GRAVE, 1), KEY_GRAVE); // not yet started
    osdprint("start\n");
    EXPECT_EQ(osdkeyfilter(KEY_W, 1), KEY_W);
    EXPECT_EQ(osdkeyfilter(KEY_W, 0), KEY_W);
    EXPECT_EQ(osdkeyfilter(KEY_NUMLOCK, 1), KEY_NUMLOCK); // Num Lock is a game key (second player's jump)
    EXPECT_EQ(osdkeyfilter(OSD_DEFAULT_KEY, 1), 0);
    EXPECT_TRUE(osdvisible());
    EXPECT_EQ(osdkeyfilter(OSD_DEFAULT_KEY, 0), 0);
    EXPECT_EQ(osdkeyfilter(KEY_W, 1), 0);
    EXPECT_EQ(osdkeyfilter(KEY_W, 0), 0);
    EXPECT_EQ(osdkeyfilter(KEY_ESCAPE, 1), 0); // Escape closes and does not reach the game
    EXPECT_FALSE(osdvisible());
    EXPECT_EQ(osdkeyfilter(KEY_ESCAPE, 0), KEY_ESCAPE);
    EXPECT_EQ(osdkeyfilter(KEY_ESCAPE, 1), KEY_ESCAPE);
    // Another console key; 0 is no key and leaves it alone.
    osdsetkey(KEY_F10);
    osdsetkey(0);
    EXPECT_EQ(osdgetkey(), KEY_F10);
    EXPECT_EQ(osdkeyfilter(OSD_DEFAULT_KEY, 1), OSD_DEFAULT_KEY);
    EXPECT_EQ(osdkeyfilter(KEY_F10, 1), 0);
    EXPECT_TRUE(osdvisible());
}

TEST_F(InputLine, OpeningReleasesHeldKeysAndRepeatDoesNotToggle) {
    platformkey(KEY_W, 1); // the game sees a held key
    EXPECT_EQ(key_down[KEY_W], 1);
    platformkey(OSD_DEFAULT_KEY, 1);
    EXPECT_TRUE(osdvisible());
    EXPECT_EQ(key_down[KEY_W], 0);
    EXPECT_EQ(key_down[OSD_DEFAULT_KEY], 0);
    // Auto-repeat offers the held console key again: it stays open until released.
    platformkey(OSD_DEFAULT_KEY, 1);
    platformkey(OSD_DEFAULT_KEY, 1);
    EXPECT_TRUE(osdvisible());
    platformkey(OSD_DEFAULT_KEY, 0);
    platformkey(OSD_DEFAULT_KEY, 1);
    EXPECT_FALSE(osdvisible());
    platformkey(OSD_DEFAULT_KEY, 0);
    // While open, key_down does not change.
    platformkey(OSD_DEFAULT_KEY, 1);
    platformkey(KEY_A, 1);
    EXPECT_EQ(key_down[KEY_A], 0);
}

TEST_F(InputLine, CharactersQueuedAfterTheirKeyStillArrive) {
    // A window system may queue the typed character after the key event: the console key's
    // own character is dropped, and later characters show by the next frame.
    press(OSD_DEFAULT_KEY);
    platformchar('`');
    osddraw();
    EXPECT_EQ(input(), "");
    osdkeyfilter(KEY_A, 1);
    platformchar('a');
    osddraw();
    EXPECT_EQ(input(), "a");
    osdkeyfilter(KEY_ENTER, 1);
    platformchar(13);
    osddraw();
    EXPECT_EQ(osd.queued, 1);
    EXPECT_EQ(std::string(osd.history[0]), "a");
    // Characters queued before their keys (the usual order) right after opening are kept.
    press(KEY_ESCAPE);
    press(OSD_DEFAULT_KEY);
    platformchar('b');
    osdkeyfilter(KEY_B, 1);
    osddraw();
    EXPECT_EQ(input(), "b");
}

TEST_F(InputLine, ScrollBackStopsAtTheOldestLine) {
    for (int i = 0; i < 30; i++) osdprint("%d\n", i);
    open();
    EXPECT_EQ(osd.lines_used, 31);
    type("{PGUP}{PGUP}");
    EXPECT_EQ(osd.scroll, 2);
    type("{PGDN}{PGDN}{PGDN}");
    EXPECT_EQ(osd.scroll, 0);
    type("{CTRL}{HOME}{/CTRL}");
    EXPECT_EQ(osd.scroll, 11); // the oldest line at the top of 20 rows
    type("{PGUP}");
    EXPECT_EQ(osd.scroll, 11);
    type("{CTRL}{END}{/CTRL}");
    EXPECT_EQ(osd.scroll, 0);
}

} // namespace
