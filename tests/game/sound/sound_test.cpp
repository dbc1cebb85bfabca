// The game-facing sound calls over the in-memory audio form, and running on without a device.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/resource/file.h"
#include "game/sound/mixer.h"
#include "game/sound/music.h"
#include "game/sound/sound.h"
#include "game/sound/soundbank.h"
#include "tests/game/sound/soundfixture.h"

namespace {

// Sounds are started by name through the game-facing calls and then checked in the pulled output,
// in the voice_slots table of mixer handles and in the captured messages. A test registers its
// group file first, because soundinit loads the bank from it, and only then starts playing.
// Shutdown releases the sound layer before the group file. The tests on replacing sounds rely on
// mixing advancing only when frames are pulled, which lets them set exactly how far along each
// slot is.
struct SoundTest : ::testing::Test {
    void SetUp() override {
        setenv("KOLTA_HEADLESS", "1", 1);
        catchmessages();
    }
    void TearDown() override {
        soundshutdown();
        grpshutdown();
    }
    // Registers a group file holding the bank.
    void bank(const std::vector<TestWave>& w) {
        std::string path = writefile(tempdir(), "stuff.dat", makegroup({{"WAVES.KWV", makebank(w)}}));
        // soundinit reads WAVES.KWV through this registration, so the call has to come before it.
        ASSERT_GE(grpinit(path.c_str()), 0);
    }
};

TEST_F(SoundTest, StartUpReportsTheLayerInUseAndLoadsTheBankFromTheGroup) {
    bank({{"a.wav", level(10, 200)}, {"b.wav", level(10, 100)}, {"c.wav", level(10, 50)}});
    soundinit(0, 22050);
    ASSERT_TRUE(sound_ready);
    std::vector<std::string> want = {"Initialising sound mixer...\n",
                                     "Mixer version: 1.00\n",
                                     "Output layer: in-memory output\n",
                                     "Samplerate: 22050 hz\n",
                                     "... Success\n",
                                     "Using mixer \"memory\" output driver\n",
                                     "Loaded 3 waves\n"};
    // The whole list is compared, so an extra, missing or reordered message fails as well.
    EXPECT_EQ(sound_messages, want);
    sound_messages.clear();
    soundinit(0, 44100);
    EXPECT_TRUE(sound_messages.empty()) << "a second start does nothing";
    // The rate from the first start stays in force, as the second call is ignored while the layer
    // is running.
    EXPECT_EQ(mixerrate(), 22050);
}

TEST_F(SoundTest, RateIsClampedAndAMissingBankMeansNoSounds) {
    struct Case {
        int asked, used;
    } cases[] = {{0, 6000}, {5999, 6000}, {11025, 11025}, {48000, 48000}, {96000, 48000}};
    for (const Case& c : cases) {
        soundinit(0, c.asked);
        EXPECT_EQ(mixerrate(), c.used) << c.asked;
        EXPECT_EQ(wave_count, 0);
        // Without this shutdown the next soundinit would be ignored and the mixer would keep the
        // rate of the previous case.
        soundshutdown();
    }
}

// At pitch 4096 a wave plays at 11025 Hz; other pitches scale that, rounded toward zero.
TEST_F(SoundTest, PitchSetsThePlaybackRate) {
    bank({{"tone.wav", level(4096, 200)}});
    soundinit(0, WAVE_RATE);
    struct Case {
        // Pitch 4032 gives 11025 * 4032 / 4096 = 10852.7, cut to 10852 Hz, and 4096 * 11025 /
        // 10852 = 4161.3, which sounds for 4162 frames.
        int pitch, frames;
    } cases[] = {{4096, 4096}, {8192, 2048}, {2048, 8192}, {4032, 4162}, {4159, 4035}};
    for (const Case& c : cases) {
        soundplay("TONE.WAV", c.pitch, 255, 1000, -1000, 0);
        std::vector<int16_t> left = listen(c.frames + 10);
        int sounding = 0;
        while (sounding < (int)left.size() && left[(size_t)sounding] != 0) sounding++;
        EXPECT_NEAR(sounding, c.frames, 1) << "pitch " << c.pitch;
        EXPECT_EQ(left[0], full(200)) << "position does not change the level";
    }
}

TEST_F(SoundTest, FlatVolumeIsHalfTheProductAndUnknownNamesAreSilent) {
    bank({{"beep.wav", level(100, 228)}});
    soundinit(0, WAVE_RATE);
    // 10 * 10 / 2 = 50, and 12800 * 50 / 255 comes to about 2509.
    soundplayflat("beep.wav", 4096, 10, 10); // volume 50
    EXPECT_NEAR(listen(1)[0], full(228) * 50 / 255, 1);
    // The wave lasts 100 frames, so this lets it run out and keeps it from adding to the next
    // measurement.
    pull(200);
    // 63 * 63 / 2 = 1984, which the mixer clamps to 255.
    soundplayflat("beep.wav", 4096, 63, 63); // the chat sound: above the range, full volume
    EXPECT_EQ(listen(1)[0], full(228));
    pull(200);
    soundplay("nosuch.wav", 4096, 255, 0, 0, 0);
    soundplay(nullptr, 4096, 255, 0, 0, 0);
    EXPECT_EQ(listen(1)[0], 0);
}

TEST_F(SoundTest, SeventeenthSoundReplacesTheFurthestAlongOfSlotsOneToFifteen) {
    bank({{"long.wav", level(20000, 200)}, {"short.wav", level(5, 200)}});
    soundinit(0, WAVE_RATE);
    // Slot s starts 10 * (16 - s) frames before the end: slot 0 is furthest along, then 1.
    for (int s = 0; s < VOICE_SLOTS; s++) {
        soundplay("long.wav", 4096, 255, 0, 0, 0);
        // After the loop slot 0 has advanced 160 frames, slot 1 150 and slot 15 only 10. None is
        // near its 20000 samples, so no slot is free.
        pull(10);
    }
    int before[VOICE_SLOTS];
    std::copy(voice_slots, voice_slots + VOICE_SLOTS, before);
    soundplay("long.wav", 4096, 255, 0, 0, 0);
    for (int s = 0; s < VOICE_SLOTS; s++) {
        // Slot 0 is passed over although it is furthest along, so the choice falls on slot 1. The
        // other handles must be unchanged and still playing.
        if (s == 1) {
            EXPECT_NE(voice_slots[1], before[1]);
            EXPECT_FALSE(mixerplaying(before[1])) << "the replaced sound was stopped";
            EXPECT_TRUE(mixerplaying(voice_slots[1]));
        } else {
            EXPECT_EQ(voice_slots[s], before[s]) << s;
            EXPECT_TRUE(mixerplaying(voice_slots[s])) << s;
        }
    }
}

TEST_F(SoundTest, SlotZeroIsReplacedOnlyWhenNoOtherSoundHasMoved) {
    bank({{"long.wav", level(20000, 200)}});
    soundinit(0, WAVE_RATE);
    // Nothing is pulled between these calls, so all positions are still 0 and no slot from 1 to 15
    // stands out; the choice then falls back to slot 0.
    for (int s = 0; s < VOICE_SLOTS; s++) soundplay("long.wav", 4096, 255, 0, 0, 0);
    int first = voice_slots[0];
    soundplay("long.wav", 4096, 255, 0, 0, 0);
    EXPECT_NE(voice_slots[0], first);
    EXPECT_FALSE(mixerplaying(first));
}

TEST_F(SoundTest, AFinishedSlotIsReusedBeforeAnyIsReplaced) {
    bank({{"long.wav", level(20000, 200)}, {"short.wav", level(5, 200)}});
    soundinit(0, WAVE_RATE);
    for (int s = 0; s < VOICE_SLOTS; s++) soundplay(s == 7 ? "short.wav" : "long.wav", 4096, 255, 0, 0, 0);
    // 100 frames are plenty for the 5-sample wave in slot 7 to end, while the long ones play on.
    pull(100);
    int before[VOICE_SLOTS];
    std::copy(voice_slots, voice_slots + VOICE_SLOTS, before);
    soundplay("long.wav", 4096, 255, 0, 0, 0);
    for (int s = 0; s < VOICE_SLOTS; s++) {
        // The handle must differ in slot 7 and nowhere else.
        EXPECT_EQ(voice_slots[s] != before[s], s == 7) << s;
        EXPECT_TRUE(mixerplaying(voice_slots[s])) << s;
    }
}

TEST_F(SoundTest, WithoutAnAudioDeviceTheGameRunsOnSilently) {
    // With the in-memory form switched off, soundinit tries a real device, and the unknown SDL
    // driver name makes that fail on any machine. Both variables have to be changed before
    // soundinit.
    unsetenv("KOLTA_HEADLESS");
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    bank({{"a.wav", level(10, 200)}});
    soundinit(1, 22050);
    // Environment variables outlive the test, so the bad driver name is removed before it can
    // reach later ones.
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(sound_ready);
    EXPECT_TRUE(saidsomething("... Failure: Error initializing output device"));
    EXPECT_TRUE(saidsomething("Using mixer \"No Sound\" output driver"));
    // The bank is loaded whether or not there is a device.
    EXPECT_TRUE(saidsomething("Loaded 1 waves"));
    soundplay("a.wav", 4096, 255, 0, 0, 0);
    soundplayflat("a.wav", 4096, 1, 1);
    musicopen("neatsong.ogg");
    musicplay();
    EXPECT_FALSE(music_playing);
    musicstop();
    // -1 marks a slot without a sound, so the play calls above must not have stored anything.
    for (int s = 0; s < VOICE_SLOTS; s++) EXPECT_EQ(voice_slots[s], -1);
}

} // namespace
