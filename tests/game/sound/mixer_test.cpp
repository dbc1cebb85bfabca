// The mixer's output for known inputs, read through the in-memory audio form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "game/sound/mixer.h"
#include "platform/audio.h"
#include "tests/game/sound/soundfixture.h"

namespace {

// Known 8-bit waves are started on the mixer and the frames it delivers are compared with values
// worked out by hand. KOLTA_HEADLESS has to be set before mixeropen, so that the output goes to
// memory, where pull fetches it; mixing moves on only as frames are pulled. What is pulled lags
// the mixing by MIXER_LOOKAHEAD frames, so tests either discard that many first, directly or
// through listen, or examine them on purpose. Handles from mixerplay are then used to check
// whether a sound is still running and where it is.
struct MixerTest : ::testing::Test {
    void SetUp() override { setenv("KOLTA_HEADLESS", "1", 1); }
    void TearDown() override { mixerclose(); }
    // A failed ASSERT leaves only this helper; the test that called it carries on.
    void open(int rate) { ASSERT_EQ(mixeropen(rate), 0); }
};

// The result points into the vector's own buffer, so the vector must stay alive and unchanged for
// as long as the wave is read. Do not pass a temporary.
MixWave wave(const std::vector<uint8_t>& data, int32_t loop_start = 0, int32_t loop_end = 0) {
    return {data.data(), (int32_t)data.size(), loop_start, loop_end};
}

TEST_F(MixerTest, NaturalRatePlaysEverySampleOnceOnBothChannels) {
    open(WAVE_RATE);
    std::vector<uint8_t> data = {128, 255, 0, 1, 200, 64, 129, 127};
    int h = mixerplay(wave(data), WAVE_RATE, MIXER_VOLUME_MAX);
    ASSERT_GE(h, 0);
    // The first MIXER_LOOKAHEAD frames come from before the sound, so they are thrown away to line
    // out[0] up with data[0].
    pull(MIXER_LOOKAHEAD);
    std::vector<int16_t> out = pull(12);
    for (size_t i = 0; i < data.size(); i++) {
        EXPECT_EQ(out[i * 2], full(data[i])) << i;
        EXPECT_EQ(out[i * 2 + 1], full(data[i])) << i;
    }
    for (size_t i = data.size(); i < 12; i++) EXPECT_EQ(out[i * 2], 0);
    EXPECT_FALSE(mixerplaying(h));
}

// A wave of n samples at a frequency lasts n * rate / frequency output frames.
TEST_F(MixerTest, DurationFollowsFrequencyAndOutputRate) {
    struct Case {
        int rate, frequency, frames;
    } cases[] = {
        {11025, 11025, 1000}, {22050, 11025, 2000}, {44100, 11025, 4000}, {48000, 11025, 4354},
        {11025, 22050, 500},  {44100, 5512, 8001},  {8000, 11025, 726},
    };
    std::vector<uint8_t> data = level(1000, 200);
    for (const Case& c : cases) {
        // The mixer is opened again without a close in between, so mixeropen has to accept that
        // and take over the new rate.
        open(c.rate);
        int h = mixerplay(wave(data), c.frequency, MIXER_VOLUME_MAX);
        // The 20 extra frames leave room for silence after the wave. The count below stops at the
        // first zero, which works because the level 200 never gives a zero itself. For example,
        // 1000 * 48000 / 11025 = 4353.7, heard as 4354 frames.
        std::vector<int16_t> left = listen(c.frames + 20);
        int sounding = 0;
        while (sounding < (int)left.size() && left[(size_t)sounding] != 0) sounding++;
        EXPECT_NEAR(sounding, c.frames, 1) << c.rate << " Hz output, " << c.frequency << " Hz wave";
        EXPECT_FALSE(mixerplaying(h));
    }
}

TEST_F(MixerTest, ResamplingInterpolatesBetweenSamples) {
    open(44100);
    // At 44100 Hz each sample spans four output frames. Frame 6 lies halfway between 160 and 96,
    // that is between 4096 and -4096, so it is 0. The fifth sample gives the last four frames
    // something to interpolate towards.
    std::vector<uint8_t> data = {128, 160, 96, 128, 128};
    mixerplay(wave(data), WAVE_RATE, MIXER_VOLUME_MAX);
    std::vector<int16_t> left = listen(16);
    for (int i = 0; i < 16; i++) {
        int k = i / 4;
        double t = (i % 4) / 4.0;
        double want = full(data[(size_t)k]) + (full(data[(size_t)k + 1]) - full(data[(size_t)k])) * t;
        EXPECT_NEAR(left[(size_t)i], want, 1) << i;
    }
}

TEST_F(MixerTest, LoopRepeatsItsSpanUntilStopped) {
    open(WAVE_RATE);
    std::vector<uint8_t> data = ramp(10, 130); // 130 .. 139
    // The loop covers indices 4 to 6, as its end is exclusive: 130 to 133 play once, then 134,
    // 135, 136 repeat, and the last three samples are never reached.
    int h = mixerplay(wave(data, 4, 7), WAVE_RATE, MIXER_VOLUME_MAX);
    std::vector<int16_t> left = listen(4 + 3 * 50);
    for (int i = 0; i < 4; i++) EXPECT_EQ(left[(size_t)i], full(data[(size_t)i]));
    for (int i = 4; i < (int)left.size(); i++)
        EXPECT_EQ(left[(size_t)i], full(data[(size_t)(4 + (i - 4) % 3)])) << i;
    EXPECT_TRUE(mixerplaying(h));
    EXPECT_GE(mixerposition(h), 4);
    EXPECT_LT(mixerposition(h), 7);
    mixerstop(h);
    EXPECT_FALSE(mixerplaying(h));
}

TEST_F(MixerTest, VolumeScalesLinearlyAndIsClamped) {
    open(WAVE_RATE);
    std::vector<uint8_t> data = level(4, 228); // +12800 at full volume
    struct Case {
        // The level is 12800 * volume / 255, so 128 gives 6425. Values below 0 count as 0 and
        // values above 255 as 255.
        int volume;
        int want;
    } cases[] = {{255, 12800}, {128, 6425}, {64, 3213}, {1, 50}, {0, 0}, {-5, 0}, {1984, 12800}};
    for (const Case& c : cases) {
        mixerplay(wave(data), WAVE_RATE, c.volume);
        EXPECT_NEAR(listen(4)[0], c.want, 1) << "volume " << c.volume;
        pull(8);
    }
}

TEST_F(MixerTest, LoudSumsStayUnderTheCeilingWithoutWrappingAndRecover) {
    open(22050);
    std::vector<uint8_t> loud = level(2000, 255);
    // Each sound contributes 127 * 128 = 16256, so 16 of them add up to 260096, far beyond what 16
    // bits can hold.
    for (int i = 0; i < MIXER_CHANNELS; i++) ASSERT_GE(mixerplay(wave(loud), WAVE_RATE, 255), 0);
    EXPECT_LT(mixerplay(wave(loud), WAVE_RATE, 255), 0) << "a 17th sound finds no channel";
    std::vector<int16_t> left = listen(4000);
    for (size_t i = 0; i < 3990; i++) {
        ASSERT_LE(left[i], MIXER_CEILING) << i;
        ASSERT_GT(left[i], MIXER_CEILING * 9 / 10) << "sum wrapped or collapsed at " << i;
    }
    // Loud alternating sums: each output keeps the sign of its input and stays inside the ceiling.
    pull(2000);
    // Values 1 and 255 lie equally far from the midpoint 128. Played at the output rate, each
    // sample becomes exactly one frame, so no interpolation softens the jumps between the signs.
    std::vector<uint8_t> square;
    for (int i = 0; i < 400; i++) square.push_back(i % 2 ? 255 : 1);
    for (int i = 0; i < MIXER_CHANNELS; i++) mixerplay(wave(square), 22050, 255);
    left = listen(400);
    for (int i = 2; i < 398; i += 2) {
        EXPECT_LT(left[(size_t)i], -MIXER_CEILING * 2 / 3) << i;
        EXPECT_GE(left[(size_t)i], -MIXER_CEILING) << i;
        EXPECT_GT(left[(size_t)i + 1], MIXER_CEILING * 2 / 3) << i;
        EXPECT_LE(left[(size_t)i + 1], MIXER_CEILING) << i;
    }
    // After a second of quiet a single sound is back at exactly its own level.
    pull(22050);
    std::vector<uint8_t> soft = level(100, 192);
    mixerplay(wave(soft), WAVE_RATE, 255);
    // Exact equality means the limiter has let go completely; a gain still slightly below one
    // would fail here.
    EXPECT_EQ(listen(10)[5], full(192));
}

// A sound already playing is turned down over the look-ahead before a loud burst joins it, in
// small steps rather than one jump.
TEST_F(MixerTest, TheLimiterRampsDownBeforeAPeakArrives) {
    open(44100);
    std::vector<uint8_t> steady = level(20000, 228), burst = level(2000, 255);
    mixerplay(wave(steady), WAVE_RATE, 255);
    std::vector<int16_t> before = listen(1000);
    EXPECT_EQ(before.back(), full(228));
    // The loop starts at 1 because the steady sound already holds one channel.
    for (int i = 1; i < MIXER_CHANNELS; i++) mixerplay(wave(burst), WAVE_RATE, 255);
    // listen would discard the very frames under test: those before the burst is heard, in which
    // only the steady sound is audible.
    std::vector<int16_t> onset = pullleft(MIXER_LOOKAHEAD + 200);
    EXPECT_LT(onset[MIXER_LOOKAHEAD - 1], full(228) / 2) << "already well down when the burst arrives";
    for (int i = 1; i < MIXER_LOOKAHEAD; i++) {
        EXPECT_LE(onset[(size_t)i], onset[(size_t)i - 1]) << i;
        // One step may be at most an eighth of the level, 12800 / 8 = 1600, so that the change in
        // gain makes no click.
        EXPECT_LT(onset[(size_t)i - 1] - onset[(size_t)i], full(228) / 8) << i;
    }
    for (int16_t v : onset) EXPECT_LE(v, MIXER_CEILING);
}

TEST_F(MixerTest, StoppingFadesInsteadOfCutting) {
    open(44100);
    std::vector<uint8_t> data = level(1000, 228);
    // The loop spans the whole wave, so the sound cannot end by itself and the fall in level comes
    // from mixerstop alone.
    int h = mixerplay(wave(data, 0, 1000), WAVE_RATE, 255);
    pull(100);
    mixerstop(h);
    std::vector<int16_t> left = pullleft(400);
    EXPECT_EQ(left[0], full(228));
    for (size_t i = 1; i < left.size(); i++) EXPECT_LE(left[i], left[i - 1]);
    EXPECT_EQ(left.back(), 0);
    // The channel was free at once for the next sound.
    for (int i = 0; i < MIXER_CHANNELS; i++) EXPECT_GE(mixerplay(wave(data), WAVE_RATE, 255), 0);
}

TEST_F(MixerTest, EndedHandleNeverNamesALaterSound) {
    open(WAVE_RATE);
    std::vector<uint8_t> brief = level(5, 200), longer = level(500, 200);
    int old = mixerplay(wave(brief), WAVE_RATE, 255);
    pull(10);
    int fresh = mixerplay(wave(longer), WAVE_RATE, 255); // takes the same channel
    pull(50);
    // A handle whose sound has ended reads as not playing and at position 0, and stopping it must
    // leave the new sound on that channel alone.
    EXPECT_FALSE(mixerplaying(old));
    EXPECT_EQ(mixerposition(old), 0);
    mixerstop(old);
    EXPECT_TRUE(mixerplaying(fresh));
    // The position counts the frames mixed so far, not those already heard, so the look-ahead is
    // not subtracted.
    EXPECT_EQ(mixerposition(fresh), 50);
}

TEST_F(MixerTest, StreamIsResampledWaitsOnUnderrunAndEndsWhenDrained) {
    open(22050);
    // The stream has half the output rate, so each of its frames covers two output frames and
    // steps of 100 become steps of 50. The right channel is the negative of the left, which would
    // expose swapped channels.
    mixerstreamstart(11025, 1.0f);
    std::vector<int16_t> frames;
    for (int i = 0; i < 100; i++) frames.push_back((int16_t)(100 * i)), frames.push_back((int16_t)(-100 * i));
    mixerstreamwrite(frames.data(), 100);
    pull(MIXER_LOOKAHEAD);
    std::vector<int16_t> out = pull(150);
    for (int i = 0; i < 150; i++) {
        EXPECT_NEAR(out[(size_t)i * 2], 50 * i, 1) << i;
        EXPECT_NEAR(out[(size_t)i * 2 + 1], -50 * i, 1) << i;
    }
    // The ring runs dry: silence, and the stream still plays.
    out = pull(200);
    // The 100 stream frames last 200 output frames. Index 300 is the left value of frame 150 in
    // this pull, frame 300 of the stream, well after the data ran out.
    EXPECT_EQ(out[300], 0);
    EXPECT_TRUE(mixerstreamplaying());
    // Running dry does not finish a stream, since more data may follow. Only after mixerstreamend
    // does an empty ring end it, and then the whole ring is free again.
    mixerstreamend();
    pull(100);
    EXPECT_FALSE(mixerstreamplaying());
    EXPECT_EQ(mixerstreamspace(), STREAM_RING_FRAMES);
}

TEST_F(MixerTest, NothingPlaysWhileClosed) {
    std::vector<uint8_t> data = level(10, 200);
    EXPECT_LT(mixerplay(wave(data), WAVE_RATE, 255), 0);
    open(WAVE_RATE);
    EXPECT_LT(mixerplay(MixWave{nullptr, 10, 0, 0}, WAVE_RATE, 255), 0);
    EXPECT_LT(mixerplay(wave(data), 0, 255), 0);
}

} // namespace
