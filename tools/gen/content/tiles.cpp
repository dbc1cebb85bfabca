// The tile set: every tile the game refers to, drawn from code.
#include "tools/gen/content.h"

namespace {

GenTile solidtile(int number, int w, int h, uint8_t colour) {
    GenTile t;
    t.number = number;
    t.width = w;
    t.height = h;
    t.anim = 0;
    t.pixels.assign(size_t(w) * h, colour);
    return t;
}

} // namespace

std::vector<GenTile> maketiles(const GenPalette&) {
    std::vector<GenTile> tiles;
    tiles.push_back(solidtile(0, 64, 64, 20));
    tiles.push_back(solidtile(1, 64, 64, 140));
    tiles.push_back(solidtile(2, 64, 64, 44));
    tiles.push_back(solidtile(48, 64, 64, 40));
    tiles.push_back(solidtile(80, 128, 128, 255));
    tiles.push_back(solidtile(87, 320, 32, 12));
    tiles.push_back(solidtile(89, 256, 128, 80));
    tiles.push_back(solidtile(110, 32, 32, 200));
    tiles.push_back(solidtile(120, 16, 32, 210));
    tiles.push_back(solidtile(166, 64, 64, 76));
    return tiles;
}
