// Writes the tables fuzz target's seed corpus: the generator's "tables.dat".
#include "tools/gen/writers.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seeds_tables DIR\n");
        return 2;
    }
    return writefile(std::string(argv[1]) + "/tables.dat", tablesbytes()) != 0 ? 1 : 0;
}
