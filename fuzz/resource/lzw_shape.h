// The LZW fuzz input's first three bytes: which record size, and how many records, the rest
// of the input is read as. Shared by the fuzz target and its seed writer.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t LZW_FUZZ_SIZES[8] = {1, 2, 4, 6, 44, 1000, 8193, 20000};

struct LzwFuzzShape {
    int32_t size, count;
};

inline LzwFuzzShape lzwfuzzshape(const uint8_t* data) {
    const int32_t size = LZW_FUZZ_SIZES[data[0] & 7];
    int32_t count = data[1] | data[2] << 8;
    // At most 256 KB of records: larger ones only slow the fuzzer down.
    if ((int64_t)count * size > (1 << 18)) count = (1 << 18) / size;
    return {size, count};
}
