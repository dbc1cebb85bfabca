// Writes the datagram fuzzer's seed corpus: for each role, a run of well-formed hellos,
// welcomes and data datagrams with records and acknowledgements, framed as the target reads
// them (role byte, then per datagram: sender byte with the seal bit, length byte, bytes). The
// seal writes the target's fixed token and nonce in, so the zeros here are placeholders.
#include "net/datagram.h"

#include <cstdio>
#include <string>
#include <vector>

static void frame(std::vector<uint8>& out, int from, const uint8* d, int32 n, int flags = 0) {
    out.push_back(uint8(from | 0x40 | flags | (n >= 256 ? 0x80 : 0)));
    out.push_back(uint8(n & 255));
    out.insert(out.end(), d, d + n);
}

static void data(std::vector<uint8>& out, int from, int32 ack_base, int32 first, int records, int32 size) {
    uint8 d[NET_DATAGRAM_LIMIT];
    uint8 bitmap[32] = {0x03};
    int32 used = netbuildbegin(d, ack_base, 0, bitmap);
    uint8 m[NET_MESSAGE_LIMIT];
    for (int32 i = 0; i < size; i++) m[i] = uint8(i * 7 + 1);
    for (int r = 0; r < records && netrecordfits(used, size); r++)
        used = netbuildrecord(d, used, first + r, m, size);
    frame(out, from, d, netbuildend(d, used));
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seeds_net DIR\n");
        return 2;
    }
    int failures = 0;
    for (int role = 0; role < 5; role++) {
        std::vector<uint8> out = {uint8(role)};
        uint8 d[NET_WELCOME_BYTES];
        frame(out, 0, d, netbuildhello(d, 7));
        frame(out, 0, d, netbuildwelcome(d, 1, 4, 0, 0));
        frame(out, 3, d, netbuildrefuse(d, 1, 0));
        data(out, 0, 0, 0, 3, 5);
        data(out, 1, 1, 2, 2, 40);
        data(out, 2, 0, 1, 1, NET_MESSAGE_LIMIT);
        data(out, 0, 0, 0, 1, 5); // a duplicate
        data(out, 3, 0, 0, 1, 5); // from nobody known
        frame(out, 1, d, netbuildgone(d, 0), 0x10);
        data(out, 1, 1, 3, 2, 9);
        frame(out, 1, d, netbuildhello(d, 8), 0x20); // dropped after a restart's hello
        std::string name = std::string(argv[1]) + "/role" + std::to_string(role) + ".bin";
        FILE* f = std::fopen(name.c_str(), "wb");
        if (!f) {
            failures++;
            continue;
        }
        failures += std::fwrite(out.data(), 1, out.size(), f) != out.size();
        std::fclose(f);
    }
    return failures ? 1 : 0;
}
