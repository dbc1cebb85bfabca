// Engine lookup tables and palette state, filled once at engine start-up and read by the
// geometry queries and every renderer.
#pragma once

#include "engine/world/world.h"

extern int16 sine_table[2048];        // 16384 = 1.0; cosine of a is entry (a + 512) & 2047
extern int16 arctan_table[1280];      // centred on entry 640; entry / 64 is an angle
extern uint16 sqrt_table[4096];       // roots for intsqrt
extern uint16 sqrt_shift_small[4096]; // pre-shift (low byte) and post-shift (high byte), arguments < 2^24
extern uint16 sqrt_shift_large[256];  // the same for larger arguments
extern int32 reciprocal_table[2048];  // 2^41 / (i + 2048)
extern int32 voxel_reciprocal[1024];  // 16777215 / k
extern uint8 brightness_table[16 * 256];

extern uint8 base_palette[768]; // 256 x (red, green, blue), 0..63
extern int16 num_shades;
extern uint8* palette_lookups[256]; // remap tables of 256 x num_shades bytes; entry 0 is the base shade table
extern uint8 palette_fog[256][3];   // fog colour each remap table was built with
extern uint8* translucency_table;   // 256 x 256 blends
extern bool palette_loaded;
