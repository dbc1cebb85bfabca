// Polygon submission in software: which polygons draw, the fill rule, texel addressing, the
// depth buffer, the flat-shaded form, tilt, roll and mirror, and inputs that must be refused.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/poly/poly.h"
#include "engine/resource/tiles.h"
#include "tests/engine/poly/backfix.h"

namespace {

void emit(std::vector<double> xs, std::vector<double> ys, int method = POLY_TRANSLUCENT) {
    emitpolygon(xs.data(), ys.data(), (int)xs.size(), method);
}

} // namespace

TEST(PolyEmit, OnlyClockwisePolygonsWithAreaDraw) {
    struct Case {
        const char* name;
        std::vector<double> xs, ys;
        int32 drawn; // pixels expected
    };
    const Case cases[] = {
        {"clockwise triangle", {10, 50, 10}, {10, 10, 50}, 800},
        {"counter-clockwise triangle", {10, 10, 50}, {10, 50, 10}, 0},
        {"points on a line", {10, 30, 50}, {10, 30, 50}, 0},
        {"clockwise square", {10, 50, 50, 10}, {10, 10, 50, 50}, 1600},
        {"reversed square", {10, 10, 50, 50}, {10, 50, 50, 10}, 0},
        {"repeats of the first point at the end", {10, 50, 50, 10, 10, 10}, {10, 10, 50, 50, 10, 10}, 1600},
        {"two points left after the repeats", {10, 50, 10, 10}, {10, 10, 10, 10}, 0},
        {"two points", {10, 50}, {10, 50}, 0},
    };
    for (const Case& c : cases) {
        BackFrame f = backframe(64, 64, 2, true);
        emit(c.xs, c.ys);
        const int32 drawn = 64 * 64 - backcount(f, 0);
        EXPECT_NEAR(drawn, c.drawn, c.drawn / 40) << c.name;
        EXPECT_EQ(backcount(f, 2), 0) << c.name; // nothing drawn twice
        EXPECT_TRUE(f.guardsintact()) << c.name;
    }
}

TEST(PolyEmit, PolygonsSharingEdgesCoverEachPixelOnce) {
    // A fan of thin triangles around an inner point, and the same square as two triangles, must
    // both draw every pixel of the square exactly once and nothing outside it.
    BackFrame f = backframe(120, 100, 2, true);
    const double cx = 57.3, cy = 41.9;
    std::vector<double> ring_x, ring_y;
    for (int i = 0; i < 40; i++) {
        const double t = i / 40.0;
        if (t < 0.25)
            ring_x.push_back(10.2 + 90 * (t / 0.25)), ring_y.push_back(5.7);
        else if (t < 0.5)
            ring_x.push_back(100.2), ring_y.push_back(5.7 + 80 * ((t - 0.25) / 0.25));
        else if (t < 0.75)
            ring_x.push_back(100.2 - 90 * ((t - 0.5) / 0.25)), ring_y.push_back(85.7);
        else
            ring_x.push_back(10.2), ring_y.push_back(85.7 - 80 * ((t - 0.75) / 0.25));
    }
    for (int i = 0; i < 40; i++) {
        const int j = (i + 1) % 40;
        emit({cx, ring_x[i], ring_x[j]}, {cy, ring_y[i], ring_y[j]});
    }
    EXPECT_EQ(backcount(f, 2) + backcount(f, 3), 0);
    EXPECT_EQ(backcount(f, 1), 90 * 80);
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 120; x++) {
            const bool inside = x >= 10 && x < 100 && y >= 6 && y < 86;
            ASSERT_EQ(f.at(x, y), inside ? 1 : 0) << x << "," << y;
        }
    emit({10.2, 100.2, 10.2}, {5.7, 5.7, 85.7});
    emit({100.2, 100.2, 10.2}, {5.7, 85.7, 85.7});
    EXPECT_EQ(backcount(f, 2), 90 * 80);
    EXPECT_TRUE(f.guardsintact());
}

TEST(PolyEmit, TexelsFollowTheMapping) {
    BackFrame f = backframe(160, 100, 2, true);
    poly_surface.tile = TILE_GRID;
    mappingscreen();
    emit({0, 160, 160, 0}, {0, 0, 100, 100}, POLY_OPAQUE);
    int wrong = 0;
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 160; x++) wrong += f.at(x, y) != (((x & 63) + 3 * (y & 63)) & 127);
    EXPECT_EQ(wrong, 0);

    // In perspective the texel comes from a division every 16 pixels and a straight line between:
    // almost always the exact texel, never more than one off.
    poly_mapping = PolyMapping{0.002, 0.001, 0.5, 0.9, 0.2, 5.13, -0.1, 0.7, 3.07};
    emit({0, 160, 160, 0}, {0, 0, 100, 100}, POLY_OPAQUE);
    int exact = 0, far = 0;
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 160; x++) {
            const double px = x + 0.5, py = y + 0.5, d = 0.002 * px + 0.001 * py + 0.5;
            const int u = (int)std::floor((0.9 * px + 0.2 * py + 5.13) / d) & 63;
            const int v = (int)std::floor((-0.1 * px + 0.7 * py + 3.07) / d) & 63;
            const int got = f.at(x, y), want = (u + 3 * v) & 127;
            exact += got == want;
            bool near = false;
            for (int du = -1; du <= 1; du++)
                for (int dv = -1; dv <= 1; dv++)
                    near |= got == ((((u + du) & 63) + 3 * ((v + dv) & 63)) & 127);
            far += !near;
        }
    EXPECT_GT(exact, 160 * 100 * 8 / 10);
    EXPECT_EQ(far, 0);
}

TEST(PolyEmit, OddSizedTilesAreReadInsideTheirTexels) {
    // Rows and columns far beyond the tile, both signs, wrapped and clamped: the padding after
    // the tile's texels never shows, and wrapped texels repeat the tile exactly.
    for (int method : {POLY_OPAQUE, POLY_CLAMP, POLY_MASKED | POLY_CLAMP}) {
        BackFrame f = backframe(200, 150, 2, true);
        poly_surface.tile = TILE_ODDSIZE;
        poly_mapping = PolyMapping{0, 0, 1, 1.7, 0.3, -1000.37, 0.2, 2.9, -777.19};
        emit({0, 200, 200, 0}, {0, 0, 150, 150}, method);
        EXPECT_EQ(backcount(f, BACK_GUARDTEXEL), 0) << method;
        if (method == POLY_OPAQUE) {
            int wrong = 0;
            for (int y = 0; y < 150; y++)
                for (int x = 0; x < 200; x++) {
                    const double px = x + 0.5, py = y + 0.5;
                    const int64_t u = (int64_t)std::floor(1.7 * px + 0.3 * py - 1000.37);
                    const int64_t v = (int64_t)std::floor(0.2 * px + 2.9 * py - 777.19);
                    const int c = (int)(((u % 48) + 48) % 48), r = (int)(((v % 40) + 40) % 40);
                    wrong += f.at(x, y) != ((c + 3 * r) & 127);
                }
            EXPECT_LT(wrong, 200 * 150 / 200);
        }
    }
}

TEST(PolyEmit, TileNumbersOutsideTheTableDrawTileZero) {
    for (int tile : {TILE_LIMIT, TILE_LIMIT + 5, 32767, -1}) {
        BackFrame f = backframe(32, 32, 2, true);
        poly_surface.tile = (int16)tile;
        emit({0, 32, 32, 0}, {0, 0, 32, 32}, POLY_OPAQUE);
        EXPECT_EQ(backcount(f, 77), 32 * 32) << tile;
    }
}

TEST(PolyEmit, DepthHidesWhatLiesBehind) {
    // An opaque wall at depth 2 (d = 0.5); then masked polygons behind and in front of it.
    BackFrame f = backframe(64, 64, 2, true);
    poly_surface.tile = TILE_GRID;
    poly_mapping = PolyMapping{0, 0, 0.5, 0, 0, 0, 0, 0, 0};
    emit({0, 64, 64, 0}, {0, 0, 64, 64}, POLY_OPAQUE);
    const intptr_t o = 10 * f.pitch + 10;
    poly_target.world = false;
    poly_surface.tile = TILE_COUNT;
    poly_mapping.depth_0 = 0.25; // depth 4: behind
    emit({0, 32, 32, 0}, {0, 0, 32, 32}, POLY_MASKED);
    EXPECT_EQ(f.at(10, 10), 0); // texel (0, 0) of the grid
    // The world's depths are stored where something reads them; power-of-two tiles store theirs a
    // quarter unit farther (decals on them still show).
    EXPECT_EQ(depth_buffer[o], 2 * 65536 + 16384);
    poly_mapping.depth_0 = 0.5 + 1e-4; // just in front of the wall's stored depth
    emit({0, 32, 32, 0}, {0, 0, 32, 32}, POLY_TRANSLUCENT);
    EXPECT_EQ(f.at(10, 10), 1);
    EXPECT_LT(depth_buffer[o], 2 * 65536);
    EXPECT_TRUE(f.guardsintact());
}

TEST(PolyEmit, DepthsReadAfterANearerReaderAreTheWorldsAndItsOwn) {
    // The wall at depth 2 again; a card in front of it over part of the view, then one behind the
    // wall and one between card and wall over all of it.
    BackFrame f = backframe(96, 96, 2, true);
    poly_surface.tile = TILE_GRID;
    poly_mapping = PolyMapping{0, 0, 0.5, 0, 0, 0, 0, 0, 0};
    emit({0, 96, 96, 0}, {0, 0, 96, 96}, POLY_OPAQUE);
    poly_target.world = false;
    poly_surface.tile = TILE_COUNT;
    poly_mapping.depth_0 = 1; // the card, depth 1
    emit({0, 40, 40, 0}, {0, 0, 40, 40}, POLY_MASKED);
    const std::vector<uint8> seen(f.memory);
    poly_mapping.depth_0 = 0.25; // depth 4: hidden everywhere
    emit({0, 96, 96, 0}, {0, 0, 96, 96}, POLY_TRANSLUCENT);
    EXPECT_TRUE(f.memory == seen);
    const std::vector<uint8> under(f.memory);
    poly_mapping.depth_0 = 1 / 1.5; // depth 1.5: hidden by the card only
    emit({0, 96, 96, 0}, {0, 0, 96, 96}, POLY_TRANSLUCENT);
    int32 wrong = 0;
    for (int32 y = 0; y < 96; y++)
        for (int32 x = 0; x < 96; x++) {
            const bool card = x < 40 && y < 40;
            const uint8 before = under[BACK_GUARD + y * f.pitch + x];
            wrong += card ? f.at(x, y) != before : f.at(x, y) != (uint8)(before + 1);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(depth_buffer[10 * f.pitch + 10], 65536);
    EXPECT_EQ(depth_buffer[80 * f.pitch + 80], 98304);
    EXPECT_TRUE(f.guardsintact());
}

TEST(PolyEmit, FlatShadedFillsOneColourAndOutlinesMasked) {
    BackFrame f = backframe(64, 64, 1, true, 9);
    poly_surface.tile = TILE_GRID;
    poly_surface.shade = 3;
    emit({8, 56, 56, 8}, {8, 8, 56, 56}, POLY_OPAQUE);
    EXPECT_EQ(backcount(f, 0), 48 * 48); // texel (0, 0) of the grid
    f = backframe(64, 64, 1, true, 9);
    poly_surface.tile = TILE_GRID;
    emit({8, 56, 56, 8}, {8, 8, 56, 56}, POLY_MASKED);
    EXPECT_EQ(f.at(8, 30), 31);
    EXPECT_EQ(f.at(30, 8), 31);
    EXPECT_EQ(f.at(30, 30), 0);
    EXPECT_EQ(f.at(4, 4), 9);
    EXPECT_TRUE(f.guardsintact());
}

TEST(PolyEmit, PitchRollAndMirrorMoveThePicture) {
    // Tilted: the texel seen where an untilted point lands is the one mapped to that point.
    BackFrame f = backframe(200, 160, 2, true);
    poly_surface.tile = TILE_GRID;
    mappingscreen();
    polyroll(90);
    polyviewcompute(200, 160, 40, false);
    const PolyView& v = poly_view;
    emit({-100, 300, 300, -100}, {0, 0, 160, 160}, POLY_OPAQUE);
    int good = 0, tried = 0;
    for (double ux = 20; ux < 180; ux += 13.1)
        for (double uy = 10; uy < 150; uy += 11.3) {
            const double dy = uy - v.centre_y, dx = ux - v.half_width;
            const double a = v.pitch_cos * dy - v.pitch_sin * v.half_width;
            const double depth = v.pitch_sin * dy + v.pitch_cos * v.half_width;
            const double r = v.half_width / depth;
            const double sx = (v.roll_cos * dx - v.roll_sin * a) * r + v.half_width;
            const double sy = (v.roll_cos * a + v.roll_sin * dx) * r + v.centre_y;
            if (sx < 1 || sy < 1 || sx >= 199 || sy >= 159) continue;
            tried++;
            const int got = f.at((int)sx, (int)sy);
            for (int du = -2; du <= 2; du++)
                for (int dv = -2; dv <= 2; dv++)
                    if (got == (((((int)ux + du) & 63) + 3 * (((int)uy + dv) & 63)) & 127)) {
                        good++;
                        du = dv = 3;
                    }
        }
    EXPECT_GT(tried, 40);
    EXPECT_GE(good, tried * 9 / 10);

    // A polygon reaching behind the tilted viewer is dropped whole.
    f = backframe(200, 160, 2, true);
    polyviewcompute(200, 160, -400, false);
    emit({10, 190, 190, 10}, {-5000, -5000, 150, 150});
    EXPECT_EQ(backcount(f, 0), 200 * 160);

    // Half a turn of roll turns the picture over; a mirrored view flips it left to right.
    f = backframe(100, 80, 2, true);
    polyroll(1024);
    polyviewcompute(100, 80, 40, false);
    EXPECT_EQ(poly_view.roll_sin, 0.0);
    EXPECT_EQ(poly_view.roll_cos, -1.0);
    emit({10, 30, 30, 10}, {10, 10, 20, 20});
    EXPECT_EQ(f.at(80, 65), 1);
    EXPECT_EQ(f.at(15, 15), 0);
    f = backframe(100, 80, 2, true);
    polyviewcompute(100, 80, 40, true);
    emit({10, 30, 30, 10}, {10, 10, 20, 20});
    EXPECT_EQ(f.at(80, 15), 1);
    EXPECT_EQ(f.at(15, 15), 0);
    polyroll(0);
}

TEST(PolyEmit, WildInputsAreRefusedSafely) {
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<double> xs, ys;
        PolyMapping m;
    };
    const Case cases[] = {
        {{0, nan, 50}, {0, 0, 50}, {0, 0, 1, 1, 0, 0, 0, 1, 0}},
        {{0, inf, inf}, {0, 0, inf}, {0, 0, 1, 1, 0, 0, 0, 1, 0}},
        {{-1e300, 1e300, 1e300, -1e300}, {-1e300, -1e300, 1e300, 1e300}, {0, 0, 1, 1, 0, 0, 0, 1, 0}},
        {{-1e12, 1e12, 0}, {-1e12, -1e12, 1e12}, {0, 0, 1e-300, 1e300, 0, 0, 0, -1e300, 0}},
        {{0, 64, 64, 0}, {0, 0, 64, 64}, {0, 0, nan, 1, 0, 0, 0, 1, 0}},
        {{0, 64, 64, 0}, {0, 0, 64, 64}, {0, 0, -1, 1, 0, 0, 0, 1, 0}},
        {{0, 64, 64, 0}, {0, 0, 64, 64}, {1e-9, 0, 0, 1e9, 1e9, 1e9, -1e9, 1e9, -1e9}},
        {{0, 64, 64, 0}, {0, 0, 64, 64}, {0, 0, 1e-30, 1e20, 1, 3e18, 1, 1, 1e30}},
    };
    for (int mode : {1, 2})
        for (bool world : {true, false})
            for (const Case& c : cases) {
                BackFrame f = backframe(64, 64, mode, world);
                poly_surface.tile = TILE_ODDSIZE;
                poly_mapping = c.m;
                for (int method = 0; method < 8; method++) emit(c.xs, c.ys, method);
                EXPECT_TRUE(f.guardsintact());
                EXPECT_EQ(backcount(f, BACK_GUARDTEXEL), 0);
            }
    // Too many points, a null array.
    BackFrame f = backframe(64, 64, 2, true);
    std::vector<double> many_x(5000, 1.0), many_y(5000, 1.0);
    emitpolygon(many_x.data(), many_y.data(), 5000, 0);
    emitpolygon(nullptr, many_y.data(), 4, 0);
    EXPECT_TRUE(f.guardsintact());
}
