// Art-file writer: header, widths, heights, animation words, then column-major pixels.
#include "tools/gen/writers.h"

// Lays out the tiles numbered first to last by slot, so a number without a tile gets zeros in the
// tables and no pixels, and returns an empty vector for a bad range or a tile whose sizes do not
// fit.
std::vector<uint8_t> artbytes(const std::vector<GenTile>& tiles, int first, int last) {
    if (first < 0 || last < first || last >= 9216) return {};
    int n = last - first + 1;
    std::vector<const GenTile*> slot(n, nullptr);
    for (const GenTile& t : tiles) {
        if (t.number < first || t.number > last) continue;
        if (t.width < 0 || t.height < 0 || t.width > 32767 || t.height > 32767) return {};
        if (t.pixels.size() != (size_t)t.width * t.height) return {};
        slot[t.number - first] = &t; // a later tile of the same number wins
    }
    std::vector<uint8_t> out;
    appendle32(out, 1);
    appendle32(out, n);
    appendle32(out, first);
    appendle32(out, last);
    for (const GenTile* t : slot) appendle16(out, t ? t->width : 0);
    for (const GenTile* t : slot) appendle16(out, t ? t->height : 0);
    for (const GenTile* t : slot) appendle32(out, t ? t->anim : 0);
    // Same slot order as the tables: nothing else in the file tells whose pixels these are.
    for (const GenTile* t : slot)
        if (t) out.insert(out.end(), t->pixels.begin(), t->pixels.end());
    return out;
}
