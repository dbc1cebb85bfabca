// The game palette: eight brightness ramps of 32, the shade table and the translucency table.
#include <cstdlib>

#include "tools/gen/content/content.h"
#include "tools/gen/content/palette_util.h"

namespace {

struct RampKey {
    int pos;
    int r, g, b;
};

// Key colours of each ramp, dark to light, interpolated between keys (0..63 per component).
// Ramp order follows the player remaps: 0 grey, 1 red, 2 blue, 3 gold, 4 brown, 5 violet,
// 6 green (team colour and slime), 7 steel ending in white at 255.
const RampKey RAMP_KEYS[8][4] = {
    {{0, 0, 0, 0}, {10, 20, 20, 20}, {20, 41, 41, 41}, {31, 63, 63, 63}},
    {{0, 4, 0, 1}, {10, 30, 5, 5}, {21, 55, 22, 14}, {31, 63, 50, 40}},
    {{0, 0, 0, 8}, {10, 6, 8, 40}, {21, 18, 32, 60}, {31, 50, 58, 63}},
    {{0, 5, 2, 0}, {10, 38, 16, 2}, {21, 60, 42, 8}, {31, 63, 62, 36}},
    {{0, 4, 2, 1}, {10, 22, 13, 6}, {21, 42, 30, 17}, {31, 60, 52, 40}},
    {{0, 3, 0, 5}, {10, 24, 6, 30}, {21, 46, 24, 54}, {31, 62, 50, 63}},
    {{0, 0, 4, 1}, {10, 6, 26, 6}, {21, 24, 48, 14}, {31, 50, 63, 36}},
    {{0, 2, 3, 5}, {10, 14, 18, 24}, {21, 32, 38, 45}, {31, 63, 63, 63}},
};

int lerpkey(int a, int b, int t, int n) {
    return a + ((b - a) * t + (b > a ? n / 2 : -(n / 2))) / n;
}

// The colour of c's own ramp whose brightness (30 r + 59 g + 11 b) is nearest to `luma`, never 255.
// Shading stays on the ramp so that a colour keeps its hue as it darkens: the nearest colour of
// the whole palette can be of another hue (a bright red darkened half way lands on the gold ramp).
uint8_t rampshade(const GenPalette& pal, int c, int luma) {
    const int first = c / 32 * 32;
    int best = c, bestd = -1;
    for (int i = first; i < first + 32 && i < 255; i++) {
        const uint8_t* e = &pal.rgb[i * 3];
        const int d = std::abs(30 * e[0] + 59 * e[1] + 11 * e[2] - luma);
        if (bestd < 0 || d < bestd) best = i, bestd = d;
    }
    return uint8_t(best);
}

} // namespace

GenPalette makepalette() {
    GenPalette pal{};
    for (int ramp = 0; ramp < 8; ramp++) {
        const RampKey* keys = RAMP_KEYS[ramp];
        for (int i = 0; i < 32; i++) {
            int k = 0;
            while (k < 2 && i > keys[k + 1].pos) k++;
            const RampKey& lo = keys[k];
            const RampKey& hi = keys[k + 1];
            int n = hi.pos - lo.pos, t = i - lo.pos;
            uint8_t* c = &pal.rgb[(ramp * 32 + i) * 3];
            c[0] = uint8_t(lerpkey(lo.r, hi.r, t, n));
            c[1] = uint8_t(lerpkey(lo.g, hi.g, t, n));
            c[2] = uint8_t(lerpkey(lo.b, hi.b, t, n));
        }
    }

    pal.num_shades = 32;
    pal.shades.resize(size_t(pal.num_shades) * 256);
    for (int s = 0; s < pal.num_shades; s++) {
        int keep = pal.num_shades - s; // brightness in 32nds
        for (int c = 0; c < 256; c++) {
            uint8_t out;
            if (s == 0)
                out = uint8_t(c);
            else {
                const uint8_t* rgb = &pal.rgb[c * 3];
                out = rampshade(pal, c, (30 * rgb[0] + 59 * rgb[1] + 11 * rgb[2]) * keep / pal.num_shades);
            }
            pal.shades[size_t(s) * 256 + c] = out;
        }
    }

    // a over b at two thirds: in the frame-first order the same table gives one third.
    pal.translucency.resize(65536);
    for (int a = 0; a < 256; a++) {
        const uint8_t* ca = &pal.rgb[a * 3];
        for (int b = 0; b < 256; b++) {
            const uint8_t* cb = &pal.rgb[b * 3];
            int r = (ca[0] * 2 + cb[0] + 1) / 3, g = (ca[1] * 2 + cb[1] + 1) / 3,
                bl = (ca[2] * 2 + cb[2] + 1) / 3;
            pal.translucency[size_t(a) * 256 + b] = palnearest(pal, r, g, bl, a);
        }
    }
    return pal;
}
