// Compressed record streams: arrays of fixed-size records, delta-coded record against record,
// cut into blocks of at most 16384 bytes and each block packed with a variable-width LZW code.
// The reader checks every field of every block, so a damaged stream is refused with a reason
// and never writes outside its destination; it reads from a resource handle or from memory,
// so a caller can decode and check a whole file into scratch memory before using any of it.
// The working buffers come from the cache arena and may be evicted between calls (static ones
// serve while there is no arena).
#pragma once

#include <cstdio>
#include <vector>

#include "platform/types.h"

constexpr int32 LZW_BLOCK_LIMIT = 16384;  // unpacked bytes in one block
constexpr int32 LZW_PACKED_LIMIT = 17408; // packed bytes in one block, its header included

// Packs len bytes (1 to LZW_BLOCK_LIMIT) into out, which holds len + 4 bytes; returns the
// packed length L. Input that does not shrink is stored as it is (L = len + 4).
int32 lzwpack(const uint8* src, int32 len, uint8* out);
// Unpacks a packed block of length L into out, which holds LZW_BLOCK_LIMIT bytes; reads
// nothing outside the L bytes. Returns the unpacked length, or -1 with lzw_fault set when
// a field or a code is wrong.
int32 lzwunpack(const uint8* block, int32 length, uint8* out);

// Writes count records of size bytes as packed blocks: 0, or -1 when a write failed.
int lzwwriteblocks(const void* src, int32 size, int32 count, std::FILE* file);
// The same blocks appended to a byte vector; 0, or -1 for a bad size or count.
int lzwappendblocks(const void* src, int32 size, int32 count, std::vector<uint8>& out);

// Where a stream is read from: a resource handle, or bytes in memory. position counts the
// bytes taken so far, so consecutive streams can be checked to follow each other exactly.
struct LzwSource {
    int handle;         // >= 0: read through fileread
    const uint8* bytes; // handle < 0: read from here
    int64 length;
    int64 position;
};
LzwSource lzwsourcehandle(int handle);
LzwSource lzwsourcememory(const uint8* bytes, int64 length);

// Reads one stream of count records of size bytes into dest (size × count bytes): count, or
// -1 with lzw_fault set when the stream ends early or is damaged. Nothing is written outside
// dest; after a failure dest holds a partial result.
int lzwreadstream(LzwSource& source, void* dest, int32 size, int32 count);
// lzwreadstream through a resource handle.
int lzwreadblocks(void* dest, int32 size, int32 count, int handle);

// Why the last refused read was refused ("ends early", ...): a static text, null after success.
extern const char* lzw_fault;
