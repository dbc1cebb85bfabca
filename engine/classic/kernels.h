// Column and span kernels: the innermost pixel loops of the classic renderer. Each writes one
// run of 8-bit pixels, taking its constants from the set-up calls below. They allocate nothing,
// check nothing and trust their callers. Internal to the classic renderer.
#pragma once

#include <cstdint>

#include "engine/world/world.h"

// Extra inputs and outputs of some kernels. They are pointer-sized so that the span kernels can
// carry the shade table and the pair kernel an end address in them.
extern uintptr_t kernel_reg_a;
extern uintptr_t kernel_reg_b;
extern uintptr_t kernel_reg_c;

// Quad state: one element per column of a four-column group.
extern uint32 quad_coord[4];
extern uint32 quad_step[4];
extern const uint8* quad_texture[4];
extern const uint8* quad_shade[4];

// Texture gradients of the sloped-surface kernel.
extern int32 slope_gx;
extern int32 slope_gy;

// Whether the processor-specific forms of the kernels run (x86-64 vector code; both forms give
// the same pixels): on where the processor has them, unless KOLTA_NOP6 is TRUE (enginestartup
// sets it from there too).
void kernelsetprocessor(bool on);
bool kernelprocessor();

void kernelsetpitch(int32 pitch);
void kernelsetshadebase(const uint8* base);
void kernelsetblendtable(const uint8* table);
void blend_source_first();
void blend_frame_first();

void spansetup(int32 xbits, int32 ybits, const uint8* texture);
void spansetsteps(uint32 xstep, uint32 ystep);
void spanmaskedsetup(int32 xbits, int32 ybits);
void spanblendsetup(int32 xbits, int32 ybits);
void columnsetup(int32 shift);
void columnmaskedsetup(int32 shift);
void columnblendsetup(int32 shift);
void columnpairsetup(int32 shift, const uint8* shade1, const uint8* shade2);
void slopedcolumnsetup(int32 sizebits, const uint8* texture, int32 negpitch);
void slabsetup(int32 pitch, const uint8* shade);

// One column down the frame, count + 1 pixels; each returns the coordinate after the last pixel.
uint32 columnopaque(uint32 step, const uint8* shade, int32 count, uint32 coord, const uint8* column,
                    uint8* dest);
uint32 columnmasked(uint32 step, const uint8* shade, int32 count, uint32 coord, const uint8* column,
                    uint8* dest);
uint32 columnblend(uint32 step, const uint8* shade, int32 count, uint32 coord, const uint8* column,
                   uint8* dest);

// Four adjacent columns over the given rows, from the quad state; final coordinates go back there.
void column4opaque(int32 rows, uint8* dest);
void column4masked(int32 rows, uint8* dest);

// Two adjacent masked, blended columns; kernel_reg_a/b carry the second column's step and the end address.
void columnpairblend(uint32 coord2, uint32 step1, const uint8* column1, const uint8* column2, uint32 coord1,
                     uint8* dest);

// One row: count + 1 pixels leftward from dest.
void spanopaque(int32 count, int32 stepsource, int32 shadeoffset, uint32 y, uint32 x, uint8* dest);
// One row: (n16 >> 16) + 1 pixels rightward from dest, shade table in kernel_reg_c.
void spanmasked(const uint8* texture, uint32 x, int32 n16, int32 unused, uint32 y, uint8* dest);
void spanblend(const uint8* texture, uint32 x, int32 n16, int32 unused, uint32 y, uint8* dest);

// A sloped floor or ceiling column, count pixels upward from dest (its lowest pixel).
void slopedcolumn(uint8* dest, int32 r0, const uint8* const* shades, int32 count, uint32 x, uint32 y);

// A voxel slab: rows rows of width bytes, one colour per row.
void slabdraw(int32 width, uint32 coord, int32 rows, uint32 step, const uint8* column, uint8* dest);

// Rotated screen-sprite runs.
void rotcolumnblendsetup(const uint8* shade, int32 wholexbytes, uint32 xfrac16, int32 tileheight,
                         uint32 ystep);
void rotcolumnblend(int32 unused, uint32 yfrac16, int32 count, uint32 xfrac16, const uint8* src, uint8* dest);
void rotrowsetup(uint32 xstepfrac16, uint32 ystepfrac16, int32 wholestep, const uint8* shade,
                 int32 tileheight);
void rotrow(int32 count, const uint8* src, int32 unused, uint32 xfrac16, uint32 yfrac16, uint8* destend);
void rotrowmasked(int32 count, const uint8* src, int32 unused, uint32 xfrac16, uint32 yfrac16,
                  uint8* destend);
void rowdrawsetup(int32 unused, uint32 ystepfrac16, int32 wholestep, const uint8* shade);
void rowdraw(int32 count, const uint8* src, int32 unused, int32 unused2, uint32 yfrac16, uint8* destend);

// R(d) of the sloped kernel: about 2^33 / d for 8 <= |d| < 2^35.
int32 slopereciprocal(float d);
