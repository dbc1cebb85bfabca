// Fuzz target: any bytes as a record stream. The reader either refuses them with a reason or
// fills exactly its destination; what it accepts is written again and reads back the same.
// The bytes themselves are also packed as records and must come back unchanged.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/resource/cache.h"
#include "engine/resource/lzw.h"
#include "fuzz/resource/lzw_shape.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// A stream read from memory into a destination of exactly its size (a fresh vector, no spare
// capacity), so that any write past it is caught.
int readinto(const uint8_t* bytes, size_t n, int32 size, int32 count, std::vector<uint8>& dest, int64* used) {
    dest = std::vector<uint8>((size_t)size * count);
    LzwSource src = lzwsourcememory(bytes, (int64)n);
    const int r = lzwreadstream(src, dest.empty() ? nullptr : dest.data(), size, count);
    *used = src.position;
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        // The working buffers come from a real arena, as in the game.
        static std::vector<uint8> arena((1 << 20) + 16);
        uint8* base = (uint8*)(((uintptr_t)arena.data() + 15) & ~(uintptr_t)15);
        std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
        (void)quiet;
        initcache(base, 1 << 20);
        ready = true;
    }
    if (size < 3) return 0;
    const LzwFuzzShape shape = lzwfuzzshape(data);
    const uint8_t* stream = data + 3;
    const size_t n = size - 3;

    std::vector<uint8> dest, again, packed;
    int64 used = 0;
    const int r = readinto(stream, n, shape.size, shape.count, dest, &used);
    check(used >= 0 && used <= (int64)n);
    if (r < 0) {
        check(lzw_fault != nullptr);
    } else {
        check(r == shape.count && lzw_fault == nullptr);
        packed.clear();
        check(lzwappendblocks(dest.data(), shape.size, shape.count, packed) == 0);
        check(readinto(packed.data(), packed.size(), shape.size, shape.count, again, &used) == shape.count);
        check(used == (int64)packed.size() && again == dest);
    }

    // The input's bytes as whole records of the chosen size.
    const int32 records = (int32)(n / (size_t)shape.size);
    packed.clear();
    check(lzwappendblocks(stream, shape.size, records, packed) == 0);
    check(readinto(packed.data(), packed.size(), shape.size, records, again, &used) == records);
    check(used == (int64)packed.size());
    check(records == 0 || std::memcmp(again.data(), stream, again.size()) == 0);
    return 0;
}
