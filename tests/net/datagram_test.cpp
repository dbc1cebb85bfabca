// Datagram framing: the checksum, writer/reader round trips and the reader's refusals.
#include "net/datagram.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

// Datagrams are built in memory with the builder functions or byte by byte, then given to
// netparse, with no socket involved. The round trips compare the parsed fields and some raw bytes
// with what went in, which pins down the wire layout as well as the agreement of writer and
// reader. The refusal cases damage a good datagram or write a bad one by hand, and mostly reseal
// it so that size field and checksum are right again and only the intended defect is left.
TEST(NetCrc, MatchesTheCommonCrc16OfTheReversedBytes) {
    // The checksum runs from the last byte to the first; over "987654321" that is the widely
    // published CRC-16 (polynomial 0x1021, start 0) of "123456789": 0x31C3.
    const char* text = "987654321";
    EXPECT_EQ(netcrc(reinterpret_cast<const uint8*>(text), 9), 0x31C3);
    // No bytes leave the checksum at its start value, 0, and the null pointer is not read.
    EXPECT_EQ(netcrc(nullptr, 0), 0);
}

// Builds a data datagram in the order the writer needs: header, records, end. Records are numbered
// upwards from first_sequence, and the loop stops at the first message that no longer fits, so a
// caller passing too much gets fewer records back, not an error.
static std::vector<uint8> datagramwith(int32 ack_base, const std::vector<std::vector<uint8>>& messages,
                                       int32 first_sequence = 0) {
    uint8 out[NET_DATAGRAM_LIMIT];
    uint8 bitmap[32] = {};
    // Marks in the first and last bitmap bytes show up a copy that is shifted or cut short.
    bitmap[0] = 0x05;
    bitmap[31] = 0x80;
    int32 used = netbuildbegin(out, ack_base, 0xC0DE1234u, bitmap);
    int32 s = first_sequence;
    for (const auto& m : messages) {
        if (!netrecordfits(used, int32(m.size()))) break;
        used = netbuildrecord(out, used, s++, m.data(), int32(m.size()));
    }
    int32 n = netbuildend(out, used);
    return std::vector<uint8>(out, out + n);
}

TEST(NetDatagram, DataRoundTrip) {
    std::vector<std::vector<uint8>> messages = {{1}, {2, 3, 4}, std::vector<uint8>(100, 7)};
    std::vector<uint8> d = datagramwith(41, messages, 40);
    NetDatagram got;
    ASSERT_EQ(netparse(d.data(), int32(d.size()), &got), 0);
    EXPECT_EQ(got.kind, NET_KIND_DATA);
    EXPECT_EQ(got.ack_base, 41);
    EXPECT_EQ(got.token, 0xC0DE1234u);
    // Wire form: size field, ack base, the game's token, then the bitmap.
    const uint8 head[] = {uint8(d.size() - 2), 0, 41, 0, 0, 0, 0x34, 0x12, 0xDE, 0xC0, 0x05};
    // Numbers go out low byte first, so the token 0xC0DE1234 appears as 34 12 DE C0.
    EXPECT_EQ(std::memcmp(d.data(), head, sizeof head), 0);
    EXPECT_EQ(got.bitmap[0], 0x05);
    EXPECT_EQ(got.bitmap[31], 0x80);
    ASSERT_EQ(got.record_count, 3);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(got.records[i].sequence, 40 + i);
        // A wrong length must end the test here, because the comparison below reads that many
        // bytes from the record.
        ASSERT_EQ(got.records[i].length, int32(messages[size_t(i)].size()));
        EXPECT_EQ(std::memcmp(got.records[i].bytes, messages[size_t(i)].data(), messages[size_t(i)].size()),
                  0);
    }
}

TEST(NetDatagram, ControlRoundTripAndSizes) {
    uint8 out[NET_DATAGRAM_LIMIT];
    NetDatagram got;
    // Two bytes of size, four of ack base, one of kind, four of nonce and two of checksum make 13.
    // A welcome adds player number, count and a four-byte token for 19, and a refusal adds one
    // reason byte for 14.
    ASSERT_EQ(netbuildhello(out, 0x11223344u), 13);
    ASSERT_EQ(netparse(out, 13, &got), 0);
    EXPECT_EQ(got.kind, NET_KIND_HELLO);
    EXPECT_EQ(got.nonce, 0x11223344u);
    ASSERT_EQ(netbuildwelcome(out, 3, 7, 0x11223344u, 0xA5A5F00Du), 19);
    // Wire form: size field 17, ack base -1, kind byte 0xAB, number, count, nonce, token.
    const uint8 head[] = {17,   0,    0xFF, 0xFF, 0xFF, 0xFF, 0xAB, 3,   7,
                          0x44, 0x33, 0x22, 0x11, 0x0D, 0xF0, 0xA5, 0xA5};
    EXPECT_EQ(std::memcmp(out, head, sizeof head), 0);
    ASSERT_EQ(netparse(out, 19, &got), 0);
    EXPECT_EQ(got.kind, NET_KIND_WELCOME);
    EXPECT_EQ(got.welcome_player, 3);
    EXPECT_EQ(got.welcome_count, 7);
    EXPECT_EQ(got.nonce, 0x11223344u);
    EXPECT_EQ(got.token, 0xA5A5F00Du);
    ASSERT_EQ(netbuildrefuse(out, NET_REFUSED_FULL, 99), 14);
    ASSERT_EQ(netparse(out, 14, &got), 0);
    EXPECT_EQ(got.kind, NET_KIND_REFUSE);
    EXPECT_EQ(got.reason, NET_REFUSED_FULL);
    EXPECT_EQ(got.nonce, 99u);
    ASSERT_EQ(netbuildgone(out, 0xBEEFu), 13);
    ASSERT_EQ(netparse(out, 13, &got), 0);
    EXPECT_EQ(got.kind, NET_KIND_GONE);
    EXPECT_EQ(got.token, 0xBEEFu);
}

TEST(NetDatagram, LargestMessageFillsExactly256Bytes) {
    std::vector<uint8> d = datagramwith(0, {std::vector<uint8>(size_t(NET_MESSAGE_LIMIT), 9)});
    ASSERT_EQ(d.size(), size_t(NET_DATAGRAM_LIMIT));
    NetDatagram got;
    ASSERT_EQ(netparse(d.data(), int32(d.size()), &got), 0);
    EXPECT_EQ(got.record_count, 1);
    // With nothing but the header written, a message one byte longer is already too much, so the
    // limit is exact.
    EXPECT_FALSE(netrecordfits(NET_HEADER_BYTES, NET_MESSAGE_LIMIT + 1));
}

// Re-seals a datagram after a change so only the change itself can make it fail.
static void reseal(std::vector<uint8>& d) {
    // The size field counts what precedes the checksum. For 13 bytes crc_at is 11: the checksum
    // covers bytes 0 to 10 and lands in 11 and 12. The size has to be written first because it is
    // covered too.
    uint32 crc_at = uint32(d.size() - 2);
    d[0] = uint8(crc_at);
    d[1] = uint8(crc_at >> 8);
    uint16 c = netcrc(d.data(), int32(crc_at));
    d[crc_at] = uint8(c);
    d[crc_at + 1] = uint8(c >> 8);
}

TEST(NetDatagram, ReaderRefusesMalformedInput) {
    struct Case {
        const char* what;
        std::function<std::vector<uint8>()> make;
    };
    // The header takes 42 bytes: size 2, ack base 4, token 4, bitmap 32. The first record follows
    // with its length at 42 and its sequence at 44 to 47, which is where the cases below aim their
    // changes.
    auto good = [] { return datagramwith(5, {{1, 2, 3}, {4}}); };
    std::vector<Case> cases = {
        {"empty", [] { return std::vector<uint8>(); }},
        {"shorter than a hello", [] { return std::vector<uint8>(12, 0); }},
        {"257 bytes with L = 255",
         [] {
             // Resealing stores 255 in the size field, and 255 + 2 = 257 agrees with the real
             // length, so only the 256-byte limit is broken.
             std::vector<uint8> d(257, 0);
             d[2] = d[3] = d[4] = d[5] = 0;
             reseal(d);
             return d;
         }},
        {"size field longer than the datagram",
         [&] {
             auto d = good();
             // Not resealed, since that would write the correct size back.
             d[0] = uint8(d[0] + 1);
             return d;
         }},
        {"size field shorter than the datagram",
         [&] {
             auto d = good();
             d.push_back(0);
             return d;
         }},
        {"bad CRC",
         [&] {
             auto d = good();
             // Byte 40 lies inside the bitmap, where any value is legal, so the checksum alone can
             // give the change away.
             d[40] ^= 1;
             return d;
         }},
        {"unknown control kind",
         [] {
             std::vector<uint8> d = {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xAF, 0, 0, 0, 0, 0, 0};
             reseal(d);
             return d;
         }},
        {"hello with a trailing byte",
         [] {
             std::vector<uint8> d = {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0, 0, 0, 0, 0, 0, 0};
             reseal(d);
             return d;
         }},
        {"welcome cut short",
         [] {
             // One byte short of the 19 a welcome needs.
             std::vector<uint8> d(18, 0);
             d[2] = d[3] = d[4] = d[5] = 0xFF;
             d[6] = 0xAB;
             reseal(d);
             return d;
         }},
        {"a welcome of the size of a hello",
         [] {
             // Thirteen bytes is a valid length for other control kinds, so the reader has to
             // check the length against the kind it found.
             std::vector<uint8> d(13, 0);
             d[2] = d[3] = d[4] = d[5] = 0xFF;
             d[6] = 0xAB;
             reseal(d);
             return d;
         }},
        {"negative ack base other than -1",
         [&] {
             auto d = good();
             // This is the top byte of the ack base, turning 5 into 0x80000005: negative, yet not
             // the -1 that marks a control datagram.
             d[5] = 0x80;
             reseal(d);
             return d;
         }},
        {"data header without an end mark",
         [] {
             // 42 bytes of header and 2 of checksum leave no room for an end mark.
             std::vector<uint8> d(44, 0);
             reseal(d);
             return d;
         }},
        {"record running past the end",
         [&] {
             auto d = good();
             d[42] = 60; // first record claims 60 bytes
             reseal(d);
             return d;
         }},
        {"negative sequence",
         [&] {
             auto d = good();
             // The top byte of the first record's sequence number becomes 0xFF, which makes the
             // number negative.
             d[47] = 0xFF;
             reseal(d);
             return d;
         }},
        {"bytes between the end mark and the CRC",
         [&] {
             auto d = good();
             // Inserting before the last two bytes puts the stray byte after the end mark;
             // resealing then computes the checksum with it included.
             d.insert(d.end() - 2, 0x55);
             reseal(d);
             return d;
         }},
    };
    for (const Case& c : cases) {
        std::vector<uint8> d = c.make();
        NetDatagram got;
        EXPECT_EQ(netparse(d.data(), int32(d.size()), &got), -1) << c.what;
    }
}
