// The tile set: every tile the game refers to, at the size its use needs.
#include <gtest/gtest.h>

#include <set>

#include "tests/tools/gen/content_fixture.h"
#include "tools/gen/content/tileset.h"

namespace {

// Clearing the lowest set bit of a power of two leaves nothing: 64 & 63 is 0, while 96 & 95 is 64.
// The v > 0 test matters because 0 & -1 is 0 too, so an empty size would otherwise pass.
bool pow2(int v) {
    return v > 0 && (v & (v - 1)) == 0;
}

// Returns null for a number without a tile. The reserved-number test relies on that, and the
// others assert on it before reading the tile. The tile belongs to the shared content, so callers
// must not free it.
const GenTile* tile(int n) {
    auto it = content().bynumber.find(n);
    return it == content().bynumber.end() ? nullptr : it->second;
}

// Index 255 marks a hole, so this counts see-through pixels, not those of a dark or white colour.
int transparent(const GenTile& t) {
    int n = 0;
    for (uint8_t c : t.pixels) n += c == 255;
    return n;
}

} // namespace

TEST(Tiles, NumbersAreUniqueInRangeAndSized) {
    std::set<int> seen;
    for (const GenTile& t : content().tiles) {
        // insert() reports false in second when the number is already there. The tile list itself
        // is walked because a lookup by number shows only one of two tiles sharing a number.
        EXPECT_TRUE(seen.insert(t.number).second) << "tile " << t.number << " twice";
        EXPECT_GE(t.number, 0);
        EXPECT_LT(t.number, 9216);
        EXPECT_GT(t.width, 0);
        EXPECT_GT(t.height, 0);
        // Later tests index pixels as x * height + y without a bounds check, so they depend on
        // this exact count. The cast makes the product a size_t like size().
        EXPECT_EQ(t.pixels.size(), size_t(t.width) * t.height) << "tile " << t.number;
    }
}

TEST(Tiles, ReservedNumbersStayEmpty) {
    // The range is 4000 to 4063, 64 numbers, and a tile at any one of them fails.
    for (int n = 4000; n < 4064; n++) EXPECT_EQ(tile(n), nullptr) << "mirror tile " << n;
    EXPECT_EQ(tile(9214), nullptr);
    EXPECT_EQ(tile(9215), nullptr);
}

TEST(Tiles, EveryTileTheGameUsesExistsAtItsSize) {
    // A zero in any of the four size fields leaves that dimension unchecked, so a row gives either
    // exact sizes or upper limits.
    struct Need {
        int number;
        int width, height; // exact when non-zero
        int max_width, max_height;
    };
    // For example {34, 128, 128, 0, 0} demands exactly 128 x 128, while {78, 0, 0, 256, 120} takes
    // anything up to 256 wide and 120 high.
    const Need NEEDS[] = {
        {0, 0, 0, 1024, 1024}, {15, 0, 0, 256, 256},  {78, 0, 0, 256, 120},  {66, 0, 0, 256, 256},
        {69, 0, 0, 256, 256},  {146, 0, 0, 256, 256}, {147, 0, 0, 256, 256}, {90, 0, 0, 256, 256},
        {91, 0, 0, 256, 256},  {34, 128, 128, 0, 0},  {37, 0, 0, 256, 256},  {48, 64, 64, 0, 0},
        {49, 0, 0, 32, 32},    {73, 0, 0, 320, 200},  {74, 0, 0, 256, 256},  {75, 0, 0, 320, 200},
        {76, 0, 0, 120, 120},  {77, 0, 0, 120, 120},  {79, 0, 0, 120, 120},  {101, 0, 0, 120, 120},
        {148, 0, 0, 120, 120}, {168, 0, 0, 120, 120}, {171, 0, 0, 120, 120}, {80, 128, 128, 0, 0},
        {83, 0, 0, 64, 64},    {87, 320, 32, 0, 0},   {160, 8, 32, 0, 0},    {161, 4, 32, 0, 0},
        {89, 0, 0, 1024, 256}, {93, 0, 0, 256, 256},  {98, 0, 0, 32, 32},    {100, 0, 0, 32, 32},
        {167, 0, 0, 32, 32},   {169, 0, 0, 32, 32},   {102, 0, 0, 320, 200}, {105, 0, 0, 64, 64},
        {106, 0, 0, 64, 64},   {107, 0, 0, 64, 64},   {108, 0, 0, 64, 64},   {109, 0, 0, 64, 64},
        {110, 0, 0, 64, 40},   {113, 0, 0, 64, 40},   {114, 0, 0, 64, 40},   {115, 0, 0, 64, 40},
        {120, 0, 0, 32, 34},   {162, 0, 0, 64, 64},   {165, 0, 0, 256, 256}, {166, 0, 0, 256, 256},
        {103, 0, 0, 320, 200}, {104, 0, 0, 320, 200}, {81, 0, 0, 16, 16},
    };
    for (const Need& n : NEEDS) {
        const GenTile* t = tile(n.number);
        // A missing tile ends the whole test here, since the checks below read through t. Wrong
        // sizes only get recorded, so one run lists them all.
        ASSERT_NE(t, nullptr) << "tile " << n.number << " missing";
        if (n.width) {
            EXPECT_EQ(t->width, n.width) << "tile " << n.number;
        }
        if (n.height) {
            EXPECT_EQ(t->height, n.height) << "tile " << n.number;
        }
        if (n.max_width) {
            EXPECT_LE(t->width, n.max_width) << "tile " << n.number;
        }
        if (n.max_height) {
            EXPECT_LE(t->height, n.max_height) << "tile " << n.number;
        }
    }
    // Tiles 120, 110 and 106 to 109 all have rows in NEEDS, so the loop has already proved them
    // present. Together with those rows, tile 120 must be 28 to 34 high and tile 110 28 to 40.
    EXPECT_GE(tile(120)->height, 28) << "the player body reaches about eye height at repeat 64";
    EXPECT_GE(tile(110)->height, 28);
    // The whole anim word must be zero, so neither a frame count nor a speed may be set on these
    // tiles.
    for (int n = 106; n <= 109; n++) EXPECT_EQ(tile(n)->anim, 0) << "the code steps the splash frames itself";
}

TEST(Tiles, FloorSkyAndWaterTilesHavePowerOfTwoSizes) {
    std::vector<int> floors = {0, 34, 89, 93, 166, 165, 37};
    // Numbers without a tile in this range are skipped, whereas each number from T_LAVA up to
    // T_BEACON + 3 goes in unconditionally and must exist.
    for (int n = T_BRICK; n <= T_CRATE; n++)
        if (tile(n)) floors.push_back(n);
    for (int n = T_LAVA; n < T_BEACON + 4; n++) floors.push_back(n);
    for (int n : floors) {
        const GenTile* t = tile(n);
        ASSERT_NE(t, nullptr) << "tile " << n;
        // Width and height are tested separately, so 64 x 128 passes but 64 x 96 does not.
        EXPECT_TRUE(pow2(t->width) && pow2(t->height))
            << "tile " << n << " is " << t->width << "x" << t->height;
    }
}

TEST(Tiles, SolidSurfacesAreOpaqueAndMaskedOnesHaveHoles) {
    // the flat-shaded renderer fills a polygon with pixel (0, 0)
    for (int n : std::vector<int>{
             0,          34,          48,      89,      93,           166,        165,     37,
             87,         160,         161,     73,      T_BRICK,      T_STONE,    T_METAL, T_WOOD,
             T_TECH,     T_FLOORTILE, T_EARTH, T_GRASS, T_CEILPANEL,  T_CONCRETE, T_PLATE, T_DOOR,
             T_WOODDOOR, T_HAZARD,    T_PIPES, T_ROCK,  T_LIGHTPANEL, T_CRATE,    T_LAVA,  T_SCREEN,
             15,         66,          69,      146,     147,          90,         91}) {
        const GenTile* t = tile(n);
        ASSERT_NE(t, nullptr) << "tile " << n;
        // This must hold for the mean below to make sense: index 255 is also white in the palette,
        // so holes would be averaged in as white pixels.
        EXPECT_EQ(transparent(*t), 0) << "tile " << n << " has holes";
        // and that pixel is the tile's colour on the whole (as near as the palette has), not
        // a mortar line or a rim
        long mean[3] = {0, 0, 0};
        // Sums the palette's red, green and blue, not the indices, because neighbouring indices
        // can belong to different colour ramps.
        for (uint8_t c : t->pixels)
            for (int k = 0; k < 3; k++) mean[k] += content().pal.rgb[c * 3 + k];
        for (int k = 0; k < 3; k++) {
            // Each component of pixel (0, 0) may differ from the mean by up to 10 on the palette's
            // 0 to 63 scale. With a mean red of 30, anything from 20 to 40 passes.
            EXPECT_NEAR(content().pal.rgb[t->pixels[0] * 3 + k], mean[k] / long(t->pixels.size()), 10)
                << "tile " << n;
        }
    }
    for (int n : {T_GRATE, T_WINDOW, T_FENCE, T_FIELD}) {
        const GenTile* t = tile(n);
        ASSERT_NE(t, nullptr);
        // More than a quarter of the area must be open: a 64 x 64 tile needs at least 1025 holes.
        EXPECT_GT(transparent(*t), t->width * t->height / 4) << "tile " << n;
        EXPECT_NE(t->pixels[0], 255) << "tile " << n << ": pixel (0, 0) stands for the tile when flat-shaded";
    }
    // sprites and overlays stand on transparency, with a real picture in them
    for (int n : {49,  74,  75,  76,  77,  78,  79,  80,  81,  83,  98,  100, 101, 102, 103,
                  104, 105, 106, 110, 113, 114, 115, 120, 148, 162, 167, 168, 169, 171}) {
        const GenTile* t = tile(n);
        int holes = transparent(*t);
        EXPECT_GT(holes, 0) << "tile " << n;
        // Multiplying before dividing keeps the integer fraction from becoming zero. A 64 x 64
        // tile must have fewer than 3840 holes, so at least 257 pixels are drawn.
        EXPECT_LT(holes, t->width * t->height * 15 / 16) << "tile " << n << " is nearly empty";
    }
}

// The weapon's firing frames take its place on the screen: the same size and anchor, a picture
// of their own (the flash), the same hands and body at the bottom.
TEST(Tiles, FiringFramesLineUpWithTheWeapon) {
    // Tile 102 is the weapon at rest, the picture both firing frames are compared with.
    const GenTile* rest = tile(102);
    ASSERT_NE(rest, nullptr);
    for (int n : {103, 104}) {
        const GenTile* t = tile(n);
        ASSERT_NE(t, nullptr) << n;
        EXPECT_EQ(t->width, rest->width) << n;
        EXPECT_EQ(t->height, rest->height) << n;
        // Equal anim words keep everything packed in them the same, the anchor included, so the
        // picture doesn't jump when the frame changes.
        EXPECT_EQ(t->anim, rest->anim) << n;
        int differ = 0, bottom_differ = 0;
        for (int x = 0; x < t->width; x++)
            for (int y = 0; y < t->height; y++) {
                // Pixels are stored column by column, so x picks a run of height bytes and y a
                // place in it. The same index fits both tiles because their sizes match.
                const bool d =
                    t->pixels[size_t(x) * t->height + y] != rest->pixels[size_t(x) * t->height + y];
                differ += d;
                // Only the last row, y == height - 1, counts here. A change there would show as a
                // jerk at the bottom edge of the picture.
                bottom_differ += d && y == t->height - 1;
            }
        EXPECT_GT(differ, 40) << n;
        EXPECT_EQ(bottom_differ, 0) << n;
    }
}

TEST(Tiles, SkiesTileSeamlesslyLeftToRight) {
    for (int n : {89, 93}) {
        const GenTile* t = tile(n);
        int w = t->width, h = t->height, jump = 0, inner = 0;
        // the step across the wrap is no larger than steps inside the picture
        for (int y = 0; y < h; y++) {
            // Compares the last column with column 0, which meet when the sky repeats; column 0
            // starts at index 0, so y alone is its index.
            jump += std::abs(luma(content().pal, t->pixels[size_t(w - 1) * h + y]) -
                             luma(content().pal, t->pixels[size_t(y)]));
            // The two middle columns serve as a sample of how much neighbouring columns normally
            // differ in this picture.
            inner += std::abs(luma(content().pal, t->pixels[size_t(w / 2) * h + y]) -
                              luma(content().pal, t->pixels[size_t(w / 2 - 1) * h + y]));
        }
        // luma() counts 100 per palette step, so h * 100 allows one step per row. That keeps a
        // smooth sky, where inner is near 0, from failing over rounding: with h = 256 the slack is
        // 25600.
        EXPECT_LE(jump, inner * 2 + h * 100) << "sky " << n;
    }
}

TEST(Tiles, PlayerBodyCarriesTheTeamColour) {
    int team = 0;
    // Indices 192 to 223 are ramp 6 (6 * 32 = 192), the team ramp, so the body has to be drawn
    // from it for the team colour to show.
    for (uint8_t c : tile(120)->pixels) team += c >= 192 && c <= 223;
    EXPECT_GT(team, 60);
}

// The sheet is a grid of 8 x 8 cells, 16 to a row, stored by columns of 128 pixels. 'A' is 65, so
// its cell is column 1, row 4: x 8 to 15, y 32 to 39.
TEST(Tiles, FontSheetHoldsPrintableAscii) {
    const GenTile* f = tile(80);
    for (int ch = 33; ch < 127; ch++) {
        int ink = 0;
        for (int x = 0; x < 8; x++)
            for (int y = 0; y < 8; y++)
                ink += f->pixels[size_t((ch % 16) * 8 + x) * 128 + (ch / 16) * 8 + y] != 255;
        EXPECT_GT(ink, 0) << "glyph " << char(ch);
    }
    // Character 32 falls in column 0 of row 2, hence the fixed y offset of 16.
    for (int x = 0; x < 8; x++) // the space is blank
        for (int y = 0; y < 8; y++) EXPECT_EQ(f->pixels[size_t((32 % 16) * 8 + x) * 128 + 16 + y], 255);
}

TEST(Tiles, AnimationsOfEveryKindHaveTheirFrames) {
    std::set<int> kinds, speeds;
    for (const GenTile& t : content().tiles) {
        // The low six bits of anim hold the number of further frames and the next two the kind,
        // where 0 means no animation. For example 0x83 gives 3 frames of kind 2, which covers
        // tiles t to t + 3.
        int frames = t.anim & 63, kind = (t.anim >> 6) & 3;
        if (!kind) continue;
        kinds.insert(kind);
        speeds.insert((t.anim >> 24) & 15);
        // forward and oscillating run t..t+n, backward t-n..t
        int first = kind == 3 ? t.number - frames : t.number, last = kind == 3 ? t.number : t.number + frames;
        // Both ends are included, so n further frames mean n + 1 tiles. They replace one another
        // in place, so each must exist and match the size of t.
        for (int n = first; n <= last; n++) {
            const GenTile* f = tile(n);
            ASSERT_NE(f, nullptr) << "frame " << n << " of " << t.number;
            EXPECT_EQ(f->width, t.width);
            EXPECT_EQ(f->height, t.height);
        }
    }
    // Set equality asks for at least one animation of each kind; the next line asks that they
    // don't all share one speed.
    EXPECT_EQ(kinds, (std::set<int>{1, 2, 3}));
    EXPECT_GE(speeds.size(), 2u);
}
