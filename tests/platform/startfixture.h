// The in-memory platform with an open start-up window, and small BMP pictures made for tests.
#pragma once

#include <vector>

#include "platform/bytes.h"
#include "platform/keys.h"
#include "platform/startform.h"
#include "tests/platform/fixture.h"

class StartupFixture : public Headless {
  protected:
    void SetUp() override {
        Headless::SetUp();
        unsetenv("KOLTA_NOSTARTWIN");
        headlessstartupallow(1);
        ASSERT_EQ(startupwindowopen("Starting the test..."), 0);
    }
    void TearDown() override {
        startupwindowclose();
        headlessstartupallow(0);
        headlessstartupwatch(nullptr);
        Headless::TearDown();
    }
};

// The colour a test picture has at (x, y): 8-bit pictures index a palette of their own.
inline uint32 testcolour(int bpp, int32 x, int32 y) {
    if (bpp == 8) {
        uint32 i = (uint32)(x * 7 + y * 3) & 255;
        return i << 16 | (255 - i) << 8 | ((i * 3) & 255);
    }
    return (uint32)((x * 5) & 255) << 16 | (uint32)((y * 3) & 255) << 8 | (uint32)((x + y) & 255);
}

// An uncompressed BMP of w x h in 8 (with its palette) or 24 bits, rows bottom-up unless topdown.
inline std::vector<uint8> testbmp(int bpp, int32 w, int32 h, bool topdown) {
    uint32 stride = (uint32)((w * bpp + 31) / 32 * 4), palette = bpp == 8 ? 1024 : 0;
    uint32 offset = 54 + palette;
    std::vector<uint8> b(offset + stride * (uint32)h, 0);
    b[0] = 'B';
    b[1] = 'M';
    writele32(&b[2], (uint32)b.size());
    writele32(&b[10], offset);
    writele32(&b[14], 40);
    writele32(&b[18], (uint32)w);
    writele32(&b[22], topdown ? (uint32)-h : (uint32)h);
    writele16(&b[26], 1);
    writele16(&b[28], (uint32)bpp);
    if (bpp == 8)
        for (uint32 i = 0; i < 256; i++) {
            uint32 rgb = i << 16 | (255 - i) << 8 | ((i * 3) & 255);
            b[54 + 4 * i] = (uint8)rgb;
            b[54 + 4 * i + 1] = (uint8)(rgb >> 8);
            b[54 + 4 * i + 2] = (uint8)(rgb >> 16);
        }
    for (int32 y = 0; y < h; y++) {
        uint8* row = &b[offset + stride * (uint32)(topdown ? y : h - 1 - y)];
        for (int32 x = 0; x < w; x++) {
            if (bpp == 8) {
                row[x] = (uint8)((x * 7 + y * 3) & 255);
            } else {
                uint32 c = testcolour(24, x, y);
                row[3 * x] = (uint8)c;
                row[3 * x + 1] = (uint8)(c >> 8);
                row[3 * x + 2] = (uint8)(c >> 16);
            }
        }
    }
    return b;
}
