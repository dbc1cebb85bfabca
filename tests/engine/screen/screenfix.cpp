// Shared helpers of the screen tests.
#include "tests/engine/screen/screenfix.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/resource/tiles.h"
#include "engine/world/tables.h"
#include "tools/pngwrite/pngwrite.h"

namespace {

// Texels of the arrow tile, stored column by column. tile_pixels points into this vector, so it
// must not be resized once built; being non-empty also tells screenfixinit that the tile is done.
std::vector<uint8> arrow;

bool goldenwrite() {
    const char* e = std::getenv("KOLTA_GOLDEN_WRITE");
    return e && e[0] == '1';
}

} // namespace

void screenfixinit() {
    fixtureinit();
    if (!arrow.empty()) return;
    const int w = 24, h = 32;
    arrow.assign((size_t)w * h, 255);
    for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++) {
            // The head grows by one texel on each side per row: columns 11 to 12 at y 0, the full
            // 0 to 23 at y 11.
            const bool head = y < 12 && x >= 11 - y && x <= 12 + y;
            const bool shaft = y >= 12 && x >= 8 && x < 16;
            // Colours step with x and y so that a flip or shift changes the hash: x 8, y 12 gives
            // 16 * 2 + 8 + 3 = 43. The largest is 79, well clear of the transparent 255.
            if (head || shaft) arrow[(size_t)x * h + y] = (uint8)(16 * (1 + x / 6) + 8 + y / 4);
        }
    arrow[0] = 4 * 16 + 15; // the top-left texel marks orientation
    tile_width[TILE_ARROW] = w;
    tile_height[TILE_ARROW] = h;
    tile_pixels[TILE_ARROW] = arrow.data();
    tile_lock[TILE_ARROW] = 255;
    // The cast keeps -2 to the single byte 0xFE; without it the sign bits would spill into the
    // bits above the y offset.
    tile_anim[TILE_ARROW] = (3 << 8) | ((uint8)-2 << 16);
}

void goldencheck(TestFrame& f, const std::string& name, uint64_t expected) {
    EXPECT_TRUE(guardsintact(f)) << name;
    const uint64_t h = framehash(f);
    if (goldenwrite()) {
        std::vector<uint8> rgb((size_t)f.width * f.height * 3);
        for (int32 y = 0; y < f.height; y++)
            for (int32 x = 0; x < f.width; x++) {
                const uint8 c = f.pixels()[y * f.pitch + x];
                uint8* o = &rgb[((size_t)y * f.width + x) * 3];
                for (int k = 0; k < 3; k++)
                    o[k] = c == SENTINEL ? (k == 1 ? 0 : 255) : (uint8)(base_palette[c * 3 + k] * 255 / 63);
            }
        const std::string path = std::string(KOLTA_SOURCE_DIR) + "/tests/engine/screen/golden/" + name + ".png";
        pngwrite(path.c_str(), rgb.data(), f.width, f.height, 3);
        std::printf("golden %s 0x%016llxull\n", name.c_str(), (unsigned long long)h);
    }
    EXPECT_EQ(h, expected) << name << " hash 0x" << std::hex << h;
}
