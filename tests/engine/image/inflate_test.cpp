// The inflater against zlib: every kind of block, input and output taken in pieces of any size,
// and the faults of bad streams.
#include "engine/image/inflate.h"
#include "tests/engine/image/imagefix.h"
#include "tests/engine/image/zipfix.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <zlib.h>

namespace {

Bytes sampledata(int kind, size_t n, std::mt19937& rng) {
    Bytes b(n);
    for (size_t i = 0; i < n; i++) {
        switch (kind) {
        case 0: b[i] = (uint8)rng(); break;                                // stored blocks
        case 1: b[i] = (uint8)("abracadabra"[rng() % 11]); break;          // literals, short matches
        case 2: b[i] = (uint8)(i / 300); break;                            // long runs
        default: b[i] = (uint8)((i * i >> 7) ^ (i % 251 < 8 ? rng() : 0)); // far matches
        }
    }
    return b;
}

// Streams through inflatefeed/inflatemore with pieces of random sizes; -1 on a fault.
int streamed(const Bytes& stream, bool zlib_header, std::mt19937& rng, int max_piece, Bytes* out) {
    std::unique_ptr<Inflate> z(new Inflate);
    inflatestart(z.get(), zlib_header);
    size_t fed = 0;
    for (;;) {
        const int r = inflatemore(z.get());
        // Take only some of the output now and then: the rest must survive the next call.
        int32 take = z->write - z->read;
        if (r != INFLATE_END && rng() % 3 == 0) take = (int32)(rng() % (uint32)(take + 1));
        out->insert(out->end(), z->out + z->read, z->out + z->read + take);
        z->read += take;
        if (r == INFLATE_END) return 0;
        if (r == INFLATE_FAULT) return -1;
        if (r == INFLATE_NEED_INPUT) {
            if (fed >= stream.size()) return -1;
            size_t n = 1 + rng() % (uint32)max_piece;
            if (n > stream.size() - fed) n = stream.size() - fed;
            inflatefeed(z.get(), stream.data() + fed, (int32)n);
            fed += n;
        }
    }
}

TEST(Inflate, MatchesZlibForEveryBlockKindInAnyPieces) {
    std::mt19937 rng(7);
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY, Z_RLE, Z_FILTERED};
    for (int trial = 0; trial < 60; trial++) {
        const size_t n = trial < 5 ? (size_t)trial : 1 + rng() % 300000;
        const Bytes data = sampledata(trial % 4, n, rng);
        const bool zlib_header = trial % 2 == 0;
        const Bytes stream = zlibdeflate(data, trial % 10, strategies[trial % 5], zlib_header);
        Bytes whole(n + 1);
        EXPECT_EQ(inflatebuffer(stream.data(), (int64)stream.size(), whole.data(), (int64)whole.size(),
                                zlib_header),
                  (int64)n)
            << "trial " << trial;
        whole.resize(n);
        EXPECT_EQ(whole, data) << "trial " << trial;
        Bytes pieces;
        ASSERT_EQ(streamed(stream, zlib_header, rng, trial % 3 == 0 ? 3 : 20000, &pieces), 0)
            << "trial " << trial;
        EXPECT_EQ(pieces, data) << "trial " << trial;
    }
}

TEST(Inflate, KeepsTheWindowForReadersThatStepBack) {
    std::mt19937 rng(3);
    const Bytes data = sampledata(3, 500000, rng);
    const Bytes stream = zlibdeflate(data, 6, Z_DEFAULT_STRATEGY, false);
    std::unique_ptr<Inflate> z(new Inflate);
    inflatestart(z.get(), 0);
    inflatefeed(z.get(), stream.data(), (int32)stream.size());
    int r;
    do {
        r = inflatemore(z.get());
        // out[write - k] is output byte total - k, for every k up to the window.
        const int64 window = z->total < INFLATE_WINDOW ? z->total : INFLATE_WINDOW;
        ASSERT_GE(z->write, window);
        for (int64 k = 1; k <= window; k += 997)
            ASSERT_EQ(z->out[z->write - k], data[(size_t)(z->total - k)]);
        z->read = z->write;
    } while (r == INFLATE_FULL);
    EXPECT_EQ(r, INFLATE_END);
    EXPECT_EQ(z->total, (int64)data.size());
}

// Deflate bits, written lowest first; Huffman codes go highest bit first.
struct BitWriter {
    Bytes bytes;
    int used = 0;
    void bits(uint32 v, int n) {
        for (int i = 0; i < n; i++, used++) {
            if (used % 8 == 0) bytes.push_back(0);
            bytes.back() |= (uint8)((v >> i & 1) << (used % 8));
        }
    }
    void code(uint32 c, int n) {
        for (int i = n - 1; i >= 0; i--) bits(c >> i & 1, 1);
    }
};

bool zlibaccepts(const Bytes& stream, bool zlib_header) {
    z_stream s{};
    inflateInit2(&s, zlib_header ? 15 : -15);
    Bytes out(1 << 16);
    s.next_in = (Bytef*)stream.data();
    s.avail_in = (uInt)stream.size();
    s.next_out = out.data();
    s.avail_out = (uInt)out.size();
    const int r = ::inflate(&s, Z_FINISH);
    inflateEnd(&s);
    return r == Z_STREAM_END;
}

TEST(Inflate, RefusesBadStreams) {
    std::vector<std::pair<Bytes, int>> cases = {
        {{0x78, 0x9D, 0x03, 0x00}, 1},                      // zlib header check fails
        {{0x79, 0x9C, 0x03, 0x00}, 1},                      // not deflate
        {{0x78, 0xBB, 0, 0, 0, 0}, 1},                      // needs a preset dictionary
        {{0x01, 0x05, 0x00, 0xFA, 0xFE, 1, 2, 3, 4, 5}, 0}, // stored length fails its complement
        {{0x07}, 0},                                        // reserved block type
        {{0x03}, 0},                                        // fixed block cut short
    };
    BitWriter w; // fixed block whose first symbol is a match: a distance before the start
    w.bits(1, 1), w.bits(1, 2), w.code(1, 7), w.code(0, 5), w.code(0, 7);
    cases.push_back({w.bytes, 0});
    w = BitWriter(); // fixed block using distance code 30
    w.bits(1, 1), w.bits(1, 2), w.code(0x30 + 'a', 8), w.code(1, 7), w.code(30, 5), w.code(0, 7);
    cases.push_back({w.bytes, 0});
    w = BitWriter(); // fixed block using literal/length code 286
    w.bits(1, 1), w.bits(1, 2), w.code(0xC6, 8), w.code(0, 7);
    cases.push_back({w.bytes, 0});
    // Dynamic headers: code-length codes over-subscribed; lengths repeated with none before;
    // repeats past the symbol count; no end-of-block code; an incomplete literal/length code.
    auto dynamic = [](std::vector<std::pair<uint32, int>> clens, int hlit, int hdist,
                      std::vector<std::pair<int, int>> symbols) {
        BitWriter b;
        b.bits(1, 1), b.bits(2, 2), b.bits((uint32)(hlit - 257), 5), b.bits((uint32)(hdist - 1), 5),
            b.bits(15, 4);
        uint32 lengths[19] = {};
        for (auto& c : clens) lengths[c.first] = (uint32)c.second;
        static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        for (int i = 0; i < 19; i++) b.bits(lengths[order[i]], 3);
        for (auto& s : symbols)
            s.second < 0 ? b.code((uint32)s.first, -s.second) : b.bits((uint32)s.first, s.second);
        return b.bytes;
    };
    cases.push_back({dynamic({{0, 1}, {1, 1}, {2, 1}}, 257, 1, {}), 0});
    // Code-length code: 8, 16, 17 and 18 get 2 bits, so their codes are 00, 01, 10 and 11; in
    // the symbol lists a negative count marks a Huffman code, a positive one extra bits.
    const std::vector<std::pair<uint32, int>> two_bits = {{8, 2}, {16, 2}, {17, 2}, {18, 2}};
    cases.push_back({dynamic(two_bits, 257, 1, {{0b01, -2}, {0, 2}}), 0}); // 16 first
    cases.push_back(
        {dynamic(two_bits, 257, 1, {{0b11, -2}, {127, 7}, {0b11, -2}, {127, 7}, {0b11, -2}, {127, 7}}), 0});
    cases.push_back({dynamic(two_bits, 257, 1, {{0b11, -2}, {127, 7}, {0b11, -2}, {109, 7}}),
                     0}); // all zero: no end code
    std::vector<std::pair<int, int>> eight_bit_257;
    for (int i = 0; i < 258; i++) eight_bit_257.push_back({0b00, -2}); // 257 codes of 8 bits: too many
    cases.push_back({dynamic(two_bits, 257, 1, eight_bit_257), 0});
    uint8 out[4096];
    for (size_t i = 0; i < cases.size(); i++) {
        EXPECT_FALSE(zlibaccepts(cases[i].first, cases[i].second)) << "case " << i << " is not bad";
        EXPECT_EQ(inflatebuffer(cases[i].first.data(), (int64)cases[i].first.size(), out, sizeof out,
                                cases[i].second),
                  -1)
            << "case " << i;
    }
    // Output that would not fit the caller's buffer is refused too.
    std::mt19937 rng(1);
    const Bytes data = sampledata(1, 5000, rng);
    const Bytes stream = zlibdeflate(data, 9, Z_DEFAULT_STRATEGY, true);
    EXPECT_EQ(inflatebuffer(stream.data(), (int64)stream.size(), out, sizeof out, 1), -1);
}

TEST(Inflate, EveryCutOfAStreamFailsCleanly) {
    std::mt19937 rng(5);
    const Bytes data = sampledata(1, 3000, rng);
    const Bytes stream = zlibdeflate(data, 9, Z_DEFAULT_STRATEGY, true);
    Bytes out(data.size());
    for (size_t cut = 0; cut < stream.size() - 4; cut++) // the last 4 bytes are the unchecked Adler-32
        EXPECT_EQ(inflatebuffer(stream.data(), (int64)cut, out.data(), (int64)out.size(), 1), -1) << cut;
}

} // namespace
