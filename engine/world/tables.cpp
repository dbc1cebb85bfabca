// Storage of the lookup tables and palette state. They live here, below every library that
// reads them; engine start-up (engine/start/) fills them.
#include "engine/world/tables.h"

int16 sine_table[2048];
int16 arctan_table[1280];
uint16 sqrt_table[4096];
uint16 sqrt_shift_small[4096];
uint16 sqrt_shift_large[256];
int32 reciprocal_table[2048];
int32 voxel_reciprocal[1024];
uint8 brightness_table[16 * 256];

uint8 base_palette[768];
int16 num_shades;
uint8* palette_lookups[256];
uint8 palette_fog[256][3];
uint8* translucency_table;
bool palette_loaded;
