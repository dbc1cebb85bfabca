// Voxel models: built from lit primitives, halved for the coarser levels, encoded as
// columns of exposed runs with their face bits.
#include "tools/gen/content/voxel.h"

#include "platform/bytes.h"
#include "tools/gen/content/draw.h"

namespace {

// Colour of a cell of `ramp` between steps lo and hi, lit from above and the front left.
uint8_t litcell(const VoxelGrid& g, int ramp, int lo, int hi, int x, int y, int z) {
    // z counts downward, so t is 256 at the top layer and falls towards 0 at the lowest one.
    int t = (g.sz - z) * 256 / g.sz;                 // height
    int f = y * 128 / g.sy + (g.sx - x) * 64 / g.sx; // front left
    // Height weighs twice, and 512 + 192 is the sum of the largest terms, so lv runs from lo * 16
    // to just under hi * 16 inside the grid. With lo 6 and hi 18 it stays within 96 to 287.
    int lv = lo * 16 + (hi - lo) * 16 * (t * 2 + f) / (512 + 192);
    return rampdither(ramp, lv, x + y, z);
}

// Walks the bounding box with both ends included, so radius 7 spans 15 cells. Filled cells are
// overwritten, and set drops whatever falls outside the grid.
void ellipsoid(VoxelGrid& g, int cx, int cy, int cz, int rx, int ry, int rz, int ramp, int lo, int hi) {
    for (int x = cx - rx; x <= cx + rx; x++)
        for (int y = cy - ry; y <= cy + ry; y++)
            for (int z = cz - rz; z <= cz + rz; z++) {
                int64_t dx = x - cx, dy = y - cy, dz = z - cz;
                int64_t a = int64_t(rx) * rx, b = int64_t(ry) * ry, c = int64_t(rz) * rz;
                // The ellipsoid equation multiplied through by a * b * c, which keeps it exact in
                // integers. Radii 7, 4 and 10 give a right side of 49 * 16 * 100 = 78400; 64 bits
                // leave room for larger ones.
                if (dx * dx * b * c + dy * dy * a * c + dz * dz * a * b <= a * b * c)
                    g.set(x, y, z, litcell(g, ramp, lo, hi, x, y, z));
            }
}

// Both corners are inclusive, and a reversed range draws nothing.
void box(VoxelGrid& g, int x0, int y0, int z0, int x1, int y1, int z1, int ramp, int lo, int hi) {
    for (int x = x0; x <= x1; x++)
        for (int y = y0; y <= y1; y++)
            for (int z = z0; z <= z1; z++) g.set(x, y, z, litcell(g, ramp, lo, hi, x, y, z));
}

// Paint cells already present on the front surface (highest y) in a rectangle of x and z.
void frontpaint(VoxelGrid& g, int x0, int x1, int z0, int z1, uint8_t c, int depth = 1) {
    for (int x = x0; x <= x1; x++)
        for (int z = z0; z <= z1; z++) {
            int d = 0;
            // Gaps do not count towards depth: the walk goes on past empty cells until depth
            // filled ones are painted or the column ends. Empty cells stay empty, so the
            // silhouette is unchanged.
            for (int y = g.sy - 1; y >= 0 && d < depth; y--)
                if (g.get(x, y, z) != 255) {
                    g.set(x, y, z, c);
                    d++;
                }
        }
}

} // namespace

// Parts are laid down in order and later ones overwrite earlier ones, so details must follow the
// body they sit on.
VoxelGrid voxelplayer() {
    VoxelGrid g(24, 16, 48);
    box(g, 7, 5, 30, 10, 10, 44, R_STEEL, 6, 18); // legs
    box(g, 13, 5, 30, 16, 10, 44, R_STEEL, 6, 18);
    box(g, 6, 4, 44, 11, 11, 47, R_GREY, 3, 8); // boots
    box(g, 12, 4, 44, 17, 11, 47, R_GREY, 3, 8);
    ellipsoid(g, 12, 8, 20, 7, 4, 10, R_GREEN, 8, 28); // torso in the team colour
    // Overlaps the lower end of the torso, which spans z 10 to 30, and so has to come after it.
    box(g, 5, 5, 27, 18, 10, 29, R_BROWN, 8, 14);      // belt
    box(g, 1, 6, 13, 3, 9, 29, R_GREEN, 6, 22);        // arms
    box(g, 20, 6, 13, 22, 9, 29, R_GREEN, 6, 22);
    box(g, 1, 6, 30, 3, 9, 32, R_BROWN, 12, 18); // hands
    box(g, 20, 6, 30, 22, 9, 32, R_BROWN, 12, 18);
    ellipsoid(g, 12, 8, 12, 9, 4, 2, R_GREEN, 14, 30); // shoulder plates
    ellipsoid(g, 12, 8, 5, 5, 5, 5, R_STEEL, 10, 28);  // helmet
    // Needs the helmet in place, since frontpaint colours only cells that exist.
    frontpaint(g, 9, 15, 3, 6, rampat(R_BLUE, 26), 2); // visor
    frontpaint(g, 10, 11, 3, 3, rampat(R_BLUE, 31));
    box(g, 18, 11, 22, 21, 15, 25, R_STEEL, 8, 20); // gun held forward
    return g;
}

VoxelGrid voxelmonster() {
    VoxelGrid g(28, 20, 32);
    box(g, 7, 7, 22, 11, 12, 30, R_VIOLET, 6, 16); // legs
    box(g, 16, 7, 22, 20, 12, 30, R_VIOLET, 6, 16);
    box(g, 6, 7, 30, 12, 14, 31, R_GREY, 3, 8); // feet
    box(g, 15, 7, 30, 21, 14, 31, R_GREY, 3, 8);
    ellipsoid(g, 14, 10, 16, 10, 7, 9, R_VIOLET, 6, 26); // body
    ellipsoid(g, 14, 11, 7, 8, 6, 6, R_VIOLET, 8, 28);   // head
    box(g, 1, 8, 10, 4, 12, 20, R_VIOLET, 8, 20);        // arms
    box(g, 23, 8, 10, 26, 12, 20, R_VIOLET, 8, 20);
    for (int k = 0; k < 3; k++) { // claws
        g.set(1 + k, 13, 21, rampat(R_GREY, 28));
        g.set(24 + k, 13, 21, rampat(R_GREY, 28));
        g.set(1 + k, 13, 22, rampat(R_GREY, 20));
        g.set(24 + k, 13, 22, rampat(R_GREY, 20));
    }
    for (int k = 0; k < 5; k++) { // horns
        // k / 2 moves the horns every second step: the left one starts at x 7, 6, then 5 while z
        // rises through 3, 2, 1, and the right one mirrors it.
        box(g, 7 - k / 2, 10, 2 - k / 2 + 1, 8 - k / 2, 11, 2 - k / 2 + 1, R_GOLD, 20 - k * 2, 24 - k * 2);
        box(g, 20 + k / 2, 10, 2 - k / 2 + 1, 21 + k / 2, 11, 2 - k / 2 + 1, R_GOLD, 20 - k * 2, 24 - k * 2);
    }
    frontpaint(g, 11, 17, 4, 9, rampat(R_GOLD, 28)); // the eye
    // Painted over the larger patch just above, so swapping the calls would hide it.
    frontpaint(g, 13, 15, 6, 7, rampat(R_RED, 4));
    frontpaint(g, 12, 12, 5, 5, rampat(R_GREY, 31));
    frontpaint(g, 9, 19, 14, 16, rampat(R_RED, 4)); // mouth with teeth
    for (int x = 9; x <= 19; x += 2) frontpaint(g, x, x, 14, 14, rampat(R_GREY, 30));
    return g;
}

VoxelGrid voxelhalve(const VoxelGrid& g) {
    // Sizes round up so an odd last layer is kept; its missing partners read as empty through get.
    VoxelGrid h((g.sx + 1) / 2, (g.sy + 1) / 2, (g.sz + 1) / 2);
    for (int x = 0; x < h.sx; x++)
        for (int y = 0; y < h.sy; y++)
            for (int z = 0; z < h.sz; z++) {
                uint8_t seen[8];
                int count[8], n = 0, filled = 0;
                for (int k = 0; k < 8; k++) {
                    // The three bits of k choose the x, y and z offset within the 2 by 2 by 2
                    // block.
                    uint8_t c = g.get(2 * x + (k & 1), 2 * y + (k >> 1 & 1), 2 * z + (k >> 2));
                    if (c == 255) continue;
                    filled++;
                    int i = 0;
                    while (i < n && seen[i] != c) i++;
                    if (i == n) {
                        seen[n] = c;
                        count[n++] = 0;
                    }
                    count[i]++;
                }
                if (filled < 2) continue; // thin specks vanish at a distance
                int best = 0;
                // The commonest colour wins and a tie goes to the one met first. Palette indices
                // are voted on because their average would be an unrelated colour.
                for (int i = 1; i < n; i++)
                    if (count[i] > count[best]) best = i;
                h.set(x, y, z, seen[best]);
            }
    return h;
}

std::vector<uint8_t> voxelencodemip(const VoxelGrid& g) {
    std::vector<uint8_t> out;
    appendle32(out, uint32_t(g.sx));
    appendle32(out, uint32_t(g.sy));
    appendle32(out, uint32_t(g.sz));
    appendle32(out, uint32_t(g.sx * 128)); // pivot at the centre; the sprite's z then meets the feet
    appendle32(out, uint32_t(g.sy * 128));
    appendle32(out, uint32_t(g.sz * 128));
    // Column data first, offsets afterwards once the sizes are known.
    std::vector<std::vector<uint8_t>> columns(size_t(g.sx));
    // Each column gets sy + 1 starts, so the runs of a cell end where the next start begins; equal
    // starts mean no runs.
    std::vector<std::vector<uint16_t>> cellstart(size_t(g.sx));
    for (int x = 0; x < g.sx; x++) {
        std::vector<uint8_t>& col = columns[size_t(x)];
        for (int y = 0; y < g.sy; y++) {
            cellstart[size_t(x)].push_back(uint16_t(col.size()));
            // Cells beyond the grid read as 255, so faces on its border count as exposed.
            auto exposed = [&](int z) {
                int bits = 0;
                if (g.get(x - 1, y, z) == 255) bits |= 1;
                if (g.get(x + 1, y, z) == 255) bits |= 2;
                if (g.get(x, y - 1, z) == 255) bits |= 4;
                if (g.get(x, y + 1, z) == 255) bits |= 8;
                if (g.get(x, y, z - 1) == 255) bits |= 16;
                if (g.get(x, y, z + 1) == 255) bits |= 32;
                return bits;
            };
            int z = 0;
            while (z < g.sz) {
                // Buried cells are skipped like empty ones, so a solid column can yield separate
                // runs for its two ends.
                if (g.get(x, y, z) == 255 || exposed(z) == 0) {
                    z++;
                    continue;
                }
                int top = z, faces = 0;
                // The length is stored in one byte, so a longer run is cut at 255 and continues as
                // a new one.
                while (z < g.sz && g.get(x, y, z) != 255 && exposed(z) != 0 && z - top < 255) {
                    // Side bits are merged over the run: a set bit means at least one of its cells
                    // is open on that side. The top and bottom bits depend on the ends alone and
                    // are tested below.
                    faces |= exposed(z) & 15;
                    z++;
                }
                int len = z - top;
                if (g.get(x, y, top - 1) == 255) faces |= 16;
                if (g.get(x, y, z) == 255) faces |= 32;
                // A run takes three bytes plus one colour per cell. The top is a single byte, so
                // grids must be at most 256 high.
                col.push_back(uint8_t(top));
                col.push_back(uint8_t(len));
                col.push_back(uint8_t(faces));
                for (int k = top; k < z; k++) col.push_back(g.get(x, y, k));
            }
        }
        cellstart[size_t(x)].push_back(uint16_t(col.size()));
    }
    // Offsets count from the start of this offset table, so the first column lies past both
    // tables. A 24 by 16 grid gives 4 * 25 + 2 * 24 * 17 = 916.
    uint32_t pos = uint32_t(4 * (g.sx + 1) + 2 * g.sx * (g.sy + 1));
    for (int x = 0; x <= g.sx; x++) {
        appendle32(out, pos);
        // The extra entry at x == sx holds the end of the last column.
        if (x < g.sx) pos += uint32_t(columns[size_t(x)].size());
    }
    // cell_start is relative to the column's own start
    for (int x = 0; x < g.sx; x++)
        for (uint16_t v : cellstart[size_t(x)]) {
            out.push_back(uint8_t(v));
            out.push_back(uint8_t(v >> 8));
        }
    for (auto& col : columns) out.insert(out.end(), col.begin(), col.end());
    return out;
}

std::vector<uint8_t> voxelfile(const VoxelGrid& full, int levels, const GenPalette& pal) {
    std::vector<uint8_t> out;
    VoxelGrid g = full;
    for (int l = 0; l < levels; l++) {
        std::vector<uint8_t> mip = voxelencodemip(g);
        appendle32(out, uint32_t(mip.size()));
        out.insert(out.end(), mip.begin(), mip.end());
        // Each level is halved from the one before it, and the last is not halved again.
        if (l + 1 < levels) g = voxelhalve(g);
    }
    for (int i = 0; i < 768; i++) out.push_back(pal.rgb[i]);
    return out;
}
