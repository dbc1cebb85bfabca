// ZIP archives through the resource handles: archives made at test time by the zip command, by
// python's zipfile writing to a pipe (data descriptors) and by the generator's writer; the search
// order against the disk, groups and other archives; parked handles taking turns; seeks back
// across the inflater's window; and damaged archives with the message each gives.
#include "engine/image/zip.h"
#include "engine/resource/file.h"
#include "platform/platform.h"
#include "tests/common/scratch.h"
#include "tools/gen/zipwrite.h"

#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

using Bytes = std::vector<uint8_t>;

// Text with a stretch of noise every so often: deflate finds matches, but not only matches.
std::string content(size_t n, uint32_t seed) {
    std::string s(n, ' ');
    uint32_t x = seed;
    for (size_t i = 0; i < n; i++) {
        x = x * 1103515245u + 12345u;
        s[i] = (i / 50) % 5 == 0 ? (char)(x >> 24) : "a modder's replacement textures "[(i + seed) % 32];
    }
    return s;
}

Bytes bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

std::string messages;

void keep(const char* text) {
    messages += text;
}

struct ZipFileTest : testing::Test {
    ScratchDir scratch;
    ZipFileTest() {
        messages.clear();
        log_hook = keep;
    }
    ~ZipFileTest() override {
        grpshutdown();
        archiveshutdown();
        log_hook = nullptr;
    }
};

void sh(const std::string& command) {
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::string readhandle(int h, int piece = 4093) {
    std::string s;
    std::vector<char> buf((size_t)piece);
    for (int n; (n = fileread(h, buf.data(), piece)) > 0;) s.append(buf.data(), (size_t)n);
    return s;
}

std::string openread(const char* name, int mode = 0) {
    int h = fileopen(name, mode);
    if (h < 0) return "<none>";
    std::string s = readhandle(h);
    fileclose(h);
    return s;
}

// The files the archivers pack, made under src/ so that the disk search never finds them.
const std::map<std::string, std::string>& sources() {
    static const std::map<std::string, std::string> files = {
        {"big.dat", content(300000, 1)},         {"maps/one.map", content(70000, 2)},
        {"raw.bin", content(5000, 3)},           {"empty.txt", ""},
        {"Textures/Wall.PNG", content(1000, 4)},
    };
    return files;
}

void writesources() {
    for (const auto& [name, data] : sources()) {
        std::filesystem::create_directories(std::filesystem::path("src/" + name).parent_path());
        writebytes("src/" + name, bytes(data));
    }
}

// Whether the first local header says its sizes follow the data.
bool hasdescriptors(const std::string& path) {
    std::vector<uint8_t> b(8);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    size_t got = std::fread(b.data(), 1, 8, f);
    std::fclose(f);
    return got == 8 && (b[6] & 8);
}

TEST_F(ZipFileTest, ArchivesOfCommonMakersReadThroughHandles) {
    writesources();
    const std::string all = "big.dat maps/one.map empty.txt Textures/Wall.PNG";
    // The zip command: deflated entries, one stored, extra fields, then a trailing comment.
    sh("cd src && zip -q ../made.zip " + all +
       " && zip -q -0 ../made.zip raw.bin && echo a comment | zip -q -z "
       "../made.zip");
    // The same with data descriptors, and a comment: the end record has to be found before it,
    // since the local headers cannot be walked.
    sh("cd src && echo note | zip -q -fd -z ../described.zip " + all + " raw.bin");
    // Python's zipfile writing to a pipe cannot seek back: every entry gets a data descriptor.
    sh("cd src && python3 -c \"import sys, zipfile\n"
       "with zipfile.ZipFile(sys.stdout.buffer, 'w', zipfile.ZIP_DEFLATED) as z:\n"
       "    z.comment = b'streamed'\n"
       "    for n in sys.argv[1:]: z.write(n)\n"
       "    z.write('raw.bin', compress_type=zipfile.ZIP_STORED)\n\" " +
       all + " | cat > ../python.zip");
    std::vector<ZipItem> items;
    for (const auto& [name, data] : sources()) items.push_back({name, bytes(data), -1, name == "big.dat"});
    writebytes("generated.zip", zipbytes(items, "generated"));
    ASSERT_TRUE(hasdescriptors("described.zip"));
    ASSERT_TRUE(hasdescriptors("python.zip"));

    for (const char* archive : {"made.zip", "described.zip", "python.zip", "generated.zip"}) {
        SCOPED_TRACE(archive);
        ASSERT_EQ(grpinit(archive), 0) << messages;
        for (const auto& [name, data] : sources()) {
            SCOPED_TRACE(name);
            int h = fileopen(name.c_str(), 0);
            ASSERT_GE(h, 0);
            EXPECT_EQ(filesize(h), (int)data.size());
            EXPECT_EQ(readhandle(h) == data, true);
            EXPECT_EQ(filetell(h), (int)data.size());
            EXPECT_EQ(fileseek(h, -10, 2), data.empty() ? 0 : (int)data.size() - 10);
            fileclose(h);
        }
        // Names differing in letter case and in slashes are the same name.
        EXPECT_EQ(openread("MAPS\\ONE.MAP"), sources().at("maps/one.map"));
        EXPECT_EQ(openread("textures/wall.png", 2), sources().at("Textures/Wall.PNG"));
        EXPECT_EQ(openread("maps/one.ma"), "<none>");
        archiveshutdown();
    }
    EXPECT_EQ(messages, "");
}

TEST_F(ZipFileTest, SearchOrderAgainstDiskGroupsAndOtherArchives) {
    writebytes("g.grp", grpbytes({{"tiles000.art", bytesof("group")}, {"only.grp", bytesof("g")}}));
    writebytes("one.zip", zipbytes({{"TILES000.ART", bytes("first zip")},
                                    {"dir/only-first.txt", bytes("z1")},
                                    {"palette.dat", bytes("zip palette")}}));
    writebytes("two.zip", zipbytes({{"tiles000.art", bytes("second zip")}}));
    writebytes("later.grp", grpbytes({{"TILES000.ART", bytesof("later group")}}));
    writebytes("palette.dat", bytesof("disk"));
    ASSERT_GE(grpinit("g.grp"), 0);
    ASSERT_EQ(grpinit("one.zip"), 0);
    ASSERT_EQ(grpinit("two.zip"), 0);
    ASSERT_GE(grpinit("later.grp"), 0);

    EXPECT_EQ(openread("tiles000.art"), "second zip"); // archives before groups, the last one first
    EXPECT_EQ(openread("tiles000.art", 1), "group");   // mode 1: group 0 only
    EXPECT_EQ(openread("palette.dat"), "disk");        // the disk before everything
    EXPECT_EQ(openread("palette.dat", 2), "zip palette");
    EXPECT_EQ(openread("grp:/palette.dat"), "zip palette");
    EXPECT_EQ(openread("DIR\\ONLY-FIRST.TXT"), "z1"); // past the twelve characters of a group name
    EXPECT_EQ(openread("dir/only-first.txt", 1), "<none>");
    EXPECT_EQ(openread("only.grp"), "g");

    // Archives outlive the groups, and so do their handles; archiveshutdown ends both.
    int h = fileopen("tiles000.art", 0);
    grpshutdown();
    EXPECT_EQ(openread("tiles000.art"), "second zip");
    EXPECT_EQ(readhandle(h), "second zip");
    archiveshutdown();
    EXPECT_EQ(filesize(h), -1);
    EXPECT_EQ(openread("tiles000.art"), "<none>");
}

TEST_F(ZipFileTest, SeeksBackInADeflatedEntryAcrossTheWindow) {
    const std::string data = content(400000, 9);
    writebytes("s.zip", zipbytes({{"big", bytes(data), 8}}));
    ASSERT_EQ(grpinit("s.zip"), 0);
    int h = fileopen("big", 0);
    ASSERT_GE(h, 0);
    std::vector<char> buf(1000);
    ASSERT_EQ(fileseek(h, -1000, 2), (int)data.size() - 1000);
    ASSERT_EQ(fileread(h, buf.data(), 1000), 1000);
    EXPECT_EQ(std::string(buf.data(), 1000), data.substr(data.size() - 1000));
    // Steps back of 7000 and of 50000 bytes, both within and past the 32 KiB the inflater keeps.
    for (int at = (int)data.size() - 8000, k = 0; at >= 0; at -= k++ % 2 ? 7000 : 50000) {
        ASSERT_EQ(fileseek(h, at, 0), at);
        ASSERT_EQ(fileread(h, buf.data(), 1000), 1000);
        ASSERT_EQ(std::string(buf.data(), 1000), data.substr((size_t)at, 1000)) << at;
    }
    const int here = filetell(h);
    EXPECT_EQ(fileseek(h, -70000, 1), std::max(0, here - 70000));
    fileclose(h);
}

TEST_F(ZipFileTest, HandlesTakingTurnsAreParkedAndOpenedAgainWhereTheyStood) {
    const std::string one = content(200000, 11), two = content(150000, 12), group = content(50000, 13);
    writebytes("t.zip", zipbytes({{"one.dat", bytes(one), 8}, {"two.dat", bytes(two), 8}}));
    writebytes("g.grp", grpbytes({{"group.dat", bytes(group)}}));
    ASSERT_EQ(grpinit("t.zip"), 0);
    ASSERT_GE(grpinit("g.grp"), 0);
    const int a = fileopen("one.dat", 0), b = fileopen("two.dat", 0), g = fileopen("group.dat", 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_GE(g, 0);
    std::string got_a, got_b, got_g;
    std::vector<char> buf(3001);
    for (int turn = 0; got_a.size() < one.size() || got_b.size() < two.size(); turn++) {
        int n = fileread(a, buf.data(), 3001);
        got_a.append(buf.data(), (size_t)std::max(n, 0));
        // A parked handle still tells its place and size.
        EXPECT_EQ(filetell(a), (int)got_a.size());
        n = fileread(b, buf.data(), 2003);
        got_b.append(buf.data(), (size_t)std::max(n, 0));
        EXPECT_EQ(filesize(a), (int)one.size());
        n = fileread(g, buf.data(), 997);
        got_g.append(buf.data(), (size_t)std::max(n, 0));
        ASSERT_LT(turn, 200);
    }
    EXPECT_TRUE(got_a == one);
    EXPECT_TRUE(got_b == two);
    EXPECT_TRUE(got_g == group.substr(0, got_g.size()));
    // A seek on a parked handle holds once it is bound again; closing the bound one leaves the
    // other to go on.
    EXPECT_EQ(fileseek(a, 1000, 0), 1000);
    EXPECT_EQ(fileseek(b, 5, 0), 5);
    fileclose(b);
    ASSERT_EQ(fileread(a, buf.data(), 100), 100);
    EXPECT_EQ(std::string(buf.data(), 100), one.substr(1000, 100));
    fileclose(a);
    fileclose(g);
}

// Offsets in an archive made by zipbytes (no comment): its end record, central records and
// local headers, and each entry's data.
struct Layout {
    size_t end;
    std::vector<size_t> central, local, data;
};

uint32_t le32(const Bytes& z, size_t at) {
    return z[at] | z[at + 1] << 8 | z[at + 2] << 16 | (uint32_t)z[at + 3] << 24;
}
uint32_t le16(const Bytes& z, size_t at) {
    return z[at] | z[at + 1] << 8;
}
void put32(Bytes& z, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) z[at + i] = (uint8_t)(v >> (8 * i));
}

Layout layout(const Bytes& z) {
    Layout l;
    l.end = z.size() - 22;
    size_t at = le32(z, l.end + 16);
    for (uint32_t i = 0; i < le16(z, l.end + 10); i++) {
        l.central.push_back(at);
        const size_t local = le32(z, at + 42);
        l.local.push_back(local);
        l.data.push_back(local + 30 + le16(z, local + 26) + le16(z, local + 28));
        at += 46 + le16(z, at + 28) + le16(z, at + 30) + le16(z, at + 32);
    }
    return l;
}

TEST_F(ZipFileTest, DamagedArchivesGiveWhatTheyCanAndSayWhy) {
    const char* names[3] = {"a.txt", "b.bin", "c.dat"};
    const std::string data[3] = {content(3000, 5), content(60000, 6), content(20000, 7)};
    const Bytes good = zipbytes(
        {{names[0], bytes(data[0]), 0}, {names[1], bytes(data[1]), 8}, {names[2], bytes(data[2]), 8}});
    const Layout l = layout(good);
    auto with = [&](auto change) {
        Bytes z = good;
        change(z);
        return z;
    };
    const uint32_t packed_b = le32(good, l.central[1] + 20);
    Bytes described = zipbytes({{names[0], bytes(data[0]), 8, true}});
    described.resize(described.size() - 22);
    writebytes("a.txt", bytes(data[0]));
    sh("zip -q -P secret locked.zip a.txt && rm a.txt");
    Bytes locked(std::filesystem::file_size("locked.zip"));
    FILE* f = std::fopen("locked.zip", "rb");
    ASSERT_EQ(std::fread(locked.data(), 1, locked.size(), f), locked.size());
    std::fclose(f);

    // What each of a.txt, b.bin and c.dat gives: W its bytes whole, A nothing (not found),
    // S a short read of its first bytes, X its full length but not its bytes.
    struct Case {
        const char* what;
        Bytes bytes;
        int result;
        const char* says; // a part of the message, which also names the archive; "" for none
        const char* gives;
        uint64_t grow = 0; // the file made this long (sparse)
    } cases[] = {
        {"a stored entry's byte changed", with([&](Bytes& z) { z[l.data[0] + 100] ^= 1; }), 0,
         "entry \"a.txt\" fails its CRC-32 check", "XWW"},
        {"deflated data overwritten", with([&](Bytes& z) { std::fill_n(&z[l.data[1] + 2000], 64, 0xFF); }), 0,
         "entry \"b.bin\" fails its CRC-32 check", "WXW"},
        {"deflate data of a reserved block type", with([&](Bytes& z) { z[l.data[2]] = 7; }), 0,
         "entry \"c.dat\" is damaged (", "WWS"},
        {"compressed size cut: inflating stops there",
         with([&](Bytes& z) { put32(z, l.central[1] + 20, packed_b / 2); }), 0,
         "entry \"b.bin\" is damaged (its deflate data ends early)", "WSW"},
        {"central directory past the file", with([&](Bytes& z) { put32(z, l.end + 16, (uint32_t)z.size()); }),
         -1, "its central directory lies outside the file", "AAA"},
        {"more entries counted than recorded", with([&](Bytes& z) { z[l.end + 8] = z[l.end + 10] = 5; }), -1,
         "its central directory runs out after 3 of 5 entries", "WWW"},
        {"an entry pointing past the file", with([&](Bytes& z) { put32(z, l.central[1] + 42, 0x7FFFFF00); }),
         -1, "entry \"b.bin\" lies outside the file", "WAA"},
        {"a damaged central record", with([&](Bytes& z) { z[l.central[2]] = 0; }), -1,
         "central directory record 3 is damaged", "WWA"},
        {"ZIP64 records", with([&](Bytes& z) {
             std::fill_n(&z[l.end + 8], 4, 0xFF);
             Bytes locator(20, 0);
             put32(locator, 0, 0x07064B50);
             z.insert(z.begin() + (long)l.end, locator.begin(), locator.end());
         }),
         -1, "uses ZIP64 records", "AAA"},
        {"an entry with ZIP64 sizes", with([&](Bytes& z) { put32(z, l.central[1] + 24, 0xFFFFFFFF); }), 0,
         "entry \"b.bin\" needs ZIP64 sizes; left out", "WAW"},
        {"encrypted by the zip command", locked, 0, "entry \"a.txt\" is encrypted; left out", "AAA"},
        {"another compression method", with([&](Bytes& z) { z[l.central[2] + 10] = 12; }), 0,
         "entry \"c.dat\" uses a compression method other than stored or deflated", "WWA"},
        {"a size deflate cannot make", with([&](Bytes& z) { put32(z, l.central[1] + 24, 0x7FFFFFFF); }), 0,
         "entry \"b.bin\" claims more bytes than its deflated data can make", "WAW"},
        {"a damaged local header", with([&](Bytes& z) { z[l.local[2] + 1] = 0; }), 0,
         "entry \"c.dat\" has a damaged local header", "WWA"},
        {"no end record: the local headers are walked", with([](Bytes& z) { z.resize(z.size() - 22); }), 0,
         "", "WWW"},
        {"no end record, and sizes only after the data", described, -1,
         "entry 1 keeps its size after its data", "AAA"},
        {"cut in half", with([](Bytes& z) { z.resize(z.size() / 2); }), -1,
         "has no end record and no central directory", "AAA"},
        {"a local header and nothing else", bytes("PK\3\4" + content(100, 8)), -1,
         "has no end record and no central directory", "AAA"},
        {"split over disks", with([&](Bytes& z) { z[l.end + 4] = 1; }), -1, "spans several disks", "AAA"},
        {"an empty archive", bytes(std::string("PK\5\6") + std::string(18, '\0')), 0, "", "AAA"},
        {"larger than 4 GiB", good, -1, "larger than 4 GiB", "AAA", (1ull << 32) + 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        archiveshutdown();
        messages.clear();
        writebytes("bad.zip", c.bytes);
        if (c.grow) std::filesystem::resize_file("bad.zip", c.grow);
        EXPECT_EQ(grpinit("bad.zip"), c.result);
        for (int i = 0; i < 3; i++) {
            SCOPED_TRACE(names[i]);
            const std::string got = openread(names[i]);
            switch (c.gives[i]) {
            case 'W': EXPECT_TRUE(got == data[i]); break;
            case 'A': EXPECT_EQ(got, "<none>"); break;
            case 'S': EXPECT_TRUE(got.size() < data[i].size() && got == data[i].substr(0, got.size())); break;
            case 'X': EXPECT_TRUE(got.size() == data[i].size() && got != data[i]); break;
            }
        }
        if (!*c.says) {
            EXPECT_EQ(messages, "");
        } else {
            EXPECT_NE(messages.find(std::string("bad.zip: ")), std::string::npos) << messages;
            EXPECT_NE(messages.find(c.says), std::string::npos) << messages;
        }
    }
    std::filesystem::remove("bad.zip");
}

TEST_F(ZipFileTest, TheDemoDataAsAnArchiveHoldsWhatTheGroupFileHolds) {
    const std::string zip = KOLTA_DATA_DIR "/stuff.zip", group = KOLTA_DATA_DIR "/stuff.dat";
    if (!std::filesystem::exists(zip)) GTEST_SKIP() << "no generated data";
    // A common archiver accepts the generator's archive.
    sh("unzip -tq '" + zip + "' > /dev/null");
    ASSERT_GE(grpinit(group.c_str()), 0);
    ASSERT_EQ(grpinit(zip.c_str()), 0);
    ASSERT_GT(zipentries(), 40);
    ZipEntryInfo info;
    for (int32_t e = 0; zipentryinfo(e, &info); e++) {
        SCOPED_TRACE(info.name);
        EXPECT_TRUE(openread(info.name, 2) == openread(info.name, 1));
        EXPECT_EQ(info.method, info.packed < info.size ? 8 : 0);
    }
    EXPECT_EQ(messages, "");
}

} // namespace
