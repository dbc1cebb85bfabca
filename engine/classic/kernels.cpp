// Column and span kernels of the classic renderer: step a texture coordinate, fetch, shade,
// store. Shifts go through 64 bits so that a texture one texel high or wide (shift 32) is legal.
// The spans, quads and sloped columns hand over to their x86-64 forms (kernels_x86.cpp) while
// those are on and the texture's shifts suit them.
#include "engine/classic/kernels.h"

#include <cstdlib>
#include <cstring>

#include "engine/classic/kernels_x86.h"
#include "engine/world/tables.h"
#include "platform/text.h"

// Inner loops that copy shaded texels to the frame, with the setters that prepare them. A caller
// sets pitch, shade table, blend table and texture shifts first, puts the values of a single call
// in kernel_reg_a to kernel_reg_c or the quad_ arrays, then runs the kernel. These settings are
// globals that last until replaced, so each setup must come before the draws that rely on it.
// Column and span coordinates are 32-bit fractions of the texture whose top bits pick the texel,
// which makes repeats a matter of overflow. Texel 255 is transparent in the masked and blending
// kernels.
uintptr_t kernel_reg_a;
uintptr_t kernel_reg_b;
uintptr_t kernel_reg_c;

uint32 quad_coord[4];
uint32 quad_step[4];
const uint8* quad_texture[4];
const uint8* quad_shade[4];

// Texture coordinate change per unit of reciprocal depth, read by slopedcolumn; set both before
// drawing.
int32 slope_gx;
int32 slope_gy;

namespace {

#if KOLTA_KERNELS_X86
// KOLTA_NOP6=TRUE (any case) keeps the portable forms; enginestartup says so and sets it again.
bool processordefault() {
    const char* v = std::getenv("KOLTA_NOP6");
    return !v || nocasecompare(v, "TRUE") != 0;
}

bool processor_forms = processordefault();
#else
// Without the x86 forms this stays false, as kernelsetprocessor then ignores its argument.
bool processor_forms = false;
#endif

int32 pitch_bytes = 320;
const uint8* shade_base;
const uint8* blend_table;
bool source_first = true;

uint32 span_xshift = 32, span_yshift = 32, span_ybits;
// The index as ((x >> a) & m) | (y >> yshift), when both shifts are below 32.
uint32 span_ashift, span_mask;
bool span_vector;
const uint8* span_texture;
uint32 span_xstep, span_ystep;
// Masked and blended spans have shifts of their own, so preparing one kind leaves the others as
// they were.
uint32 masked_xshift = 32, masked_yshift = 32, masked_ybits;
uint32 blend_xshift = 32, blend_yshift = 32, blend_ybits;

// column_shift serves both columnopaque and column4opaque, and masked_shift both columnmasked and
// column4masked.
uint32 column_shift = 32, masked_shift = 32, blendcol_shift = 32, pair_shift = 32;
const uint8* pair_shade1;
const uint8* pair_shade2;

uint32 sloped_xshift = 32, sloped_yshift = 32, sloped_ybits;
uint32 sloped_ashift, sloped_mask;
bool sloped_vector;
const uint8* sloped_texture;
int32 sloped_pitch = -320;

int32 slab_pitch = 320;
const uint8* slab_shade;

const uint8* rot_shade;
int32 rot_wholexbytes, rot_height;
uint32 rot_xstepfrac, rot_ystepfrac, rot_ywhole;
int32 rot_wholestep;

inline uint32 shr(uint32 v, uint32 s) {
    // A 32-bit value shifted by 32 is undefined in C++; widened first, it gives 0, the only texel
    // there is.
    return (uint32)((uint64)v >> s);
}

inline uint32 spanindex(uint32 x, uint32 y, uint32 xs, uint32 ys, uint32 ybits) {
    // Texels are stored column by column. In a 64 x 64 texture, x 0x80000000 is column 32 and y
    // 0x40000000 is row 16, giving 32 * 64 + 16 = 2064.
    return (shr(x, xs) << ybits) + shr(y, ys);
}

inline uint8 blend(uint8 shaded, uint8 frame) {
    // The first colour forms the high byte of the index: shaded 2 over frame 3 reads entry 515
    // with source_first, 770 without.
    return source_first ? blend_table[shaded * 256 + frame] : blend_table[frame * 256 + shaded];
}

// Whether a texture of 2^xbits x 2^ybits takes the one-mask index, and its shift and mask.
bool maskedindex(int32 xbits, int32 ybits, uint32& a, uint32& m) {
    // ybits 0 would need a y shift of 32, which the one-mask form does not allow, and more than 32
    // bits in total would make the shift negative.
    if (ybits < 1 || xbits < 0 || xbits + ybits > 32) return false;
    // For 64 x 64 the shift is 20 and the mask 4032, so x 0x80000000 gives 2048 at once, the same
    // as column 32 times 64.
    a = (uint32)(32 - xbits - ybits);
    m = (uint32)((((uint64)1 << xbits) - 1) << ybits);
    return true;
}

} // namespace

void kernelsetprocessor(bool on) {
#if KOLTA_KERNELS_X86
    processor_forms = on;
#else
    (void)on;
#endif
}

bool kernelprocessor() {
    return processor_forms;
}

void kernelsetpitch(int32 pitch) {
    pitch_bytes = pitch;
    // Slabs follow the frame's pitch too, so a slabsetup with another pitch has to come after this
    // call.
    slab_pitch = pitch;
}
void kernelsetshadebase(const uint8* base) {
    shade_base = base;
}
void kernelsetblendtable(const uint8* table) {
    blend_table = table;
}
void blend_source_first() {
    source_first = true;
}
void blend_frame_first() {
    source_first = false;
}

void spansetup(int32 xbits, int32 ybits, const uint8* texture) {
    span_xshift = 32 - xbits;
    span_yshift = 32 - ybits;
    span_ybits = ybits;
    span_texture = texture;
    span_vector = maskedindex(xbits, ybits, span_ashift, span_mask);
}
// These steps count only when spanopaque is called with a negative stepsource; otherwise it takes
// them from the registers.
void spansetsteps(uint32 xstep, uint32 ystep) {
    span_xstep = xstep;
    span_ystep = ystep;
}
void spanmaskedsetup(int32 xbits, int32 ybits) {
    masked_xshift = 32 - xbits;
    masked_yshift = 32 - ybits;
    masked_ybits = ybits;
}
void spanblendsetup(int32 xbits, int32 ybits) {
    blend_xshift = 32 - xbits;
    blend_yshift = 32 - ybits;
    blend_ybits = ybits;
}
void columnsetup(int32 shift) {
    column_shift = shift;
}
void columnmaskedsetup(int32 shift) {
    masked_shift = shift;
}
void columnblendsetup(int32 shift) {
    blendcol_shift = shift;
}
void columnpairsetup(int32 shift, const uint8* shade1, const uint8* shade2) {
    pair_shift = shift;
    pair_shade1 = shade1;
    pair_shade2 = shade2;
}
void slopedcolumnsetup(int32 sizebits, const uint8* texture, int32 negpitch) {
    // The low byte is the width's exponent and the next byte the height's: 0x0706 means 64 wide
    // and 128 high.
    int32 xbits = sizebits & 255, ybits = (sizebits >> 8) & 255;
    sloped_xshift = 32 - xbits;
    sloped_yshift = 32 - ybits;
    sloped_ybits = ybits;
    sloped_texture = texture;
    sloped_vector = maskedindex(xbits, ybits, sloped_ashift, sloped_mask);
    sloped_pitch = negpitch;
    // kernel_reg_a must already hold the integer depth step. Its float bits are left in
    // kernel_reg_b, where slopedcolumn picks them up, so nothing may overwrite that register in
    // between.
    float step = (float)(int32)(uint32)kernel_reg_a;
    uint32 bits;
    std::memcpy(&bits, &step, 4);
    kernel_reg_b = bits;
}
void slabsetup(int32 pitch, const uint8* shade) {
    slab_pitch = pitch;
    slab_shade = shade;
}

uint32 columnopaque(uint32 step, const uint8* shade, int32 count, uint32 coord, const uint8* column,
                    uint8* dest) {
    const uint32 s = column_shift;
    const int32 p = pitch_bytes;
    // count is one less than the number of pixels, so 0 still draws one. The coordinate returned
    // is that of the next pixel, from which a caller can continue the column.
    for (int32 i = 0; i <= count; i++) {
        *dest = shade[column[shr(coord, s)]];
        coord += step;
        dest += p;
    }
    return coord;
}

uint32 columnmasked(uint32 step, const uint8* shade, int32 count, uint32 coord, const uint8* column,
                    uint8* dest) {
    const uint32 s = masked_shift;
    const int32 p = pitch_bytes;
    for (int32 i = 0; i <= count; i++) {
        uint8 t = column[shr(coord, s)];
        // A transparent texel leaves the frame as it is, but the coordinate and dest still
        // advance.
        if (t != 255) *dest = shade[t];
        coord += step;
        dest += p;
    }
    return coord;
}

uint32 columnblend(uint32 step, const uint8* shade, int32 count, uint32 coord, const uint8* column,
                   uint8* dest) {
    const uint32 s = blendcol_shift;
    const int32 p = pitch_bytes;
    for (int32 i = 0; i <= count; i++) {
        uint8 t = column[shr(coord, s)];
        if (t != 255) *dest = blend(shade[t], *dest);
        coord += step;
        dest += p;
    }
    return coord;
}

void column4opaque(int32 rows, uint8* dest) {
    const uint32 s = column_shift;
    const int32 p = pitch_bytes;
#if KOLTA_KERNELS_X86
    // A texture one texel high has shift 32 and stays with the portable loop. Unlike the single
    // columns, rows here is the exact number of rows.
    if (processor_forms && s < 32) {
        column4opaquex86(rows, dest, s, p);
        return;
    }
#endif
    uint32 c0 = quad_coord[0], c1 = quad_coord[1], c2 = quad_coord[2], c3 = quad_coord[3];
    const uint32 s0 = quad_step[0], s1 = quad_step[1], s2 = quad_step[2], s3 = quad_step[3];
    const uint8 *t0 = quad_texture[0], *t1 = quad_texture[1], *t2 = quad_texture[2], *t3 = quad_texture[3];
    const uint8 *h0 = quad_shade[0], *h1 = quad_shade[1], *h2 = quad_shade[2], *h3 = quad_shade[3];
    for (int32 r = 0; r < rows; r++) {
        // One 32-bit store per row instead of four byte stores.
        uint32 v = (uint32)h0[t0[shr(c0, s)]] | ((uint32)h1[t1[shr(c1, s)]] << 8) |
                   ((uint32)h2[t2[shr(c2, s)]] << 16) | ((uint32)h3[t3[shr(c3, s)]] << 24);
        // Column 0 is in the low byte, so it lands leftmost on a little-endian processor.
        std::memcpy(dest, &v, 4);
        c0 += s0;
        c1 += s1;
        c2 += s2;
        c3 += s3;
        dest += p;
    }
    // The advanced coordinates go back so that another call carries on further down the same four
    // columns.
    quad_coord[0] = c0;
    quad_coord[1] = c1;
    quad_coord[2] = c2;
    quad_coord[3] = c3;
}

void column4masked(int32 rows, uint8* dest) {
    const uint32 s = masked_shift;
    const int32 p = pitch_bytes;
    for (int32 r = 0; r < rows; r++) {
        uint8 t[4];
        int mask = 0;
        for (int i = 0; i < 4; i++) {
            t[i] = quad_texture[i][shr(quad_coord[i], s)];
            mask |= (t[i] != 255) << i;
            quad_coord[i] += quad_step[i];
        }
        // With four opaque texels one store does the row, a mixture is written byte by byte, and
        // four transparent ones touch nothing.
        if (mask == 15) {
            uint32 v = (uint32)quad_shade[0][t[0]] | ((uint32)quad_shade[1][t[1]] << 8) |
                       ((uint32)quad_shade[2][t[2]] << 16) | ((uint32)quad_shade[3][t[3]] << 24);
            std::memcpy(dest, &v, 4);
        } else if (mask) {
            for (int i = 0; i < 4; i++)
                if (mask & (1 << i)) dest[i] = quad_shade[i][t[i]];
        }
        dest += p;
    }
}

void columnpairblend(uint32 coord2, uint32 step1, const uint8* column1, const uint8* column2, uint32 coord1,
                     uint8* dest) {
    // On entry kernel_reg_a is the second column's step and kernel_reg_b the address where drawing
    // stops. Both are replaced by the final coordinates on return, so they must be loaded again
    // before each call.
    const uint32 step2 = (uint32)kernel_reg_a;
    const uint8* end = (const uint8*)kernel_reg_b;
    const uint32 s = pair_shift;
    const int32 p = pitch_bytes;
    while (dest < end) {
        uint8 a = column1[shr(coord1, s)];
        uint8 b = column2[shr(coord2, s)];
        if (a != 255) dest[0] = blend(pair_shade1[a], dest[0]);
        if (b != 255) dest[1] = blend(pair_shade2[b], dest[1]);
        coord1 += step1;
        coord2 += step2;
        dest += p;
    }
    kernel_reg_a = coord1;
    kernel_reg_b = coord2;
}

void spanopaque(int32 count, int32 stepsource, int32 shadeoffset, uint32 y, uint32 x, uint8* dest) {
    uint32 xs, ys;
    if (stepsource < 0) {
        xs = span_xstep;
        ys = span_ystep;
    } else {
        xs = (uint32)kernel_reg_a;
        ys = (uint32)kernel_reg_b;
    }
    const uint8* base = shade_base + shadeoffset;
    const uint8* tex = span_texture;
#if KOLTA_KERNELS_X86
    if (processor_forms && span_vector) {
        spanopaquex86(count, xs, ys, y, x, dest, base, tex, span_ashift, span_mask, span_yshift);
        return;
    }
#endif
    const uint32 xsh = span_xshift, ysh = span_yshift, yb = span_ybits;
    // Runs right to left: dest, x and y belong to the rightmost pixel, and count + 1 pixels are
    // drawn.
    for (int32 i = 0; i <= count; i++) {
        *dest-- = base[tex[spanindex(x, y, xsh, ysh, yb)]];
        x -= xs;
        y -= ys;
    }
}

void spanmasked(const uint8* texture, uint32 x, int32 n16, int32, uint32 y, uint8* dest) {
    // The count sits in the upper 16 bits and is one short, so 9 << 16 draws ten pixels, left to
    // right from dest.
    const int32 n = n16 >> 16;
    const uint32 xs = (uint32)kernel_reg_a, ys = (uint32)kernel_reg_b;
    const uint8* shade = (const uint8*)kernel_reg_c;
    for (int32 i = 0; i <= n; i++) {
        uint8 t = texture[spanindex(x, y, masked_xshift, masked_yshift, masked_ybits)];
        if (t != 255) dest[i] = shade[t];
        x += xs;
        y += ys;
    }
}

void spanblend(const uint8* texture, uint32 x, int32 n16, int32, uint32 y, uint8* dest) {
    const int32 n = n16 >> 16;
    const uint32 xs = (uint32)kernel_reg_a, ys = (uint32)kernel_reg_b;
    const uint8* shade = (const uint8*)kernel_reg_c;
    for (int32 i = 0; i <= n; i++) {
        uint8 t = texture[spanindex(x, y, blend_xshift, blend_yshift, blend_ybits)];
        if (t != 255) dest[i] = blend(shade[t], dest[i]);
        x += xs;
        y += ys;
    }
}

int32 slopereciprocal(float d) {
    uint32 bits;
    std::memcpy(&bits, &d, 4);
    // The top 11 mantissa bits choose the table entry and the exponent scales it: 1.0 takes entry
    // 0 shifted by 29, 2.0 the same entry shifted by 30, half as much. Negative input returns the
    // complement, which is -r - 1.
    uint32 m = (bits >> 12) & 2047;
    uint32 e = (bits >> 23) & 255;
    int32 r = reciprocal_table[m] >> ((e - 2) & 31);
    return (bits >> 31) ? ~r : r;
}

void slopedcolumn(uint8* dest, int32 r0, const uint8* const* shades, int32 count, uint32 x, uint32 y) {
    float step;
    uint32 stepbits = (uint32)kernel_reg_b;
    std::memcpy(&step, &stepbits, 4);
    // r0 is the caller's reciprocal for the start of the first block, so d begins one step on, at
    // that block's end. kernel_reg_c supplies the starting depth as an integer.
    float d = (float)(int32)(uint32)kernel_reg_c + step;
    const uint32 gx = (uint32)slope_gx, gy = (uint32)slope_gy;
    x += 8u * gx * (uint32)r0;
    y += 8u * gy * (uint32)r0;
    const uint32 xsh = sloped_xshift, ysh = sloped_yshift, yb = sloped_ybits;
    const uint8* tex = sloped_texture;
    const int32 p = sloped_pitch;
#if KOLTA_KERNELS_X86
    if (processor_forms && sloped_vector) {
        slopedcolumnx86(dest, r0, shades, count, x, y, d, step, gx, gy, tex, sloped_ashift, sloped_mask, ysh,
                        p);
        return;
    }
#endif
    while (count > 0) {
        int32 r1 = slopereciprocal(d);
        uint32 dr = (uint32)r1 - (uint32)r0;
        // The true reciprocal is taken once every eight pixels, with straight steps between. Eight
        // steps of gx * (r1 - r0) added to 8 * gx * r0 land exactly on 8 * gx * r1, so no error
        // builds up from block to block.
        uint32 ix = gx * dr, iy = gy * dr;
        r0 = r1;
        d += step;
        int32 n = count < 8 ? count : 8;
        count -= n;
        for (int32 i = 0; i < n; i++) {
            *dest = (*shades)[tex[spanindex(x, y, xsh, ysh, yb)]];
            x += ix;
            y += iy;
            // Each pixel has its own shade row, read backward from the entry passed in, so count
            // entries must lie at and before it.
            shades--;
            dest += p;
        }
    }
}

void slabdraw(int32 width, uint32 coord, int32 rows, uint32 step, const uint8* column, uint8* dest) {
    const int32 p = slab_pitch;
    for (int32 r = 0; r < rows; r++) {
        // Here the coordinate is 16.16 fixed point and does not wrap, so the column must hold each
        // row it reaches.
        uint8 c = slab_shade[column[coord >> 16]];
        switch (width) {
        case 1: *dest = c; break;
        case 2: {
            uint16 v = (uint16)(c * 0x0101u);
            std::memcpy(dest, &v, 2);
            break;
        }
        case 4: {
            // The multiplication repeats the byte: 0x2A becomes 0x2A2A2A2A. Widths other than 1, 2
            // and 4 go to memset, and a negative one writes nothing.
            uint32 v = c * 0x01010101u;
            std::memcpy(dest, &v, 4);
            break;
        }
        default: std::memset(dest, c, width > 0 ? width : 0); break;
        }
        coord += step;
        dest += p;
    }
}

void rotcolumnblendsetup(const uint8* shade, int32 wholexbytes, uint32 xfrac16, int32 tileheight,
                         uint32 ystep) {
    rot_shade = shade;
    rot_wholexbytes = wholexbytes;
    rot_xstepfrac = xfrac16;
    rot_height = tileheight;
    // The fraction moves to the top of its word so that overflow acts as the carry: a ystep of
    // 0x18000 gives a whole step of 1 and a fraction of 0x80000000.
    rot_ywhole = ystep >> 16;
    rot_ystepfrac = ystep << 16;
}

void rotcolumnblend(int32, uint32 yfrac16, int32 count, uint32 xfrac16, const uint8* src, uint8* dest) {
    const int32 p = pitch_bytes;
    for (int32 i = 0; i < count; i++) {
        uint8 t = *src;
        uint32 ny = yfrac16 + rot_ystepfrac, nx = xfrac16 + rot_xstepfrac;
        // A sum smaller than its old value has wrapped. A carry in y moves one texel on, a carry
        // in x one whole column of rot_height texels.
        src += (int32)rot_ywhole + rot_wholexbytes + (ny < yfrac16) + (nx < xfrac16) * rot_height;
        yfrac16 = ny;
        xfrac16 = nx;
        if (t != 255) *dest = blend(rot_shade[t], *dest);
        dest += p;
    }
}

void rotrowsetup(uint32 xstepfrac16, uint32 ystepfrac16, int32 wholestep, const uint8* shade,
                 int32 tileheight) {
    rot_xstepfrac = xstepfrac16;
    rot_ystepfrac = ystepfrac16;
    rot_wholestep = wholestep;
    rot_shade = shade;
    rot_height = tileheight;
}

void rotrow(int32 count, const uint8* src, int32, uint32 xfrac16, uint32 yfrac16, uint8* destend) {
    for (int32 i = 0; i < count; i++) {
        uint8 t = *src;
        // Walking backward, a result larger than before signals a borrow, which costs one more
        // texel in y or one more column in x.
        uint32 ny = yfrac16 - rot_ystepfrac, nx = xfrac16 - rot_xstepfrac;
        src -= rot_wholestep + (ny > yfrac16) + (nx > xfrac16) * rot_height;
        yfrac16 = ny;
        xfrac16 = nx;
        *--destend = rot_shade[t];
    }
}

void rotrowmasked(int32 count, const uint8* src, int32, uint32 xfrac16, uint32 yfrac16, uint8* destend) {
    for (int32 i = 0; i < count; i++) {
        uint8 t = *src;
        uint32 ny = yfrac16 - rot_ystepfrac, nx = xfrac16 - rot_xstepfrac;
        src -= rot_wholestep + (ny > yfrac16) + (nx > xfrac16) * rot_height;
        yfrac16 = ny;
        xfrac16 = nx;
        // destend starts one past the right end and moves for transparent texels too, keeping the
        // pixels in step with src.
        --destend;
        if (t != 255) *destend = rot_shade[t];
    }
}

void rowdrawsetup(int32, uint32 ystepfrac16, int32 wholestep, const uint8* shade) {
    // Shares its step and shade variables with the rotated kernels, so this setup replaces theirs
    // and each must be repeated when switching between them.
    rot_ystepfrac = ystepfrac16;
    rot_wholestep = wholestep;
    rot_shade = shade;
}

void rowdraw(int32 count, const uint8* src, int32, int32, uint32 yfrac16, uint8* destend) {
    for (int32 i = 0; i < count; i++) {
        uint8 t = *src;
        // Only y has a fraction here; movement across columns must already be contained in
        // rot_wholestep.
        uint32 ny = yfrac16 - rot_ystepfrac;
        src -= rot_wholestep + (ny > yfrac16);
        yfrac16 = ny;
        *--destend = rot_shade[t];
    }
}
