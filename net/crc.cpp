// The datagram checksum: CRC-16 with polynomial 0x1021 from a 256-entry table, taken over the
// bytes from the last to the first.
#include "net/datagram.h"

#include <array>
#include <cstddef>

namespace {

constexpr std::array<uint16, 256> crctable() {
    std::array<uint16, 256> table{};
    for (int i = 0; i < 256; i++) {
        uint16 c = uint16(i << 8);
        for (int b = 0; b < 8; b++) c = uint16((c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1);
        table[std::size_t(i)] = c;
    }
    return table;
}

// Made by the compiler: nothing to set up before the first checksum.
constexpr std::array<uint16, 256> crc_table = crctable();

} // namespace

uint16 netcrc(const uint8* bytes, int32 length) {
    uint16 c = 0;
    for (int32 i = length - 1; i >= 0; i--) c = uint16(crc_table[(c >> 8) ^ bytes[i]] ^ (c << 8));
    return c;
}
