// The generated game data through the sound layer: every wave the game plays by name is in the
// bank and plays without overloading the mix, and the music decodes from inside "stuff.dat".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/resource/file.h"
#include "game/sound/mixer.h"
#include "game/sound/music.h"
#include "game/sound/sound.h"
#include "game/sound/soundbank.h"
#include "platform/audio.h"
#include "tests/game/sound/soundfixture.h"

namespace {

const char* const GAME_WAVES[] = {
    "zipguns.wav", "slime.wav", "ouch.wav",     "water.wav",    "switch.wav",  "hello.wav",    "splash.wav",
    "shoot.wav",   "hurt.wav",  "mondie.wav",   "blowup.wav",   "shoot2.wav",  "shoot3.wav",   "shoot4.wav",
    "death.wav",   "doh.wav",   "getstuff.wav", "monshoot.wav", "bouncy.wav",  "niceshot.wav", "bullseye.wav",
    "iseeyou.wav", "warp.wav",  "updowndr.wav", "opendoor.wav", "closdoor.wav"};

struct ContentTest : ::testing::Test {
    void SetUp() override {
        setenv("KOLTA_HEADLESS", "1", 1);
        catchmessages();
        ASSERT_GE(grpinit(KOLTA_DATA_DIR "/stuff.dat"), 0);
        soundinit(1, 22050);
        ASSERT_TRUE(sound_ready);
    }
    void TearDown() override {
        soundshutdown();
        grpshutdown();
    }
};

double rms(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t v : s) sum += (double)v * v;
    return s.empty() ? 0 : std::sqrt(sum / (double)s.size());
}

TEST_F(ContentTest, EveryGameWaveIsInTheBankAndPlaysAtAHealthyLevel) {
    EXPECT_FALSE(saidsomething("WAVES.KWV:")) << "the generated bank loads without complaint";
    for (const char* name : GAME_WAVES) {
        int w = wavefind(name);
        ASSERT_GE(w, 0) << name;
        const MixWave& s = waves[w].sample;
        ASSERT_NE(s.data, nullptr) << name;
        EXPECT_LT(s.length, WAVE_RATE * 4) << name << ": effects are short";
        soundplay(name, PITCH_NORMAL, 256, 0, 0, 0);
        std::vector<int16_t> left = pullleft(s.length * 2 + 64);
        int peak = 0;
        for (int16_t v : left) peak = std::max(peak, std::abs((int)v));
        EXPECT_GT(peak, 6000) << name << " is too quiet";
        EXPECT_GT(rms(left), 800) << name << " is too quiet";
        // Edges: starting and ending near silence, so that cuts make no click.
        EXPECT_LT(std::abs(full(s.data[0])), 4096) << name << " starts with a jump";
        if (!s.loop_end) {
            EXPECT_LT(std::abs(full(s.data[s.length - 1])), 4096) << name << " ends with a jump";
        }
        pull(256);
    }
}

TEST_F(ContentTest, MusicStreamsFromTheGroupAndSitsUnderTheEffects) {
    musicopen("neatsong.ogg");
    musicplay();
    ASSERT_TRUE(music_playing);
    std::vector<int16_t> left;
    for (int i = 0; i < 60 && mixerstreamplaying(); i++) {
        std::vector<int16_t> part = pullleft(22050 / 4);
        left.insert(left.end(), part.begin(), part.end());
        audiopump();
    }
    EXPECT_GT(rms(left), 500) << "music is audible";
    int peak = 0;
    for (int16_t v : left) peak = std::max(peak, std::abs((int)v));
    EXPECT_LT(peak, 32000) << "music alone leaves headroom for the effects";
}

} // namespace
