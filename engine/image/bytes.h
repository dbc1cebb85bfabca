// The integer names of the tree and the byte readers every decoder uses. Declared here too
// (the aliases may be declared more than once) so this library includes nothing of the tree.
#pragma once

#include <cstdint>
#include <cstring>

using int8 = std::int8_t;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;

inline uint32 read16le(const uint8* p) {
    return (uint32)p[0] | ((uint32)p[1] << 8);
}
inline uint32 read32le(const uint8* p) {
    return (uint32)p[0] | ((uint32)p[1] << 8) | ((uint32)p[2] << 16) | ((uint32)p[3] << 24);
}
inline uint32 read16be(const uint8* p) {
    return ((uint32)p[0] << 8) | (uint32)p[1];
}
inline uint32 read32be(const uint8* p) {
    return ((uint32)p[0] << 24) | ((uint32)p[1] << 16) | ((uint32)p[2] << 8) | (uint32)p[3];
}
// Eight bytes as one little-endian word, whatever the alignment.
inline uint64 read64le(const uint8* p) {
    uint64 v;
    std::memcpy(&v, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}
