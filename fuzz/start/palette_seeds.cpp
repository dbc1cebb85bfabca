// Writes the palette fuzz target's seed corpus: the game's palette and smaller ones, made by the
// generator.
#include "tools/gen/content/content.h"
#include "tools/gen/writers.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seeds_palette DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    GenPalette pal = makepalette();
    int failures = writefile(dir + "/game.dat", palettebytes(pal)) != 0;
    // The same colours with a single shade level.
    pal.shades.resize(256);
    pal.num_shades = 1;
    failures += writefile(dir + "/one_shade.dat", palettebytes(pal)) != 0;
    return failures ? 1 : 0;
}
