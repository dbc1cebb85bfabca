// Palette loading, nearest-colour search against brute force, remap tables with and
// without fog, damaged palette files, and engine start-up's switches.
#include "engine/resource/file.h"
#include "engine/start/engine.h"
#include "engine/world/tables.h"
#include "platform/platform.h"
#include "tests/common/scratch.h"

#include <cstdlib>
#include <array>
#include <cstring>
#include <random>
#include <unistd.h>

namespace {

int weighted(int i, int r, int g, int b) {
    int dr = base_palette[3 * i] - r, dg = base_palette[3 * i + 1] - g, db = base_palette[3 * i + 2] - b;
    return 30 * dr * dr + 59 * dg * dg + 11 * db * db;
}

int bruteclosest(int r, int g, int b) {
    int best = 0;
    for (int i = 1; i < 256; i++)
        if (weighted(i, r, g, b) < weighted(best, r, g, b)) best = i;
    return best;
}

// Writes a palette.dat with the given colours and identity-like shade rows.
void writepalette(const std::vector<std::array<uint8_t, 3>>& colours, int shades = 4) {
    GenPalette pal{};
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++) pal.rgb[3 * i + c] = colours[i % colours.size()][c];
    pal.num_shades = shades;
    for (int s = 0; s < shades; s++)
        for (int c = 0; c < 256; c++) pal.shades.push_back((uint8_t)((c + s) & 255));
    pal.translucency.assign(65536, 7);
    writebytes("palette.dat", palettebytes(pal));
}

struct PaletteTest : testing::Test {
    ScratchDir scratch;
    void SetUp() override { paletteshutdown(); }
    void TearDown() override {
        paletteshutdown();
        grpshutdown();
    }
};

TEST_F(PaletteTest, GeneratedPaletteLoadsAndClosestMatchesBruteForce) {
    ASSERT_GE(grpinit(KOLTA_DATA_DIR "/stuff.dat"), 0);
    paletteload();
    ASSERT_TRUE(palette_loaded);
    ASSERT_GE(num_shades, 32);
    ASSERT_NE(palette_lookups[0], nullptr);
    ASSERT_NE(translucency_table, nullptr);
    for (int c = 0; c < 256; c++)
        EXPECT_EQ(palette_lookups[0][c], c) << "shade 0 shows every colour as itself";
    for (int r = 0; r < 64; r++)
        for (int g = 0; g < 64; g++)
            for (int b = 0; b < 64; b++) {
                int got = paletteclosest(r, g, b);
                ASSERT_EQ(weighted(got, r, g, b), weighted(bruteclosest(r, g, b), r, g, b))
                    << r << "," << g << "," << b;
            }
}

TEST_F(PaletteTest, ExactColoursTiesAndTheFallbackSearch) {
    // Few distinct colours, each repeated: an exact colour gives its lowest index, and a
    // colour far from every bucket falls back to the full search, where the highest index
    // wins among equals.
    writepalette({{0, 0, 0}, {63, 0, 0}, {0, 63, 0}, {20, 20, 20}});
    paletteload();
    ASSERT_TRUE(palette_loaded);
    EXPECT_EQ(paletteclosest(0, 0, 0), 0);
    EXPECT_EQ(paletteclosest(63, 0, 0), 1);
    EXPECT_EQ(paletteclosest(20, 20, 20), 3);
    EXPECT_EQ(paletteclosest(0, 0, 63), 252);   // nearest is black (0, 4, 8, ..., 252)
    EXPECT_EQ(paletteclosest(63, 63, 63), 254); // nearest is green (2, 6, ..., 254)
    std::mt19937 rng(11);
    for (int n = 0; n < 20000; n++) {
        int r = (int)(rng() % 64), g = (int)(rng() % 64), b = (int)(rng() % 64);
        int got = paletteclosest(r, g, b);
        ASSERT_EQ(weighted(got, r, g, b), weighted(bruteclosest(r, g, b), r, g, b));
    }
    // Out-of-range components are clamped rather than read outside the tables.
    EXPECT_EQ(paletteclosest(-100, 500, -1), paletteclosest(0, 63, 0));
}

TEST_F(PaletteTest, RemapTablesWithAndWithoutFog) {
    ASSERT_GE(grpinit(KOLTA_DATA_DIR "/stuff.dat"), 0);
    paletteload();
    ASSERT_TRUE(palette_loaded);
    uint8 remap[256];
    for (int j = 0; j < 256; j++) remap[j] = (uint8)((j + 32) & 255);

    shadelookupmake(16, remap, 0, 0, 0, 1);
    ASSERT_NE(palette_lookups[16], nullptr);
    for (int s = 0; s < num_shades; s++)
        for (int j = 0; j < 256; j++)
            ASSERT_EQ(palette_lookups[16][s * 256 + j], palette_lookups[0][s * 256 + remap[j]]);

    shadelookupmake(17, remap, 24, 24, 24, 1);
    EXPECT_EQ(palette_fog[17][0], 24);
    for (int j = 0; j < 256; j++) {
        const uint8* c = base_palette + 3 * remap[j];
        ASSERT_EQ(palette_lookups[17][j], paletteclosest(c[0], c[1], c[2])) << "shade 0 keeps the colour";
        int s = num_shades - 1;
        int64 e = (int64)s * 65536 / num_shades;
        int r = c[0] + (int)(((24 - c[0]) * e) >> 16), g = c[1] + (int)(((24 - c[1]) * e) >> 16),
            b = c[2] + (int)(((24 - c[2]) * e) >> 16);
        ASSERT_EQ(palette_lookups[17][s * 256 + j], paletteclosest(r, g, b));
    }

    // A fog component out of range only reserves the table.
    shadelookupmake(18, remap, 70, 0, 0, 1);
    ASSERT_NE(palette_lookups[18], nullptr);
    EXPECT_EQ(palette_fog[18][0], 0);
    shadelookupmake(19, remap, 0, 0, 0, 0);
    EXPECT_NE(palette_lookups[19], nullptr);
    // Rebuilding the base table from itself reads the rows before it overwrites them.
    std::vector<uint8> before(palette_lookups[0], palette_lookups[0] + 256 * num_shades);
    shadelookupmake(0, remap, 0, 0, 0, 1);
    for (int j = 0; j < 256; j++) ASSERT_EQ(palette_lookups[0][256 + j], before[256 + remap[j]]);
}

TEST_F(PaletteTest, DamagedOrMissingPaletteIsNotLoaded) {
    paletteload(); // no file at all: silent
    EXPECT_FALSE(palette_loaded);
    shadelookupmake(5, nullptr, 0, 0, 0, 1);
    EXPECT_EQ(palette_lookups[5], nullptr);
    std::vector<uint8_t> base(768, 1);
    for (int shades : {0, -3, 300, 32}) {
        std::vector<uint8_t> b = base;
        appendle16(b, shades);
        b.resize(b.size() + 1000); // far too short for the tables
        writebytes("palette.dat", b);
        testing::internal::CaptureStdout();
        paletteload();
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(palette_loaded) << shades;
        EXPECT_NE(out.find("palette.dat"), std::string::npos) << out;
    }
}

struct StartupTest : testing::Test {
    ScratchDir scratch;
    void TearDown() override {
        engineshutdown();
        grpshutdown();
        unsetenv("KOLTA_NOP6");
    }
};

TEST_F(StartupTest, ProcessorSwitchAndTheGeneratedData) {
    setenv("KOLTA_HEADLESS", "1", 1);
    ASSERT_GE(grpinit(KOLTA_DATA_DIR "/stuff.dat"), 0);
    processor_kernels_enabled = true;
    setenv("KOLTA_NOP6", "1", 1);
    testing::internal::CaptureStdout();
    ASSERT_EQ(enginestartup(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("Disabling P6"), std::string::npos);
    EXPECT_TRUE(processor_kernels_enabled);
    EXPECT_TRUE(palette_loaded);
    EXPECT_EQ(voxel_reciprocal[3], 16777215 / 3);
    EXPECT_EQ(clockticks, 0);
    engineshutdown();
    EXPECT_EQ(palette_lookups[0], nullptr);
    EXPECT_EQ(translucency_table, nullptr);

    setenv("KOLTA_NOP6", "true", 1);
    testing::internal::CaptureStdout();
    ASSERT_EQ(enginestartup(), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Disabling P6 optimizations.\n"),
              std::string::npos);
    EXPECT_FALSE(processor_kernels_enabled);
    processor_kernels_enabled = true;
}

TEST(StartupFailure, MissingTablesFailsWithItsMessage) {
    // The tables load once per process, so the failure runs in a child of its own.
    ScratchDir scratch;
    setenv("KOLTA_HEADLESS", "1", 1);
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: nothing loaded yet
    EXPECT_EXIT(
        {
            dup2(2, 1);
            std::exit(enginestartup() == 1 ? 3 : 4);
        },
        testing::ExitedWithCode(3), "ERROR: Failed to load TABLES.DAT!");
}

} // namespace
