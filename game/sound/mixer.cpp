// The game's mixer: channel state changed by the main thread under audiolock, read by mixrender
// on the audio thread; the music ring is lock-free (one writer, one reader).
#include "game/sound/mixer.h"

#include "platform/audio.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace {

struct Voice {
    const uint8_t* data;
    int32_t length;
    int32_t loop_start;
    int32_t loop_end; // > loop_start when looping
    uint64_t pos;     // 32.32 fixed point, in samples
    uint64_t step;    // 32.32 samples per output frame
    int32_t volume;   // 0..255
    int32_t fade;     // tails only: frames of fade left
    bool active;
};

constexpr uint32_t RING_MASK = STREAM_RING_FRAMES - 1;
constexpr int BLOCK = 256;

Voice voices[MIXER_CHANNELS];
// A stopped sound fades out here over a few milliseconds, so that its channel is free at once.
Voice tails[MIXER_CHANNELS];
uint32_t generation[MIXER_CHANNELS];
int out_rate = 0;
int fade_frames = 1;

// The limiter. Each frame's target gain is what keeps it at the ceiling (1 when it fits). The
// lowest target of the last MIXER_LOOKAHEAD + 1 frames is held, eased back up by the release,
// and averaged over MIXER_LOOKAHEAD frames; the signal is delayed as long, so every frame meets
// a gain no higher than its own target, reached by a ramp rather than a step.
constexpr int HOLD_SLOTS = 64; // > MIXER_LOOKAHEAD + 1, a power of two
static_assert((MIXER_LOOKAHEAD & (MIXER_LOOKAHEAD - 1)) == 0 && HOLD_SLOTS > MIXER_LOOKAHEAD + 1);
struct Limiter {
    float delay_l[MIXER_LOOKAHEAD], delay_r[MIXER_LOOKAHEAD];
    float recent[MIXER_LOOKAHEAD]; // the eased gains being averaged
    uint32_t hold_frame[HOLD_SLOTS];
    float hold_gain[HOLD_SLOTS]; // rising targets from the oldest to the newest
    uint32_t hold_head, hold_tail;
    uint32_t frame;
    float eased;
    double sum;    // of recent[]
    int below;     // entries of recent[] under 1
    float release; // share of the way back to 1 per frame
};
Limiter limiter;

void limiterreset(int rate) {
    std::memset(&limiter, 0, sizeof limiter);
    for (float& g : limiter.recent) g = 1.0f;
    limiter.sum = MIXER_LOOKAHEAD;
    limiter.eased = 1.0f;
    limiter.hold_gain[0] = 1.0f, limiter.hold_frame[0] = UINT32_MAX, limiter.hold_tail = 1;
    limiter.release = 1.0f - std::exp(-1.0f / (0.06f * (float)rate));
}

// Nothing is being turned down and nothing recent needed it: the lowest held target is 1.
inline bool limiteridle() {
    const Limiter& m = limiter;
    return m.below == 0 && m.eased == 1.0f && m.hold_gain[m.hold_head & (HOLD_SLOTS - 1)] == 1.0f;
}

// What limit() does for a block of frames that all fit while the limiter is idle: the delay
// alone, with the state left as frame by frame would leave it.
void passthrough(const float* left, const float* right, int16_t* out, int frames) {
    Limiter& m = limiter;
    for (int f = 0; f < frames; f++) {
        const uint32_t k = (m.frame + (uint32_t)f) & (MIXER_LOOKAHEAD - 1);
        out[f * 2] = (int16_t)std::lrint(m.delay_l[k]);
        out[f * 2 + 1] = (int16_t)std::lrint(m.delay_r[k]);
        m.delay_l[k] = left[f], m.delay_r[k] = right[f];
    }
    m.frame += (uint32_t)frames;
    m.hold_head = 0, m.hold_tail = 1;
    m.hold_frame[0] = m.frame - 1;
    m.hold_gain[0] = 1.0f;
}

// One frame in, the frame MIXER_LOOKAHEAD earlier out, turned down as far as needed.
inline void limit(float l, float r, int16_t* out) {
    Limiter& m = limiter;
    const float peak = std::max(std::fabs(l), std::fabs(r));
    const float target = peak > (float)MIXER_CEILING ? (float)MIXER_CEILING / peak : 1.0f;
    const uint32_t n = m.frame++;
    while (m.hold_head != m.hold_tail && n - m.hold_frame[m.hold_head & (HOLD_SLOTS - 1)] > MIXER_LOOKAHEAD)
        m.hold_head++;
    while (m.hold_head != m.hold_tail && m.hold_gain[(m.hold_tail - 1) & (HOLD_SLOTS - 1)] >= target)
        m.hold_tail--;
    m.hold_frame[m.hold_tail & (HOLD_SLOTS - 1)] = n;
    m.hold_gain[m.hold_tail & (HOLD_SLOTS - 1)] = target;
    m.hold_tail++;
    const float held = m.hold_gain[m.hold_head & (HOLD_SLOTS - 1)];
    float e = m.eased + (1.0f - m.eased) * m.release;
    if (e > 0.99995f) e = 1.0f; // back to exact unity once recovered
    m.eased = e = std::min(e, held);
    const uint32_t k = n & (MIXER_LOOKAHEAD - 1);
    m.below += (e < 1.0f) - (m.recent[k] < 1.0f);
    m.sum += (double)e - m.recent[k];
    m.recent[k] = e;
    if (m.below == 0) m.sum = MIXER_LOOKAHEAD; // no rounding left over once all is quiet
    const float gain = m.below ? (float)(m.sum * (1.0 / MIXER_LOOKAHEAD)) : 1.0f;
    const float dl = m.delay_l[k], dr = m.delay_r[k];
    m.delay_l[k] = l, m.delay_r[k] = r;
    // The clamp only catches the last bit of float rounding.
    const long ceiling = MIXER_CEILING;
    out[0] = (int16_t)std::clamp(std::lrint(dl * gain), -ceiling, ceiling);
    out[1] = (int16_t)std::clamp(std::lrint(dr * gain), -ceiling, ceiling);
}

int16_t ring[STREAM_RING_FRAMES * 2];
std::atomic<uint32_t> ring_write{0};
std::atomic<uint32_t> ring_read{0};
std::atomic<bool> stream_active{false};
std::atomic<bool> stream_ended{false};
uint64_t stream_step = 0;
uint64_t stream_frac = 0; // 0.32 fixed point between ring_read and the next frame
float stream_gain = 1.0f;

inline int32_t sampleat(const Voice& v, uint32_t i) {
    return i < (uint32_t)v.length ? ((int32_t)v.data[i] - 128) * 256 : 0;
}

// Adds `frames` frames of one voice, scaled by its volume (x255), into acc. Returns false when
// the voice ended inside the block.
template <bool FADING> bool mixvoice(Voice& v, int32_t* acc, int frames) {
    const bool looping = v.loop_end > v.loop_start;
    const uint32_t loop_len = (uint32_t)(v.loop_end - v.loop_start);
    for (int f = 0; f < frames; f++) {
        uint32_t i = (uint32_t)(v.pos >> 32);
        uint32_t n = i + 1;
        if (looping && n >= (uint32_t)v.loop_end) n = (uint32_t)v.loop_start;
        int32_t s0 = sampleat(v, i);
        int32_t s1 = sampleat(v, n);
        int64_t frac = (int64_t)(uint32_t)v.pos;
        int32_t s = s0 + (int32_t)(((int64_t)(s1 - s0) * frac) >> 32);
        int32_t vol = v.volume;
        if constexpr (FADING) {
            vol = vol * v.fade / fade_frames;
            if (--v.fade <= 0) return false;
        }
        acc[f] += s * vol;
        v.pos += v.step;
        i = (uint32_t)(v.pos >> 32);
        if (looping) {
            if (i >= (uint32_t)v.loop_end) {
                i = (uint32_t)v.loop_start + (i - (uint32_t)v.loop_start) % loop_len;
                v.pos = ((uint64_t)i << 32) | (uint32_t)v.pos;
            }
        } else if (i >= (uint32_t)v.length) {
            return false;
        }
    }
    return true;
}

void mixstream(float* left, float* right, int frames) {
    if (!stream_active.load(std::memory_order_acquire)) return;
    // The end flag first: once it is seen, the writer's last frames are visible too.
    const bool ended = stream_ended.load(std::memory_order_acquire);
    uint32_t r = ring_read.load(std::memory_order_relaxed);
    const uint32_t w = ring_write.load(std::memory_order_acquire);
    for (int f = 0; f < frames; f++) {
        uint32_t avail = w - r;
        if (avail == 0 || (avail == 1 && !ended)) {
            if (ended) stream_active.store(false, std::memory_order_release);
            break; // drained, or waiting for the decoder: silence rather than a stall
        }
        const int16_t* f0 = &ring[(r & RING_MASK) * 2];
        const int16_t* f1 = avail >= 2 ? &ring[((r + 1) & RING_MASK) * 2] : f0;
        float t = (float)stream_frac * (1.0f / 4294967296.0f);
        left[f] += (f0[0] + (f1[0] - f0[0]) * t) * stream_gain;
        right[f] += (f0[1] + (f1[1] - f0[1]) * t) * stream_gain;
        stream_frac += stream_step;
        uint32_t advance = (uint32_t)(stream_frac >> 32);
        stream_frac &= 0xFFFFFFFFu;
        r += std::min(advance, avail);
    }
    ring_read.store(r, std::memory_order_release);
}

void mixblock(int16_t* out, int frames) {
    int32_t acc[BLOCK];
    float left[BLOCK], right[BLOCK];
    std::memset(acc, 0, sizeof(int32_t) * (size_t)frames);
    for (int c = 0; c < MIXER_CHANNELS; c++) {
        if (voices[c].active && !mixvoice<false>(voices[c], acc, frames)) voices[c].active = false;
        if (tails[c].active && !mixvoice<true>(tails[c], acc, frames)) tails[c].active = false;
    }
    constexpr float scale = MIXER_EFFECT_GAIN / MIXER_VOLUME_MAX;
    for (int f = 0; f < frames; f++) left[f] = right[f] = (float)acc[f] * scale;
    mixstream(left, right, frames);
    float peak = 0;
    for (int f = 0; f < frames; f++) peak = std::max(peak, std::max(std::fabs(left[f]), std::fabs(right[f])));
    if (peak <= (float)MIXER_CEILING && limiteridle()) {
        passthrough(left, right, out, frames);
        return;
    }
    for (int f = 0; f < frames; f++) limit(left[f], right[f], out + f * 2);
}

void mixcallback(void*, int16_t* out, int frames) {
    mixrender(out, frames);
}

int channelof(int handle) {
    return handle & (MIXER_CHANNELS - 1);
}
uint32_t generationof(int handle) {
    return (uint32_t)handle >> 4;
}

bool live(int handle) {
    if (handle < 0) return false;
    int c = channelof(handle);
    return voices[c].active && (generation[c] & 0x7FFFFFF) == generationof(handle);
}

// Moves channel c's sound to its tail, where it fades out; the channel is free at once.
void fadeout(int c) {
    tails[c] = voices[c];
    tails[c].fade = fade_frames;
    voices[c].active = false;
}

} // namespace

void mixrender(int16_t* out, int frames) {
    while (frames > 0) {
        int n = std::min(frames, BLOCK);
        mixblock(out, n);
        out += n * 2;
        frames -= n;
    }
}

int mixeropen(int rate) {
    mixerclose();
    if (rate <= 0) return -1;
    std::memset(voices, 0, sizeof voices);
    std::memset(tails, 0, sizeof tails);
    out_rate = rate;
    fade_frames = std::max(1, rate / 200);
    limiterreset(rate);
    stream_active.store(false);
    if (audioopen(rate, mixcallback, nullptr) != 0) {
        out_rate = 0;
        return -1;
    }
    return 0;
}

void mixerclose() {
    audioclose();
    std::memset(voices, 0, sizeof voices);
    std::memset(tails, 0, sizeof tails);
    stream_active.store(false);
    out_rate = 0;
}

int mixerrate() {
    return out_rate;
}

int mixerplay(const MixWave& wave, int frequency, int volume) {
    if (out_rate <= 0 || !wave.data || wave.length <= 0 || frequency <= 0) return -1;
    audiolock();
    int c = 0;
    while (c < MIXER_CHANNELS && voices[c].active) c++;
    if (c == MIXER_CHANNELS) {
        audiounlock();
        return -1;
    }
    Voice& v = voices[c];
    v.data = wave.data;
    v.length = wave.length;
    v.loop_start = 0;
    v.loop_end = 0;
    if (wave.loop_start >= 0 && wave.loop_start < wave.length && wave.loop_end > wave.loop_start)
        v.loop_start = wave.loop_start, v.loop_end = std::min(wave.loop_end, wave.length);
    v.pos = 0;
    v.step = ((uint64_t)(uint32_t)frequency << 32) / (uint64_t)out_rate;
    v.volume = std::clamp(volume, 0, MIXER_VOLUME_MAX);
    v.fade = 0;
    v.active = true;
    generation[c]++;
    int handle = (int)(((generation[c] & 0x7FFFFFF) << 4) | (uint32_t)c);
    audiounlock();
    return handle;
}

bool mixerplaying(int handle) {
    audiolock();
    bool playing = live(handle);
    audiounlock();
    return playing;
}

int mixerposition(int handle) {
    audiolock();
    int pos = live(handle) ? (int)(voices[channelof(handle)].pos >> 32) : 0;
    audiounlock();
    return pos;
}

void mixerstop(int handle) {
    audiolock();
    if (live(handle)) fadeout(channelof(handle));
    audiounlock();
}

void mixerstopall() {
    audiolock();
    for (int c = 0; c < MIXER_CHANNELS; c++)
        if (voices[c].active) fadeout(c);
    audiounlock();
}

void mixerstreamstart(int rate, float gain) {
    if (out_rate <= 0 || rate <= 0) return;
    audiolock();
    ring_read.store(0);
    ring_write.store(0);
    stream_ended.store(false);
    stream_frac = 0;
    stream_step = ((uint64_t)(uint32_t)rate << 32) / (uint64_t)out_rate;
    stream_gain = gain;
    stream_active.store(true);
    audiounlock();
}

void mixerstreamstop() {
    audiolock();
    stream_active.store(false);
    stream_ended.store(false);
    ring_read.store(0);
    ring_write.store(0);
    audiounlock();
}

int mixerstreamspace() {
    uint32_t used = ring_write.load(std::memory_order_relaxed) - ring_read.load(std::memory_order_acquire);
    return STREAM_RING_FRAMES - (int)used;
}

void mixerstreamwrite(const int16_t* stereo, int frames) {
    frames = std::min(frames, mixerstreamspace());
    uint32_t w = ring_write.load(std::memory_order_relaxed);
    for (int f = 0; f < frames; f++, w++) {
        ring[(w & RING_MASK) * 2] = stereo[f * 2];
        ring[(w & RING_MASK) * 2 + 1] = stereo[f * 2 + 1];
    }
    ring_write.store(w, std::memory_order_release);
}

void mixerstreamend() {
    stream_ended.store(true, std::memory_order_release);
}

bool mixerstreamplaying() {
    return stream_active.load(std::memory_order_acquire);
}
