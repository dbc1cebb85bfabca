// Writes a seed corpus for fuzz_netgame: one message of every kind, in a fitting role.
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    // Role bytes (count selector, local player | peer bit, sender + 8), then the message.
    const std::vector<std::vector<unsigned char>> seeds = {
        {1, 2, 8, 0, 0x11, 0x01, 3, 4, 5, 0xAA},  // tick message from the master of three
        {1, 0, 10, 1, 0x1F, 1, 2, 3, 4, 5},       // slave input at the master
        {2, 0x80, 9, 17, 5, 0x07, 1, 2, 3, 9, 9}, // peer input with sync bytes
        {0, 0, 9, 2, 'h', 'e', 'l', 'l', 'o'},    // chat
        {0, 0, 9, 250},                           // ready
        {0, 0, 9, 255},                           // quit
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
