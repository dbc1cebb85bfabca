// A small PNG writer: 8-bit RGB or RGBA images, zlib stream of stored deflate blocks,
// with its own CRC-32 and Adler-32. Enough to look at the game's data and to keep
// golden images; not meant to compress.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// rgb holds width * height pixels of `channels` bytes (3 = RGB, 4 = RGBA), rows top
// to bottom. Returns the complete file, or an empty vector for bad arguments.
std::vector<uint8_t> pngencode(const uint8_t* rgb, int width, int height, int channels);
// Writes the encoded image to path; 0 on success, -1 on failure.
int pngwrite(const char* path, const uint8_t* rgb, int width, int height, int channels);
// Checksums of the formats, exposed for tests.
uint32_t pngcrc32(const uint8_t* data, size_t size, uint32_t crc = 0);
uint32_t pngadler32(const uint8_t* data, size_t size);
