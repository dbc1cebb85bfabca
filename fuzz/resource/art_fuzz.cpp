// Fuzz target: any bytes as "tiles000.art". loadpics either refuses the file with a message
// or every tile that fits the arena loads, animates and copies without leaving its buffer.
#include "fuzz/common/scratch.h"
#include "engine/resource/cache.h"
#include "engine/resource/tileload.h"
#include "engine/resource/tiles.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The art series is found by name in the working directory: work in a scratch one and
    // come back, so the fuzzer's own relative paths keep working.
    static std::filesystem::path home, dir;
    if (dir.empty()) {
        home = std::filesystem::current_path();
        dir = fuzzscratch("art");
        std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
        (void)quiet;
    }
    std::filesystem::current_path(dir);
    fuzzwrite("tiles000.art", data, size);
    if (loadpics("tiles000.art", 65536) == 0) {
        int loaded = 0;
        for (int t = 0; t < TILE_LIMIT && loaded < 64; t++) {
            int32 bytes = tilebytes(tile_width[t], tile_height[t]);
            if (bytes <= 0 || bytes > cache_size) continue;
            loadtile(t);
            if (!tile_pixels[t]) std::abort();
            anim_clock = t * 977;
            tileanimoffset(t);
            loaded++;
        }
        uint8* p = tileallocpermanent(9215, 64, 64);
        if (p)
            for (int t = 0; t < TILE_LIMIT; t++)
                if (tile_width[t] > 0 && tile_height[t] > 0 && tile_pixels[t]) {
                    tilecopypiece(t, -3, 5, 70, 70, 9215, -2, -2);
                    break;
                }
    }
    tilesshutdown();
    std::filesystem::current_path(home);
    return 0;
}
