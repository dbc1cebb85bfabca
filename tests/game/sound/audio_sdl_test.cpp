// The SDL audio output: the dummy driver runs the callback on its own thread and honours the
// lock; the disk driver writes exactly what the mixer made.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "engine/resource/file.h"
#include "game/sound/mixer.h"
#include "game/sound/music.h"
#include "game/sound/sound.h"
#include "platform/audio.h"
#include "tests/game/sound/soundfixture.h"

namespace {

// Runs the audio output against SDL's dummy and disk drivers, first with a bare counting callback,
// then through the mixer and finally through the game's sound and music calls. The callback runs
// on SDL's thread while the test watches from its own, so this counter is atomic and progress is
// awaited by polling. Each test picks its driver through the environment before opening the
// device, since SDL reads the choice when audio starts.
std::atomic<int> frames_asked{0};

// A frame is two 16-bit samples, left and right, hence the factor of 2; the buffer is filled with
// silence.
void countframes(void*, int16_t* out, int frames) {
    std::memset(out, 0, sizeof(int16_t) * 2 * (size_t)frames);
    frames_asked += frames;
}

bool waitfor(const std::function<bool()>& done) {
    // Polls every 10 ms for about three seconds at most, so a stalled device gives a failed check
    // and not a hang.
    for (int i = 0; i < 300 && !done(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

struct SdlAudioTest : ::testing::Test {
    void SetUp() override { unsetenv("KOLTA_HEADLESS"); }
    void TearDown() override {
        // This also runs after a failed assertion, so a device left open can't leak into the next
        // test. Tests that close things themselves reach these calls a second time.
        mixerclose();
        audioclose();
    }
};

TEST_F(SdlAudioTest, DummyDriverPullsFramesOutsideTheLock) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    frames_asked = 0;
    ASSERT_EQ(audioopen(22050, countframes, nullptr), 0) << audioerror();
    EXPECT_STREQ(audiodriver(), "dummy");
    EXPECT_EQ(audiorate(), 22050);
    EXPECT_EQ(std::strncmp(audioversion(), "SDL 2.", 6), 0);
    ASSERT_TRUE(waitfor([] { return frames_asked > 2205; }));
    audiolock();
    // Read after taking the lock, so no callback can still be adding to the count. The 100 ms
    // pause would otherwise bring about 2205 more frames.
    int held = frames_asked;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(frames_asked, held) << "the callback ran while the lock was held";
    audiounlock();
    EXPECT_TRUE(waitfor([&] { return frames_asked > held; }));
    audioclose();
    held = frames_asked;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(frames_asked, held);
    EXPECT_STREQ(audiodriver(), "");
}

TEST_F(SdlAudioTest, DiskDriverWritesTheMixedWave) {
    std::string out = tempdir() + "/out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    ASSERT_EQ(mixeropen(WAVE_RATE), 0) << audioerror();
    std::vector<uint8_t> data;
    // The values run from 129 to 248, all above 128, the silent level of unsigned 8-bit sound, so
    // no sample can be mistaken for the silence around the wave.
    for (int i = 0; i < 300; i++) data.push_back((uint8_t)(129 + (i * 7) % 120));
    int h = mixerplay({data.data(), (int32_t)data.size(), 0, 0}, WAVE_RATE, 255);
    ASSERT_TRUE(waitfor([&] { return !mixerplaying(h); }));
    // The mixer being done with the voice doesn't mean its last buffer has been written, so the
    // driver gets a little longer before closing.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    mixerclose();
    unsetenv("SDL_DISKAUDIOFILE");

    std::ifstream in(out, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> frames(bytes.size() / 2);
    std::memcpy(frames.data(), bytes.data(), frames.size() * 2);
    // The device writes silence before the wave begins. The index counts single samples, and as
    // both channels start together it stops on a left one.
    size_t start = 0;
    while (start < frames.size() && frames[start] == 0) start++;
    ASSERT_LE(start + 2 * data.size(), frames.size()) << "the wave did not reach the file";
    for (size_t i = 0; i < data.size(); i++) {
        ASSERT_EQ(frames[start + 2 * i], full(data[i])) << i;
        ASSERT_EQ(frames[start + 2 * i + 1], full(data[i])) << i;
    }
    EXPECT_EQ(frames[start + 2 * data.size()], 0);
}

// The game's calls from the main thread while SDL's thread mixes: the sounds and the music reach
// the device, and shutting down mid-stream is clean.
TEST_F(SdlAudioTest, EffectsAndMusicPlayAgainstTheAudioThread) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string dir = tempdir();
    std::string group = writefile(dir, "stuff.dat",
                                  makegroup({{"WAVES.KWV", makebank({{"a.wav", level(3000, 200)}})},
                                             {"neatsong.ogg", makeogg(44100, 2, 8.0, 440)}}));
    ASSERT_GE(grpinit(group.c_str()), 0);
    catchmessages();
    soundinit(1, 44100);
    ASSERT_TRUE(sound_ready);
    musicopen("neatsong.ogg");
    musicplay();
    ASSERT_TRUE(music_playing);
    int started = 0;
    for (int i = 0; i < 40; i++) {
        soundplay("a.wav", 4032 + i, 256, 0, 0, 0);
        // This adds up playing voices over all passes, so one sound may count many times; only
        // zero would mean nothing played.
        for (int s = 0; s < VOICE_SLOTS; s++) started += mixerplaying(voice_slots[s]);
        audiopump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(started, 0);
    EXPECT_LT(mixerstreamspace(), STREAM_RING_FRAMES) << "the decoder ran ahead of the device";
    EXPECT_TRUE(mixerstreamplaying());
    // Called with the stream still playing, and before the group file that holds the music is
    // closed.
    soundshutdown();
    EXPECT_FALSE(music_playing);
    grpshutdown();
}

} // namespace
