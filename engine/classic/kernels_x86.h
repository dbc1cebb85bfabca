// The x86-64 forms of the busiest kernels: the texture coordinates of four pixels at a time step
// and become texel indices in SSE2 registers, while the fetches, shade lookups and stores stay
// scalar. They give exactly the pixels of the portable loops in kernels.cpp, which pick them
// while the processor-specific forms are on (kernelsetprocessor). Internal to the kernels.
#pragma once

#include "engine/world/world.h"

#if defined(__x86_64__) && defined(__SSE2__)
#define KOLTA_KERNELS_X86 1

// count + 1 pixels leftward from dest; texel index ((x >> a) & m) | (y >> b), both shifts below 32.
void spanopaquex86(int32 count, uint32 xstep, uint32 ystep, uint32 y, uint32 x, uint8* dest,
                   const uint8* shades, const uint8* texture, uint32 a, uint32 m, uint32 b);
// The quad state over the given rows, shift below 32.
void column4opaquex86(int32 rows, uint8* dest, uint32 shift, int32 pitch);
// One sloped column as slopedcolumn draws it, from its prepared start: x and y already advanced
// by 8 gradients times r0, d the depth of the first block; rows pitch bytes apart.
void slopedcolumnx86(uint8* dest, int32 r0, const uint8* const* shades, int32 count, uint32 x, uint32 y,
                     float d, float step, uint32 gx, uint32 gy, const uint8* texture, uint32 a, uint32 m,
                     uint32 b, int32 pitch);
#endif
