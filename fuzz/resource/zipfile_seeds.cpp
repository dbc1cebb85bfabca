// Writes the ZIP fuzz target's seed corpus with the generator's ZIP writer: stored, deflated and
// empty entries, data descriptors, a comment, duplicate names, and one archive without its end
// record.
#include "tools/gen/writers.h"
#include "tools/gen/zipwrite.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seeds_zipfile DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<uint8_t> text;
    for (int i = 0; i < 40000; i++) text.push_back((uint8_t)("tiles and maps "[i % 15] ^ (i % 997 == 0)));
    std::vector<uint8_t> noise;
    for (uint32_t i = 0, x = 1; i < 3000; i++)
        noise.push_back((uint8_t)((x = x * 1103515245u + 12345u) >> 24));
    const std::vector<ZipItem> items = {{"maps/one.map", text, 8},
                                        {"raw.bin", noise, 0},
                                        {"empty.txt", {}, 8},
                                        {"TEXTURES\\wall.png", noise, -1}};
    std::vector<ZipItem> described = items;
    for (ZipItem& it : described) it.descriptor = true;
    std::vector<uint8_t> cut = zipbytes(items);
    cut.resize(cut.size() - 22);
    int failures = 0;
    failures += writefile(dir + "/plain.zip", zipbytes(items)) != 0;
    failures += writefile(dir + "/described.zip", zipbytes(described, "a comment")) != 0;
    failures += writefile(dir + "/twice.zip", zipbytes({{"a", text, 8}, {"A", noise, 8}})) != 0;
    failures += writefile(dir + "/noend.zip", cut) != 0;
    failures += writefile(dir + "/empty.zip", zipbytes(std::vector<ZipItem>{})) != 0;
    return failures ? 1 : 0;
}
