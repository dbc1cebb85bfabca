// Writes the game console fuzz target's seed corpus: lines using the game's commands.
#include <cstdio>
#include <string>

#include "fuzz/common/seedfile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seeds_gameconsole DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const char* sets[] = {
        "vidmode 640 480\nvidmode 8\nvidmode 800 600 8 1\nrestartvid\n",
        "usevoxels 0\nnovoxmips 5\nscreencaptureformat 1\nusevoxels\n",
        "help vidmode\nlistsymbols\nosdrows 12\nosdrows\n\"quoted words\" ; vidmode 320 200\n",
        "vidmode 99999 -5 32 7\nvidmode\nvidmode a b c d e\n",
    };
    int failures = 0, n = 0;
    // Seeds go to lines0 up to lines3. Failures are added up rather than ending the loop, so one
    // failed write doesn't keep the remaining seeds from being written, yet the exit code still
    // becomes 1.
    for (const char* s : sets) failures += seedwrite(dir + "/lines" + std::to_string(n++), s);
    return failures ? 1 : 0;
}
