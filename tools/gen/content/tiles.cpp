// The tile set: every tile the game refers to, drawn from code, sorted by number.
#include <algorithm>

#include "tools/gen/content/art.h"
#include "tools/gen/content/palette_util.h"
#include "tools/gen/content/tileset.h"

namespace {

// The flat-shaded renderer fills a whole polygon with pixel (0, 0); on a brick that pixel
// is mortar. Solid tiles get their mean colour there instead, one pixel nobody notices.
void representcorner(GenTile& t, const GenPalette& pal) {
    long sum[3] = {0, 0, 0};
    for (uint8_t c : t.pixels) {
        if (c == CLEAR) return; // sprites and masked tiles keep their corner
        for (int k = 0; k < 3; k++) sum[k] += pal.rgb[c * 3 + k];
    }
    long n = long(t.pixels.size());
    t.pixels[0] =
        palnearest(pal, int((sum[0] + n / 2) / n), int((sum[1] + n / 2) / n), int((sum[2] + n / 2) / n), -1);
}

} // namespace

std::vector<GenTile> maketiles(const GenPalette& pal) {
    std::vector<GenTile> tiles;
    makeworldart(tiles);
    makeactorart(tiles);
    makeeffectart(tiles);
    makescreenart(tiles);
    makespecialart(tiles);
    // tile 0 stands in for out-of-range numbers: a quiet concrete that fits anywhere
    GenTile zero = tiles[0];
    for (const GenTile& t : tiles)
        if (t.number == T_CONCRETE) zero = t;
    zero.number = 0;
    tiles.push_back(zero);
    for (GenTile& t : tiles) representcorner(t, pal);
    std::sort(tiles.begin(), tiles.end(),
              [](const GenTile& a, const GenTile& b) { return a.number < b.number; });
    return tiles;
}
