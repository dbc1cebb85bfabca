// Writes the ZIP fuzz target's seed corpus into the folder given: small archives with stored and
// deflated entries, a data descriptor, a comment, and one without an end record.
#include "engine/image/bytes.h"

#include <cstdio>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

using Bytes = std::vector<uint8>;

void put16(Bytes& b, uint32 v) {
    b.push_back((uint8)v), b.push_back((uint8)(v >> 8));
}
void put32(Bytes& b, uint32 v) {
    put16(b, v & 0xFFFF), put16(b, v >> 16);
}

struct Item {
    std::string name;
    Bytes data;
    int method;
    bool descriptor;
};

Bytes archive(const std::vector<Item>& items, const std::string& comment, bool end_record) {
    Bytes z, central;
    for (const Item& it : items) {
        Bytes packed = it.data;
        if (it.method == 8) {
            z_stream s{};
            deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
            packed.resize(deflateBound(&s, it.data.size()) + 16);
            s.next_in = (Bytef*)it.data.data();
            s.avail_in = (uInt)it.data.size();
            s.next_out = packed.data();
            s.avail_out = (uInt)packed.size();
            deflate(&s, Z_FINISH);
            packed.resize(s.total_out);
            deflateEnd(&s);
        }
        const uint32 offset = (uint32)z.size(), flags = it.descriptor ? 8 : 0;
        put32(z, 0x04034B50), put16(z, 20), put16(z, flags), put16(z, (uint32)it.method), put32(z, 0),
            put32(z, 0);
        put32(z, it.descriptor ? 0 : (uint32)packed.size()),
            put32(z, it.descriptor ? 0 : (uint32)it.data.size());
        put16(z, (uint32)it.name.size()), put16(z, 0);
        z.insert(z.end(), it.name.begin(), it.name.end());
        z.insert(z.end(), packed.begin(), packed.end());
        if (it.descriptor)
            put32(z, 0x08074B50), put32(z, 0), put32(z, (uint32)packed.size()),
                put32(z, (uint32)it.data.size());
        put32(central, 0x02014B50), put16(central, 20), put16(central, 20), put16(central, flags);
        put16(central, (uint32)it.method), put32(central, 0), put32(central, 0),
            put32(central, (uint32)packed.size());
        put32(central, (uint32)it.data.size()), put16(central, (uint32)it.name.size()), put16(central, 0);
        put16(central, 0), put16(central, 0), put16(central, 0), put32(central, 0), put32(central, offset);
        central.insert(central.end(), it.name.begin(), it.name.end());
    }
    const uint32 at = (uint32)z.size();
    z.insert(z.end(), central.begin(), central.end());
    if (end_record) {
        put32(z, 0x06054B50), put16(z, 0), put16(z, 0), put16(z, (uint32)items.size()),
            put16(z, (uint32)items.size());
        put32(z, (uint32)central.size()), put32(z, at), put16(z, (uint32)comment.size());
        z.insert(z.end(), comment.begin(), comment.end());
    }
    return z;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    Bytes text, noise;
    for (int i = 0; i < 20000; i++) text.push_back((uint8) "a map, a tile, a texture. "[i % 26]);
    for (uint32 i = 0, x = 1; i < 3000; i++) x = x * 1103515245u + 12345u, noise.push_back((uint8)(x >> 24));
    Bytes big;
    for (int i = 0; i < 19; i++) big.insert(big.end(), noise.begin(), noise.end());
    const std::vector<Bytes> files = {
        archive({{"maps/one.map", text, 8, false}, {"tex/a.png", noise, 0, false}}, "", true),
        archive({{"a", text, 8, true}, {"B/c.txt", Bytes(text.begin(), text.begin() + 300), 0, true}}, "note",
                true),
        archive({{"x", noise, 8, false}, {"y", {}, 8, false}}, "", false),
        // Near 64 KiB, so the fuzzer's inputs may grow that large.
        archive({{"big", big, 0, false}, {"text", text, 8, false}}, "", true),
    };
    int failures = 0;
    for (size_t i = 0; i < files.size(); i++) {
        std::FILE* f = std::fopen((std::string(argv[1]) + "/seed" + std::to_string(i)).c_str(), "wb");
        if (!f) {
            failures++;
            continue;
        }
        failures += std::fwrite(files[i].data(), 1, files[i].size(), f) != files[i].size();
        std::fclose(f);
    }
    return failures ? 1 : 0;
}
