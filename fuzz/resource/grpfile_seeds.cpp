// Writes the group-file fuzz target's seed corpus with the generator's group writer.
#include "tools/gen/writers.h"

#include <cstdio>
#include <string>

// Packs an empty group and a three-entry one; either failed write makes the exit status 1.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seeds_grpfile DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    int failures = 0;
    failures += writefile(dir + "/empty.grp", grpbytes({})) != 0;
    // The twelve-letter name fills all the name bytes the target copies, and tables.dat appears
    // twice with different contents.
    failures += writefile(dir + "/three.grp", grpbytes({{"tables.dat", {1, 2, 3, 4}},
                                                        {"ABCDEFGHIJKL", std::vector<uint8_t>(300, 7)},
                                                        {"tables.dat", {9}}})) != 0;
    return failures ? 1 : 0;
}
