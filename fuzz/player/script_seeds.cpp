// Writes the script reader's seed corpus: a text script with comments and repeats, raw packets,
// and a recording in the game's own form.
#include "fuzz/common/seedfile.h"
#include "game/loop/loop.h"
#include "game/loop/record.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const char text[] = "# walk\n119 0 0 0 10\n0 0 86 0x100 3 # turn\n-5 12 -128 0xffff\n";
    int bad = seedwrite(dir + "/text.txt", text, sizeof(text) - 1);
    const InputPacket raw[3] = {{1, 2, 3, 0, 0x100}, {-1, -2, -3, 0, 0x800}, {127, -128, 0, 0, 7}};
    bad |= seedwrite(dir + "/raw.bin", raw, sizeof(raw));
    netsetplayers(1, 0);
    for (int i = 0; i < 3; i++) record_buffer[i][0] = raw[i];
    recorded_ticks = 3;
    bad |= recordsave((dir + "/game.rec").c_str()) != 0;
    return bad;
}
