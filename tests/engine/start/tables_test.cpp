// Lookup tables from the generated "tables.dat" and those computed at start-up, and the
// arctangent table against atan2 through the angle lookup the geometry uses.
#include "engine/resource/file.h"
#include "engine/start/engine.h"
#include "engine/world/tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

struct TablesTest : testing::Test {
    static void SetUpTestSuite() {
        ASSERT_GE(grpinit(KOLTA_DATA_DIR "/stuff.dat"), 0);
        ASSERT_EQ(tablesload(), 0);
        grpshutdown();
    }
};

TEST_F(TablesTest, SineAtKnownAngles) {
    struct {
        int angle, value;
    } cases[] = {{0, 0}, {512, 16384}, {1024, 0}, {1536, -16384}, {256, 11585}, {171, 8207}, {2047, -50}};
    for (auto c : cases) EXPECT_EQ(sine_table[c.angle], c.value) << c.angle;
    for (int a = 0; a < 2048; a++) ASSERT_NEAR(sine_table[a], 16384 * std::sin(a * M_PI / 1024), 0.5) << a;
}

// The angle of (dx, dy) as the geometry queries compute it from the table.
int tableangle(int dx, int dy) {
    if (std::abs(dx) > std::abs(dy)) {
        int i = (int)((int64)160 * dy / dx);
        return ((arctan_table[640 + i] >> 6) - (dx < 0 ? 1024 : 0)) & 2047;
    }
    int i = (int)((int64)160 * dx / dy);
    return ((arctan_table[640 - i] >> 6) - (dy < 0 ? 1024 : 0) + 512) & 2047;
}

TEST_F(TablesTest, ArctangentGivesAnglesWithinThreeUnitsOfAtan2) {
    EXPECT_EQ(arctan_table[1279], -arctan_table[0]);
    for (int k = 0; k < 640; k++) ASSERT_EQ(arctan_table[1279 - k], -arctan_table[k]) << k;
    for (int k = 1; k < 1280; k++) ASSERT_GT(arctan_table[k], arctan_table[k - 1]) << k;
    std::mt19937 rng(3);
    double worst = 0;
    for (int n = 0; n < 200000; n++) {
        int dx = (int)(rng() % 200001) - 100000, dy = (int)(rng() % 200001) - 100000;
        if (n < 1000) dx /= 1000, dy /= 1000; // short vectors too
        if (dx == 0 && dy == 0) continue;
        double exact = std::atan2(dy, dx) * 1024 / M_PI;
        double err = std::remainder(tableangle(dx, dy) - exact, 2048.0);
        worst = std::max(worst, std::fabs(err));
    }
    // One index step near the axes is two angle units; the table's centre between entries
    // 639 and 640 adds under one more, so directions along an axis come out one unit over.
    EXPECT_LT(worst, 3.1);
    EXPECT_EQ(tableangle(1, 1), 256);
    EXPECT_EQ(tableangle(-5, 5), 768);
    EXPECT_EQ(tableangle(7, 0), 1);
    EXPECT_EQ(tableangle(0, 7), 513);
    EXPECT_EQ(tableangle(-7, 0), 1025);
    EXPECT_EQ(tableangle(0, -7), 1537);
}

TEST_F(TablesTest, ComputedTables) {
    EXPECT_EQ(sqrt_table[0], 724);
    EXPECT_EQ(sqrt_table[4095], 65530);
    for (int i = 0; i < 4096; i++) {
        double r = std::sqrt((2.0 * i + 1) * 524288);
        ASSERT_EQ(sqrt_table[i], (uint16)((int)r & ~1)) << i;
    }
    struct {
        int k;
        uint16 small;
    } shifts[] = {{0, 0x0a00},  {1, 0x0902},    {3, 0x0902},   {4, 0x0804},
                  {15, 0x0804}, {1024, 0x040c}, {4095, 0x040c}};
    for (auto c : shifts) EXPECT_EQ(sqrt_shift_small[c.k], c.small) << c.k;
    EXPECT_EQ(sqrt_shift_large[0], 0x040c);
    EXPECT_EQ(sqrt_shift_large[255], 0x0014);
    EXPECT_EQ(reciprocal_table[0], 1 << 30);
    EXPECT_EQ(reciprocal_table[2047], (int32)((1ll << 41) / 4095));
    for (int c = 0; c < 256; c++) ASSERT_EQ(brightness_table[c], c);
    EXPECT_EQ(brightness_table[15 * 256 + 64], 157);
    EXPECT_EQ(brightness_table[15 * 256 + 255], 255);
    EXPECT_EQ(brightness_table[8 * 256], 0);
}

// intsqrt as the geometry builds it from the three tables: within 0.03 % of the true root.
TEST_F(TablesTest, SquareRootTablesServeIntsqrt) {
    auto intsqrt = [](uint32 n) {
        uint16 shift = n < (1u << 24) ? sqrt_shift_small[n >> 12] : sqrt_shift_large[n >> 24];
        return (uint32)sqrt_table[n >> (shift & 255)] >> (shift >> 8);
    };
    std::mt19937 rng(5);
    for (int i = 0; i < 100000; i++) {
        uint32 n = rng() >> (rng() % 32);
        double exact = std::sqrt((double)n);
        if (n < 4096) continue;
        ASSERT_NEAR(intsqrt(n), exact, exact * 0.0003 + 1) << n;
    }
}

} // namespace
