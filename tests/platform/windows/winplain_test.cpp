// The Windows form's logic that runs without Windows: the command line's words, the input
// devices' buffered events turned into keys and mouse state, the joystick's objects and state,
// the result names of error boxes and log lines, and the audio feed's ring of blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/windows/plain/winplain.h"

namespace {

// Feeds hand-built command lines, event arrays and block numbers to plain functions, then checks
// what they return and the state they leave. Keyboard, mouse and joystick results land in globals
// such as key_down and joystick, so the device tests run in a fixture that sets them up and the
// joystick tests each begin with joystickreset. The audio feed keeps its state in the caller's
// AudioFeed, which audiofeedinit must fill before blocks are taken, queued and given back.
std::vector<std::string> split(const char* line) {
    std::vector<char> storage(std::strlen(line) + 1);
    char* argv[16];
    int32 n = cmdlinesplit(line, storage.data(), argv, 16);
    // The strings copy the words here, before storage goes out of scope, so the result does not
    // depend on the local buffers.
    return std::vector<std::string>(argv, argv + n);
}

using Words = std::vector<std::string>;

} // namespace

// An empty line gives no words at all, while a pair of quotes with nothing between them gives one
// empty word. Quotes join rather than split: a"b c"d stays one word, and its space survives.
TEST(CommandLine, SplitsByTheProgramsRules) {
    struct Case {
        const char* line;
        Words words;
    } cases[] = {
        {"tamkolta.exe \"my maps\\big one.map\" -net", {"tamkolta.exe", "my maps\\big one.map", "-net"}},
        {"  game   a  ", {"game", "a"}},
        {"game \\\"quoted\\\"", {"game", "\"quoted\""}}, // a backslash makes the quote ordinary
        {"game a\"b c\"d", {"game", "ab cd"}},           // a quoted part inside a word
        {"game \"\" x", {"game", "", "x"}},              // an empty quoted word is a word
        {"game \"open to the end", {"game", "open to the end"}},
        {"C:\\Games\\tamkolta.exe \\path\\",
         {"C:\\Games\\tamkolta.exe", "\\path\\"}}, // other backslashes stay
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(split(c.line), c.words) << c.line;
}

TEST(CommandLine, StopsAtTheLimitAndEndsTheList) {
    const char* line = "a b c d";
    // One byte more than the line is enough: "a b c d" has 7 characters, and its four words with
    // their terminators take exactly 8 bytes.
    std::vector<char> storage(std::strlen(line) + 1);
    char* argv[3] = {};
    // The limit counts words only. With 3 slots and four words, the last slot holds "c" and no
    // slot is kept for a closing null.
    EXPECT_EQ(cmdlinesplit(line, storage.data(), argv, 3), 3);
    EXPECT_STREQ(argv[2], "c");
    char* more[6];
    EXPECT_EQ(cmdlinesplit(line, storage.data(), more, 6), 4);
    // The test never sets this array, so the null after the fourth word must come from the call
    // itself. It is written when there is room left over.
    EXPECT_EQ(more[4], nullptr);
}

class DeviceEvents : public ::testing::Test {
  protected:
    void SetUp() override {
        inputinit();
        key_hook = nullptr;
        app_active = 1;
    }
    // Undoes the mouseinit of the mouse test, whose first check needs the mouse not yet taken, and
    // drops the hook so that it does not see another test's keys.
    void TearDown() override {
        mouseshutdown();
        key_hook = nullptr;
    }
};

TEST_F(DeviceEvents, KeysPressAndReleaseInOrderButPauseComesFromTheWindow) {
    const DeviceEvent events[] = {{KEY_A, DEVICE_PRESSED, 0},
                                  {KEY_UP, DEVICE_PRESSED, 1},
                                  {KEY_A, 0, 2},
                                  {KEYBOARD_CODE_PAUSE, DEVICE_PRESSED, 3}};
    // The result depends on the order: A is pressed by the first event and released by the third,
    // so it ends up, while the up arrow has no release and stays down.
    keyboardevents(events, 4);
    EXPECT_EQ(key_down[KEY_A], 0);
    EXPECT_EQ(key_down[KEY_UP], 1);
    EXPECT_EQ(key_down[KEYBOARD_CODE_PAUSE], 0);
    EXPECT_EQ(key_down[KEY_PAUSE], 0);
}

TEST_F(DeviceEvents, TheConsolesHookSeesEveryKeyAndMaySwallowIt) {
    // A static can be used in the lambda without a capture, which lets the lambda turn into a
    // plain function pointer. It outlives the test, so it is cleared first in case the test is
    // repeated.
    static std::vector<std::pair<int, int>> seen;
    seen.clear();
    key_hook = [](int code, int pressed) {
        seen.push_back({code, pressed});
        return code == KEY_GRAVE ? 1 : 0;
    };
    const DeviceEvent events[] = {{KEY_GRAVE, DEVICE_PRESSED, 0}, {KEY_W, DEVICE_PRESSED, 0}};
    keyboardevents(events, 2);
    // The hook gets both presses in event order. Its return of 1 for the grave key keeps that key
    // out of key_down, and its 0 for W lets W through.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{KEY_GRAVE, 1}, {KEY_W, 1}}));
    EXPECT_EQ(key_down[KEY_GRAVE], 0);
    EXPECT_EQ(key_down[KEY_W], 1);
}

TEST_F(DeviceEvents, MouseMotionButtonsAndWheelWhileTheMouseIsTaken) {
    // The data field is unsigned, so negative motion travels as its two's complement and has to be
    // read back as signed.
    const DeviceEvent events[] = {{MOUSE_OFFSET_X, 5, 0},
                                  {MOUSE_OFFSET_Y, (uint32)-3, 0},
                                  {MOUSE_OFFSET_X, (uint32)-2, 0},
                                  {MOUSE_OFFSET_WHEEL, 120, 0},
                                  {MOUSE_OFFSET_BUTTON0, DEVICE_PRESSED, 0},
                                  {MOUSE_OFFSET_BUTTON0 + 3, DEVICE_PRESSED, 0},
                                  {MOUSE_OFFSET_BUTTON0 + 3, 0, 0}};
    mouseevents(events, 7); // not taken yet: nothing counts
    int32 x, y, b;
    mousereadstate(&x, &y, &b);
    EXPECT_EQ(x | y | b, 0);

    // The events sent before this call are not kept for later: after the same batch comes again x
    // is 3, not 6.
    mouseinit();
    mouseevents(events, 7);
    mousereadstate(&x, &y, &b);
    // Motion within a batch adds up: 5 and then -2 give 3.
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, -3);
    // The press and release of the button at offset 3 leave no bit, while the button still held
    // and the wheel step do.
    EXPECT_EQ(b, MOUSE_LEFT | MOUSE_WHEEL_AWAY);
    const DeviceEvent toward[] = {{MOUSE_OFFSET_WHEEL, (uint32)-120, 0}};
    mouseevents(toward, 1);
    mousereadstate(&x, &y, &b);
    EXPECT_EQ(x | y, 0); // motion is cleared by the read
    // Unlike motion, the button and wheel bits survive a read, so the earlier step away is still
    // set beside the new one toward.
    EXPECT_EQ(b, MOUSE_LEFT | MOUSE_WHEEL_AWAY | MOUSE_WHEEL_TOWARD);
}

TEST(Joystick, ObjectsAreNamedByTheDeviceOrItsOverrides) {
    joystickreset(0x046D, 0xC218);
    EXPECT_EQ(joystickaddobject(JOY_AXIS, 0, "X Axis"), 0);
    EXPECT_EQ(joystickaddobject(JOY_AXIS, 12, "Z Rotation"), 0);
    EXPECT_EQ(joystickaddobject(JOY_HAT, 32, "Hat Switch"), 0);
    EXPECT_EQ(joystickaddobject(JOY_BUTTON, 48, "Button 0"), 0);
    EXPECT_EQ(joystickaddobject(JOY_BUTTON, 57, "Button 9"), 0);
    EXPECT_EQ(joystickaddobject(JOY_BUTTON, 59, "Button 11"), 0);
    // Objects are stored in the order they were added, not by offset: the axis at offset 12
    // becomes axes[1] and the button at 59 becomes buttons[2]. The offset serves to look up the
    // override.
    EXPECT_STREQ(joystick.axes[0].name, "Left Stick X");
    EXPECT_STREQ(joystick.axes[1].name, "Z Rotation"); // no override for this offset
    EXPECT_STREQ(joystick.hats[0].name, "D-Pad");
    EXPECT_STREQ(joystick.buttons[0].name, "Button 1");
    EXPECT_STREQ(joystick.buttons[1].name, "Button 10");
    EXPECT_STREQ(joystick.buttons[2].name, "Right Stick Press");
    EXPECT_STREQ(joystickoverride(0x046D, 0xC20A, 24), "Throttle");
    EXPECT_EQ(joystickoverride(0x046E, 0xC20A, 24), nullptr); // another vendor
    EXPECT_EQ(joystickoverride(0x046D, 0xC20A, 48), nullptr);

    // The reset empties the lists, so a full JOY_AXIS_LIMIT of axes fits again. One more is
    // refused with -1 and leaves the count as it was.
    joystickreset(0x1234, 0x5678);
    for (int i = 0; i < JOY_AXIS_LIMIT; i++) EXPECT_EQ(joystickaddobject(JOY_AXIS, (uint32)i * 4, "Axis"), 0);
    EXPECT_EQ(joystickaddobject(JOY_AXIS, 99, "One too many"), -1);
    EXPECT_EQ(joystick.axis_count, JOY_AXIS_LIMIT);
}

TEST(Joystick, EventsSetAxesButtonsAndHatsByOffset) {
    joystickreset(0x1234, 0x5678);
    joystickaddobject(JOY_AXIS, 0, "X");
    joystickaddobject(JOY_AXIS, 4, "Y");
    joystickaddobject(JOY_HAT, 32, "Hat");
    joystickaddobject(JOY_BUTTON, 48, "Fire");
    joystickaddobject(JOY_BUTTON, 49, "Jump");
    const DeviceEvent events[] = {{0, 65535, 0}, {4, 0, 0},  {32, 9000, 0}, {48, 0x80, 0},
                                  {49, 0x80, 0}, {49, 0, 0}, {77, 0x80, 0}}; // 77: no object
    joystickevents(events, 7);
    // Both axis results are the raw value less 32767: 65535 gives 32768 and 0 gives -32767.
    EXPECT_EQ(joystick.axis_value[0], 32768);
    EXPECT_EQ(joystick.axis_value[1], -32767);
    EXPECT_EQ(joystick.hat_value[0], 9000);
    // The button at offset 48 was added first and so owns bit 0. The one at 49 is pressed and
    // released in the same batch, which leaves its bit clear.
    EXPECT_EQ(joystick.button_mask, 1u);
    joystickreleaseall();
    EXPECT_EQ(joystick.button_mask, 0u);
}

TEST(ResultNames, DirectDrawAndDirectInputCodesHaveTheirSymbolicNames) {
    EXPECT_STREQ(ddrawerrorname(0), "DD_OK");
    EXPECT_STREQ(ddrawerrorname(0x88760000u + 450), "DDERR_SURFACELOST");
    EXPECT_STREQ(ddrawerrorname(0x88760000u + 540), "DDERR_WASSTILLDRAWING");
    EXPECT_STREQ(ddrawerrorname(0x80004001u), "DDERR_UNSUPPORTED"); // a system code DirectDraw returns
    // A code without an entry gives a printable text rather than null. The two lookups are
    // separate, so DirectDraw's lost surface code is unknown to the DirectInput one below.
    EXPECT_STREQ(ddrawerrorname(0x88760000u + 3), "Unknown error");
    EXPECT_STREQ(dinputerrorname(0), "DI_OK");
    EXPECT_STREQ(dinputerrorname(0x8007001Eu), "DIERR_INPUTLOST");
    EXPECT_STREQ(dinputerrorname(0x8007000Cu), "DIERR_NOTACQUIRED");
    EXPECT_STREQ(dinputerrorname(0x80070005u), "DIERR_OTHERAPPHASPRIO"); // the first of the names it shares
    EXPECT_STREQ(dinputerrorname(0x8004020Bu), "DIERR_MAPFILEFAIL");
    EXPECT_STREQ(dinputerrorname(0x88760000u + 450), "Unknown error");
}

TEST(AudioFeed, BlocksOfAboutTwentyMillisecondsEnoughForEightyAhead) {
    // At 44100 a block of 1024 frames lasts about 23 ms. Eighty milliseconds are 3528 frames, so
    // three blocks (3072) fall short and four (4096) suffice. At 6000 a block of 256 lasts about
    // 43 ms, so two are enough.
    struct Case {
        int32 rate, frames, blocks;
    } cases[] = {{44100, 1024, 4}, {48000, 1024, 4}, {11025, 256, 4}, {22050, 512, 4}, {6000, 256, 2}};
    for (const Case& c : cases) {
        AudioFeed f;
        ASSERT_EQ(audiofeedinit(&f, c.rate), 0) << c.rate;
        EXPECT_EQ(f.block_frames, c.frames) << c.rate;
        EXPECT_EQ(f.blocks, c.blocks) << c.rate;
    }
    AudioFeed f;
    EXPECT_EQ(audiofeedinit(&f, 0), -1);
    EXPECT_EQ(audiofeedinit(&f, 1000000), -1);
    EXPECT_EQ(audiofeedtake(&f), -1); // a feed that did not open hands out nothing
}

TEST(AudioFeed, BlocksGoOutInRingOrderAndOnlyWhenGivenBack) {
    AudioFeed f;
    ASSERT_EQ(audiofeedinit(&f, 44100), 0);
    for (int32 i = 0; i < f.blocks; i++) {
        // Taking only names the next block. It counts as held by the device once audiofeedqueued
        // is called for it, so the two calls go in pairs.
        ASSERT_EQ(audiofeedtake(&f), i);
        audiofeedqueued(&f, i);
    }
    EXPECT_EQ(f.queued, f.blocks);
    EXPECT_EQ(audiofeedtake(&f), -1); // the device holds them all
    audiofeeddone(&f, 2);             // given back out of turn: block 0 is still next
    // A free block elsewhere in the ring does not help: block 2 is back, but it is the turn of
    // block 0, so nothing is handed out.
    EXPECT_EQ(audiofeedtake(&f), -1);
    audiofeeddone(&f, 0);
    EXPECT_EQ(audiofeedtake(&f), 0);
    audiofeedqueued(&f, 2); // not the block whose turn it is: ignored
    // Blocks 2 and 0 are back, and block 0 was taken again but not queued, so two of the four
    // remain counted.
    EXPECT_EQ(f.queued, f.blocks - 2);
    audiofeeddone(&f, 0); // twice, or a block never handed out: no change
    audiofeeddone(&f, 7);
    EXPECT_EQ(f.queued, f.blocks - 2);
}
