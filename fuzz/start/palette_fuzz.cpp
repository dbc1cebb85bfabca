// Fuzz target: any bytes as "palette.dat". paletteload either refuses them or leaves a base
// palette of 6-bit components and shade tables that the remap builder and the colour search
// read without leaving them.
#include "engine/start/engine.h"
#include "engine/world/tables.h"
#include "fuzz/common/scratch.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The palette is found by name in the working directory: work in a scratch one.
    static std::filesystem::path home, dir;
    if (dir.empty()) {
        home = std::filesystem::current_path();
        dir = fuzzscratch("palette");
        std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
        (void)quiet;
    }
    std::filesystem::current_path(dir);
    fuzzwrite("palette.dat", data, size);
    paletteshutdown();
    paletteload();
    if (palette_loaded) {
        for (int i = 0; i < 768; i++)
            if (base_palette[i] > 63) std::abort();
        if (num_shades < 1 || !palette_lookups[0] || !translucency_table) std::abort();
        uint8 remap[256];
        for (int i = 0; i < 256; i++) remap[i] = (uint8)(255 - i);
        shadelookupmake(1, remap, data[0] & 63, 12, 40, 1);
        shadelookupmake(2, remap, 0, 0, 0, 0);
        for (int c = 0; c < 64; c += 9)
            if (paletteclosest(c, 63 - c, c * 7 % 64) > 255) std::abort();
    }
    paletteshutdown();
    std::filesystem::current_path(home);
    return 0;
}
