// Writes the headless script fuzz target's seed corpus: scripts using every command.
#include <cstdio>
#include <string>

#include "fuzz/common/seedfile.h"

// Writes each built-in script to its own numbered file; the results are summed, so a failed write
// doesn't stop the next one but still makes the exit status 1.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seeds_headlessscript DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // The second script names one key twice, as 0xC8 and as 200, while its times run back from 10
    // to 5.
    const char* scripts[] = {
        "# every command once\n0 key 30 1\n250 key 30 0\n250 char 65\n500 text hello there\n"
        "750 pause\n1000 mouse 12 -7\n1000 button 1 1\n1250 button 1 0\n1500 wheel 1\n1500 wheel 0\n"
        "1750 focus 0\n2000 focus 1\n2250 shot frame.ppm\n2500 close\n",
        "  10\tkey 0xC8 1\n5 key 200 0\n\n# out of order and malformed\nx key 1 1\n20 nothing\n",
    };
    int failures = 0, n = 0;
    for (const char* s : scripts) failures += seedwrite(dir + "/script" + std::to_string(n++) + ".txt", s);
    return failures ? 1 : 0;
}
