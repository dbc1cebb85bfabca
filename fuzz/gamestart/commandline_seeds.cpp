// Writes the command-line fuzz target's seed corpus: map names and network lines of every form.
#include <cstdio>
#include <string>

#include "fuzz/common/seedfile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seeds_commandline DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const char* lines[] = {
        "outpost\nnukeland.map",
        "-net\n-n0:4\n-p23514",
        "e1m1\n/NET\n-n0\n192.168.0.2:23600",
        "-net\n-n1\n10.0.0.1\nmaster.lan:23513\n10.0.0.3:1\n-p40000",
        "-net\n/i1\n-n0:16\nhost",
    };
    int failures = 0, n = 0;
    for (const char* s : lines) failures += seedwrite(dir + "/line" + std::to_string(n++), s);
    return failures ? 1 : 0;
}
