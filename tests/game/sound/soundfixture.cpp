// Test fixtures for the sound layer.
#include "tests/game/sound/soundfixture.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "game/sound/soundlog.h"
#include "platform/audio.h"
#include "tools/gen/writers.h"

// Builds the files the sound tests need in memory, writes them to temporary directories, and reads
// back what the sound layer prints and plays. Bank and music images go through makegroup and
// writefile to become a group file on disk. Messages arrive through the hook that catchmessages
// installs and collect in this one shared list, which is why tests clear it between steps. Audio
// comes from audiopull as interleaved stereo, and pull, pullleft and listen build on one another
// to give both channels, the left one, or the left one without the look-ahead.
std::vector<std::string> sound_messages;

namespace {
// Writes the lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; i++) b.push_back((uint8_t)(v >> (8 * i)));
}

void hook(const char* text) {
    // The text is copied into a std::string, so the caller may reuse its buffer afterwards.
    sound_messages.push_back(text);
}

std::vector<std::string> made_dirs;
// Its destructor removes the directories when the program exits. It has to be declared after
// made_dirs, since globals in one source file are destroyed in reverse order and the list must
// still exist then.
struct Cleanup {
    ~Cleanup() {
        for (auto& d : made_dirs) std::filesystem::remove_all(d);
    }
} cleanup;
} // namespace

Bytes makebank(const std::vector<TestWave>& waves, int32_t version, int32_t count) {
    Bytes b;
    put32(b, (uint32_t)version);
    // COUNT_OF_WAVES asks for the true count; another value is written as given, so a test can
    // make the header lie.
    put32(b, (uint32_t)(count == COUNT_OF_WAVES ? (int32_t)waves.size() : count));
    for (const TestWave& w : waves) {
        char name[16] = {};
        // Shorter names are padded with zeros, and a name of 16 characters or more leaves no
        // terminator.
        std::memcpy(name, w.name.data(), std::min<size_t>(16, w.name.size()));
        b.insert(b.end(), name, name + 16);
        // INT32_MIN stands for the real data size, which leaves other negative lengths such as -5
        // free for damaged banks.
        put32(b, (uint32_t)(w.length == INT32_MIN ? (int32_t)w.data.size() : w.length));
        put32(b, (uint32_t)w.loop_start);
        put32(b, (uint32_t)w.loop_length);
        put32(b, 0);
    }
    // The data follows all headers without gaps or stored offsets, so a reader finds a wave by
    // adding up the lengths before it.
    for (const TestWave& w : waves) b.insert(b.end(), w.data.begin(), w.data.end());
    return b;
}

Bytes makegroup(const std::vector<std::pair<std::string, Bytes>>& entries) {
    std::vector<GenFile> files;
    for (const auto& [name, bytes] : entries) files.push_back({name, bytes});
    return grpbytes(files);
}

Bytes makeogg(int rate, int channels, double seconds, double frequency) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, channels, rate, 0.4f);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    Bytes out;
    ogg_page og;
    ogg_packet op;
    // ogg_stream_pageout gives a page only once enough data has gathered, while ogg_stream_flush
    // forces out whatever is waiting.
    auto flush = [&](bool all) {
        while (all ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
            out.insert(out.end(), og.header, og.header + og.header_len);
            out.insert(out.end(), og.body, og.body + og.body_len);
        }
    };
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    // Vorbis requires the audio to begin on a fresh page, so the three headers are forced out
    // first.
    flush(true);
    const int total = (int)(seconds * rate);
    const double pi = std::acos(-1.0);
    // The test is <= so that one extra pass runs with n = 0 and ends the stream. For 22050 samples
    // there are 21 blocks of 1024, one of 546, then the empty pass, which adds 1 to leave the
    // loop.
    for (int done = 0; done <= total;) {
        int n = std::min(1024, total - done);
        if (n > 0) {
            // The phase is taken from done + i, so the sine runs on without a jump between blocks.
            float** buf = vorbis_analysis_buffer(&vd, n);
            for (int i = 0; i < n; i++)
                for (int c = 0; c < channels; c++)
                    buf[c][i] = (float)(0.5 * std::sin(2 * pi * frequency * (done + i) / rate));
        }
        vorbis_analysis_wrote(&vd, n); // 0 marks the end
        done += n > 0 ? n : 1;
        // One write may complete no block or several, so blocks are drained until none is ready.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                flush(false);
            }
        }
    }
    flush(true);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

std::vector<uint8_t> level(int count, uint8_t value) {
    return std::vector<uint8_t>((size_t)count, value);
}

// Values wrap past 255: ramp(10, 250) ends in 0, 1, 2, 3.
std::vector<uint8_t> ramp(int count, uint8_t first) {
    std::vector<uint8_t> v((size_t)count);
    for (int i = 0; i < count; i++) v[(size_t)i] = (uint8_t)(first + i);
    return v;
}

std::string tempdir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kolta-sound-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer.
    char* made = mkdtemp(pattern.data());
    if (!made) std::abort();
    made_dirs.push_back(made);
    return made;
}

std::string writefile(const std::string& dir, const std::string& name, const Bytes& bytes) {
    std::string path = dir + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

void catchmessages() {
    sound_print_hook = hook;
    sound_messages.clear();
}

bool saidsomething(const std::string& part) {
    for (auto& m : sound_messages)
        if (m.find(part) != std::string::npos) return true;
    return false;
}

std::vector<int16_t> pull(int frames) {
    std::vector<int16_t> out((size_t)frames * 2, 0);
    audiopull(out.data(), frames);
    return out;
}

std::vector<int16_t> pullleft(int frames) {
    std::vector<int16_t> s = pull(frames), left((size_t)frames);
    for (int i = 0; i < frames; i++) left[(size_t)i] = s[(size_t)i * 2];
    return left;
}

// The first frame returned belongs to a sound started just before the call. For a sound already
// running, the discarded frames are lost to the test.
std::vector<int16_t> listen(int frames) {
    pull(MIXER_LOOKAHEAD);
    return pullleft(frames);
}
