// The generated game data through the sound layer: every wave the game plays by name is in the
// bank and plays without overloading the mix, and the music decodes from inside "stuff.dat".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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

double rms(const std::vector<int16_t>& s, size_t from = 0, size_t count = SIZE_MAX) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = from; i < s.size() && i - from < count; i++, n++) sum += (double)s[i] * s[i];
    return n ? std::sqrt(sum / (double)n) : 0;
}

double dbfs(double level) {
    return 20 * std::log10(std::max(level, 1.0) / 32768);
}

// The loudest tenth of a second of a signal at 22050 Hz, as an RMS level.
double loudest(const std::vector<int16_t>& s) {
    double best = 0;
    for (size_t i = 0; i + 2205 <= s.size() || i == 0; i += 441) best = std::max(best, rms(s, i, 2205));
    return best;
}

// One effect played alone at full volume, from its start to past its end.
std::vector<int16_t> playalone(const char* name, const MixWave& s) {
    soundplay(name, PITCH_NORMAL, 256, 0, 0, 0);
    std::vector<int16_t> left = listen(s.length * 2 + 64);
    pull(256);
    return left;
}

TEST_F(ContentTest, EveryGameWaveIsInTheBankAndPeaksNearMinusSixDecibels) {
    EXPECT_FALSE(saidsomething("WAVES.KWV:")) << "the generated bank loads without complaint";
    for (const char* name : GAME_WAVES) {
        int w = wavefind(name);
        ASSERT_GE(w, 0) << name;
        const MixWave& s = waves[w].sample;
        ASSERT_NE(s.data, nullptr) << name;
        EXPECT_LT(s.length, WAVE_RATE * 4) << name << ": effects are short";
        std::vector<int16_t> left = playalone(name, s);
        int peak = 0;
        for (int16_t v : left) peak = std::max(peak, std::abs((int)v));
        EXPECT_GT(dbfs(peak), -8.0) << name << " is too quiet";
        EXPECT_LT(dbfs(peak), -5.0) << name << " leaves too little headroom";
        EXPECT_GT(rms(left), 400) << name << " is too quiet";
        // Edges: starting and ending near silence, so that cuts make no click.
        EXPECT_LT(std::abs(full(s.data[0])), 2048) << name << " starts with a jump";
        if (!s.loop_end) {
            EXPECT_LT(std::abs(full(s.data[s.length - 1])), 2048) << name << " ends with a jump";
        }
    }
}

TEST_F(ContentTest, MusicStreamsFromTheGroupAndSitsUnderTheEffects) {
    std::vector<double> levels;
    for (const char* name : GAME_WAVES) {
        const int w = wavefind(name);
        ASSERT_GE(w, 0) << name;
        levels.push_back(loudest(playalone(name, waves[w].sample)));
    }
    musicopen("neatsong.ogg");
    musicplay();
    ASSERT_TRUE(music_playing);
    std::vector<int16_t> left;
    for (int i = 0; i < 120 && mixerstreamplaying(); i++) {
        std::vector<int16_t> part = pullleft(22050 / 4);
        left.insert(left.end(), part.begin(), part.end());
        audiopump();
    }
    EXPECT_GT(rms(left), 300) << "music is audible";
    int peak = 0;
    for (int16_t v : left) peak = std::max(peak, std::abs((int)v));
    EXPECT_LT(dbfs(peak), -8.0) << "music alone leaves headroom for the effects";
    // Its loudest moments stay well under a typical effect's, so effects remain clear over it.
    std::sort(levels.begin(), levels.end());
    const double typical = levels[levels.size() / 2];
    EXPECT_LT(dbfs(loudest(left)), dbfs(typical) - 6.0);
    EXPECT_LT(dbfs(rms(left)), dbfs(typical) - 9.0);
}

} // namespace
