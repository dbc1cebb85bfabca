// The wave bank and the music.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cstring>

#include "tests/tools/gen/content_fixture.h"
#include "tools/gen/content/music.h"
#include "tools/gen/content/sounds.h"

namespace {

// Checks the generated sound in its finished form: the wave bank taken apart field by field, the
// WAV wrapping of a few samples, and the music both decoded from Ogg Vorbis and as rendered. The
// bank and the Ogg file come from contentfile, so they share one generated set of content.
// Multi-byte fields are read low byte first without a bounds check, so tests compare sizes before
// they read. The Vorbis decoder reads from memory through a small cursor and callback, with no
// file on disk.
uint32_t rd32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// A read position over bytes it does not own; they must stay alive until the decoder is cleared.
struct Memory {
    const std::vector<uint8_t>* bytes;
    size_t pos;
};

// Follows the fread contract: it copies at most what is left and returns whole items. With size 1,
// 8192 wanted and 100 left it returns 100, and the next call returns 0, which means the end. A
// size of 0 must not reach the division.
size_t memread(void* dst, size_t size, size_t n, void* src) {
    Memory* m = static_cast<Memory*>(src);
    size_t want = size * n, left = m->bytes->size() - m->pos;
    if (want > left) want = left;
    std::memcpy(dst, m->bytes->data() + m->pos, want);
    m->pos += want;
    return size ? want / size : 0;
}

} // namespace

TEST(Waves, BankHoldsEveryNamedEffect) {
    const char* NAMES[] = {"zipguns.wav",  "slime.wav",    "ouch.wav",     "water.wav",    "switch.wav",
                           "hello.wav",    "splash.wav",   "shoot.wav",    "hurt.wav",     "mondie.wav",
                           "blowup.wav",   "shoot2.wav",   "shoot3.wav",   "shoot4.wav",   "death.wav",
                           "doh.wav",      "getstuff.wav", "monshoot.wav", "bouncy.wav",   "niceshot.wav",
                           "bullseye.wav", "iseeyou.wav",  "warp.wav",     "updowndr.wav", "opendoor.wav",
                           "closdoor.wav"};
    const GenFile* f = contentfile("WAVES.KWV");
    ASSERT_NE(f, nullptr);
    const std::vector<uint8_t>& b = f->bytes;
    ASSERT_GE(b.size(), 8u);
    EXPECT_EQ(rd32(b, 0), 0u);
    uint32_t count = rd32(b, 4);
    // The bound keeps count * 32 small, and the size check after it makes the reads of the entries
    // below stay inside the file.
    ASSERT_LE(count, 256u);
    ASSERT_GE(b.size(), 8 + count * 32);
    size_t data = 8 + count * 32;
    std::map<std::string, std::pair<size_t, uint32_t>> found;
    for (uint32_t i = 0; i < count; i++) {
        size_t h = 8 + i * 32;
        // A name may fill all 16 bytes with no null after it, so the length is limited to the
        // field.
        std::string name(reinterpret_cast<const char*>(&b[h]),
                         strnlen(reinterpret_cast<const char*>(&b[h]), 16));
        uint32_t len = rd32(b, h + 16);
        EXPECT_EQ(rd32(b, h + 24), 0u) << name << " plays once";
        // The start is a running sum of the lengths before it, so sample blocks must lie end to
        // end in the order of their entries. That is why the sum has to meet the file size after
        // the loop.
        found[name] = {data, len};
        data += len;
    }
    EXPECT_EQ(data, b.size()) << "the sample data fills the file";
    for (const char* name : NAMES) {
        auto it = found.find(name);
        ASSERT_NE(it, found.end()) << name;
        size_t at = it->second.first;
        uint32_t len = it->second.second;
        // Between a tenth of a second and two seconds at 11025 samples a second. The lower bound
        // is an ASSERT because the reads below need at least one sample.
        ASSERT_GT(len, 11025u / 10) << name;
        EXPECT_LT(len, 11025u * 2) << name;
        // unsigned 8-bit: silence 128 at both ends, a clear sound between them
        EXPECT_NEAR(b[at], 128, 2) << name;
        EXPECT_NEAR(b[at + len - 1], 128, 2) << name;
        int peak = 0;
        // The peak is the distance from the silent level 128, so a sample of 200 counts as 72,
        // which would be too quiet here.
        for (uint32_t i = 0; i < len; i++) peak = std::max(peak, std::abs(int(b[at + i]) - 128));
        EXPECT_GT(peak, 80) << name;
    }
}

TEST(Waves, WavFileWrapsTheSamples) {
    GenWave w{"x.wav", {128, 200, 50}};
    std::vector<uint8_t> f = wavfile(w);
    ASSERT_EQ(f.size(), 44u + 4u); // three samples and a pad byte
    EXPECT_EQ(0, std::memcmp(f.data(), "RIFF", 4));
    // A RIFF size leaves out the first 8 bytes: 48 - 8 = 40. The data size below is 3, since the
    // pad byte is not counted in it.
    EXPECT_EQ(rd32(f, 4), f.size() - 8);
    EXPECT_EQ(rd32(f, 24), 11025u);
    EXPECT_EQ(f[34], 8) << "8 bits a sample";
    EXPECT_EQ(rd32(f, 40), 3u);
    // Samples begin at byte 44, so byte 45 is the second one.
    EXPECT_EQ(f[45], 200);
}

TEST(Music, DecodesToTheWholeLoop) {
    const GenFile* f = contentfile("neatsong.ogg");
    ASSERT_NE(f, nullptr);
    Memory m{&f->bytes, 0};
    // Only reading is offered. Without a seek function the decoder treats the source as a stream
    // and goes through it once from start to end.
    ov_callbacks cb{memread, nullptr, nullptr, nullptr};
    OggVorbis_File vf;
    ASSERT_EQ(ov_open_callbacks(&m, &vf, nullptr, 0, cb), 0);
    vorbis_info* vi = ov_info(&vf, -1);
    EXPECT_EQ(vi->channels, 2);
    EXPECT_EQ(vi->rate, MUSIC_RATE);
    long frames = 0, loud = 0;
    char buf[8192];
    int section;
    for (;;) {
        // Asks for signed 16-bit samples, low byte first. The result is a count of bytes, 0 at the
        // end and negative on an error.
        long got = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section);
        ASSERT_GE(got, 0) << "decode error";
        if (got == 0) break;
        const int16_t* s = reinterpret_cast<const int16_t*>(buf);
        for (long i = 0; i < got / 2; i++) loud += std::abs(s[i]) > 3000;
        // A frame is two channels of two bytes, so 4096 bytes are 1024 frames but 2048 samples in
        // the loop above.
        frames += got / 4;
    }
    ov_clear(&vf);
    // The rendered music holds two values a frame. The decoded length must match it exactly, or
    // the loop would gain a gap or lose its end.
    long loop = long(rendermusic().size() / 2);
    EXPECT_EQ(frames, loop);
    EXPECT_GE(frames, MUSIC_RATE * 120) << "two minutes and more before it loops";
    // There are two samples to a frame, so this asks for more than one sample in twenty to be
    // loud.
    EXPECT_GT(loud, frames / 10) << "not silent";
}

// The piece is made of sections that sound different from one another, not one phrase repeated:
// the opening bars of any two sections with different names differ by much of their level.
TEST(Music, ItsSectionsFillItAndDifferFromEachOther) {
    const std::vector<float> pcm = rendermusic();
    const std::vector<MusicSection> sections = musicsections();
    ASSERT_GE(sections.size(), 4u);
    long at = 0;
    for (const MusicSection& s : sections) {
        // Each section must begin where the one before it ended, so there are no gaps or overlaps,
        // and the sum then has to cover the whole piece.
        EXPECT_EQ(s.start, at) << s.name;
        at += s.frames;
    }
    EXPECT_EQ(size_t(at) * 2, pcm.size());
    const long span = MUSIC_RATE * 4;
    for (size_t a = 0; a < sections.size(); a++)
        for (size_t b = a + 1; b < sections.size(); b++) {
            // Sections of the same name may be repeats of each other, so they are not compared.
            if (!std::strcmp(sections[a].name, sections[b].name)) continue;
            double diff = 0, level = 0;
            for (long i = 0; i < span * 2; i++) {
                const float x = pcm[size_t(sections[a].start * 2 + i)],
                            y = pcm[size_t(sections[b].start * 2 + i)];
                diff += double(x - y) * (x - y);
                level += double(x) * x + double(y) * y;
            }
            // Equal sections give a difference of 0, and unrelated ones a difference close to the
            // level, since only the product of x and y separates the two sums. Two silent sections
            // fail as well, as 0 is not greater than 0.
            EXPECT_GT(diff, level * 0.3) << sections[a].name << " and " << sections[b].name << " sound alike";
        }
}
