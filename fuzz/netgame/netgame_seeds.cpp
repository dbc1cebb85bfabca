// Writes a seed corpus for fuzz_netgame: runs of messages of every kind, in a fitting role,
// among them the third peer of a peer-to-peer game of four.
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    // Game bytes (count selector, local player | peer bit), then steps: control, sender + 8,
    // length, message. Control 0 applies a message, 3 lets a player leave, 4 records a sync
    // byte, 5 sends the own input, 6 lets time pass and watches, 7 looks for a tick.
    const std::vector<std::vector<unsigned char>> seeds = {
        // A slave of three: tick messages from the master with sync bytes, a player's departure.
        {1, 2, 4, 0, 0, 0, 8, 6, 0, 0x11, 0x01, 3, 4, 5, 0, 8, 3, 251, 1, 0, 5, 8, 0, 0, 8, 1, 255},
        // The master of three: slave inputs with sync bytes, a quit, the own tick message.
        {1, 0, 4, 0, 0, 0, 10, 5, 1, 0x1F, 1, 2, 3, 4, 5, 8, 0, 0, 10, 1, 255, 5, 8, 0, 6, 8, 0},
        // The third peer of four: peer inputs, a quit, silence, a tick.
        {2, 0x82, 4, 0, 0, 0, 9, 6, 17, 5, 0x07, 1, 2, 3, 0, 11, 1, 255, 6, 8, 0, 7, 8, 0, 5, 8, 0},
        {0, 0, 0, 9, 6, 2, 'h', 'e', 'l', 'l', 'o'},
        {0, 0, 0, 9, 1, 250, 3, 9, 0},
    };
    for (size_t i = 0; i < seeds.size(); i++) {
        std::string path = std::string(argv[1]) + "/seed" + std::to_string(i);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return 1;
        std::fwrite(seeds[i].data(), 1, seeds[i].size(), f);
        std::fclose(f);
    }
    return 0;
}
