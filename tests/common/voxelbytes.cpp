// Voxel file images built from code for the tests.
#include "tests/common/voxelbytes.h"

namespace {

// Writes the low byte first whatever the host's byte order: 0x300 becomes 00 03 00 00.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(v >> (8 * i)));
}

} // namespace

std::vector<uint8_t> voxelmipbytes(int sx, int sy, int sz, const VoxelColour& colour, int pivot_z) {
    // Cells outside the grid count as empty, which is what exposes the faces on its border.
    auto at = [&](int x, int y, int z) -> uint8_t {
        if (x < 0 || y < 0 || z < 0 || x >= sx || y >= sy || z >= sz) return 255;
        return colour(x, y, z);
    };
    std::vector<uint8_t> out;
    put32(out, uint32_t(sx));
    put32(out, uint32_t(sy));
    put32(out, uint32_t(sz));
    // Pivots are in 1/256 of a cell, so 128 per cell is the middle: 8 cells give 1024. A pivot_z
    // of 0 is taken as given; only a negative one means the centre.
    put32(out, uint32_t(sx * 128));
    put32(out, uint32_t(sy * 128));
    put32(out, uint32_t(pivot_z < 0 ? sz * 128 : pivot_z));
    std::vector<std::vector<uint8_t>> columns((size_t)sx);
    std::vector<std::vector<uint16_t>> cells((size_t)sx);
    for (int x = 0; x < sx; x++) {
        auto& col = columns[size_t(x)];
        for (int y = 0; y < sy; y++) {
            // Where this column's runs start within slice x. In the 8 x 6 x 12 box each column is
            // one run of 3 + 12 bytes, giving 0, 15, 30 and so on. Offsets are 16-bit, so a slice
            // must stay below 65536 bytes.
            cells[size_t(x)].push_back(uint16_t(col.size()));
            for (int z = 0; z < sz;) {
                if (at(x, y, z) == 255) {
                    z++;
                    continue;
                }
                int top = z, faces = 0;
                while (z < sz && at(x, y, z) != 255) {
                    // The bits gather over the whole run: one cell open to a side marks that side
                    // for all of it.
                    faces |= (at(x - 1, y, z) == 255 ? 1 : 0) | (at(x + 1, y, z) == 255 ? 2 : 0) |
                             (at(x, y - 1, z) == 255 ? 4 : 0) | (at(x, y + 1, z) == 255 ? 8 : 0);
                    z++;
                }
                // A run stops only at an empty cell or the grid's edge, so its top and bottom are
                // both exposed.
                faces |= 16 | 32;
                col.push_back(uint8_t(top));
                col.push_back(uint8_t(z - top));
                col.push_back(uint8_t(faces));
                for (int k = top; k < z; k++) col.push_back(at(x, y, k));
            }
        }
        // A closing entry gives the last column an end, making sy + 1 entries per slice.
        cells[size_t(x)].push_back(uint16_t(col.size()));
    }
    // Slice offsets count from the start of this table, not from the 24-byte header: for 8 x 6
    // cells the first is 36 + 112 = 148. The extra last entry marks the end of the data.
    uint32_t pos = uint32_t(4 * (sx + 1) + 2 * sx * (sy + 1));
    for (int x = 0; x <= sx; x++) {
        put32(out, pos);
        if (x < sx) pos += uint32_t(columns[size_t(x)].size());
    }
    for (auto& c : cells)
        for (uint16_t v : c) {
            out.push_back(uint8_t(v));
            out.push_back(uint8_t(v >> 8));
        }
    for (auto& c : columns) out.insert(out.end(), c.begin(), c.end());
    return out;
}

std::vector<uint8_t> voxelfilebytes(const std::vector<std::vector<uint8_t>>& levels) {
    std::vector<uint8_t> out;
    for (const auto& l : levels) {
        put32(out, uint32_t(l.size()));
        out.insert(out.end(), l.begin(), l.end());
    }
    // The palette is all zeros.
    out.resize(out.size() + 768, 0);
    return out;
}

std::vector<uint8_t> voxelboxmip(int sx, int sy, int sz) {
    return voxelmipbytes(sx, sy, sz, [=](int x, int y, int z) -> uint8_t {
        // The x sides are tested first and so own the vertical edges. In a box two cells wide they
        // take every cell, leaving no green, yellow or white.
        if (x == sx - 1)
            return uint8_t(z % 4 < 2 ? 16 * 1 + 12 : 16 * 9 + 15); // +x side: red and orange bands
        if (x == 0) return uint8_t(16 * 3 + 12);                   // -x side: blue
        if (y == 0) return uint8_t(16 * 2 + 12);                   // -y side: green
        if (y == sy - 1) return uint8_t(16 * 4 + 14);              // +y side: yellow
        return uint8_t(16 * 0 + 14);                               // top and inside: white
    });
}
