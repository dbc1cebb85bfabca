// Tile art: the file series and its tile ranges, on-demand loading through the cache with
// eviction and reload, size bits, animation offsets, permanent tiles and piece copies.
#include "engine/resource/cache.h"
#include "engine/resource/file.h"
#include "engine/resource/tileload.h"
#include "engine/resource/tiles.h"
#include "engine/world/hooks.h"
#include "tests/common/scratch.h"

#include <cstring>

namespace {

struct TileTest : testing::Test {
    ScratchDir scratch;
    std::vector<GenTile> all;
    void art(const char* name, std::vector<GenTile> tiles, int first, int last) {
        for (const GenTile& t : tiles) all.push_back(t);
        writebytes(name, artbytes(tiles, first, last));
    }
    int load(int32 cache = 1 << 20) {
        testing::internal::CaptureStdout();
        int r = loadpics("tiles000.art", cache);
        out = testing::internal::GetCapturedStdout();
        return r;
    }
    void expectpixels(const GenTile& t) {
        ASSERT_NE(tile_pixels[t.number], nullptr) << t.number;
        EXPECT_EQ(std::memcmp(tile_pixels[t.number], t.pixels.data(), t.pixels.size()), 0) << t.number;
    }
    std::string out;
    ~TileTest() override { tilesshutdown(); }
};

TEST_F(TileTest, SeriesStopsAtTheFirstMissingFileAndKeepsRangesAndGaps) {
    // File 0 covers 0..9 with holes, file 1 covers 20..22; 003 exists but 002 does not.
    art("tiles000.art", {maketile(0, 8, 16), maketile(2, 5, 64, 0x43), maketile(9, 1, 3)}, 0, 9);
    art("tiles001.art", {maketile(20, 32, 32), maketile(22, 4, 4)}, 20, 22);
    writebytes("tiles003.art", artbytes({maketile(30, 8, 8)}, 30, 30));
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(art_file_count, 2);
    EXPECT_EQ(tile_width[30], 0);
    for (int t : {1, 3, 8, 10, 19, 21}) EXPECT_EQ(tile_width[t], 0) << t;
    EXPECT_EQ(tile_width[2], 5);
    EXPECT_EQ(tile_height[2], 64);
    EXPECT_EQ(tile_anim[2], 0x43);
    EXPECT_EQ(tile_file[20], 1);
    EXPECT_EQ(tile_offset[0], 16 + 8 * 10);
    EXPECT_EQ(tile_offset[2], 16 + 8 * 10 + 8 * 16);
    // Pixels arrive on demand, in any order, from the right file and place.
    for (int t : {22, 2, 0, 20, 9, 2}) loadtile(t);
    for (const GenTile& t : all) expectpixels(t);
    loadtile(1);  // an absent tile loads nothing
    loadtile(-1); // nor do numbers out of range
    loadtile(TILE_LIMIT);
    EXPECT_EQ(tile_pixels[1], nullptr);
}

int samples;
void countsample() {
    samples++;
}

TEST_F(TileTest, LoadingKeepsTheInputSamplerRunning) {
    art("tiles000.art", {maketile(0, 4, 4), maketile(2, 4, 4)}, 0, 2);
    art("tiles001.art", {maketile(3, 4, 4)}, 3, 3);
    ASSERT_EQ(load(), 0);
    inputsample_hook = countsample;
    samples = 0;
    loadtile(0); // opens file 0, reads
    int first = samples;
    loadtile(2); // the next tile in file order: no seek needed, just the read
    int second = samples - first;
    loadtile(3); // another file
    inputsample_hook = nullptr;
    EXPECT_GE(first, 2);
    EXPECT_EQ(second, 1);
    EXPECT_GE(samples - first - second, 2);
    for (const GenTile& t : all) expectpixels(t);
}

TEST_F(TileTest, TilesStreamFromTheGroupFileToo) {
    std::vector<GenTile> tiles = {maketile(5, 16, 16), maketile(6, 3, 7)};
    writebytes("g.grp", grpbytes({{"tiles000.art", artbytes(tiles, 5, 6)}}));
    ASSERT_GE(grpinit("g.grp"), 0);
    ASSERT_EQ(load(), 0);
    loadtile(6);
    loadtile(5);
    expectpixels(tiles[0]);
    expectpixels(tiles[1]);
    tilesshutdown();
    grpshutdown();
}

TEST_F(TileTest, EvictedTilesLoseTheirSlotAndReloadIntact) {
    // 40 tiles of 4 KB through a 64 KB arena: most get evicted on the way.
    std::vector<GenTile> tiles;
    for (int t = 0; t < 40; t++) tiles.push_back(maketile(t, 64, 64));
    art("tiles000.art", tiles, 0, 39);
    ASSERT_EQ(load(65536), 0);
    ASSERT_EQ(cache_size, 40 * 4096); // the arena holds at least every tile once
    tilesshutdown();
    // Force a small arena through a cache block that nobody can evict.
    ASSERT_EQ(load(65536), 0);
    static uint8* wall = nullptr;
    allocache(&wall, cache_size - 65536, &cache_permanent_lock);
    for (int t = 0; t < 40; t++) loadtile(t);
    std::vector<int> evicted;
    for (int t = 0; t < 40; t++) {
        if (tile_pixels[t])
            expectpixels(tiles[t]); // survivors were never overwritten
        else
            evicted.push_back(t);
    }
    EXPECT_GE(evicted.size(), 24u);
    for (int t : evicted) {
        loadtile(t);
        expectpixels(tiles[t]);
        EXPECT_EQ(tile_lock[t], 199);
    }
}

TEST_F(TileTest, MalformedArtFilesFailWithTheirName) {
    std::vector<uint8_t> good = artbytes({maketile(0, 4, 4)}, 0, 0);
    auto patch32 = [&](int at, int32_t v) {
        std::vector<uint8_t> b = good;
        for (int i = 0; i < 4; i++) b[at + i] = (uint8_t)(v >> (8 * i));
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"version 2", patch32(0, 2), "Invalid art file version in tiles000.art"},
        {"empty", {}, "Invalid art file version in tiles000.art"},
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 10), "tiles000.art"},
        {"negative first", patch32(8, -1), "tiles000.art"},
        {"last beyond the limit", patch32(12, TILE_LIMIT), "tiles000.art"},
        {"last before first", patch32(12, -5), "tiles000.art"},
        {"short size tables", std::vector<uint8_t>(good.begin(), good.begin() + 20), "tiles000.art"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writebytes("tiles000.art", c.bytes);
        EXPECT_EQ(load(), -1);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
    // Pixels missing from the end of the file read as blank, not as old arena bytes.
    writebytes("tiles000.art", std::vector<uint8_t>(good.begin(), good.end() - 6));
    ASSERT_EQ(load(), 0);
    loadtile(0);
    ASSERT_NE(tile_pixels[0], nullptr);
    std::memset(tile_pixels[0], 0xAA, 16);
    loadtile(0); // reads again into the same block
    EXPECT_EQ(tile_pixels[0][9], good[16 + 8 + 9]);
    for (int i = 10; i < 16; i++) EXPECT_EQ(tile_pixels[0][i], 0) << i;
    // Negative sizes make a tile absent.
    std::vector<uint8_t> neg = good;
    neg[16] = 0xfb, neg[17] = 0xff, neg[18] = 0xfb, neg[19] = 0xff; // -5 by -5
    writebytes("tiles000.art", neg);
    ASSERT_EQ(load(), 0);
    loadtile(0);
    EXPECT_EQ(tile_pixels[0], nullptr);
}

TEST(TileSizeBits, LargestPowersOfTwo) {
    struct {
        int w, h;
        uint8 bits;
    } cases[] = {{5, 64, 0x62},    {1, 1, 0x11},     {3, 4, 0x21}, {4, 3, 0x12},
                 {256, 255, 0x78}, {32767, 2, 0x1e}, {0, 0, 0x11}};
    for (auto c : cases) EXPECT_EQ(tilesizebits(c.w, c.h), c.bits) << c.w << "x" << c.h;
}

TEST(TileAnimation, OffsetsByKindAndSpeed) {
    struct {
        int32 anim;
        std::vector<int> offsets; // at clock 0, 1, 2, ...
    } cases[] = {
        {0x00000043, {0, 1, 2, 3, 2, 1, 0, 1}},         // 3 frames, oscillating
        {0x00000083, {0, 1, 2, 3, 0, 1}},               // forward
        {0x000000C3, {0, -1, -2, -3, 0, -1}},           // backward
        {0x01000082, {0, 0, 1, 1, 2, 2, 0, 0}},         // forward, clock halved
        {0x0000FF03, {0, 0, 0, 0}},                     // frames but no kind
        {0x000000C0, {0, 0, 0}},                        // a kind but no frames
        {0x00000041 | (int32)0xF0000000, {0, 1, 0, 1}}, // top bits are ignored
    };
    for (auto& c : cases)
        for (size_t clock = 0; clock < c.offsets.size(); clock++) {
            tile_anim[100] = c.anim;
            anim_clock = (int32)clock;
            EXPECT_EQ(tileanimoffset(100), c.offsets[clock]) << std::hex << c.anim << " at " << clock;
        }
    tile_anim[100] = 0xC3;
    anim_clock = 5;
    EXPECT_EQ(tileanimoffset(100), -1);
    anim_clock = 0;
    tile_anim[100] = 0;
}

TEST_F(TileTest, PermanentTilesAndPieceCopies) {
    // Source 3 x 2: columns "abc" rows, with 255 holes that are not copied.
    GenTile src{1, 3, 2, 0, {10, 11, 20, 255, 30, 31}};
    art("tiles000.art", {src}, 0, 1);
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(tileallocpermanent(2, 0, 5), nullptr);
    EXPECT_EQ(tileallocpermanent(TILE_LIMIT, 5, 5), nullptr);
    uint8* dst = tileallocpermanent(2, 8, 5);
    ASSERT_NE(dst, nullptr);
    EXPECT_EQ(tile_lock[2], 255);
    EXPECT_EQ(tile_size_bits[2], 0x23);
    std::memset(dst, 0, 40);
    // A rectangle larger than the source repeats it; parts outside the destination are cut.
    tilecopypiece(1, 1, 0, 9, 4, 2, 0, 2);
    auto at = [&](int x, int y) { return (int)dst[x * 5 + y]; };
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(0, 2), 20);
    EXPECT_EQ(at(0, 3), 0); // source 255 leaves the destination alone
    EXPECT_EQ(at(0, 4), 20);
    EXPECT_EQ(at(1, 2), 30);
    EXPECT_EQ(at(1, 3), 31);
    EXPECT_EQ(at(2, 2), 10);
    EXPECT_EQ(at(2, 3), 11);
    EXPECT_EQ(at(3, 2), 20);
    EXPECT_EQ(at(7, 4), 30);
    tilecopypiece(1, -4, -3, 2, 2, 2, 0, 0); // negative source offsets wrap too
    EXPECT_EQ(at(0, 0), 31);                 // column -4 is column 2, row -3 is row 1
}

} // namespace
