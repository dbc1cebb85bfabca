// Voxel files: the encoding of a small grid, and both game models read back level by level.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/tools/gen/content_fixture.h"
#include "tools/gen/content/voxel.h"

namespace {

// memcpy reads at any alignment, which matters because these values can start at any byte. The
// value is taken in the machine's own byte order, and the caller must make sure four bytes remain.
int32_t rd32(const std::vector<uint8_t>& b, size_t at) {
    int32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}
// Puts the low byte first: 0x34, 0x12 gives 0x1234.
uint16_t rd16(const std::vector<uint8_t>& b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}

// One vertical run of voxels at (x, y), from cell top downward, with a colour per cell. The faces
// bits 1 and 2 are the -x and +x sides, 4 and 8 the y sides, 16 the top and 32 the bottom.
struct Slab {
    int x, y, top, len, faces;
    std::vector<uint8_t> colours;
};

// Reads one mip level as the engine's loader and drawer do; false when any offset is off.
bool readmip(const std::vector<uint8_t>& m, int& sx, int& sy, int& sz, std::vector<Slab>& slabs) {
    if (m.size() < 24) return false;
    sx = rd32(m, 0), sy = rd32(m, 4), sz = rd32(m, 8);
    // top and len are single bytes in the file, so a level may be at most 255 high.
    if (sx <= 0 || sy <= 0 || sz <= 0 || sz > 255) return false;
    // The pivot is the middle of the grid in 256ths of a voxel: a size of 2 gives 256, which is
    // 1.0.
    if (rd32(m, 12) != sx * 128 || rd32(m, 16) != sy * 128 || rd32(m, 20) != sz * 128) return false;
    // After the 24-byte header come sx + 1 column offsets of 32 bits, then sx * (sy + 1) cell
    // offsets of 16 bits. A 2 x 1 grid has cells at 36 and its slabs can't start before 44.
    const size_t base = 24, cells = base + 4 * size_t(sx + 1);
    if (m.size() < cells + 2 * size_t(sx) * (sy + 1)) return false;
    for (int x = 0; x < sx; x++) {
        // Column offsets count from byte 24. The extra entry at the end closes the last column, so
        // next is there for every x.
        size_t col = size_t(rd32(m, base + 4 * x)), next = size_t(rd32(m, base + 4 * (x + 1)));
        if (next < col || base + next > m.size()) return false;
        for (int y = 0; y < sy; y++) {
            // The 16-bit offsets count from the start of their own column, and two neighbours
            // enclose the slabs of one (x, y). Equal offsets mean an empty cell column.
            size_t from = base + col + rd16(m, cells + 2 * (size_t(x) * (sy + 1) + y));
            size_t to = base + col + rd16(m, cells + 2 * (size_t(x) * (sy + 1) + y + 1));
            if (to < from || to > base + next) return false;
            while (from < to) {
                // A slab is three bytes, top, length and faces, followed by one colour per cell,
                // so fewer than three bytes left can't be one.
                if (to - from < 3) return false;
                Slab s{x, y, m[from], m[from + 1], m[from + 2], {}};
                if (s.len < 1 || s.top + s.len > sz || s.faces > 63 || to - from < 3 + size_t(s.len))
                    return false;
                s.colours.assign(m.begin() + long(from + 3), m.begin() + long(from + 3 + s.len));
                slabs.push_back(s);
                from += 3 + size_t(s.len);
            }
        }
        // The last cell offset has to land exactly where the next column starts, which rules out
        // stray bytes between columns.
        if (base + col + rd16(m, cells + 2 * (size_t(x) * (sy + 1) + sy)) != base + next) return false;
    }
    // The closing column offset must equal the size of the level, so nothing may follow the last
    // slab.
    return base + size_t(rd32(m, base + 4 * sx)) == m.size();
}

} // namespace

TEST(Voxel, SmallGridEncodesExposedRunsWithTheirFaces) {
    // a 2 x 1 x 4 grid: column 0 holds cells 0, 1 and 3, column 1 holds cell 1
    VoxelGrid g(2, 1, 4);
    g.set(0, 0, 0, 10);
    g.set(0, 0, 1, 11);
    g.set(0, 0, 3, 13);
    g.set(1, 0, 1, 21);
    int sx, sy, sz;
    std::vector<Slab> slabs;
    // This has to be an ASSERT: when readmip fails early, the sizes may never have been set.
    ASSERT_TRUE(readmip(voxelencodemip(g), sx, sy, sz, slabs));
    EXPECT_EQ(sx, 2);
    EXPECT_EQ(sz, 4);
    // Empty cell 2 splits column 0 into two runs, and column 1 adds one. Slabs come in x order, so
    // index 2 is the one in column 1.
    ASSERT_EQ(slabs.size(), 3u);
    // run 0..1: open to -x, both y sides, the top and (cell 2 empty) the bottom; +x is
    // exposed at cell 0 only, which is enough for the run
    EXPECT_EQ(slabs[0].top, 0);
    EXPECT_EQ(slabs[0].len, 2);
    EXPECT_EQ(slabs[0].faces, 1 | 2 | 4 | 8 | 16 | 32);
    EXPECT_EQ(slabs[0].colours, (std::vector<uint8_t>{10, 11}));
    EXPECT_EQ(slabs[1].top, 3);
    // Cell 3 is open on all six sides: cell 2 above it is empty, column 1 has nothing at that
    // height, and the grid's edges count as open.
    EXPECT_EQ(slabs[1].faces, 1 | 2 | 4 | 8 | 16 | 32);
    EXPECT_EQ(slabs[2].x, 1);
    EXPECT_EQ(slabs[2].faces, 2 | 4 | 8 | 16 | 32) << "its -x face touches column 0";
}

TEST(Voxel, HiddenCellsAreLeftOut) {
    VoxelGrid g(3, 3, 3);
    for (int i = 0; i < 27; i++) g.cells[size_t(i)] = 40;
    int sx, sy, sz;
    std::vector<Slab> slabs;
    ASSERT_TRUE(readmip(voxelencodemip(g), sx, sy, sz, slabs));
    size_t cells = 0;
    for (const Slab& s : slabs) cells += s.colours.size();
    EXPECT_EQ(cells, 26u) << "the centre cell is never seen";
    for (const Slab& s : slabs)
        if (s.x == 1 && s.y == 1) {
            // The sides of the middle column are all covered by neighbours, so the four side bits
            // must be clear and only 16 and 32 may be set.
            EXPECT_EQ(s.faces & 15, 0) << "the middle column shows only its ends";
        }
}

TEST(Voxel, GameModelsHaveSeveralLevelsAndThePalette) {
    for (const char* name : {"voxel000.kvx", "voxel001.kvx"}) {
        const GenFile* f = contentfile(name);
        ASSERT_NE(f, nullptr) << name;
        const std::vector<uint8_t>& b = f->bytes;
        // The palette takes the last 768 bytes, 256 colours of three components, so the
        // subtractions below need a longer file.
        ASSERT_GT(b.size(), 768u);
        EXPECT_EQ(0, std::memcmp(&b[b.size() - 768], content().pal.rgb, 768)) << name;
        size_t pos = 0, limit = b.size() - 768;
        int levels = 0, lastx = 1 << 30, team = 0;
        // Each level is a 32-bit byte count followed by that many bytes. After five levels the
        // walk stops, so a sixth would leave pos short of limit and fail the check after the loop.
        while (pos < limit && levels < 5) { // as the loader walks it
            ASSERT_LE(pos + 4, limit);
            size_t n = size_t(rd32(b, pos));
            ASSERT_LE(pos + 4 + n, limit) << name << " level " << levels;
            std::vector<uint8_t> mip(b.begin() + long(pos + 4), b.begin() + long(pos + 4 + n));
            int sx, sy, sz;
            std::vector<Slab> slabs;
            ASSERT_TRUE(readmip(mip, sx, sy, sz, slabs)) << name << " level " << levels;
            // lastx starts at 1 << 30, so the first level always passes and each later one must be
            // narrower than the one before.
            EXPECT_LT(sx, lastx) << "each level is coarser";
            EXPECT_FALSE(slabs.empty());
            lastx = sx;
            for (const Slab& s : slabs)
                for (uint8_t c : s.colours) {
                    EXPECT_NE(c, 255);
                    // Counts voxels in the team ramp, 192 to 223, over all levels together, not
                    // just the finest.
                    team += c >= 192 && c <= 223;
                }
            pos += 4 + n;
            levels++;
        }
        EXPECT_EQ(pos, limit) << name << ": the levels fill the file up to the palette";
        EXPECT_GE(levels, 2) << name;
        if (!std::strcmp(name, "voxel000.kvx")) {
            EXPECT_GT(team, 100) << "the player wears the team colour";
        }
    }
}
