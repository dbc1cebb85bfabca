// Geometry queries against brute-force references on maps built with the map writer.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/geometry/geometry.h"
#include "tests/common/world.h"

// Exact even-odd inside test in 64-bit arithmetic, for points off every boundary.
static bool insideref(int16 s, int64 x, int64 y) {
    bool in = false;
    const Sector& sec = sectors[s];
    for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) {
        const Wall& a = walls[w];
        const Wall& b = walls[a.next_point];
        if ((a.y > y) == (b.y > y)) continue;
        // x of the crossing compared with x, multiplied out to stay exact.
        int64 num = (int64)(b.x - a.x) * (y - a.y), den = b.y - a.y;
        int64 lhs = (x - a.x) * den;
        if (den > 0 ? lhs < num : lhs > num) in = !in;
    }
    return in;
}

static bool onboundary(int16 s, int64 x, int64 y) {
    const Sector& sec = sectors[s];
    for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) {
        const Wall& a = walls[w];
        const Wall& b = walls[a.next_point];
        int64 cross = (int64)(b.x - a.x) * (y - a.y) - (int64)(b.y - a.y) * (x - a.x);
        if (cross == 0 && x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) && y >= std::min(a.y, b.y) &&
            y <= std::max(a.y, b.y))
            return true;
    }
    return false;
}

// A tiled floor: a 3x3 grid of squares, the middle one holed by a diamond with a nested
// sector inside it, a square split along its diagonal, and a concave comb beside them.
class Tiled : public ::testing::Test {
  protected:
    MapWriter m;
    void SetUp() override {
        for (int j = 0; j < 3; j++)
            for (int i = 0; i < 3; i++) {
                std::vector<MapPoint> outer = rectangle(i * 1024, j * 1024, i * 1024 + 1024, j * 1024 + 1024);
                if (i == 1 && j == 1)
                    mapaddsector(m, {outer, {{1536, 1200}, {1872, 1536}, {1536, 1872}, {1200, 1536}}}, -8192,
                                 0);
                else
                    mapaddsector(m, outer, -8192, 0);
            }
        mapaddsector(m, {{1536, 1200}, {1872, 1536}, {1536, 1872}, {1200, 1536}}, -8192, -512); // nested
        mapaddsector(m, {{3072, 0}, {4096, 0}, {4096, 1024}}, -8192, 0); // diagonal halves
        mapaddsector(m, {{3072, 0}, {4096, 1024}, {3072, 1024}}, -8192, 0);
        mapaddsector(m, {{0, 3072}, {3000, 3072}, {3000, 4000}, {2000, 3300}, {1000, 4000}, {0, 3300}}, -8192,
                     0);
        worldload(m);
    }
};

TEST_F(Tiled, EveryPointOfTheFloorLiesInASector) {
    // Edges and corners included. The grid holds the points with 0 < x, y <= 3072, the halves
    // 3072 < x <= 4096, 0 < y <= 1024 (a point on a line where walls start counts as past
    // it); the comb lies above y = 3072. An axis-aligned shared
    // wall belongs to one side only, a slanted one to at least one side.
    auto count = [](int32 x, int32 y) {
        int n = 0;
        for (int16 s = 0; s < num_sectors; s++) n += pointinsector(x, y, s) == 1;
        return n;
    };
    auto covered = [](int32 x, int32 y) {
        return y > 0 && ((x > 0 && x <= 3072 && y <= 3072) || (x > 3072 && x <= 4096 && y <= 1024));
    };
    auto slanted = [](int32 x, int32 y) {
        int32 dx = std::abs(x - 1536), dy = std::abs(y - 1536);
        return (x >= 3072 && y == x - 3072) || (dx + dy == 336 && dx <= 336);
    };
    for (int32 y = -3; y <= 4100; y++)
        for (int32 x = -3; x <= 4099; x += (y % 512 == 0 || y % 512 == 1) ? 1 : 7) {
            int n = count(x, y);
            if (!covered(x, y)) {
                ASSERT_LE(n, y > 3072 ? 1 : 0) << x << "," << y;
            } else if (slanted(x, y)) {
                ASSERT_GE(n, 1) << x << "," << y;
            } else {
                ASSERT_EQ(n, 1) << x << "," << y;
            }
        }
    // Vertical grid lines, point by point.
    for (int32 x = 512; x <= 4096; x += 512)
        for (int32 y = 1; y <= 3072; y++)
            if (covered(x, y) && !slanted(x, y)) {
                ASSERT_EQ(count(x, y), 1) << x << "," << y;
            }
}

TEST_F(Tiled, InteriorPointsMatchTheEvenOddReference) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32> dx(-100, 4200), dy(-100, 4100);
    for (int k = 0; k < 20000; k++) {
        int32 x = dx(rng), y = dy(rng);
        for (int16 s = 0; s < num_sectors; s++) {
            if (onboundary(s, x, y)) continue;
            ASSERT_EQ(pointinsector(x, y, s), insideref(s, x, y) ? 1 : 0) << s << " " << x << "," << y;
        }
    }
    EXPECT_EQ(pointinsector(10, 10, -1), -1);
    EXPECT_EQ(pointinsector(10, 10, num_sectors), -1);
}

TEST_F(Tiled, FindsectorSearchOrder) {
    int16 s = 0;
    findsector(100, 100, &s);
    EXPECT_EQ(s, 0);
    findsector(1100, 100, &s); // the neighbour
    EXPECT_EQ(s, 1);
    findsector(1536, 1536, &s); // stale: found by the full scan, the nested sector
    EXPECT_EQ(s, 9);
    findsector(1300, 1300, &s); // from the nested sector into the holed one around it
    EXPECT_EQ(s, 4);
    findsector(-50, -50, &s);
    EXPECT_EQ(s, -1);
    s = 12345; // invalid numbers fall through to the scan
    findsector(100, 100, &s);
    EXPECT_EQ(s, 0);
}

TEST(Findsector, OverlapsPreferTheNeighbourThenTheHighestNumber) {
    MapWriter m;
    mapaddsector(m, rectangle(0, 0, 1000, 1000), -4096, 0);          // 0
    mapaddsector(m, rectangle(1000, 0, 2000, 1000), -4096, 0);       // 1, neighbour of 0
    mapaddsector(m, rectangle(1000, 0, 2000, 1000), -20000, -16000); // 2, a room above 1
    mapaddsector(m, rectangle(1000, 0, 2000, 1000), -40000, -36000); // 3, higher still
    worldload(m);
    int16 s = 0;
    findsector(1500, 500, &s);
    EXPECT_EQ(s, 1); // through the walls of 0
    s = -1;
    findsector(1500, 500, &s);
    EXPECT_EQ(s, 3); // the scan goes from the highest number down

    // With heights: z above a sector's ceiling rules it out even though the point is inside.
    struct Case {
        int16 from;
        int32 z;
        int16 want;
    } cases[] = {{0, -2000, 1},  {0, -18000, 2},  {-1, -18000, 2},
                 {3, -18000, 2}, {0, -30000, -1}, {-1, -36000, 3}};
    for (const Case& c : cases) {
        s = c.from;
        findsectorz(1500, 500, c.z, &s);
        EXPECT_EQ(s, c.want) << "z " << c.z;
    }
}

TEST(Slopes, HeightsFollowTheFirstWallWithinRounding) {
    MapWriter m;
    mapaddsector(m, {{0, 0}, {3000, 1000}, {2500, 4000}, {-500, 2500}}, -16384, 0);
    mapaddsector(m, {{5000, 0}, {5000, 0}, {6000, 1000}, {4500, 1200}}, -16384, 0); // zero-length first wall
    worldload(m);
    std::mt19937 rng(3);
    std::uniform_int_distribution<int32> pos(-2000, 6000);
    for (int16 slope : {(int16)512, (int16)-4096, (int16)32767, (int16)-32768, (int16)1}) {
        Sector& s = sectors[0];
        s.ceil_flags = SURF_SLOPED;
        s.floor_flags = SURF_SLOPED;
        s.ceil_slope = slope;
        s.floor_slope = (int16)(slope == -32768 ? 32767 : -slope);
        const Wall& a = walls[s.first_wall];
        const Wall& b = walls[a.next_point];
        double len = std::hypot(b.x - a.x, b.y - a.y);
        for (int k = 0; k < 2000; k++) {
            int32 x = pos(rng), y = pos(rng);
            // Signed perpendicular distance from the first wall's line, z per unit slope/256.
            double dist = ((double)(b.x - a.x) * (y - a.y) - (double)(b.y - a.y) * (x - a.x)) / len;
            double wantc = s.ceil_slope / 256.0 * dist, wantf = s.floor_slope / 256.0 * dist;
            int32 cz = ceilzat(0, x, y), fz = floorzat(0, x, y);
            ASSERT_NEAR(cz - s.ceil_z, wantc, 1.0 + std::fabs(wantc) * 0.002) << x << "," << y;
            ASSERT_NEAR(fz - s.floor_z, wantf, 1.0 + std::fabs(wantf) * 0.002) << x << "," << y;
            int32 c2, f2;
            ceilfloorzat(0, x, y, &c2, &f2);
            ASSERT_EQ(c2, cz);
            ASSERT_EQ(f2, fz);
        }
    }
    // Only the flagged surface slopes; a zero-length first wall leaves both flat.
    sectors[0].floor_flags = 0;
    EXPECT_EQ(floorzat(0, 2000, 2000), 0);
    EXPECT_NE(ceilzat(0, 2000, 2000), -16384);
    sectors[1].ceil_flags = sectors[1].floor_flags = SURF_SLOPED;
    sectors[1].ceil_slope = sectors[1].floor_slope = 4096;
    int32 c, f;
    ceilfloorzat(1, 5500, 500, &c, &f);
    EXPECT_EQ(c, -16384);
    EXPECT_EQ(f, 0);
    EXPECT_EQ(ceilzat(1, 5500, 500), -16384);
}

TEST(Angles, VecangleSpecialCasesAndSweep) {
    worldtables();
    struct Case {
        int32 dx, dy, want;
    } cases[] = {{5, 5, 256},
                 {-5, 5, 768},
                 {5, -5, 1792},
                 {-5, -5, 1280},
                 {0, -1, 1536},
                 {0, 0, 0},
                 {0, 7, 512},
                 {-3, 0, 1024},
                 {9, 0, 0},
                 {-2147483647, 0, 1024},
                 {5, INT32_MIN, 1537},
                 {INT32_MIN, INT32_MIN, 1280}};
    for (const Case& c : cases) EXPECT_EQ(vecangle(c.dx, c.dy), c.want) << c.dx << "," << c.dy;
    // Off the axes and diagonals the angle comes from a 160-step table: within about 3 units.
    for (int a = 0; a < 2048; a++) {
        double r = a * M_PI / 1024.0;
        for (double len : {100.0, 5000.0, 1.0e6}) {
            int32 dx = (int32)std::lround(std::cos(r) * len), dy = (int32)std::lround(std::sin(r) * len);
            double ref = std::atan2((double)dy, (double)dx) * 1024.0 / M_PI;
            int32 got = vecangle(dx, dy);
            double diff = std::fmod(got - ref + 4096.0 + 1024.0, 2048.0) - 1024.0;
            ASSERT_LE(std::fabs(diff), 3.5) << dx << "," << dy << " got " << got;
            ASSERT_GE(got, 0);
            ASSERT_LT(got, 2048);
        }
    }
}

TEST(Angles, RotateaboutMatchesTheRotation) {
    worldtables();
    int32 x, y;
    rotateabout(100, 200, 1100, 200, 512, &x, &y); // a quarter turn is exact
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 1200);
    rotateabout(0, 0, 3, 4, 0, &x, &y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    std::mt19937 rng(5);
    std::uniform_int_distribution<int32> pos(-100000, 100000), ang(-4096, 4095);
    for (int k = 0; k < 5000; k++) {
        int32 cx = pos(rng), cy = pos(rng), px = pos(rng), py = pos(rng);
        int16 a = (int16)ang(rng);
        rotateabout(cx, cy, px, py, a, &x, &y);
        double r = (a & 2047) * M_PI / 1024.0, dx = px - cx, dy = py - cy;
        double d = std::hypot(dx, dy), tol = 1.5 + d * 0.0002;
        ASSERT_NEAR(x, cx + dx * std::cos(r) - dy * std::sin(r), tol);
        ASSERT_NEAR(y, cy + dy * std::cos(r) + dx * std::sin(r), tol);
    }
}

TEST(Intsqrt, ExactWhenSmallCloseWhenLarge) {
    worldtables();
    for (uint32 n = 0; n < 4096; n++) ASSERT_EQ(intsqrt(n), (uint32)std::sqrt((double)n)) << n;
    std::mt19937 rng(9);
    for (int k = 0; k < 200000; k++) {
        uint32 n = rng() >> (rng() % 32);
        double ref = std::sqrt((double)n);
        ASSERT_NEAR((double)intsqrt(n), ref, 1.0 + ref * 0.0003) << n;
    }
    EXPECT_NEAR((double)intsqrt(0xFFFFFFFFu), 65536.0, 65536.0 * 0.0003);
}

TEST(Walls, WallbeforeAndBrokenLoops) {
    MapWriter m;
    mapaddsector(m, rectangle(0, 0, 100, 100), -100, 0);
    worldload(m);
    EXPECT_EQ(wallbefore(2), 1);
    EXPECT_EQ(wallbefore(0), 3); // the loop's first wall follows its last
    walls[3].next_point = 1;     // a loop that never comes back to wall 0
    EXPECT_EQ(wallbefore(0), 0);
    walls[3].next_point = 20000; // and one that leaves the table
    EXPECT_EQ(wallbefore(0), 0);
}

TEST(Walls, AdjacentSectorByHeight) {
    MapWriter m;
    mapaddsector(m, rectangle(0, 0, 300, 300), -1000, 0); // 0: neighbours on each side
    mapaddsector(m, rectangle(300, 0, 600, 300), -2000, 500);
    mapaddsector(m, rectangle(0, 300, 300, 600), -1500, 200);
    mapaddsector(m, rectangle(-300, 0, 0, 300), -3000, 200);
    mapaddsector(m, rectangle(0, -300, 300, 0), -500, -100);
    worldload(m);
    // Which of the equal floors at 200 is kept depends on wall order: the first in the table.
    int16 first200 = -1;
    for (int w = sectors[0].first_wall; w < sectors[0].first_wall + sectors[0].wall_count; w++) {
        int16 o = walls[w].other_sector;
        if (o == 2 || o == 3) {
            first200 = o;
            break;
        }
    }
    struct Case {
        int32 refz;
        int16 surface, direction, want;
    } cases[] = {
        {0, 1, 1, first200},                   // next floor below 0: 200 (two of them)
        {200, 1, 1, 1},                        // strictly below 200: 500
        {500, 1, 1, -1},                       // nothing lower
        {0, 1, 0, 4},                          // next floor above 0: -100
        {-100, 1, 0, -1},    {-1000, 0, 0, 2}, // next ceiling above -1000: -1500
        {-1000, 0, 1, 4},                      // next ceiling below -1000: -500
        {-3000, 0, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(adjacentsectorbyz(0, c.refz, c.surface, c.direction), c.want) << c.refz << " " << c.surface;
}

TEST(Walls, VertexmoveMovesEveryCoincidingEndPoint) {
    MapWriter m;
    for (int j = 0; j < 2; j++)
        for (int i = 0; i < 2; i++)
            mapaddsector(m, rectangle(i * 100, j * 100, i * 100 + 100, j * 100 + 100), -100, 0);
    worldload(m);
    std::vector<Wall> before(walls, walls + num_walls);
    // The centre (surrounded by portals), an edge midpoint and a corner (solid on one side).
    for (MapPoint p : {MapPoint{100, 100}, MapPoint{100, 0}, MapPoint{0, 0}, MapPoint{200, 200}}) {
        std::copy(before.begin(), before.end(), walls);
        int16 start = -1;
        for (int w = 0; w < num_walls; w++)
            if (walls[w].x == p.x && walls[w].y == p.y) start = (int16)w;
        ASSERT_GE(start, 0);
        vertexmove(start, 77, 33);
        for (int w = 0; w < num_walls; w++) {
            bool was = before[w].x == p.x && before[w].y == p.y;
            EXPECT_EQ(walls[w].x, was ? 77 : before[w].x) << "vertex " << p.x << "," << p.y << " wall " << w;
            EXPECT_EQ(walls[w].y, was ? 33 : before[w].y);
        }
    }
}

TEST(Random, KrandomSequence) {
    random_seed = 17;
    EXPECT_EQ(krandom(), (int32)((17u * 27584621u + 1u) >> 16));
    uint32 seed = 17u * 27584621u + 1u;
    for (int i = 0; i < 1000; i++) {
        seed = seed * 27584621u + 1u;
        int32 r = krandom();
        ASSERT_EQ(r, (int32)(seed >> 16));
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 65535);
    }
    EXPECT_EQ(random_seed, seed);
}
