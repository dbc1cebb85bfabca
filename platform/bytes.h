// Little-endian 16- and 32-bit fields, the byte order of the data files and the network
// datagrams: read from and written to a byte pointer, or appended to a byte vector; and the
// big-endian fields of the network's own addresses.
#pragma once

#include <vector>

#include "platform/types.h"

inline uint16 readle16(const uint8* p) {
    return uint16(p[0] | p[1] << 8);
}
inline uint32 readle32(const uint8* p) {
    return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24;
}
inline void writele16(uint8* p, uint32 v) {
    p[0] = uint8(v);
    p[1] = uint8(v >> 8);
}
inline void writele32(uint8* p, uint32 v) {
    for (int i = 0; i < 4; i++) p[i] = uint8(v >> (8 * i));
}
inline void appendle16(std::vector<uint8>& out, uint32 v) {
    out.push_back(uint8(v));
    out.push_back(uint8(v >> 8));
}
inline void appendle32(std::vector<uint8>& out, uint32 v) {
    for (int i = 0; i < 4; i++) out.push_back(uint8(v >> (8 * i)));
}

// Big-endian fields: the byte order of the network's own addresses and ports.
inline uint16 readbe16(const uint8* p) {
    return uint16(p[0] << 8 | p[1]);
}
inline uint32 readbe32(const uint8* p) {
    return uint32(p[0]) << 24 | uint32(p[1]) << 16 | uint32(p[2]) << 8 | uint32(p[3]);
}
inline void writebe16(uint8* p, uint32 v) {
    p[0] = uint8(v >> 8);
    p[1] = uint8(v);
}
inline void writebe32(uint8* p, uint32 v) {
    for (int i = 0; i < 4; i++) p[i] = uint8(v >> (24 - 8 * i));
}
