// Fuzz target: any bytes as raw deflate data. The engine's inflater must agree with zlib on
// whether the stream is good and on every byte it makes, both in one go and fed in pieces of
// sizes drawn from the data; any disagreement aborts.
#include "engine/image/inflate.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <zlib.h>

namespace {

constexpr size_t CAP = 1 << 20;

// zlib's output, or -1 for a bad or unfinished stream; -2 when it needs more than CAP.
int64 zlibinflate(const uint8* data, size_t size, uint8* out) {
    z_stream s{};
    inflateInit2(&s, -15);
    s.next_in = (Bytef*)data;
    s.avail_in = (uInt)size;
    s.next_out = out;
    s.avail_out = CAP;
    const int r = inflate(&s, Z_FINISH);
    const int64 n = (int64)s.total_out;
    inflateEnd(&s);
    if (r == Z_STREAM_END) return n;
    return r == Z_BUF_ERROR && n == (int64)CAP ? -2 : -1;
}

// The engine's inflater fed in pieces: -1 for a fault or a stream cut short, -2 past CAP.
int64 pieces(const uint8* data, size_t size, uint8* out) {
    static Inflate* z = new Inflate;
    inflatestart(z, 0);
    size_t fed = 0, done = 0;
    uint32 seed = (uint32)size * 2654435761u;
    for (;;) {
        const int r = inflatemore(z);
        const size_t n = (size_t)(z->write - z->read);
        if (done + n > CAP) return -2;
        std::memcpy(out + done, z->out + z->read, n);
        done += n;
        z->read = z->write;
        if (r == INFLATE_END) return (int64)done;
        if (r == INFLATE_FAULT) return -1;
        if (r == INFLATE_NEED_INPUT) {
            if (fed >= size) return -1;
            seed = seed * 1103515245u + 12345u;
            size_t piece = 1 + (seed >> 16) % 300;
            if (piece > size - fed) piece = size - fed;
            inflatefeed(z, data + fed, (int32)piece);
            fed += piece;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    static std::vector<uint8> a(CAP), b(CAP), c(CAP);
    const int64 theirs = zlibinflate(data, size, a.data());
    if (theirs == -2) return 0; // too long to compare
    const int64 ours = inflatebuffer(data, (int64)size, b.data(), CAP, 0);
    const int64 streamed = pieces(data, size, c.data());
    if (ours != theirs || streamed != theirs) std::abort();
    if (theirs > 0 && (std::memcmp(a.data(), b.data(), (size_t)theirs) != 0 ||
                       std::memcmp(a.data(), c.data(), (size_t)theirs) != 0))
        std::abort();
    return 0;
}
