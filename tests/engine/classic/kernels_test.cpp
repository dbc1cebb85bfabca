// Column and span kernels on small buffers, against plain reference loops.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/classic/kernels.h"
#include "engine/world/tables.h"
#include "tests/common/frame.h"

namespace {

// Runs column, quad, pair, span, sloped and slab kernels on small buffers and compares the bytes
// with a plain loop, with simpler kernels, or with the same kernels in their other form. A test
// calls setup(), then the kernel's own setup function, fills the global kernel_reg_, quad_ or
// slope_ inputs the kernel takes, and draws. Those inputs, the pitch and the blend order outlive a
// call, so a test sets what it depends on just before drawing. Buffers start as 7, which makes a
// stray write show.
constexpr int PITCH = 16;

// Has 32 spare bytes before row 0 and 32 after row 63, so a kernel that runs slightly past either
// end still lands in the vector and shows up when bytes are compared. at(3, 1) is byte 32 + 16 + 3
// = 51; coordinates are not range-checked, and x past 15 runs into the next row.
struct Canvas {
    std::vector<uint8> bytes = std::vector<uint8>(PITCH * 64 + 64, 7);
    uint8* at(int x, int y) { return bytes.data() + 32 + y * PITCH + x; }
};

// invert changes every value, since 255 - t equals t for no whole t, so a kernel that skipped the
// shade lookup would be caught. identity leaves the raw texel to compare.
uint8 identity[256], invert[256];

// The pitch is global to the kernels and the last test here leaves it at 160, so without this call
// a test would depend on what ran before it.
void setup() {
    fixtureinit();
    for (int i = 0; i < 256; i++) identity[i] = (uint8)i, invert[i] = (uint8)(255 - i);
    kernelsetpitch(PITCH);
}

// 7 is odd, so 256 texels in a row all differ and a read one row off is noticed. The value 255,
// clear to the masked kernels, first comes at index 146, so a 64-row ramp is fully opaque.
std::vector<uint8> ramp(int n) {
    std::vector<uint8> t(n);
    for (int i = 0; i < n; i++) t[i] = (uint8)(i * 7 + 1);
    return t;
}

} // namespace

// The texture coordinate is a 32-bit fraction of the texture's height: the shift keeps its top
// bits as the row, and unsigned overflow does the wrapping. The third case starts at row 60 and
// moves two texels a pixel, so its six pixels read rows 60, 62, 0, 2, 4 and 6.
TEST(ClassicKernels, ColumnOpaqueCountsStepsAndWraps) {
    setup();
    std::vector<uint8> tex = ramp(512);
    struct Case {
        int shift;
        uint32 step, coord;
        int count;
    } cases[] = {{32 - 6, 1u << 26, 0, 0},            // one pixel for count 0
                 {32 - 6, 1u << 25, 0, 9},            // half a texel per row
                 {32 - 6, 1u << 27, 60u << 26, 5},    // wraps at 64 rows
                 {32 - 9, 3u << 23, 250u << 23, 12}}; // 512 rows: the shade uses the texel alone
    for (const Case& c : cases) {
        Canvas cv;
        columnsetup(c.shift);
        uint32 end = columnopaque(c.step, invert, c.count, c.coord, tex.data(), cv.at(3, 1));
        // count is one less than the pixels drawn, and the returned coordinate lies one step past
        // the last of them: count 9 at half a texel makes ten steps, five texels on.
        EXPECT_EQ(end, c.coord + (uint32)(c.count + 1) * c.step);
        uint32 coord = c.coord;
        for (int y = 0; y < 64; y++) {
            uint8 want = 7;
            if (y >= 1 && y <= c.count + 1) {
                want = invert[tex[coord >> c.shift]];
                coord += c.step;
            }
            ASSERT_EQ(*cv.at(3, y), want) << "row " << y << " count " << c.count;
            ASSERT_EQ(*cv.at(2, y), 7);
            ASSERT_EQ(*cv.at(4, y), 7);
        }
    }
}

// Texel 255 leaves the frame pixel as it was. The all-clear texture must change nothing; the mixed
// one then draws on even rows and leaves odd rows showing the frame.
TEST(ClassicKernels, MaskedAndBlendedSkipTransparentTexels) {
    setup();
    std::vector<uint8> clear(64, 255), mixed(64);
    for (int i = 0; i < 64; i++) mixed[i] = (i & 1) ? 255 : (uint8)(i + 16);
    for (int kind = 0; kind < 2; kind++) {
        Canvas cv;
        for (int y = 0; y < 40; y++) *cv.at(5, y) = (uint8)(100 + y);
        columnmaskedsetup(26);
        columnblendsetup(26);
        auto run = kind ? columnblend : columnmasked;
        run(1u << 26, identity, 30, 0, clear.data(), cv.at(5, 0));
        for (int y = 0; y < 40; y++) ASSERT_EQ(*cv.at(5, y), 100 + y);
        blend_source_first();
        run(1u << 26, identity, 30, 0, mixed.data(), cv.at(5, 0));
        for (int y = 0; y <= 30; y++) {
            uint8 frame = (uint8)(100 + y);
            // One texel per row from 0 makes mixed[y] the texel of row y. At row 2 the texel is 18
            // and the frame 102, so masked writes 18 and blended writes table entry 18 * 256 + 102
            // = 4710.
            uint8 want = (y & 1) ? frame : (kind ? translucency_table[mixed[y] * 256 + frame] : mixed[y]);
            ASSERT_EQ(*cv.at(5, y), want) << "kind " << kind << " row " << y;
        }
    }
}

TEST(ClassicKernels, BlendOrderPicksTheTableIndex) {
    setup();
    std::vector<uint8> tex(64, 0x35);
    Canvas a, b;
    *a.at(0, 0) = *b.at(0, 0) = 0x92;
    columnblendsetup(26);
    blend_source_first();
    columnblend(0, identity, 0, 0, tex.data(), a.at(0, 0));
    blend_frame_first();
    columnblend(0, identity, 0, 0, tex.data(), b.at(0, 0));
    EXPECT_EQ(*a.at(0, 0), translucency_table[0x35 * 256 + 0x92]);
    EXPECT_EQ(*b.at(0, 0), translucency_table[0x92 * 256 + 0x35]);
    // The table must hold different colours at 0x3592 and 0x9235, or a kernel that ignored the
    // chosen order would pass the test.
    EXPECT_NE(*a.at(0, 0), *b.at(0, 0));
}

TEST(ClassicKernels, QuadKernelsMatchFourSingleColumns) {
    setup();
    std::vector<uint8> tex[4];
    for (int i = 0; i < 4; i++) {
        tex[i] = ramp(64);
        // Texture i is clear where bit i of the row is set: row 5, binary 0101, is clear in
        // textures 0 and 2 and opaque in 1 and 3.
        for (int y = 0; y < 64; y++)
            if ((y >> i) & 1) tex[i][y] = 255; // every mix of opaque and clear texels across the quad
    }
    for (int masked = 0; masked < 2; masked++)
        for (int rows : {0, 1, 23}) {
            Canvas quad, single;
            columnsetup(26);
            columnmaskedsetup(26);
            for (int i = 0; i < 4; i++) {
                // Starts a quarter texel apart and steps that grow by 1/64 texel pull the columns
                // out of line: in the last of 23 rows column 0 reads texture row 22 and column 3
                // reads row 23.
                quad_coord[i] = (uint32)i << 24;
                quad_step[i] = (1u << 26) + ((uint32)i << 20);
                quad_texture[i] = tex[i].data();
                quad_shade[i] = i & 1 ? invert : identity;
                // The single kernels take rows - 1 and draw at least one pixel, while the quad
                // kernels take the row count itself, so zero rows must skip the single call.
                if (rows > 0)
                    (masked ? columnmasked : columnopaque)(quad_step[i], quad_shade[i], rows - 1,
                                                           quad_coord[i], tex[i].data(), single.at(4 + i, 2));
            }
            // Worked out before the quad call, because column4opaque advances quad_coord in place.
            uint32 want[4];
            for (int i = 0; i < 4; i++) want[i] = quad_coord[i] + (uint32)rows * quad_step[i];
            (masked ? column4masked : column4opaque)(rows, quad.at(4, 2));
            EXPECT_EQ(quad.bytes, single.bytes) << "masked " << masked << " rows " << rows;
            if (!masked) {
                for (int i = 0; i < 4; i++) EXPECT_EQ(quad_coord[i], want[i]);
            }
        }
}

TEST(ClassicKernels, PairBlendMatchesTwoColumns) {
    setup();
    std::vector<uint8> t1 = ramp(64), t2 = ramp(64);
    for (int i = 0; i < 64; i += 3) t2[i] = 255;
    Canvas pair, single;
    for (int y = 0; y < 30; y++)
        *pair.at(6, y) = *pair.at(7, y) = *single.at(6, y) = *single.at(7, y) = (uint8)y;
    blend_frame_first();
    columnblendsetup(26);
    // Count 19 draws 20 pixels, rows 3 to 22. The left column moves half a texel a row and the
    // right one three quarters, so swapped steps or coordinates would show.
    uint32 e1 = columnblend(1u << 25, identity, 19, 5u << 26, t1.data(), single.at(6, 3));
    columnblend(3u << 24, invert, 19, 9u << 26, t2.data(), single.at(7, 3));
    columnpairsetup(26, identity, invert);
    // The pair kernel takes the right column's step in kernel_reg_a and the address of that
    // column's last pixel, row 3 + 19 = 22, in kernel_reg_b. On return kernel_reg_a holds the left
    // column's end coordinate, so it has to be set again before another call.
    kernel_reg_a = 3u << 24;
    kernel_reg_b = (uintptr_t)(pair.at(6, 22) + 1);
    columnpairblend(9u << 26, 1u << 25, t1.data(), t2.data(), 5u << 26, pair.at(6, 3));
    EXPECT_EQ(pair.bytes, single.bytes);
    EXPECT_EQ((uint32)kernel_reg_a, e1);
}

TEST(ClassicKernels, SpansWalkTheTextureBothWays) {
    setup();
    // 16 x 8 texture, column-major: texel (column, row) = column * 8 + row.
    std::vector<uint8> tex(128);
    for (int i = 0; i < 128; i++) tex[i] = (uint8)(i == 37 ? 255 : i + 1);
    const uint32 xs = 0x0C000000u, ys = 0x05000000u, x0 = 0x30000000u, y0 = 0xF0000000u;
    // The top 4 bits of x pick the column and the top 3 bits of y the row. The start is column 3,
    // row 7, index 31, texel 32; four steps to the right x has reached column 6 and y has wrapped
    // to row 0, index 48, texel 49.
    auto texel = [&](uint32 x, uint32 y) { return tex[((x >> 28) << 3) + (y >> 29)]; };
    const uint8* shades = palette_lookups[0];
    for (int kind = 0; kind < 3; kind++) {
        Canvas cv;
        for (int x = 0; x < PITCH; x++) *cv.at(x, 4) = (uint8)(200 + x % 7);
        std::vector<uint8> before = cv.bytes;
        kernel_reg_a = xs;
        kernel_reg_b = ys;
        if (kind == 0) {
            spansetup(4, 3, tex.data());
            kernelsetshadebase(shades);
            // Draws from column 12 down to 3, subtracting the steps as it goes. The third argument
            // is an offset from the shade base, here table 3; the other two span kernels take the
            // table's full address in kernel_reg_c.
            spanopaque(9, 0, 256 * 3, y0, x0, cv.at(12, 4)); // leftward from column 12
        } else {
            kernel_reg_c = (uintptr_t)(shades + 256 * 3);
            blend_source_first();
            // The length sits in the upper 16 bits: 9 << 16 draws ten pixels, columns 3 to 12.
            if (kind == 1) spanmaskedsetup(4, 3), spanmasked(tex.data(), x0, 9 << 16, 0, y0, cv.at(3, 4));
            if (kind == 2) spanblendsetup(4, 3), spanblend(tex.data(), x0, 9 << 16, 0, y0, cv.at(3, 4));
        }
        uint32 x = x0, y = y0;
        for (int i = 0; i < 10; i++) {
            int col = kind == 0 ? 12 - i : 3 + i;
            // The old pixel comes from the saved copy, since the canvas has already been drawn on.
            uint8 t = texel(x, y), frame = before[32 + 4 * PITCH + col];
            uint8 want = shades[3 * 256 + t];
            if (kind && t == 255) {
                want = frame;
            } else if (kind == 2) {
                // want is already shaded here: the shade is applied first and the blend uses the
                // result as the high index.
                want = translucency_table[want * 256 + frame];
            }
            ASSERT_EQ(*cv.at(col, 4), want) << "kind " << kind << " pixel " << i;
            // Writing the expected pixel into the copy lets the final comparison cover the whole
            // canvas, so a stray byte outside the span fails too.
            before[32 + 4 * PITCH + col] = want;
            x += kind == 0 ? -xs : xs;
            y += kind == 0 ? -ys : ys;
        }
        EXPECT_EQ(cv.bytes, before) << "kind " << kind << " wrote outside its span";
    }
}

TEST(ClassicKernels, SlopedReciprocalAndColumn) {
    setup();
    for (double d : {8.0, 9.5, 100.0, 4096.0, 1e6, 3e9, 3e10}) {
        double want = std::ldexp(1.0, 33) / d;
        EXPECT_NEAR(slopereciprocal((float)d), want, want * 0.002 + 1) << d;
        // For a negative depth the result is the bitwise complement of the positive one, so ~
        // brings it back. The extra 1 in the tolerance matters at large depths: at 3e10 the exact
        // value is about 0.29.
        EXPECT_NEAR(~slopereciprocal((float)-d), want, want * 0.002 + 1) << -d;
    }
    // Constant depth and zero gradients: one texel, each row through its own shade table.
    std::vector<uint8> tex(64 * 64, 0x21);
    const uint8* rows[20];
    for (int i = 0; i < 20; i++) rows[i] = palette_lookups[0] + 256 * i;
    Canvas cv;
    kernel_reg_a = 0;
    // The two bytes are the texture's size bits, 6 and 6 for 64 x 64, and the negative pitch makes
    // the column climb the screen. The reciprocal passed below belongs to the starting depth
    // divided by 8: 4096 / 8 = 512.
    slopedcolumnsetup(6 | (6 << 8), tex.data(), -PITCH);
    kernel_reg_c = 4096;
    slope_gx = slope_gy = 0;
    slopedcolumn(cv.at(2, 30), slopereciprocal(512.0f), &rows[19], 13, 0, 0);
    for (int y = 0; y < 64; y++) {
        // Screen row and shade pointer move down in step: row 30 uses rows[19], and row 18, the
        // thirteenth and last, uses rows[7].
        uint8 want = (y <= 30 && y > 30 - 13) ? rows[19 - (30 - y)][0x21] : 7;
        ASSERT_EQ(*cv.at(2, y), want) << y;
    }
}

TEST(ClassicKernels, SlabFillsExactlyItsWidth) {
    setup();
    std::vector<uint8> column = ramp(16);
    for (int width = 1; width <= 9; width++) {
        Canvas cv;
        slabsetup(PITCH, invert);
        slabdraw(width, 0, 3, 1u << 16, column.data(), cv.at(1, 2));
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < PITCH; x++) {
                // Three rows at one texel each read 1, 8 and 15, which invert to 254, 247 and 240,
                // across columns 1 to width.
                bool in = y >= 2 && y < 5 && x >= 1 && x < 1 + width;
                ASSERT_EQ(*cv.at(x, y), in ? invert[column[y - 2]] : 7) << width << " " << x << "," << y;
            }
    }
}

// The processor-specific forms draw exactly what the portable ones do: spans of every length
// over textures of every shape (shifts near their limits included), quads, and sloped columns
// whose depth sweeps through many reciprocals.
TEST(ClassicKernels, ProcessorFormsMatchThePortableOnes) {
    setup();
    constexpr int W = 160, H = 96;
    std::vector<uint8> tex(1 << 16), shades(256 * 32);
    uint32 seed = 12345;
    // A fixed seed repeats the same cases on every run. The upper bits are folded into the result
    // because the low bits of such a generator repeat after short periods.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, seed ^ (seed >> 15); };
    for (auto& t : tex) t = (uint8)next();
    for (auto& s : shades) s = (uint8)next();
    const uint8* rows[H];
    for (int y = 0; y < H; y++) rows[y] = shades.data() + 256 * (next() & 31);
    const bool was = kernelprocessor();
    for (int n = 0; n < 300; n++) {
        const int32 xbits = (int32)(next() % 9), ybits = (int32)(next() % 9), len = (int32)(next() % (W - 1));
        const uint32 x = next(), y = next(), xs = next() >> (next() % 24), ys = next() >> (next() % 24);
        // These ranges keep the drawing in the frame: col is at most 155, so four columns end at
        // 158, and a sloped column climbing count rows from row 95 stops at row 0 at the highest.
        const int32 col = (int32)(next() % (W - 4)), rows_n = (int32)(next() % H),
                    count = (int32)(next() % H) + 1;
        uint32 coords[4], steps[4];
        for (int i = 0; i < 4; i++) coords[i] = next(), steps[i] = next() >> 6;
        const int32 depth = (int32)(next() % 4000000) + 16, dstep = -(int32)(next() % 3000);
        const int32 gx = (int32)(next() % 20000) - 10000, gy = (int32)(next() % 20000) - 10000;
        std::vector<uint8> out[2];
        for (int form = 0; form < 2; form++) {
            std::vector<uint8> frame((size_t)W * H, 7);
            // All inputs were drawn before this loop and are stored again for each form, because
            // the kernels change some of them, quad_coord among them.
            kernelsetprocessor(form == 1);
            kernelsetpitch(W);
            spansetup(xbits, ybits, tex.data());
            kernelsetshadebase(shades.data());
            kernel_reg_a = xs;
            kernel_reg_b = ys;
            spanopaque(len, 0, 256 * (n & 31), y, x, frame.data() + (n % H) * W + len);
            columnsetup(32 - ybits);
            for (int i = 0; i < 4; i++) {
                quad_coord[i] = coords[i];
                quad_step[i] = steps[i];
                quad_texture[i] = tex.data() + 4096 * i;
                quad_shade[i] = rows[i];
            }
            column4opaque(rows_n, frame.data() + col);
            // Appends the low byte of each end coordinate so that it is compared along with the
            // pixels. The vector may move when it grows, so the sloped column below asks for
            // frame.data() again.
            for (int i = 0; i < 4; i++) frame.push_back((uint8)quad_coord[i]);
            kernel_reg_a = (uintptr_t)(uint32)dstep;
            slopedcolumnsetup(xbits | (ybits << 8), tex.data(), -W);
            kernel_reg_c = (uintptr_t)(uint32)depth;
            slope_gx = gx;
            slope_gy = gy;
            slopedcolumn(frame.data() + (H - 1) * W + (col + 2), slopereciprocal((float)(depth >> 3)),
                         &rows[H - 1], count, x, y);
            out[form] = frame;
        }
        ASSERT_EQ(out[0], out[1]) << "case " << n << ": " << xbits << "x" << ybits << " bits";
    }
    // The choice of form is global, so the setting found at the start is put back for later tests.
    kernelsetprocessor(was);
}
