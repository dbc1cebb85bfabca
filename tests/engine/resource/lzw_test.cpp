// Record streams: exact packed bytes of known inputs, the cutting into blocks, round trips of
// many record shapes through memory and through files, damaged streams refused with their
// reason and nothing written outside the destination, and the working buffers in the cache.
#include "engine/resource/lzw.h"

#include "engine/resource/cache.h"
#include "engine/resource/file.h"
#include "tests/common/scratch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8>;

struct Block {
    int32 length, unpacked, codes; // L, U, N
};

// The framing of a stream as written, read independently of the reader under test.
std::vector<Block> blocksof(const Bytes& s) {
    std::vector<Block> out;
    for (size_t at = 0; at + 2 <= s.size();) {
        const int32 l = s[at] | s[at + 1] << 8;
        if (at + 2 + l > s.size() || l < 4) break;
        out.push_back({l, (int16)(s[at + 2] | s[at + 3] << 8), (int16)(s[at + 4] | s[at + 5] << 8)});
        at += 2 + l;
    }
    return out;
}

Bytes randombytes(size_t n, uint32 seed) {
    std::mt19937 r(seed);
    Bytes b(n);
    for (uint8& v : b) v = (uint8)r();
    return b;
}

// Records that look like world tables: slowly changing fields, some noise, runs of zeros.
Bytes recordlike(int32 size, int32 count, uint32 seed) {
    std::mt19937 r(seed);
    Bytes b((size_t)size * count);
    for (int32 k = 0; k < count; k++)
        for (int32 i = 0; i < size; i++) {
            uint8 v = (uint8)(i % 5 == 0 ? k * 3 + i : i % 7 == 0 ? r() & 3 : i % 3 ? 0 : i);
            b[(size_t)k * size + i] = v;
        }
    return b;
}

struct Arena {
    std::vector<uint8> memory;
    uint8* base;
    explicit Arena(int32 size) : memory((size_t)size + 16) {
        base = (uint8*)(((uintptr_t)memory.data() + 15) & ~(uintptr_t)15);
        testing::internal::CaptureStdout();
        initcache(base, size);
        testing::internal::GetCapturedStdout();
    }
    ~Arena() {
        cache_base = nullptr;
        cache_size = 0;
        cache_count = 0;
    }
};

bool nothinglocked() {
    for (int i = 0; i < cache_count; i++)
        if (cache_objects[i].owner && *cache_objects[i].lock == 200) return false;
    return true;
}

// Reads one stream from memory into a destination with guard bytes on both sides.
struct Read {
    int result;
    std::string fault;
    Bytes data;
    int64 used;
    bool guards_intact;
};
Read readfrom(const Bytes& stream, int32 size, int32 count) {
    constexpr size_t GUARD = 64;
    const size_t n = (size_t)size * count;
    Bytes dest(n + 2 * GUARD, 0xA5);
    LzwSource src = lzwsourcememory(stream.data(), (int64)stream.size());
    Read r;
    r.result = lzwreadstream(src, dest.data() + GUARD, size, count);
    r.fault = lzw_fault ? lzw_fault : "";
    r.data.assign(dest.begin() + GUARD, dest.begin() + GUARD + (long)n);
    r.used = src.position;
    r.guards_intact = true;
    for (size_t i = 0; i < GUARD; i++)
        if (dest[i] != 0xA5 || dest[GUARD + n + i] != 0xA5) r.guards_intact = false;
    return r;
}

Bytes streamof(const Bytes& data, int32 size, int32 count) {
    Bytes s;
    EXPECT_EQ(lzwappendblocks(data.data(), size, count, s), 0);
    return s;
}

TEST(Lzw, KnownBlocksUnpackAndPackExactly) {
    // "aaa" as the codes 97 and 256 (256 being the entry the first code made), then 256 once
    // more as padding: a hand-made compressed block, though the packer stores three bytes.
    const uint8 aaa[] = {3, 0, 2, 1, 0x61, 0x00, 0x01, 0x02};
    uint8 out[LZW_BLOCK_LIMIT];
    ASSERT_EQ(lzwunpack(aaa, sizeof aaa, out), 3);
    EXPECT_EQ(std::string((char*)out, 3), "aaa");
    uint8 packed[8];
    ASSERT_EQ(lzwpack((const uint8*)"aaa", 3, packed), 7);
    EXPECT_EQ(Bytes(packed, packed + 7), (Bytes{3, 0, 0, 0, 'a', 'a', 'a'}));

    // Sixteen a's: the codes 97 256 257 258 259 97 and the padding 97; the last two take
    // eight bits, since their low bits say their top bit is clear.
    const Bytes sixteen = {16, 0, 6, 1, 0x61, 0x00, 0x03, 0x0A, 0x1C, 0x18, 0x16, 0x06};
    const Bytes a16(16, 'a');
    uint8 p16[20];
    ASSERT_EQ(lzwpack(a16.data(), 16, p16), 12);
    EXPECT_EQ(Bytes(p16, p16 + 12), sixteen);
    ASSERT_EQ(lzwunpack(sixteen.data(), 12, out), 16);
    EXPECT_EQ(Bytes(out, out + 16), a16);
}

TEST(Lzw, StreamsAreCutIntoBlocksOfWholeRecords) {
    struct Case {
        const char* name;
        int32 size, count;
        Bytes data;
        std::vector<int32> unpacked; // U of each block
        bool stored;                 // every block stored as it is (N = 0, L = U + 4)
    };
    const Case cases[] = {
        {"1000 sprites", 44, 1000, recordlike(44, 1000, 1), {16368, 16368, 11264}, false},
        {"record larger than a block", 20000, 2, recordlike(20000, 2, 2), {16384, 16384, 7232}, false},
        {"record of more than half a block", 8193, 3, recordlike(8193, 3, 3), {8193, 8193, 8193}, false},
        {"random bytes", 1, 5000, randombytes(5000, 4), {5000}, true},
        {"one byte", 1, 1, {'x'}, {1}, true},
        {"no records", 6, 0, {}, {6}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes s = streamof(c.data, c.size, c.count);
        const std::vector<Block> blocks = blocksof(s);
        ASSERT_EQ(blocks.size(), c.unpacked.size());
        size_t framed = 0;
        for (size_t i = 0; i < blocks.size(); i++) {
            EXPECT_EQ(blocks[i].unpacked, c.unpacked[i]) << i;
            if (c.stored) {
                EXPECT_EQ(blocks[i].codes, 0) << i;
                EXPECT_EQ(blocks[i].length, blocks[i].unpacked + 4) << i;
            } else {
                EXPECT_GT(blocks[i].codes, 256) << i;
                EXPECT_LT(blocks[i].length, blocks[i].unpacked) << i;
            }
            framed += 2 + (size_t)blocks[i].length;
        }
        EXPECT_EQ(framed, s.size());
        const Read r = readfrom(s, c.size, c.count);
        EXPECT_EQ(r.result, c.count) << r.fault;
        EXPECT_EQ(r.data, c.data);
        EXPECT_EQ(r.used, (int64)s.size());
        EXPECT_TRUE(r.guards_intact);
    }
}

TEST(Lzw, ManyShapesRoundTripAndFollowTheSplittingRule) {
    std::mt19937 rng(7);
    for (int t = 0; t < 60; t++) {
        const int32 sizes[] = {1, 2, 3, 4, 6, 40, 44, 1000, 8192, 16383, 16384};
        const int32 size = t < 11 ? sizes[t] : 1 + (int32)(rng() % 3000);
        const int32 count = 1 + (int32)(rng() % (200000 / size + 1));
        SCOPED_TRACE(testing::Message() << size << " x " << count);
        Bytes data = t % 3 == 0 ? randombytes((size_t)size * count, t) : recordlike(size, count, t);
        const Bytes s = streamof(data, size, count);
        const std::vector<Block> blocks = blocksof(s);
        int64 sum = 0;
        for (size_t i = 0; i < blocks.size(); i++) {
            ASSERT_EQ(blocks[i].unpacked % size, 0);
            // A block is closed only when the next record would no longer fit.
            if (i + 1 < blocks.size()) {
                ASSERT_GT(blocks[i].unpacked + size, LZW_BLOCK_LIMIT);
            }
            sum += blocks[i].unpacked;
        }
        ASSERT_EQ(sum, (int64)size * count);
        const Read r = readfrom(s, size, count);
        ASSERT_EQ(r.result, count) << r.fault;
        ASSERT_EQ(r.data, data);
    }
    // Every length of a compressible block, across the code width changes.
    for (int32 len = 1; len <= LZW_BLOCK_LIMIT; len += len < 600 ? 1 : 97) {
        Bytes in(len);
        for (int32 i = 0; i < len; i++) in[i] = (uint8)("abracadabra"[i % 11] + (i / 512));
        Bytes packed(len + 4);
        uint8 out[LZW_BLOCK_LIMIT];
        const int32 l = lzwpack(in.data(), len, packed.data());
        ASSERT_EQ(lzwunpack(packed.data(), l, out), len) << len << ": " << lzw_fault;
        ASSERT_EQ(Bytes(out, out + len), in) << len;
    }
}

TEST(Lzw, DamagedStreamsAreRefusedWithTheirReason) {
    Arena arena(1 << 20);
    const Bytes a16(16, 'a');
    const Bytes good = streamof(a16, 1, 16); // one compressed block of L = 12
    ASSERT_EQ(blocksof(good).size(), 1u);
    ASSERT_GT(blocksof(good)[0].codes, 0);
    const Bytes stored = streamof(randombytes(100, 9), 4, 25);
    auto with = [](Bytes s, size_t at, std::initializer_list<uint8> v) {
        for (uint8 b : v) s[at++] = b;
        return s;
    };
    auto cut = [](Bytes s, size_t n) {
        s.resize(n);
        return s;
    };
    Bytes huge = {0x01, 0x44}; // L = 17409, with that many bytes behind it
    huge.resize(2 + 17409, 0);
    struct Case {
        const char* name;
        Bytes stream;
        int32 size, count;
        const char* fault;
    };
    const Case cases[] = {
        {"empty", {}, 1, 16, "ends early"},
        {"cut in the length", cut(good, 1), 1, 16, "ends early"},
        {"cut in the block", cut(good, 9), 1, 16, "ends early"},
        {"second block missing", good, 1, 32, "ends early"},
        {"length below the header", with(good, 0, {3, 0}), 1, 16,
         "has a block length outside the packed buffer"},
        {"length beyond the buffer", huge, 1, 16, "has a block length outside the packed buffer"},
        {"no unpacked bytes", with(good, 2, {0, 0}), 1, 16, "has a block length outside 1 to 16384 bytes"},
        {"too many unpacked bytes", with(good, 2, {1, 0x40}), 1, 16,
         "has a block length outside 1 to 16384 bytes"},
        {"negative unpacked length", with(good, 2, {0, 0x80}), 1, 16,
         "has a block length outside 1 to 16384 bytes"},
        {"no codes", with(good, 4, {0, 1}), 1, 16, "has a code count that cannot fit its block"},
        {"more codes than bytes", with(good, 4, {17, 1}), 1, 16,
         "has a code count that cannot fit its block"},
        {"negative code count", with(good, 4, {6, 0x81}), 1, 16,
         "has a code count that cannot fit its block"},
        {"stored block too short", with(stored, 0, {103, 0}), 4, 25,
         "has a stored block of the wrong length"},
        {"codes past the block", with(cut(good, 9), 0, {7, 0}), 1, 16,
         "has codes running past the end of their block"},
        {"codes make more bytes", with(good, 2, {15, 0}), 1, 15, "unpacks to more bytes than its length"},
        {"codes make fewer bytes", with(good, 2, {17, 0}), 1, 17, "unpacks to fewer bytes than its length"},
        {"block splits a record", good, 3, 5, "has a block that ends inside a record"},
        {"more records than asked for", good, 1, 15, "holds more records than it should"},
        {"an empty stream with more", good, 1, 0, "holds more records than it should"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read r = readfrom(c.stream, c.size, c.count);
        EXPECT_EQ(r.result, -1);
        EXPECT_EQ(r.fault, c.fault);
        EXPECT_TRUE(r.guards_intact);
        EXPECT_TRUE(nothinglocked());
    }
    for (const auto& [size, count] : {std::pair{0, 16}, std::pair{1, -1}}) {
        LzwSource src = lzwsourcememory(good.data(), (int64)good.size());
        uint8 one;
        EXPECT_EQ(lzwreadstream(src, &one, size, count), -1);
        EXPECT_STREQ(lzw_fault, "was asked for a bad record size or count");
        EXPECT_EQ(src.position, 0);
    }
    // The good stream itself reads, and every single flipped bit either still reads into the
    // destination alone or is refused; the reader never writes past it.
    ASSERT_EQ(readfrom(good, 1, 16).data, a16);
    for (size_t bit = 0; bit < 8 * good.size(); bit++) {
        Bytes s = good;
        s[bit / 8] ^= (uint8)(1 << bit % 8);
        const Read r = readfrom(s, 1, 16);
        EXPECT_TRUE(r.guards_intact) << bit;
        EXPECT_TRUE(r.result == 16 || !r.fault.empty()) << bit;
    }
}

TEST(Lzw, StreamsFollowEachOtherThroughFilesAndMemory) {
    ScratchDir scratch;
    const Bytes first = recordlike(40, 700, 11), second = randombytes(300, 12);
    const int16 tail = 1234;
    std::FILE* f = std::fopen("two.bin", "wb");
    ASSERT_TRUE(f);
    ASSERT_EQ(lzwwriteblocks(first.data(), 40, 700, f), 0);
    ASSERT_EQ(lzwwriteblocks(second.data(), 2, 150, f), 0);
    ASSERT_EQ(lzwwriteblocks(&tail, 2, 1, f), 0);
    ASSERT_EQ(std::fclose(f), 0);

    // Through a resource handle, one stream after the other, then nothing more.
    const int h = fileopen("two.bin", 0);
    ASSERT_GE(h, 0);
    Bytes a(first.size()), b(second.size());
    int16 t = 0;
    EXPECT_EQ(lzwreadblocks(a.data(), 40, 700, h), 700);
    EXPECT_EQ(lzwreadblocks(b.data(), 2, 150, h), 150);
    EXPECT_EQ(lzwreadblocks(&t, 2, 1, h), 1);
    EXPECT_EQ(a, first);
    EXPECT_EQ(b, second);
    EXPECT_EQ(t, tail);
    EXPECT_EQ(lzwreadblocks(&t, 2, 1, h), -1);
    EXPECT_STREQ(lzw_fault, "ends early");
    fileclose(h);

    // The same bytes from memory: each stream starts where the last one ended.
    Bytes all = streamof(first, 40, 700);
    const size_t one = all.size();
    const Bytes rest = streamof(second, 2, 150);
    all.insert(all.end(), rest.begin(), rest.end());
    LzwSource src = lzwsourcememory(all.data(), (int64)all.size());
    EXPECT_EQ(lzwreadstream(src, a.data(), 40, 700), 700);
    EXPECT_EQ(src.position, (int64)one);
    EXPECT_EQ(lzwreadstream(src, b.data(), 2, 150), 150);
    EXPECT_EQ(src.position, (int64)all.size());

    // A file that cannot be written says so.
    std::FILE* ro = std::fopen("two.bin", "rb");
    ASSERT_TRUE(ro);
    EXPECT_EQ(lzwwriteblocks(first.data(), 40, 700, ro), -1);
    std::fclose(ro);
    EXPECT_EQ(lzwreadblocks(a.data(), 40, 700, -1), -1);
}

TEST(Lzw, WorkingBuffersLiveInTheCacheAndSurviveItsReset) {
    Arena arena(1 << 20);
    const Bytes data = recordlike(44, 2000, 5);
    const Bytes s = streamof(data, 44, 2000);
    int ours = 0;
    for (int i = 0; i < cache_count; i++)
        if (cache_objects[i].owner && *cache_objects[i].lock == 1) ours++;
    EXPECT_EQ(ours, 5); // taken from the arena, and evictable between calls

    // Evictable between calls: a block as large as the arena takes their place, and the next
    // call takes them back.
    uint8 lock = 200;
    uint8* all = nullptr;
    allocache(&all, (1 << 20) - 16, &lock);
    cachefree(all);
    auto checkedread = [&](uint8 fill, int32 bytes) {
        uint8* mine = nullptr;
        allocache(&mine, bytes, &lock);
        std::memset(mine, fill, (size_t)bytes);
        EXPECT_EQ(readfrom(s, 44, 2000).data, data);
        for (int32 i = 0; i < bytes; i++)
            if (mine[i] != fill) FAIL() << "the coder wrote into another block at " << i;
    };
    checkedread(0x33, 1 << 19);
    // A fresh arena over the same memory: buffers taken before are no longer trusted (the new
    // block covers where they were).
    testing::internal::CaptureStdout();
    initcache(arena.base, 1 << 20);
    testing::internal::GetCapturedStdout();
    checkedread(0x44, (1 << 20) - (200 << 10));
}

} // namespace
