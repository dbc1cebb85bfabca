// Fuzz target: any bytes as a voxel file. voxelload either refuses them with a message or the
// loaded levels are walked cell by cell and drawn from several sides without leaving the
// data or the frame.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "fuzz/common/scratch.h"
#include "engine/classic/sprites.h"
#include "engine/resource/cache.h"
#include "engine/resource/voxel.h"
#include "engine/start/engine.h"
#include "engine/world/tables.h"

namespace {

void setup() {
    alignas(16) static uint8 arena[4 << 20];
    initcache(arena, sizeof arena);
    static bool tables = false;
    if (tables) return;
    tables = true;
    renderersregister();
    for (int a = 0; a < 2048; a++)
        sine_table[a] = (int16)std::lround(16384.0 * std::sin(a * (M_PI / 1024.0)));
    for (int k = 1; k < 1024; k++) voxel_reciprocal[k] = 16777215 / k;
    static uint8 shades[32 * 256];
    for (int i = 0; i < 32 * 256; i++) shades[i] = (uint8)i;
    palette_lookups[0] = shades;
    num_shades = 32;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string path;
    if (path.empty()) {
        path = fuzzscratch("voxel") + "/in.kvx";
        std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
        (void)quiet;
    }
    setup();
    voxelreset();
    fuzzwrite(path, data, size);
    if (voxelload(0, path.c_str()) != 0) return 0;

    uint32 sum = 0;
    for (int l = 0; l < VOXEL_MIP_LIMIT && voxel_data[0][l]; l++) {
        const VoxelMip m = voxelmip(voxel_data[0][l]);
        for (int32 x = 0; x < m.size_x; x++)
            for (int32 y = 0; y < m.size_y; y++) {
                const uint8 *p, *end;
                voxelcell(m, x, y, &p, &end);
                for (; p < end; p += 3 + p[1])
                    for (int k = 0; k < p[1]; k++) sum += p[3 + k];
            }
    }
    if (sum == 0xdeadbeef) std::printf("!");

    // Draw it into a small frame from four sides, near and far.
    static std::vector<uint8> frame(96 * 64);
    viewsetbuffer(frame.data(), 96, 64, 96);
    static int16 tops[VIEW_WIDTH_LIMIT], bottoms[VIEW_WIDTH_LIMIT];
    for (int x = 0; x < 96; x++) tops[x] = 0, bottoms[x] = 64;
    num_sectors = 0;
    for (int side = 0; side < 4; side++) {
        const int32 dist = side & 1 ? 900 : 60000;
        const int32 cx = side < 2 ? -dist : dist;
        renderscene(cx, 0, -2000, side < 2 ? 0 : 1024, 100, 0);
        voxelmodeldraw(0, 0, 0, side * 300, 64 + side * 40, 64, 0, 0, 0, tops, bottoms);
    }
    return 0;
}
