// Files of any content: every sample cut short at many lengths and damaged at random, and headers
// declaring huge pictures over a few bytes. Each decode returns 0 or -1 and writes nothing outside
// the destination (the sanitizer builds also catch any read outside the data).
#include "tests/engine/image/samples.h"

#include <gtest/gtest.h>

#include <random>

namespace {

void expectcontained(const Bytes& file, const std::string& what) {
    const Decoded d = decode(file, 48, 40, 0, 0);
    ASSERT_TRUE(d.result == 0 || d.result == -1) << what;
    ASSERT_TRUE(d.guard_intact) << what;
}

TEST(ImageRobust, CutShortAnywhere) {
    for (const Sample& s : samples(45, 33)) {
        const size_t n = s.file.size();
        for (size_t cut = 0; cut < n; cut += 1 + cut / 64)
            expectcontained(Bytes(s.file.begin(), s.file.begin() + (long)cut),
                            s.name + " cut at " + std::to_string(cut));
    }
}

TEST(ImageRobust, DamagedAnywhere) {
    std::mt19937 rng(11);
    for (const Sample& s : samples(45, 33))
        for (int trial = 0; trial < 300; trial++) {
            Bytes f = s.file;
            const int hits = 1 + (int)(rng() % 4);
            for (int k = 0; k < hits; k++) {
                // Mostly near the front, where the headers and tables are.
                const size_t at = rng() % 2 ? rng() % (f.size() < 200 ? f.size() : 200) : rng() % f.size();
                f[at] = rng() % 3 ? (uint8)rng() : (uint8)(f[at] ^ (1u << (rng() % 8)));
            }
            expectcontained(f, s.name + " trial " + std::to_string(trial));
        }
}

TEST(ImageRobust, HugeDeclaredSizesOverTinyBodies) {
    for (const Sample& s : samples(16, 16)) {
        Bytes f(s.file.begin(), s.file.begin() + (long)(s.file.size() < 2000 ? s.file.size() : 2000));
        // Every 16 (or 0x10) in the first 64 bytes as big-endian or little-endian 16-bit sizes.
        for (size_t i = 0; i + 1 < f.size() && i < 64; i++) {
            if (f[i] == 0 && f[i + 1] == 16)
                f[i] = 0xFF, f[i + 1] = 0xFF;
            else if (f[i] == 16 && f[i + 1] == 0)
                f[i] = 0xFF, f[i + 1] = 0xFF;
        }
        expectcontained(f, s.name + " at 65535 x 65535");
    }
}

} // namespace
