// The scroll-back buffer: wrapping, carriage returns, capacity, resizing, and the log.
#include "consoletest.h"

#include <string>

namespace {

using TextBuffer = ConsoleTest;

TEST_F(TextBuffer, FullLineWrapsOnceThenNewlineStartsAnother) {
    osdprint("%s", std::string(60, 'x').c_str());
    EXPECT_EQ(osd.lines_used, 2);
    EXPECT_EQ(line(1), std::string(60, 'x'));
    EXPECT_EQ(line(0), "");
    osdprint("\n");
    EXPECT_EQ(osd.lines_used, 3);
    osdprint("%s", std::string(61, 'y').c_str());
    EXPECT_EQ(line(1), std::string(60, 'y'));
    EXPECT_EQ(line(0), "y");
}

TEST_F(TextBuffer, CarriageReturnOverwritesFromColumnZero) {
    osdprint("abcdef\rXY\n");
    EXPECT_EQ(line(1), "XYcdef");
    EXPECT_EQ(printed(), "abcdef\rXY\n");
}

TEST_F(TextBuffer, OldestLinesFallOffAtCapacity) {
    for (int i = 0; i < 300; i++) osdprint("line %d\n", i);
    EXPECT_EQ(osd.capacity, 273);
    EXPECT_EQ(osd.lines_used, 273);
    EXPECT_EQ(line(1), "line 299");
    EXPECT_EQ(line(272), "line 28");
}

TEST_F(TextBuffer, LongPrintsAreCut) {
    std::string big(3000, 'z');
    osdprint("%s", big.c_str());
    EXPECT_EQ(printed(), std::string(1023, 'z'));
}

// A new width lays every printed line out again: narrower wraps it onto more lines, wider joins
// its pieces, nothing is lost either way.
TEST_F(TextBuffer, ResizeRewrapsLinesAndLimitsRows) {
    const std::string digits = "0123456789012345678901234567890123456789012345678901234567";
    const std::string full(60, 'f'); // fills the first 60-column line exactly, then a newline
    osdprint("%s\n%s\nshort\n", digits.c_str(), full.c_str());
    osdresize(320, 200); // 39 columns, 420 lines, 23 rows at most
    EXPECT_EQ(osd.columns, 39);
    EXPECT_EQ(osd.capacity, 420);
    EXPECT_EQ(osd.max_rows, 23);
    EXPECT_EQ(osd.rows, 20u);
    EXPECT_EQ(osd.input_width, 35);
    EXPECT_EQ(osd.lines_used, 6);
    EXPECT_EQ(line(5), digits.substr(0, 39));
    EXPECT_EQ(line(4), digits.substr(39));
    EXPECT_EQ(line(3), full.substr(0, 39));
    EXPECT_EQ(line(2), full.substr(39));
    EXPECT_EQ(line(1), "short");
    EXPECT_EQ(line(0), "");
    osdresize(160, 100); // 19 columns, 10 rows at most: osdrows is lowered
    EXPECT_EQ(osd.rows, 10u);
    EXPECT_EQ(line(6), digits.substr(57));
    EXPECT_EQ(line(2), full.substr(57));
    osdresize(800, 600); // wider again: every line whole, the rest of it spaces
    EXPECT_EQ(osd.columns, 99);
    EXPECT_EQ(osd.lines_used, 4);
    EXPECT_EQ(std::string(osd.text + 3 * 99, 99), digits + std::string(99 - digits.size(), ' '));
    EXPECT_EQ(line(2), full);
    EXPECT_EQ(line(1), "short");
    EXPECT_EQ(osd.rows, 10u);
    // Printing keeps working at the new width, from the start of the newest line.
    osdprint("%s", std::string(99, 'w').c_str());
    EXPECT_EQ(line(1), std::string(99, 'w'));
}

TEST_F(TextBuffer, ResizeToLessThanCapacityKeepsNewestLines) {
    for (int i = 0; i < 273; i++) osdprint("%d\n", i);
    osdresize(1280, 1024); // 159 columns: 103 lines
    EXPECT_EQ(osd.capacity, 103);
    EXPECT_EQ(osd.lines_used, 103);
    EXPECT_EQ(line(1), "272");
    EXPECT_EQ(line(102), "171");
}

TEST_F(TextBuffer, DegenerateScreenSizesStayUsable) {
    osdresize(0, 0);
    EXPECT_EQ(osd.columns, 1);
    EXPECT_EQ(osd.max_rows, 1);
    osdprint("abc\n");
    EXPECT_EQ(line(2), "c"); // every character fills a line, then the newline adds one
    osdresize(1 << 20, 16);
    EXPECT_GE(osd.capacity, 1);
    osdprint("still\n");
    EXPECT_EQ(line(1), "still");
}

TEST_F(TextBuffer, LogHoldsTheWholeSession) {
    static int32_t volume = 3;
    ASSERT_EQ(OSD_RegisterVariable("volume", OSD_INTEGER, &volume, 1, nullptr), 0);
    ASSERT_EQ(OSD_RegisterFunction("volume", nullptr, [](const OsdParams*) { return 0; }), -1);
    open();
    type("volume 9{ENTER}bogus{ENTER}help volume{ENTER}");
    osdrunqueued();
    log_hook("platform line\n"); // logprintf's text reaches the console and its log
    EXPECT_EQ(printed(), "OSD_RegisterFunction(): \"volume\" is already defined as a variable\n"
                         "volume = 9\n"
                         "Error: \"bogus\" is not a defined variable or function\n"
                         "\"volume\" is an integer variable\n"
                         "platform line\n");
    EXPECT_EQ(line(1), "platform line");
    // Reopening truncates; a log that cannot be opened is simply not written.
    forgetprinted();
    EXPECT_EQ(printed(), "");
    EXPECT_EQ(osdlogopen("/nonexistent-dir/console.txt"), -1);
    osdprint("after\n");
    EXPECT_EQ(line(1), "after");
}

TEST_F(TextBuffer, ResizeMidLineGoesOnAfterItsLastPiece) {
    osdprint("%s", std::string(50, 'a').c_str());
    osdresize(320, 200); // 39 columns: 39 and 11
    EXPECT_EQ(line(1), std::string(39, 'a'));
    osdprint("bc\n");
    EXPECT_EQ(line(1), std::string(11, 'a') + "bc");
    // Only the height changes: the lines and the write position stay as they were.
    osdprint("de");
    osdresize(320, 400);
    EXPECT_EQ(osd.max_rows, 48);
    osdprint("f\n");
    EXPECT_EQ(line(1), "def");
    EXPECT_EQ(line(3), std::string(39, 'a'));
}

} // namespace
