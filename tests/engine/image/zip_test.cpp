// ZIP archives written here (zlib deflates the entries): names without case or slash
// differences, the last archive winning, stored and deflated entries read in any pieces and
// backwards, trailing comments, data descriptors, refused entries, and damaged archives.
#include "engine/image/inflate.h"
#include "engine/image/zip.h"
#include "tests/engine/image/imagefix.h"

#include <gtest/gtest.h>

#include <random>
#include <zlib.h>

namespace {

struct ZipItem {
    std::string name;
    Bytes data;
    int method = 8;          // 0 stored, 8 deflated, anything else as given
    bool descriptor = false; // sizes only after the data (and in the central directory)
    int flags = 0;
};

// Low byte first, as ZIP stores its numbers; bits above the 16th are dropped. Through put32,
// 0x04034B50 comes out as 50 4B 03 04.
void put16(Bytes& b, uint32 v) {
    b.push_back((uint8)v), b.push_back((uint8)(v >> 8));
}
void put32(Bytes& b, uint32 v) {
    put16(b, v & 0xFFFF), put16(b, v >> 16);
}

Bytes rawdeflate(const Bytes& data) {
    z_stream s{};
    // Negative window bits make zlib write bare deflate data without its header and checksum,
    // which is the form a ZIP entry holds.
    deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case, so that the single Z_FINISH call below can complete.
    Bytes out(deflateBound(&s, data.size()) + 16);
    s.next_in = (Bytef*)data.data();
    s.avail_in = (uInt)data.size();
    s.next_out = out.data();
    s.avail_out = (uInt)out.size();
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// Builds the archive in one pass: each item's local header and data go to z while its directory
// record gathers in central, which is appended once all the offsets are known.
Bytes zipbytes(const std::vector<ZipItem>& items, const std::string& comment = "", bool end_record = true) {
    Bytes z, central;
    for (const ZipItem& it : items) {
        // Data under a method other than 8 goes in unpacked, so an unsupported number labels plain
        // bytes.
        const Bytes packed = it.method == 8 ? rawdeflate(it.data) : it.data;
        const uint32 crc = (uint32)crc32(0, it.data.data(), (uInt)it.data.size());
        const uint32 offset = (uint32)z.size();
        // Flag bit 3 says that the checksum and sizes in the local header are zero and follow the
        // data instead.
        const uint32 flags = (uint32)it.flags | (it.descriptor ? 8 : 0);
        put32(z, 0x04034B50), put16(z, 20), put16(z, flags), put16(z, (uint32)it.method), put32(z, 0);
        put32(z, it.descriptor ? 0 : crc), put32(z, it.descriptor ? 0 : (uint32)packed.size());
        put32(z, it.descriptor ? 0 : (uint32)it.data.size()), put16(z, (uint32)it.name.size()), put16(z, 3);
        z.insert(z.end(), it.name.begin(), it.name.end());
        z.insert(z.end(), {1, 2, 3}); // an extra field to skip
        z.insert(z.end(), packed.begin(), packed.end());
        if (it.descriptor)
            put32(z, 0x08074B50), put32(z, crc), put32(z, (uint32)packed.size()),
                put32(z, (uint32)it.data.size());
        put32(central, 0x02014B50), put16(central, 20), put16(central, 20), put16(central, flags);
        put16(central, (uint32)it.method), put32(central, 0), put32(central, crc),
            put32(central, (uint32)packed.size());
        // The directory gives an extra field length of 0 while the local header gives 3. A reader
        // that worked out where the data starts from the directory's lengths would land 3 bytes
        // early.
        put32(central, (uint32)it.data.size()), put16(central, (uint32)it.name.size()), put16(central, 0);
        put16(central, 2), put16(central, 0), put16(central, 0), put32(central, 0), put32(central, offset);
        central.insert(central.end(), it.name.begin(), it.name.end());
        central.insert(central.end(), {'c', 'm'}); // a file comment to skip
    }
    const uint32 at = (uint32)z.size();
    z.insert(z.end(), central.begin(), central.end());
    if (end_record) {
        put32(z, 0x06054B50), put16(z, 0), put16(z, 0), put16(z, (uint32)items.size()),
            put16(z, (uint32)items.size());
        // The comment length has 16 bits, so 65535 characters is the most a comment can have.
        put32(z, (uint32)central.size()), put32(z, at), put16(z, (uint32)comment.size());
        z.insert(z.end(), comment.begin(), comment.end());
    }
    return z;
}

Bytes content(size_t n, uint32 seed) {
    Bytes b(n);
    uint32 x = seed;
    for (size_t i = 0; i < n; i++) {
        // Out of every 280 bytes the first 40 are noise and the other 240 repeat a 20-byte phrase,
        // so deflate meets both poorly and highly compressible stretches. The same length and seed
        // give the same bytes again, which lets tests rebuild the expected data instead of keeping
        // it.
        x = x * 1103515245u + 12345u;
        b[i] = (uint8)((i / 40) % 7 == 0 ? x >> 24 : "the quick brown fox "[i % 20]);
    }
    return b;
}

// Reads from the current position until zipread returns 0 or less, so an entry must be open first.
// piece may not exceed the 70000 bytes of the buffer.
Bytes readall(int32 piece) {
    Bytes out;
    uint8 buffer[70000];
    for (int32 n; (n = zipread(buffer, piece)) > 0;) out.insert(out.end(), buffer, buffer + n);
    return out;
}

class Zip : public testing::Test {
  protected:
    // Registered archives are shared state that outlasts a test, so without this one test's names
    // would be found by the next.
    void TearDown() override { zipshutdown(); }
};

TEST_F(Zip, StoredAndDeflatedEntriesReadInAnyPieces) {
    const std::vector<ZipItem> items = {
        {"maps/one.map", content(100000, 1), 8},
        {"textures/wall.png", content(7000, 2), 0},
        {"empty.txt", {}, 8},
        {"described.dat", content(300000, 3), 8, true},
        {"described-stored.dat", content(5000, 4), 0, true},
    };
    const Bytes z = zipbytes(items);
    ASSERT_EQ(zipregister("a.zip", zipmemory(z.data(), (int64)z.size())), 0);
    ASSERT_EQ(zipentries(), 5);
    EXPECT_STREQ(zipentryname(1), "textures/wall.png");
    for (const ZipItem& it : items)
        for (int32 piece : {1, 999, 65536}) {
            ASSERT_EQ(zipopen(it.name.c_str()), 0) << it.name;
            EXPECT_EQ(zipsize(), (int64)it.data.size()) << it.name;
            // Reading byte by byte is kept to entries of at most 20000 bytes to save time; the
            // larger ones still have their opening and size checked.
            if (piece == 1 && it.data.size() > 20000) continue;
            EXPECT_EQ(readall(piece), it.data) << it.name << " in pieces of " << piece;
            EXPECT_EQ(ziptell(), (int64)it.data.size());
        }
}

TEST_F(Zip, NamesIgnoreCaseAndSlashesAndTheLastArchiveWins) {
    const Bytes first =
        zipbytes({{"Textures/Wall.PNG", content(100, 1), 0}, {"only/in/first", content(10, 9), 0}});
    // The two versions of the picture differ in length, seed and method, so a read from the wrong
    // archive cannot pass.
    const Bytes second = zipbytes({{"textures\\wall.png", content(200, 2), 8}});
    ASSERT_EQ(zipregister("first.zip", zipmemory(first.data(), (int64)first.size())), 0);
    ASSERT_EQ(zipregister("second.zip", zipmemory(second.data(), (int64)second.size())), 0);
    for (const char* name : {"textures/wall.png", "TEXTURES\\WALL.PNG", "|Textures/wall.png"}) {
        ASSERT_EQ(zipopen(name), 0) << name;
        EXPECT_EQ(readall(500), content(200, 2)) << name;
    }
    EXPECT_EQ(zipopen("ONLY/IN/FIRST"), 0);
    // One character fewer and one more: a comparison that stopped at the shorter name would accept
    // these.
    EXPECT_EQ(zipopen("textures/wall.pn"), -1);
    EXPECT_EQ(zipopen("textures/wall.png2"), -1);
}

TEST_F(Zip, ReadingBackwardsReinflatesOnlyFarBehind) {
    const Bytes data = content(600000, 5);
    const Bytes z = zipbytes({{"big", data, 8}});
    ASSERT_EQ(zipregister("big.zip", zipmemory(z.data(), (int64)z.size())), 0);
    ASSERT_EQ(zipopen("big"), 0);
    Bytes tail(1000);
    // The second argument works as in fseek: 0 counts from the start, 1 from the current position
    // and 2 from the end. The new position is returned.
    ASSERT_EQ(zipseek(-1000, 2), (int64)data.size() - 1000);
    ASSERT_EQ(zipread(tail.data(), 1000), 1000); // everything is inflated now
    // Cleared after the first read to the end, so that it counts only the restarts caused by going
    // backwards.
    zip_restarts = 0;
    int steps = 0;
    // Each read ends 1000 bytes past its start, so the next seek goes back 2000. From 598000 down
    // to 0 that makes 599 steps.
    for (int64 at = (int64)data.size() - 2000; at >= 0; at -= 1000, steps++) {
        ASSERT_EQ(zipseek(at, 0), at);
        Bytes piece(1000);
        ASSERT_EQ(zipread(piece.data(), 1000), 1000);
        ASSERT_TRUE(std::equal(piece.begin(), piece.end(), data.begin() + at)) << at;
        // Data this close to the end must still be in the window, so reading it may not restart
        // the inflation.
        if ((int64)data.size() - at <= INFLATE_WINDOW) {
            EXPECT_EQ(zip_restarts, 0) << at;
        }
    }
    // Each restart serves at least a window's worth of steps back (and some were needed).
    EXPECT_GT(zip_restarts, 0);
    EXPECT_LE(zip_restarts, (int)(data.size() / INFLATE_WINDOW) + 1);
    EXPECT_GT(steps, 500);
}

TEST_F(Zip, ArchivesWithCommentsOrNoEndRecord) {
    const std::vector<ZipItem> items = {{"a", content(3000, 1), 8, true}, {"b", content(50, 2), 0}};
    // The longest comment pushes the end record as far from the end of the file as it can be,
    // which tests the full reach of the backward search.
    for (const std::string& comment : {std::string("made by hand"), std::string(65535, 'x')}) {
        const Bytes z = zipbytes(items, comment);
        ASSERT_EQ(zipregister("c.zip", zipmemory(z.data(), (int64)z.size())), 0) << comment.size();
        ASSERT_EQ(zipopen("a"), 0);
        EXPECT_EQ(readall(777), items[0].data);
        zipshutdown();
    }
    // No end record: the local headers are walked to the central directory.
    const std::vector<ZipItem> plain = {{"a", content(3000, 1), 8}, {"b", content(50, 2), 0}};
    const Bytes z = zipbytes(plain, "", false);
    ASSERT_EQ(zipregister("d.zip", zipmemory(z.data(), (int64)z.size())), 0);
    ASSERT_EQ(zipentries(), 2);
    ASSERT_EQ(zipopen("b"), 0);
    EXPECT_EQ(readall(10), plain[1].data);
    zipshutdown();
    const Bytes junk = content(5000, 7);
    EXPECT_EQ(zipregister("junk", zipmemory(junk.data(), (int64)junk.size())), -1);
}

TEST_F(Zip, EntriesThatCannotBeReadAreRefused) {
    Bytes z = zipbytes({{"bzip", content(100, 1), 12},
                        {"secret", content(100, 2), 0, false, 1},
                        {"fine", content(100, 3), 0},
                        {"moved", content(100, 4), 0}});
    // The local header of "moved" loses its signature.
    for (size_t i = z.size() - 4; i-- > 0;)
        if (z[i] == 0x50 && z[i + 1] == 0x4B && z[i + 2] == 3 && z[i + 3] == 4) {
            z[i] = 0;
            break;
        }
    ASSERT_EQ(zipregister("r.zip", zipmemory(z.data(), (int64)z.size())), 0);
    EXPECT_EQ(zipopen("bzip"), -1);
    EXPECT_EQ(zipopen("secret"), -1);
    EXPECT_EQ(zipopen("moved"), -1);
    // After a failed open no entry is current: a read gives 0 bytes, and seek and tell give -1.
    EXPECT_EQ(zipread(z.data(), 10), 0);
    EXPECT_EQ(zipseek(0, 0), -1);
    EXPECT_EQ(ziptell(), -1);
    ASSERT_EQ(zipopen("fine"), 0);
    // Seeks stop at the ends of the 100-byte entry: -50 gives 0, and 5000 further on gives 100.
    // From 30 before the end, a request for 100 bytes gets the 30 that remain.
    EXPECT_EQ(zipseek(-50, 0), 0);
    EXPECT_EQ(zipseek(5000, 1), 100);
    EXPECT_EQ(zipseek(-30, 2), 70);
    uint8 b[100];
    EXPECT_EQ(zipread(b, 100), 30);
}

TEST_F(Zip, DamagedArchivesStayContained) {
    const Bytes z =
        zipbytes({{"x", content(20000, 1), 8}, {"y", content(3000, 2), 0}, {"z", content(9000, 3), 8, true}});
    std::mt19937 rng(3);
    for (int trial = 0; trial < 1500; trial++) {
        // The first 500 trials cut the archive short, possibly to nothing. The rest keep its full
        // length, so the remainder by d.size() below never divides by zero.
        Bytes d(z.begin(), z.begin() + (long)(trial < 500 ? rng() % z.size() : z.size()));
        if (trial >= 500)
            for (int k = 0; k < 1 + (int)(rng() % 4); k++) d[rng() % d.size()] = (uint8)rng();
        zipshutdown();
        zipregister("d.zip", zipmemory(d.data(), (int64)d.size())); // what registered is read
        // A damaged directory may list more entries than the three written, so at most 8 are
        // tried.
        for (int32 i = 0; i < zipentries() && i < 8; i++) {
            if (zipopen(zipentryname(i)) != 0) continue;
            const int64 size = zipsize();
            const Bytes all = readall(4096);
            // Whatever the damage, a read may not give more bytes than the entry declares.
            ASSERT_LE((int64)all.size(), size);
            // Going back to the middle after reading to the end takes damaged data through the
            // backward path too.
            zipseek(size / 2, 0);
            readall(1000);
        }
    }
}

} // namespace
