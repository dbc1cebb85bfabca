// Reading the wave bank into memory and finding waves by name. The waves' samples point into
// the bank's own copy of the file, which lives until the bank is freed or replaced.
#include "game/sound/soundbank.h"

#include <algorithm>
#include <cstring>

#include "engine/resource/file.h"
#include "game/sound/soundlog.h"

// Turns a bank file into a table of waves searched by name. soundbankload reads the file and hands
// its bytes to soundbankparse, which checks the header, drops the previous bank and fills the
// table that wavefind searches. Since samples are not copied out, no voice may still be reading
// them when the bank is freed or replaced.
int wave_count = 0;
SoundWave waves[WAVE_LIMIT];

namespace {
std::vector<uint8_t> bank_bytes;

int32_t readint(const uint8_t* p) {
    // Built byte by byte, lowest first, so neither the alignment of p nor the machine's byte order
    // matters.
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

char foldcase(char c) {
    // '{' becomes '[', just as 'a' becomes 'A'.
    return (c >= 'a' && c <= '{') ? (char)(c - 32) : c;
}
} // namespace

bool wavenamematch(const char* a, const char* b) {
    for (int i = 0; i < WAVE_NAME_LENGTH; i++) {
        if (foldcase(a[i]) != foldcase(b[i])) return false;
        // Both names end here, since only NUL folds to NUL; a name of 16 characters or more never
        // gets here and matches on its first 16.
        if (a[i] == 0) return true;
    }
    return true;
}

int wavefind(const char* name) {
    // Searching from the end lets the later of two waves with the same name win.
    for (int i = wave_count - 1; i >= 0; i--)
        if (wavenamematch(name, waves[i].name)) return i;
    return -1;
}

void soundbankfree() {
    wave_count = 0;
    std::memset(waves, 0, sizeof waves);
    bank_bytes.clear();
    bank_bytes.shrink_to_fit();
}

int soundbankparse(std::vector<uint8_t> bytes, const char* label) {
    const size_t size = bytes.size();
    if (size < 8) {
        soundprintf("%s: too short for a wave bank, no sounds\n", label);
        return -1;
    }
    int32_t version = readint(&bytes[0]);
    if (version != 0) {
        soundprintf("%s: version %d is not supported, no sounds\n", label, version);
        return -1;
    }
    int32_t count = readint(&bytes[4]);
    if (count < 0) {
        soundprintf("%s: wave count %d is negative, no sounds\n", label, count);
        return -1;
    }
    // The data follows every header the file declares, even past the ones that are used.
    int64_t data_pos = 8 + (int64_t)count * WAVE_HEADER_SIZE;
    if (data_pos > (int64_t)size) {
        soundprintf("%s: the file ends inside its %d wave headers, no sounds\n", label, count);
        return -1;
    }
    int used = count;
    if (count > WAVE_LIMIT) {
        soundprintf("%s: %d waves, only the first %d are used\n", label, count, WAVE_LIMIT);
        used = WAVE_LIMIT;
    }

    // Freed only after the whole-file checks, so a refused file leaves the old bank in place, and
    // before the move, which would otherwise be undone.
    soundbankfree();
    bank_bytes = std::move(bytes);
    const uint8_t* base = bank_bytes.data();
    int cut = 0;
    for (int i = 0; i < used; i++) {
        const uint8_t* h = base + 8 + (size_t)i * WAVE_HEADER_SIZE;
        SoundWave& w = waves[i];
        std::memcpy(w.name, h, WAVE_NAME_LENGTH);
        // A 16-character name fills its field and brings no NUL of its own.
        w.name[WAVE_NAME_LENGTH] = 0;
        int32_t length = readint(h + 16);
        int32_t loop_start = readint(h + 20);
        int32_t loop_length = readint(h + 24);
        if (length < 0 || data_pos + length > (int64_t)size) {
            // A negative length says nothing about where the next wave starts: leave it be.
            if (length > 0) data_pos += length;
            cut++;
            // The entry keeps its name but has null data, so wavefind still finds it and soundplay
            // stays silent.
            continue;
        }
        if (length > 0) w.sample = {base + data_pos, length, 0, 0};
        data_pos += length;
        if (loop_length != 0 && length > 0) {
            if (loop_start < 0 || loop_start >= length || loop_length < 0) {
                soundprintf("%s: wave \"%s\" loops outside its data, played without the loop\n", label,
                            w.name);
            } else {
                w.sample.loop_start = loop_start;
                // A loop from 100 of length 500 in a 400-sample wave ends at 400; the sum is
                // 64-bit so that it cannot overflow.
                w.sample.loop_end = (int32_t)std::min<int64_t>((int64_t)loop_start + loop_length, length);
            }
        }
    }
    wave_count = used;
    if (cut) soundprintf("%s: %d waves have bad lengths or run past the end of the file\n", label, cut);
    return used;
}

int soundbankload(const char* name) {
    int h = fileopen(name, 0);
    if (h < 0) {
        soundbankfree();
        return 0;
    }
    int size = filesize(h);
    if (size < 0 || size > BANK_SIZE_LIMIT) {
        fileclose(h);
        soundprintf("%s: %d bytes, not a usable wave bank, no sounds\n", name, size);
        return -1;
    }
    std::vector<uint8_t> bytes((size_t)size);
    int got = size ? fileread(h, bytes.data(), size) : 0;
    fileclose(h);
    // After a short read only the bytes that arrived are parsed; a failed read leaves none, which
    // soundbankparse refuses as too short.
    bytes.resize((size_t)std::max(got, 0));
    return soundbankparse(std::move(bytes), name);
}
