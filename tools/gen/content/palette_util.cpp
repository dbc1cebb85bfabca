// Colour matching against the generated palette.
#include "tools/gen/content/palette_util.h"

// Scans the palette by squared distance weighted 30/59/11. `prefer` is scored first and only a
// strictly smaller distance replaces it; the same strict test leaves ties between other entries
// with the lower index.
uint8_t palnearest(const GenPalette& pal, int r, int g, int b, int prefer) {
    int best = -1, bestd = 0;
    if (prefer >= 0 && prefer < 255) {
        const uint8_t* c = &pal.rgb[prefer * 3];
        int dr = c[0] - r, dg = c[1] - g, db = c[2] - b;
        best = prefer;
        bestd = 30 * dr * dr + 59 * dg * dg + 11 * db * db;
    }
    // An exact match ends the scan early.
    for (int i = 0; i < 255 && (best < 0 || bestd != 0); i++) {
        const uint8_t* c = &pal.rgb[i * 3];
        int dr = c[0] - r, dg = c[1] - g, db = c[2] - b;
        int d = 30 * dr * dr + 59 * dg * dg + 11 * db * db;
        if (best < 0 || d < bestd) {
            best = i;
            bestd = d;
        }
    }
    return uint8_t(best);
}
