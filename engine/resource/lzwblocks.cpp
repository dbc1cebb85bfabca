// Record streams: the delta coding of consecutive records, the cutting into blocks of whole
// records, the 2-byte length before each packed block, and the strict reader that refuses a
// stream whose blocks do not add up to exactly the records asked for.
#include <cstring>

#include "engine/resource/file.h"
#include "engine/resource/lzwwork.h"
#include "platform/bytes.h"

namespace {

// A record larger than a block is coded as that many one-byte records.
struct Shape {
    int64 size, count;
};

bool shapeof(int32 size, int32 count, Shape* s) {
    if (size <= 0 || count < 0) return false;
    *s = size > LZW_BLOCK_LIMIT ? Shape{1, (int64)size * count} : Shape{size, count};
    return s->size * s->count <= 0x7FFFFFFF;
}

// Where packed blocks go: a file, or the end of a byte vector.
struct Sink {
    std::FILE* file;
    std::vector<uint8>* bytes;
};

bool putblock(const Sink& sink, const uint8* unpacked, int32 n, const LzwWork& work) {
    const int32 length = lzwpackwith(unpacked, n, work.packed, work);
    uint8 head[2];
    writele16(head, (uint32)length);
    if (sink.bytes) {
        sink.bytes->insert(sink.bytes->end(), head, head + 2);
        sink.bytes->insert(sink.bytes->end(), work.packed, work.packed + length);
        return true;
    }
    return std::fwrite(head, 1, 2, sink.file) == 2 &&
           std::fwrite(work.packed, 1, (size_t)length, sink.file) == (size_t)length;
}

int writestream(const void* source, int32 size, int32 count, const Sink& sink) {
    Shape s;
    if ((!source && count > 0) || !shapeof(size, count, &s)) return -1;
    const uint8* src = (const uint8*)source;
    const LzwWork work = lzwlock();
    uint8* const buf = work.unpacked;
    const int64 full = LZW_BLOCK_LIMIT - s.size; // more than this and the next record won't fit
    bool ok = true;
    if (s.count == 0) {
        // Readers always take a first record, so even an empty stream holds one (of zeros).
        std::memset(buf, 0, (size_t)s.size);
        ok = putblock(sink, buf, (int32)s.size, work);
    } else {
        std::memcpy(buf, src, (size_t)s.size);
        int64 used = s.size;
        for (int64 k = 1; ok && k < s.count; k++) {
            if (used > full) {
                ok = putblock(sink, buf, (int32)used, work);
                used = 0;
            }
            const uint8* now = src + k * s.size;
            const uint8* before = now - s.size;
            for (int64 i = 0; i < s.size; i++) buf[used + i] = (uint8)(now[i] - before[i]);
            used += s.size;
        }
        if (ok) ok = putblock(sink, buf, (int32)used, work);
    }
    lzwunlock();
    return ok ? 0 : -1;
}

// Takes n bytes from the source; false at its end.
bool take(LzwSource& source, uint8* to, int32 n) {
    if (source.handle >= 0) {
        const int got = fileread(source.handle, to, n);
        if (got > 0) source.position += got;
        return got == n;
    }
    if (!source.bytes || source.length - source.position < n) return false;
    std::memcpy(to, source.bytes + source.position, (size_t)n);
    source.position += n;
    return true;
}

// Byte-wise sum of two words, each byte modulo 256.
inline uint64 bytesum(uint64 a, uint64 b) {
    constexpr uint64 low = 0x7F7F7F7F7F7F7F7Full;
    return ((a & low) + (b & low)) ^ ((a ^ b) & ~low);
}

// Records of R = 1, 2 or 4 bytes, a word of whole records at a time: each record is the one
// before plus its differences, so the word is the last record before it plus the running sum of
// its differences.
template <int R> int64 addshort(uint8* out, const uint8* d, int64 i, int64 n) {
    for (; i + 8 <= n; i += 8) {
        uint64 w, p = 0;
        std::memcpy(&w, d + i, 8);
        std::memcpy(&p, out + i - R, R);
        for (int k = 8 * R; k < 64; k *= 2) w = bytesum(w, w << k), p |= p << k;
        w = bytesum(w, p);
        std::memcpy(out + i, &w, 8);
    }
    return i;
}

// out[i] = out[i - size] + d[i] for the bytes from i on while whole words fit, each byte modulo
// 256; returns where it stopped (the caller finishes byte by byte).
int64 adddeltas(uint8* out, const uint8* d, int64 i, int64 n, int32 size) {
    if (size == 1) return addshort<1>(out, d, i, n);
    if (size == 2) return addshort<2>(out, d, i, n);
    if (size == 4) return addshort<4>(out, d, i, n);
    if (size < 8) return i;
    // No byte of a record depends on another byte of the same record: records of 16 bytes or
    // more go sixteen bytes at a time (the vectors add byte by byte, modulo 256).
    typedef uint8 Bytes16 __attribute__((vector_size(16)));
    if (size >= 16)
        for (; i + 16 <= n; i += 16) {
            Bytes16 a, w;
            std::memcpy(&a, out + i - size, 16);
            std::memcpy(&w, d + i, 16);
            w += a;
            std::memcpy(out + i, &w, 16);
        }
    for (; i + 8 <= n; i += 8) {
        uint64 a, w;
        std::memcpy(&a, out + i - size, 8);
        std::memcpy(&w, d + i, 8);
        w = bytesum(a, w);
        std::memcpy(out + i, &w, 8);
    }
    return i;
}

int refuse(const char* why) {
    lzw_fault = why;
    lzwunlock();
    return -1;
}

} // namespace

int lzwwriteblocks(const void* src, int32 size, int32 count, std::FILE* file) {
    if (!file) return -1;
    return writestream(src, size, count, {file, nullptr});
}

int lzwappendblocks(const void* src, int32 size, int32 count, std::vector<uint8>& out) {
    return writestream(src, size, count, {nullptr, &out});
}

LzwSource lzwsourcehandle(int handle) {
    return {handle < 0 ? -1 : handle, nullptr, 0, 0};
}

LzwSource lzwsourcememory(const uint8* bytes, int64 length) {
    return {-1, bytes, length < 0 ? 0 : length, 0};
}

int lzwreadstream(LzwSource& source, void* dest, int32 size, int32 count) {
    lzw_fault = nullptr;
    Shape s;
    if (!shapeof(size, count, &s) || (!dest && count > 0)) {
        lzw_fault = "was asked for a bad record size or count";
        return -1;
    }
    uint8* const out = (uint8*)dest;
    const LzwWork work = lzwlock();
    const int64 wanted = s.count > 0 ? s.count : 1; // an empty stream still holds one record
    int64 done = 0;                                 // bytes of dest decoded
    for (int64 records = 0; records < wanted;) {
        uint8 head[2];
        if (!take(source, head, 2)) return refuse("ends early");
        const int32 length = readle16(head);
        if (length < 4 || length > LZW_PACKED_LIMIT)
            return refuse("has a block length outside the packed buffer");
        if (!take(source, work.packed, length)) return refuse("ends early");
        const int32 n = lzwunpackwith(work.packed, length, work.unpacked, work);
        if (n < 0) return refuse(lzw_fault);
        if (n % s.size != 0) return refuse("has a block that ends inside a record");
        if (n / s.size > wanted - records) return refuse("holds more records than it should");
        records += n / s.size;
        if (s.count == 0) continue;
        // Each record is the one before it plus the stored differences.
        const uint8* d = work.unpacked;
        int64 i = 0;
        if (done == 0) {
            std::memcpy(out, d, (size_t)s.size);
            i = s.size;
        }
        i = adddeltas(out + done, d, i, n, s.size);
        for (; i < n; i++) out[done + i] = (uint8)(out[done + i - s.size] + d[i]);
        done += n;
    }
    lzwunlock();
    return count;
}

int lzwreadblocks(void* dest, int32 size, int32 count, int handle) {
    LzwSource source = lzwsourcehandle(handle);
    if (handle < 0) {
        lzw_fault = "has no file to read from";
        return -1;
    }
    return lzwreadstream(source, dest, size, count);
}
