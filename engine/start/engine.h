// Engine start-up and shutdown, the lookup tables loaded from "tables.dat", the palette,
// shade and translucency tables from "palette.dat", remap tables and nearest colours.
#pragma once

#include "engine/world/world.h"

// 0 on success, 1 when "tables.dat" cannot be loaded.
int enginestartup();
// Registers every renderer the engine links for the modes it draws (enginestartup does this;
// tools and tests that draw without it call it themselves).
void renderersregister();
void engineshutdown();
// Loads and derives the lookup tables once; 0, or 1 when "tables.dat" is missing or short.
int tablesload();
// Set once the tables are loaded; clearing it makes the next tablesload read the file again.
extern bool tables_loaded;
// Loads "palette.dat" until it has succeeded once; silent when the file is absent.
void paletteload();
// Builds (fill nonzero) or only reserves (fill 0) remap table n from the base shade table:
// remap[j] replaces colour j, shaded toward the fog colour (0..63 each) or toward black.
void shadelookupmake(int n, const uint8* remap, int fog_r, int fog_g, int fog_b, int fill);
// Nearest palette index to a colour of 0..63 components, by weighted squared distance.
int paletteclosest(int r, int g, int b);

// Releases the palette tables (start-up and shutdown).
void paletteshutdown();
// Whether the processor-specific kernel set-up may run; KOLTA_NOP6=TRUE turns it off for good.
extern bool processor_kernels_enabled;
