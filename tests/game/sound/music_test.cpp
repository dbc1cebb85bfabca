// The music stream decoded from inside a group file and mixed at the output rate.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/resource/file.h"
#include "game/sound/mixer.h"
#include "game/sound/music.h"
#include "game/sound/sound.h"
#include "platform/audio.h"
#include "platform/platform.h"
#include "tests/game/sound/soundfixture.h"

namespace {

struct MusicTest : ::testing::Test {
    void SetUp() override {
        setenv("KOLTA_HEADLESS", "1", 1);
        catchmessages();
    }
    void TearDown() override {
        soundshutdown();
        grpshutdown();
    }
    void group(const std::vector<std::pair<std::string, Bytes>>& entries) {
        std::string path = writefile(tempdir(), "stuff.dat", makegroup(entries));
        ASSERT_GE(grpinit(path.c_str()), 0);
    }
    // Plays until the stream ends, pumping the decoder between device pulls as the game's event
    // loop does; returns the left channel.
    std::vector<int16_t> playout(int limit_frames) {
        std::vector<int16_t> left;
        while (mixerstreamplaying() && (int)left.size() < limit_frames) {
            std::vector<int16_t> part = pullleft(1024);
            left.insert(left.end(), part.begin(), part.end());
            audiopump();
        }
        return left;
    }
};

int crossings(const std::vector<int16_t>& s, size_t from, size_t count) {
    int n = 0;
    for (size_t i = from + 1; i < from + count && i < s.size(); i++) n += (s[i - 1] < 0) != (s[i] < 0);
    return n;
}

TEST_F(MusicTest, StreamsFromTheGroupFileAtItsOwnPitchAndLength) {
    struct Case {
        int source_rate, channels, out_rate;
        double seconds;
    } cases[] = {{22050, 1, 22050, 2.0}, {44100, 2, 22050, 4.0}, {22050, 2, 48000, 1.0}};
    music_loop = false; // a single pass, to measure its length
    for (const Case& c : cases) {
        group({{"WAVES.KWV", makebank({})},
               {"neatsong.ogg", makeogg(c.source_rate, c.channels, c.seconds, 440)}});
        soundinit(1, c.out_rate);
        musicopen("neatsong.ogg");
        musicplay();
        ASSERT_TRUE(music_playing);
        std::vector<int16_t> left = playout(c.out_rate * 10);
        EXPECT_FALSE(mixerstreamplaying()) << c.source_rate << " Hz: the stream ends by itself";
        EXPECT_NEAR((double)left.size(), c.seconds * c.out_rate, 1024 + c.out_rate * 0.02) << c.source_rate;
        // 440 Hz: 880 sign changes a second, away from the ends.
        EXPECT_NEAR(crossings(left, (size_t)c.out_rate / 10, (size_t)c.out_rate / 2), 440, 4)
            << c.source_rate;
        int16_t peak = 0;
        for (int16_t v : left) peak = std::max<int16_t>(peak, v);
        EXPECT_NEAR(peak, 0.5 * 32767 * MUSIC_GAIN, 0.1 * 32767 * MUSIC_GAIN) << c.source_rate;
        musicplay();
        EXPECT_FALSE(mixerstreamplaying()) << "played once";
        soundshutdown();
        grpshutdown();
    }
    music_loop = true;
}

// The piece starts over at its end without a gap: a 1 s tone keeps its pitch across the seams.
TEST_F(MusicTest, TheMusicLoopsBackToItsStart) {
    group({{"neatsong.ogg", makeogg(22050, 1, 1.0, 440)}});
    soundinit(1, 22050);
    musicopen("neatsong.ogg");
    musicplay();
    std::vector<int16_t> left = playout(22050 * 4);
    EXPECT_TRUE(mixerstreamplaying());
    ASSERT_GE(left.size(), (size_t)22050 * 4);
    // Each second of the output holds the tone: 880 sign changes.
    for (size_t second = 0; second < 4; second++)
        EXPECT_NEAR(crossings(left, second * 22050, 22050), 880, 12) << "second " << second;
}

// Handles are given out from the top down: with every other one taken, the music gets handle 0.
TEST_F(MusicTest, PlaysFromTheLastFreeHandle) {
    group({{"neatsong.ogg", makeogg(22050, 1, 1.0, 440)}, {"other.dat", Bytes(16, 7)}});
    soundinit(1, 22050);
    std::vector<int> taken;
    for (int i = 0; i < HANDLE_LIMIT - 1; i++) taken.push_back(fileopen("other.dat", 0));
    ASSERT_GE(taken.back(), 1);
    musicopen("neatsong.ogg");
    musicplay();
    EXPECT_TRUE(music_playing);
    EXPECT_NEAR(crossings(playout(22050), 0, 22050), 880, 12);
    musicclose();
    for (int h : taken) fileclose(h);
}

// A stream longer than the ring keeps flowing, across its loop, when only the platform's event
// pump runs.
TEST_F(MusicTest, TheEventPumpKeepsALongStreamFed) {
    group({{"neatsong.ogg", makeogg(44100, 2, 6.0, 440)}});
    ASSERT_EQ(platformstart(), 0);
    soundinit(1, 44100);
    musicopen("neatsong.ogg");
    musicplay();
    std::vector<int16_t> left;
    while (mixerstreamplaying() && left.size() < 44100 * 10) {
        std::vector<int16_t> part = pullleft(2048);
        left.insert(left.end(), part.begin(), part.end());
        pumpevents();
    }
    // The 6 s piece loops, so the stream is still going when the 10 s are taken.
    EXPECT_TRUE(mixerstreamplaying());
    EXPECT_GE(left.size(), (size_t)44100 * 10);
    size_t silent = 0;
    for (size_t i = 44100; i + 44100 < left.size(); i++) silent += left[i] == 0 && left[i - 1] == 0;
    EXPECT_LT(silent, 100u) << "no gaps while the decoder is pumped";
    soundshutdown();
    platformshutdown();
}

TEST_F(MusicTest, StopThenPlayStartsAgainFromTheBeginning) {
    group({{"neatsong.ogg", makeogg(22050, 1, 1.0, 440)}});
    soundinit(1, 22050);
    musicopen("neatsong.ogg");
    musicplay();
    std::vector<int16_t> first = pullleft(4000);
    musicstop();
    EXPECT_FALSE(music_playing);
    EXPECT_FALSE(mixerstreamplaying());
    EXPECT_EQ(pullleft(100)[50], 0);
    musicplay();
    EXPECT_EQ(pullleft(4000), first);
}

TEST_F(MusicTest, DisabledMissingOrDamagedMusicIsLeftOut) {
    Bytes ogg = makeogg(22050, 1, 0.5, 440);
    Bytes damaged(ogg.begin(), ogg.begin() + 100);
    group({{"neatsong.ogg", ogg}, {"bad.ogg", damaged}, {"text.ogg", Bytes(5000, 'x')}});
    soundinit(0, 22050);
    musicopen("neatsong.ogg");
    musicplay();
    EXPECT_FALSE(music_playing) << "music is off in the configuration";
    soundshutdown();

    soundinit(1, 22050);
    for (const char* name : {"missing.ogg", "bad.ogg", "text.ogg"}) {
        sound_messages.clear();
        musicopen(name);
        musicplay();
        EXPECT_FALSE(music_playing) << name;
        EXPECT_EQ(sound_messages.size(), 1u) << name;
    }
    // A failed open gave its handle back: all 64 are still there for the real stream.
    musicopen("neatsong.ogg");
    musicplay();
    EXPECT_TRUE(music_playing);
}

} // namespace
