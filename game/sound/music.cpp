// The music stream: libvorbisfile reads the file through the file layer's handle calls, and
// musicupdate decodes ahead on the main thread (the file layer is not for other threads) into the
// mixer's ring, which the audio thread drains.
#include "game/sound/music.h"

#include <vorbis/vorbisfile.h>

#include <climits>
#include <cstdint>

#include "engine/resource/file.h"
#include "game/sound/mixer.h"
#include "game/sound/sound.h"
#include "game/sound/soundlog.h"

bool music_playing = false;
bool music_loop = true;

namespace {
OggVorbis_File vorbis;
bool stream_open = false;
bool decode_done = false; // the whole stream has gone into the ring
int stream_rate = 0;
// Consecutive decode errors after which the rest of a damaged stream is given up.
constexpr int DECODE_ERROR_LIMIT = 32;

// The data source is the file handle plus one: handle 0 would be a null source, which the
// decoder takes for no data at all.
int handleof(void* source) {
    return (int)(intptr_t)source - 1;
}

size_t readcb(void* dest, size_t size, size_t count, void* source) {
    if (size == 0 || count == 0) return 0;
    size_t bytes = size * count;
    if (bytes > (size_t)INT_MAX) bytes = (size_t)INT_MAX / size * size;
    int got = fileread(handleof(source), dest, (int)bytes);
    return got > 0 ? (size_t)got / size : 0;
}

int seekcb(void* source, ogg_int64_t offset, int whence) {
    if (offset < INT_MIN || offset > INT_MAX) return -1;
    return fileseek(handleof(source), (int)offset, whence) < 0 ? -1 : 0;
}

int closecb(void* source) {
    fileclose(handleof(source));
    return 0;
}

long tellcb(void* source) {
    return filetell(handleof(source));
}

// Decodes one packet's worth into the ring as stereo; false at the end of the stream.
bool decodesome() {
    static char pcm[4096];
    static int16_t stereo[4096];
    int errors = 0;
    for (;;) {
        int link = 0;
        long got = ov_read(&vorbis, pcm, sizeof pcm, 0, 2, 1, &link);
        if (got == 0) return false;
        if (got < 0) {
            if (++errors >= DECODE_ERROR_LIMIT) return false;
            continue;
        }
        vorbis_info* info = ov_info(&vorbis, link);
        int channels = info ? info->channels : 1;
        if (channels < 1) return false;
        // Vorbis orders three and five or more channels left, centre, right.
        int right = channels == 1 ? 0 : (channels == 3 || channels >= 5) ? 2 : 1;
        const int16_t* in = reinterpret_cast<const int16_t*>(pcm);
        int frames = (int)(got / (2 * channels));
        for (int f = 0; f < frames; f++) {
            stereo[f * 2] = in[f * channels];
            stereo[f * 2 + 1] = in[f * channels + right];
        }
        mixerstreamwrite(stereo, frames);
        return true;
    }
}
} // namespace

void musicopen(const char* name) {
    if (!music_enabled || !sound_ready || stream_open || !name) return;
    int h = fileopen(name, 0);
    if (h < 0) {
        soundprintf("Music \"%s\" not found\n", name);
        return;
    }
    ov_callbacks callbacks = {readcb, seekcb, closecb, tellcb};
    if (ov_open_callbacks((void*)(intptr_t)(h + 1), &vorbis, nullptr, 0, callbacks) < 0) {
        fileclose(h); // a failed open leaves the source to its owner
        soundprintf("%s: not an Ogg Vorbis stream, no music\n", name);
        return;
    }
    vorbis_info* info = ov_info(&vorbis, -1);
    if (!info || info->rate <= 0 || info->rate > 192000 || info->channels < 1) {
        ov_clear(&vorbis);
        soundprintf("%s: unusable stream format, no music\n", name);
        return;
    }
    stream_open = true;
    stream_rate = (int)info->rate;
    decode_done = false;
}

void musicplay() {
    if (!stream_open || music_playing) return;
    mixerstreamstart(stream_rate, MUSIC_GAIN);
    music_playing = true;
    musicupdate();
}

void musicstop() {
    if (!music_playing) return;
    mixerstreamstop();
    music_playing = false;
    decode_done = false;
    if (ov_seekable(&vorbis)) ov_raw_seek(&vorbis, 0);
}

void musicupdate() {
    if (!music_playing || decode_done) return;
    // One packet decodes to at most 2048 frames (4096 bytes of mono).
    while (mixerstreamspace() >= 2048) {
        if (!decodesome()) {
            // Back to the start for a seamless loop; a stream that cannot seek, or that decodes
            // nothing from its start, ends instead.
            if (music_loop && ov_seekable(&vorbis) && ov_raw_seek(&vorbis, 0) == 0 && decodesome()) continue;
            decode_done = true;
            mixerstreamend();
            return;
        }
    }
}

void musicclose() {
    musicstop();
    if (!stream_open) return;
    ov_clear(&vorbis);
    stream_open = false;
}
