// The open console drawn over a game frame on the in-memory platform, keys and characters
// arriving through the platform's event pump, compared with a golden frame hash. Set
// KOLTA_GOLDEN_WRITE=1 to rewrite the PNG kept beside this test for looking at.
#include "consoletest.h"
#include "platform/headless/headless.h"
#include "tools/pngwrite/pngwrite.h"
#include "platform/keys.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

uint8_t palette[256][3];

// A stand-in font: each glyph is a pattern of 6x6 pixels chosen by the character code, so
// that a changed character, position or colour changes the frame. Spaces draw nothing.
void testfont(int x, int y, const char* text, int colour, int) {
    for (; *text; text++, x += 8) {
        uint32_t bits = (uint8_t)*text * 2654435761u;
        if (*text == ' ') continue;
        for (int r = 0; r < 7; r++) {
            for (int c = 0; c < 7; c++) {
                bool on = r == 6 ? c < 6 : c == 6 ? false : ((bits >> (r * 5 + c)) & 1);
                int px = x + c, py = y + r;
                if (on && px >= 0 && py >= 0 && px < video_width && py < video_height)
                    frame_base[row_offset[py] + px] = (uint8_t)colour;
            }
        }
    }
}

int brightest() {
    return osdbrightest(&palette[0][0], 256, 3);
}

uint64_t fnv1a(const uint8_t* data, size_t size) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < size; i++) h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

class Golden : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        setenv("KOLTA_HEADLESS", "1", 1);
        headlesslogecho(0);
        ASSERT_EQ(platformstart(), 0); // registers its own console command through the hook
        inputinit();
        app_active = 1;
        osd_text_hook = testfont;
        osd_colour_hook = brightest;
    }
    void TearDown() override {
        osd_text_hook = nullptr;
        osd_colour_hook = nullptr;
        platformshutdown();
        ConsoleTest::TearDown();
    }
    // Character then key, the order the platform hands them over in.
    static void typekeys(const std::string& text) {
        for (char c : text) {
            headlesschar((unsigned char)c);
            headlesskey(KEY_A, 1);
            headlesskey(KEY_A, 0);
        }
    }
};

TEST_F(Golden, OpenConsoleOverTheFrame) {
    // The brightest entry is not the last: components (7 i) mod 256 peak at i = 73.
    for (int i = 0; i < 256; i++) palette[i][0] = palette[i][1] = palette[i][2] = (uint8_t)(i * 7);
    ASSERT_EQ(videomodeset(320, 200, 8, 0), 0);
    EXPECT_EQ(osd.columns, 39); // resized through the platform's hook
    EXPECT_EQ(osd.max_rows, 23);

    osdprint("Kolta console\n");
    osdexecute("listsymbols");
    osdprint("%s\n", std::string(45, '=').c_str()); // wraps at 39 columns

    headlesschar('`');
    headlesskey(OSD_DEFAULT_KEY, 1);
    headlesskey(OSD_DEFAULT_KEY, 0);
    headlesskey(KEY_CAPSLOCK, 1); // Caps Lock toggle shows 'C'
    headlesskey(KEY_CAPSLOCK, 0);
    typekeys("osdrows 12\r");
    typekeys("maxrefreshfreq 75\r");
    typekeys("help osdrows\r");
    typekeys("maxrefreshfreq");
    headlesskey(KEY_LEFT, 1); // cursor one back
    headlesskey(KEY_LEFT, 0);
    headlesskey(KEY_LSHIFT, 1); // Shift held shows 'H'
    pumpevents();
    osdrunqueued();
    EXPECT_EQ(osd.rows, 12u);
    EXPECT_EQ(max_refresh_freq, 75);
    EXPECT_EQ(key_down[KEY_A], 0); // the game saw none of it

    framelock();
    for (int y = 0; y < video_height; y++)
        for (int x = 0; x < video_width; x++)
            frame_base[row_offset[y] + x] = (uint8_t)(((x >> 3) ^ (y >> 3)) & 7);
    osddraw();
    frameunlock();
    showframe();

    EXPECT_EQ(line(2), "osdrows = 12");
    EXPECT_EQ(line(1), "\"osdrows\" is an integer variable");
    EXPECT_EQ(input(), "maxrefreshfreq");
    EXPECT_EQ(osd.cursor, 13);
    const uint8_t* frame = headlessframe();
    ASSERT_NE(frame, nullptr);
    // The input row (row 12) starts with the markers and the typed text, in colour 73.
    EXPECT_EQ(frame[(12 * 8 + 6) * 320 + 0], 73);  // 'C'
    EXPECT_EQ(frame[(12 * 8 + 6) * 320 + 8], 73);  // 'H'
    EXPECT_EQ(frame[(12 * 8 + 6) * 320 + 16], 73); // '>'
    // Below the console the game frame is untouched.
    EXPECT_EQ(frame[150 * 320 + 100], ((100 >> 3) ^ (150 >> 3)) & 7);

    std::vector<uint8_t> rgb(320 * 200 * 3);
    for (int i = 0; i < 320 * 200; i++)
        for (int k = 0; k < 3; k++) rgb[i * 3 + k] = palette[frame[i]][k];
    if (const char* write = std::getenv("KOLTA_GOLDEN_WRITE"); write && *write == '1') {
        EXPECT_EQ(
            pngwrite(KOLTA_SOURCE_DIR "/tests/console/golden/console_open.png", rgb.data(), 320, 200, 3), 0);
    }
    EXPECT_EQ(fnv1a(frame, 320 * 200), 0x43005d09085780e5ull) << std::hex << fnv1a(frame, 320 * 200);
}

} // namespace

namespace {

struct DrawnText {
    int x, y, scale;
    std::string text;
};
std::vector<DrawnText> drawn;
int backdrop[4];
int asked_scale;

class ScaledConsole : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        drawn.clear();
        backdrop[0] = backdrop[1] = backdrop[2] = backdrop[3] = -1;
        osd_text_hook = [](int x, int y, const char* text, int, int scale) {
            drawn.push_back({x, y, scale, text});
        };
        osd_backdrop_hook = [](int x1, int y1, int x2, int y2) {
            ASSERT_TRUE(drawn.empty()) << "the backdrop comes before the text";
            backdrop[0] = x1, backdrop[1] = y1, backdrop[2] = x2, backdrop[3] = y2;
        };
        osd_scale_hook = [](int, int) { return asked_scale; };
    }
    void TearDown() override {
        osd_text_hook = nullptr;
        osd_backdrop_hook = nullptr;
        osd_scale_hook = nullptr;
        ConsoleTest::TearDown();
    }
};

// With a scale of 3 the console lays itself out for a screen a third the size and draws its
// cells three times as large, over a darkened backdrop the width of the screen.
TEST_F(ScaledConsole, CellsGrowWithTheScaleOverTheBackdrop) {
    asked_scale = 3;
    osdresize(970, 600);
    EXPECT_EQ(osdscale(), 3);
    EXPECT_EQ(osd.columns, 39); // 970 / 24 - 1
    EXPECT_EQ(osd.max_rows, 23);
    osdexecute("osdrows 5");
    osdprint("\nnewest");
    open();
    drawn.clear();
    osddraw();
    EXPECT_EQ(backdrop[0], 0);
    EXPECT_EQ(backdrop[1], 0);
    EXPECT_EQ(backdrop[2], 969);
    EXPECT_EQ(backdrop[3], 24 * 6 + 6 - 1); // five rows, the input row and a quarter cell
    bool newest = false, prompt = false;
    for (const DrawnText& d : drawn) {
        EXPECT_EQ(d.scale, 3);
        if (d.text.rfind("newest ", 0) == 0) newest = d.x == 0 && d.y == 24 * 4;
        if (d.text == ">") prompt = d.x == 2 * 24 && d.y == 24 * 5;
    }
    EXPECT_TRUE(newest);
    EXPECT_TRUE(prompt);
    // The hook's answer is kept within 1 .. OSD_SCALE_LIMIT.
    for (int asked : {0, -4, 99}) {
        asked_scale = asked;
        osdresize(970, 600);
        EXPECT_EQ(osdscale(), asked > 0 ? OSD_SCALE_LIMIT : 1) << asked;
    }
}

} // namespace
