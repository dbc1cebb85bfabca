// The wave bank reader and name matching.
#include <gtest/gtest.h>

#include "game/sound/soundbank.h"
#include "tests/game/sound/soundfixture.h"

namespace {

// Hand-built bank images go through soundbankparse, and the tests check the globals it fills,
// waves and wave_count, together with the messages it prints. The message hook has to be in place
// before a parse, because saidsomething searches only what the hook stored. A parse returns the
// number of waves, or -1 for a file it rejects, and a rejected file leaves the earlier bank in
// use. wavefind searches the loaded bank, while wavenamematch compares two plain strings and so is
// tested without the fixture.
struct BankTest : ::testing::Test {
    void SetUp() override { catchmessages(); }
    void TearDown() override { soundbankfree(); }
};

TEST_F(BankTest, ReadsNamesSamplesAndLoops) {
    std::vector<TestWave> w = {{"zipguns.wav", ramp(50, 100)},
                               {"exactly16chars.x", level(20, 7), 5, 10},
                               {"silent.wav", {}},
                               {"longloop.wav", level(30, 9), 20, 100}};
    ASSERT_EQ(soundbankparse(makebank(w), "WAVES.KWV"), 4);
    EXPECT_EQ(wave_count, 4);
    EXPECT_STREQ(waves[0].name, "zipguns.wav");
    // This name fills all 16 bytes of its field, so the file holds no terminating zero and the
    // reader has to supply one.
    EXPECT_STREQ(waves[1].name, "exactly16chars.x");
    EXPECT_EQ(waves[0].sample.length, 50);
    EXPECT_EQ(waves[0].sample.data[49], 149);
    EXPECT_EQ(waves[0].sample.loop_end, 0);
    EXPECT_EQ(waves[1].sample.data[0], 7);
    EXPECT_EQ(waves[1].sample.loop_start, 5);
    // The file stores a loop start and a loop length, but loop_end is the index just after the
    // last looped sample: 5 + 10 = 15.
    EXPECT_EQ(waves[1].sample.loop_end, 15);
    EXPECT_EQ(waves[2].sample.data, nullptr);
    EXPECT_EQ(waves[3].sample.data[0], 9) << "an empty wave takes no data";
    EXPECT_EQ(waves[3].sample.loop_end, 30) << "a loop past the end stops at the end";
    EXPECT_TRUE(sound_messages.empty());
}

// Broken files: a message, and never a read outside the file.
TEST_F(BankTest, DamagedFilesGiveAMessageAndNoSounds) {
    Bytes good = makebank({{"a", level(10, 1)}});
    Bytes short_file = {0, 0, 0, 0, 1};
    Bytes cut_headers = makebank({{"a", level(10, 1)}, {"b", level(10, 2)}});
    // The file header takes 8 bytes and each wave header 32, so 48 bytes hold the first wave
    // header and only 8 bytes of the second.
    cut_headers.resize(8 + 40);
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"version 1", makebank({{"a", level(10, 1)}}, 1), "version 1 is not supported"},
        {"version -1", makebank({{"a", level(10, 1)}}, -1), "version -1 is not supported"},
        {"shorter than its header", short_file, "too short"},
        {"negative count", makebank({}, 0, -3), "negative"},
        {"headers cut off", cut_headers, "ends inside its 2 wave headers"},
        {"count far past the file", makebank({{"a", level(10, 1)}}, 0, 0x7fffffff), "ends inside"},
    };
    for (Case& c : cases) {
        // A good bank is loaded before each case so that the checks below can tell a kept bank
        // from a cleared or half-filled one. Its messages are then dropped, so a match can only
        // come from the damaged bytes.
        ASSERT_EQ(soundbankparse(good, "WAVES.KWV"), 1);
        sound_messages.clear();
        EXPECT_EQ(soundbankparse(c.bytes, "WAVES.KWV"), -1) << c.what;
        EXPECT_TRUE(saidsomething(c.message)) << c.what;
        EXPECT_EQ(wave_count, 1) << c.what << ": the bank in use stays";
        EXPECT_EQ(waves[0].sample.data[0], 1) << c.what;
    }
}

TEST_F(BankTest, MoreThan256WavesKeepsTheFirst256) {
    std::vector<TestWave> w;
    for (int i = 0; i < 300; i++) {
        std::string name = "w";
        name += std::to_string(i);
        // The sample value is the wave's index, cut to 8 bits, so a wave that got its data from
        // the wrong offset shows it.
        w.push_back({name, level(3, (uint8_t)i)});
    }
    EXPECT_EQ(soundbankparse(makebank(w), "WAVES.KWV"), 256);
    EXPECT_TRUE(saidsomething("300 waves, only the first 256"));
    EXPECT_EQ(wave_count, 256);
    EXPECT_STREQ(waves[255].name, "w255");
    // Wave 255 has its data at 8 + 300 * 32 + 255 * 3 = 10373. Skipping only the 256 kept headers
    // would land at 8965, still among the headers.
    EXPECT_EQ(waves[255].sample.data[0], 255) << "data starts after all 300 headers";
}

TEST_F(BankTest, BadLengthsSilenceOnlyTheWavesTheyTouch) {
    std::vector<TestWave> w = {
        {"first", level(10, 1)},          {"negative", level(0, 0), 0, 0, -5},   {"second", level(10, 2)},
        {"badloop", level(10, 3), 12, 4}, {"toolong", level(10, 4), 0, 0, 1000}, {"after", level(10, 5)}};
    // The file holds 50 data bytes. "toolong" starts at offset 30 and claims 1000, which also
    // pushes "after" to offset 1030. The silenced waves still count, so the indices of the others
    // do not shift.
    EXPECT_EQ(soundbankparse(makebank(w), "WAVES.KWV"), 6);
    EXPECT_EQ(waves[0].sample.data[0], 1);
    EXPECT_EQ(waves[1].sample.data, nullptr);
    EXPECT_EQ(waves[2].sample.data[0], 2) << "a negative length moves no data";
    EXPECT_EQ(waves[3].sample.data[0], 3);
    // The loop would start at 12 in a wave of 10 samples, so the loop is dropped and the wave
    // itself is kept.
    EXPECT_EQ(waves[3].sample.loop_end, 0);
    EXPECT_EQ(waves[4].sample.data, nullptr);
    EXPECT_EQ(waves[5].sample.data, nullptr) << "its data would lie past the end too";
    EXPECT_TRUE(saidsomething("\"badloop\" loops outside"));
    EXPECT_TRUE(saidsomething("3 waves have bad lengths or run past the end"));
}

TEST(WaveNames, MatchIgnoringCaseOverSixteenCharacters) {
    struct Case {
        const char *a, *b;
        bool same;
    } cases[] = {
        {"hello.wav", "HELLO.WAV", true},
        {"Hello.Wav", "hello.wav", true},
        {"hello.wav", "hello.wa", false},
        {"hello", "hello.wav", false},
        {"", "", true},
        {"{x", "[X", true}, // '{' folds to '['
        {"`", "@", false},  // neighbours of the letters do not fold
        {"|", "\\", false},
        {"0123456789abcdefTAIL", "0123456789ABCDEF", true},
        {"0123456789abcdefTAIL", "0123456789abcdefOTHER", true},
        {"0123456789abcdeX", "0123456789abcdef", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wavenamematch(c.a, c.b), c.same) << c.a << " / " << c.b;
        // The match must not depend on which name comes first.
        EXPECT_EQ(wavenamematch(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
}

TEST_F(BankTest, FindTakesTheLastWaveOfAName) {
    std::vector<TestWave> w = {
        {"ouch.wav", level(4, 1)}, {"other.wav", level(4, 2)}, {"OUCH.WAV", level(4, 3)}};
    soundbankparse(makebank(w), "WAVES.KWV");
    // Waves 0 and 2 both match when case is ignored, and the higher index wins.
    EXPECT_EQ(wavefind("Ouch.wav"), 2);
    EXPECT_EQ(wavefind("other.wav"), 1);
    EXPECT_EQ(wavefind("missing.wav"), -1);
}

} // namespace
