// The tile set: every tile the game refers to, drawn from code, sorted by number.
#include <algorithm>

#include "tools/gen/content/art.h"

std::vector<GenTile> maketiles(const GenPalette&) {
    std::vector<GenTile> tiles;
    makeworldart(tiles);
    makeactorart(tiles);
    makeeffectart(tiles);
    makescreenart(tiles);
    makespecialart(tiles);
    // tile 0 stands in for out-of-range numbers: a quiet concrete that fits anywhere
    GenTile zero = tiles[0];
    for (const GenTile& t : tiles)
        if (t.number == 10) zero = t;
    zero.number = 0;
    tiles.push_back(zero);
    std::sort(tiles.begin(), tiles.end(),
              [](const GenTile& a, const GenTile& b) { return a.number < b.number; });
    return tiles;
}
