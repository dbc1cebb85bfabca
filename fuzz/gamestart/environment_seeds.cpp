// Writes the environment fuzz target's seed corpus: sets of values as a player or a test sets
// them (KOLTA_DATA, KOLTA_NOP6, KOLTA_HEADLESS_CLOCK, KOLTA_NETFAULT, KOLTA_TICKS, KOLTA_NOFOG,
// KOLTA_HEADLESS, one per line).
#include <cstdio>
#include <string>

#include "fuzz/common/seedfile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seeds_environment DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const char* sets[] = {
        "/usr/share/games/kolta\nTRUE\nmanual\n1,10,5,20,80,3\n2600\n1\n1",
        "\ntrue\nreal\n\n100000000\n0\n0",
        "data\nfalse\n7.5\n99,0,0,100,1000,100\n0\n-1",
        "../data\nTrUe\n60000\n1,2,3\n12x\n",
    };
    int failures = 0, n = 0;
    for (const char* s : sets) failures += seedwrite(dir + "/set" + std::to_string(n++), s);
    return failures ? 1 : 0;
}
