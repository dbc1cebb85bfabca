// The LZW coder's working buffers, shared by every call: the dictionaries of the packer and
// the unpacker, one unpacked block and one packed block.
#pragma once

#include "engine/resource/lzw.h"

constexpr int32 LZW_CODE_LIMIT = LZW_PACKED_LIMIT; // dictionary entries, bytes' codes included
constexpr int32 LZW_HASH_SIZE = 32768;             // packer's hash slots, a power of two

struct LzwWork {
    uint8* last;     // LZW_CODE_LIMIT: the packer's last byte of each code
    uint16* codes;   // LZW_CODE_LIMIT: the packer's prefix code, the unpacker's string start
    uint16* links;   // LZW_HASH_SIZE: the packer's hash slots, the unpacker's string lengths
    uint8* unpacked; // LZW_BLOCK_LIMIT
    uint8* packed;   // LZW_PACKED_LIMIT
};

// Locks the buffers for one call (lock 200), taking missing ones from the cache first.
LzwWork lzwlock();
// Lets the cache reclaim them again (lock 1).
void lzwunlock();

// The coder proper, on buffers already locked.
int32 lzwpackwith(const uint8* src, int32 len, uint8* out, const LzwWork& work);
int32 lzwunpackwith(const uint8* block, int32 length, uint8* out, const LzwWork& work);
