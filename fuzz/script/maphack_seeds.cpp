// Writes the map-hack fuzz target's seed corpus: every directive, and its faults.
#include <cstdio>
#include <string>

#include "fuzz/common/seedfile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    int bad = seedwrite(dir + "/plain.mhk", "sprite 7 angleoff 512\nsprite 9 notmd nomdanim\n");
    bad |=
        seedwrite(dir + "/faults.mhk",
                  "// x\nsprite 20000 notmd2\nangoff x\nnomd3anim\n/* y */ sprite 16383 angleoff -70000\n");
    return bad;
}
