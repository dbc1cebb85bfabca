// `kolta wave list` and `kolta wave export NAME OUT.wav`: the effects of the wave bank
// "WAVES.KWV", listed or written out as a WAV file to listen to.
#include "platform/bytes.h"
#include "tools/gen/content/sounds.h"
#include "tools/gen/writers.h"
#include "tools/kolta/datafiles.h"
#include "tools/kolta/verbs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct BankWave {
    char name[17];
    const uint8_t* data;
    uint32_t length;
};

// The bank's waves; false (with a message) when it is malformed.
bool parsebank(const std::vector<uint8_t>& b, std::vector<BankWave>& out) {
    if (b.size() < 8 || readle32(&b[0]) != 0 || readle32(&b[4]) > 256) {
        std::fprintf(stderr, "kolta wave: WAVES.KWV has a bad header\n");
        return false;
    }
    uint32_t count = readle32(&b[4]);
    size_t pos = 8 + size_t(count) * 32;
    if (b.size() < pos) {
        std::fprintf(stderr, "kolta wave: WAVES.KWV is cut short in its headers\n");
        return false;
    }
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t* h = &b[8 + size_t(i) * 32];
        BankWave w;
        std::memcpy(w.name, h, 16);
        w.name[16] = 0;
        w.length = readle32(h + 16);
        if (b.size() - pos < w.length) {
            std::fprintf(stderr, "kolta wave: WAVES.KWV is cut short at \"%s\"\n", w.name);
            return false;
        }
        w.data = &b[pos];
        pos += w.length;
        out.push_back(w);
    }
    return true;
}

bool samename(const char* a, const char* b) {
    for (int i = 0; i < 16; i++) {
        int x = (unsigned char)a[i], y = (unsigned char)b[i];
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return false;
        if (!x) return true;
    }
    return true;
}

} // namespace

int verb_wave(int argc, char** argv) {
    bool list = argc == 2 && !std::strcmp(argv[1], "list");
    bool exportone = argc == 4 && !std::strcmp(argv[1], "export");
    if (!list && !exportone) {
        std::fprintf(stderr, "usage: kolta wave list\n       kolta wave export NAME OUT.wav\n");
        return 2;
    }
    std::vector<uint8_t> bank;
    std::vector<BankWave> waves;
    if (!readresource("WAVES.KWV", bank)) {
        std::fprintf(stderr, "kolta wave: no WAVES.KWV\n");
        return 1;
    }
    if (!parsebank(bank, waves)) return 1;
    if (list) {
        for (const BankWave& w : waves)
            std::printf("%-16s %6u bytes  %.2f s\n", w.name, w.length, w.length / double(WAVE_RATE));
        return 0;
    }
    const BankWave* found = nullptr;
    for (const BankWave& w : waves) // the last of equal names wins, as in the game
        if (samename(w.name, argv[2])) found = &w;
    if (!found) {
        std::fprintf(stderr, "kolta wave: no wave named \"%s\"\n", argv[2]);
        return 1;
    }
    if (writefile(argv[3], wavfile({found->name, {found->data, found->data + found->length}})) != 0) {
        std::fprintf(stderr, "kolta wave: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
