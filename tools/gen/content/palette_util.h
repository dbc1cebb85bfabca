// Colour matching against the generated palette, shared by the palette and art makers.
#pragma once

#include "tools/gen/content/content.h"

// The palette index nearest to (r, g, b) (0..63) by weighted distance, never 255 (the
// transparent index); ties go to `prefer` when it matches, then to the lowest index.
uint8_t palnearest(const GenPalette& pal, int r, int g, int b, int prefer);
