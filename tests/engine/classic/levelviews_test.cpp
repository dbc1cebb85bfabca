// Views of the demo level that once left pixels undrawn draw every pixel: a camera on a closed
// door's face, on the corner of a low block and on the lift's corner (most of the frame was
// left), an eye in the plane of a ramp down from the loft, and single pixels at a small size.
// (koltasweep, run by scripts/sweep.sh, draws the level from every place a player can stand.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/render.h"
#include "engine/resource/file.h"
#include "engine/resource/tiles.h"
#include "engine/start/engine.h"
#include "engine/start/mapload.h"
#include "engine/world/tables.h"

namespace {

bool levelload() {
    const std::string data = KOLTA_DATA_DIR;
    if (!std::filesystem::exists(data + "/stuff.dat")) return false;
    grpinit((data + "/stuff.dat").c_str());
    if (tablesload() != 0) return false;
    paletteload();
    loadpics("tiles000.art", 32 * 1048576);
    char name[] = "nukeland.map";
    int32 x, y, z;
    int16 a, s;
    if (maploadfile(name, 0, &x, &y, &z, &a, &s) < 0) return false;
    renderersregister();
    // Masked and translucent surfaces show what lies under them on purpose; opaque here, every
    // pixel left over is one nothing drew.
    for (int i = 0; i < num_sectors; i++) {
        sectors[i].ceil_flags &= (int16) ~(SURF_MASKED | SURF_TRANSLUCENT);
        sectors[i].floor_flags &= (int16) ~(SURF_MASKED | SURF_TRANSLUCENT);
    }
    return true;
}

TEST(LevelViews, EveryPixelIsDrawn) {
    if (!levelload()) GTEST_SKIP() << "no generated data";
    const struct {
        const char* what;
        int32 x, y, z, angle, horizon, sector, width, height;
    } views[] = {
        {"on a closed door's face", -256, 3072, -15360, 0, 100, 5, 321, 201},
        {"on the crawl space's corner", 3840, 7424, -16896, 384, 100, 10, 321, 201},
        {"on the crawl space's corner, wide", 3840, 7424, -16896, 384, -150, 10, 1600, 1200},
        {"on the lift's corner", 21248, -7168, -31744, 0, 100, 47, 321, 201},
        {"in the ramp's plane", 2048, 7168, -3072, 1280, 100, 10, 321, 201},
        {"in the ramp's plane, wide", 1792, 7168, -3072, 1664, 150, 10, 1600, 1200},
        {"in the vault", 19200, -6144, -1536, 1792, 100, 47, 321, 201},
        {"in the hall", 512, 512, -23552, 128, 100, 0, 321, 201},
    };
    for (const auto& v : views) {
        // The game's shades may use any colour: a pixel counts as undrawn only if it keeps
        // each of two different fills.
        std::vector<uint8> frames[2];
        for (int k = 0; k < 2; k++) {
            frames[k].assign((size_t)v.width * v.height, (uint8)(254 - k));
            viewsetbuffer(frames[k].data(), v.width, v.height, v.width);
            renderscene(v.x, v.y, v.z, v.angle, v.horizon, v.sector);
        }
        int32 undrawn = 0;
        for (size_t i = 0; i < frames[0].size(); i++) undrawn += frames[0][i] == 254 && frames[1][i] == 253;
        EXPECT_EQ(undrawn, 0) << v.what;
    }
    renderstop();
    grpshutdown();
}

} // namespace
