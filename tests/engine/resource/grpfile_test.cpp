// Handles over disk files and group files: search order, name matching, reads at entry
// edges, handle numbering and exhaustion, and malformed group files.
#include "engine/resource/file.h"
#include "platform/platform.h"
#include "tests/common/scratch.h"

#include <cstdio>
#include <unistd.h>

namespace {

// Group files and handles are process-wide, so each test has to hand back an empty table: the slot
// counts and handle numbers checked below start from that. The destructor body runs before the
// members are destroyed, so the groups are shut down while scratch still exists.
struct GroupTest : testing::Test {
    ScratchDir scratch;
    ~GroupTest() override { grpshutdown(); }
};

// Reads from the handle's current position, not from the start. The seven-byte buffer makes longer
// data take several calls, so the position must carry over between them: 47 bytes come as six full
// reads and one of 5. Zero or a negative result ends the loop, so a failed read looks like the end
// of the data.
std::string readall(int h) {
    std::string s;
    char buf[7];
    int n;
    while ((n = fileread(h, buf, sizeof buf)) > 0) s.append(buf, n);
    return s;
}

std::string openread(const char* name, int mode = 0) {
    int h = fileopen(name, mode);
    if (h < 0) return "<none>";
    std::string s = readall(h);
    fileclose(h);
    return s;
}

TEST_F(GroupTest, SearchOrderAndOverrides) {
    writebytes("one.grp", grpbytes({{"TILES000.ART", bytesof("first group")},
                                    {"palette.dat", bytesof("group palette")},
                                    {"dup.txt", bytesof("earlier")},
                                    {"dup.txt", bytesof("later")}}));
    writebytes("two.grp", grpbytes({{"tiles000.art", bytesof("second group")}}));
    writebytes("palette.dat", bytesof("disk palette"));
    ASSERT_GE(grpinit("one.grp"), 0);
    ASSERT_GE(grpinit("two.grp"), 0);

    EXPECT_EQ(openread("tiles000.art"), "second group");   // the later group wins, any case
    EXPECT_EQ(openread("Tiles000.Art", 1), "first group"); // mode 1: group 0 only
    EXPECT_EQ(openread("dup.txt"), "later");               // a later entry wins
    EXPECT_EQ(openread("palette.dat"), "disk palette");    // the disk comes first
    // Only one.grp holds this name, so the check shows mode 2 passing over the disk file, not
    // which group it prefers.
    EXPECT_EQ(openread("palette.dat", 2), "group palette");
    EXPECT_EQ(openread("grp:/palette.dat"), "group palette"); // the prefix skips the disk
    EXPECT_EQ(openread("GRP:\\palette.dat"), "group palette");
    EXPECT_EQ(openread("GRP:palette.dat", 1), "group palette");
    EXPECT_EQ(openread("missing.dat"), "<none>");
}

TEST_F(GroupTest, NamesMatchWholeAndUpToTwelveCharacters) {
    writebytes("g.grp", grpbytes({{"abcdefgh.xyz", bytesof("twelve")}, {"short", bytesof("five")}}));
    ASSERT_GE(grpinit("g.grp"), 0);
    EXPECT_EQ(openread("ABCDEFGH.XYZ"), "twelve");
    // Thirteen characters whose first twelve equal the stored name: a comparison that simply
    // stopped at twelve would accept it.
    EXPECT_EQ(openread("abcdefgh.xyzw"), "<none>");
    EXPECT_EQ(openread("abcdefgh.xy"), "<none>");
    EXPECT_EQ(openread("shor"), "<none>");
    EXPECT_EQ(openread("shorts"), "<none>");
    EXPECT_EQ(openread("SHORT"), "five");
    // Only a-z fold: a name that differs elsewhere by the 0x20 bit does not match.
    writebytes("h.grp", grpbytes({{"a[b", bytesof("bracket")}}));
    ASSERT_GE(grpinit("h.grp"), 0);
    // '[' is 0x5B and '{' is 0x7B, so folding case by masking the 0x20 bit would make these two
    // names equal.
    EXPECT_EQ(openread("a{b"), "<none>");
    EXPECT_EQ(openread("A[B"), "bracket");
}

TEST_F(GroupTest, ReadsSeeksAndTellsStayInsideTheEntry) {
    std::string a(300, 'a'), b(50, 'b');
    writebytes("g.grp", grpbytes({{"a", bytesof(a)}, {"b", bytesof(b)}}));
    ASSERT_GE(grpinit("g.grp"), 0);
    int h = fileopen("a", 0);
    ASSERT_GE(h, 0);
    char buf[100];
    EXPECT_EQ(filesize(h), 300);
    EXPECT_EQ(fileseek(h, 0, 2), 300);
    EXPECT_EQ(filetell(h), 300);
    // Origin 2 counts from the end and 1 from the current position: 300 - 10 = 290, which leaves
    // 10 bytes for the read of 100 below.
    EXPECT_EQ(fileseek(h, -10, 1), 290);
    EXPECT_EQ(fileread(h, buf, 100), 10);
    EXPECT_EQ(fileread(h, buf, 100), 0);
    EXPECT_EQ(fileseek(h, 500, 0), 500); // not clamped; reads give nothing
    EXPECT_EQ(fileread(h, buf, 100), 0);
    EXPECT_EQ(fileseek(h, -20, 0), -20); // before the entry: nothing either, never entry bytes before it
    EXPECT_EQ(fileread(h, buf, 100), 0);

    // Two handles interleaved on one group descriptor each read their own bytes in order.
    int h2 = fileopen("b", 0);
    ASSERT_GE(h2, 0);
    // Each read must go back to its own handle's position. After this seek h has 5 bytes left, and
    // the read through h2 in between must not move it; h2 then goes on at 3, with 47 left.
    fileseek(h, 295, 0);
    EXPECT_EQ(fileread(h2, buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "bbb");
    EXPECT_EQ(fileread(h, buf, 100), 5);
    EXPECT_EQ(std::string(buf, 5), "aaaaa");
    EXPECT_EQ(readall(h2), std::string(47, 'b'));
    fileclose(h);
    fileclose(h2);
}

TEST_F(GroupTest, HandlesCountDownFromTheTopAndShutdownFreesGroupHandles) {
    writebytes("g.grp", grpbytes({{"x", bytesof("xx")}}));
    writebytes("disk.txt", bytesof("on disk"));
    ASSERT_GE(grpinit("g.grp"), 0);
    // The declarators are initialized left to right, so the three numbers follow the order of the
    // opens.
    int a = fileopen("x", 0), b = fileopen("x", 0), d = fileopen("disk.txt", 0);
    EXPECT_EQ(a, 63);
    EXPECT_EQ(b, 62);
    EXPECT_EQ(d, 61);
    fileclose(b);
    EXPECT_EQ(fileopen("x", 0), 62); // a freed slot is taken again
    fileclose(-1);                   // ignored
    // The fixture's destructor calls this again, so grpshutdown also has to work when no group is
    // open. It also frees the handle reopened just above, whose number was not kept.
    grpshutdown();
    EXPECT_EQ(filesize(a), -1); // group handles are gone
    EXPECT_EQ(fileopen("x", 0), -1);
    EXPECT_EQ(readall(d), "on disk"); // disk handles stay open
    fileclose(d);
    EXPECT_EQ(fileopen("disk.txt", 0), 63);
    fileclose(63);
}

TEST_F(GroupTest, RunningOutOfHandlesIsFatal) {
    writebytes("g.grp", grpbytes({{"x", bytesof("xx")}}));
    ASSERT_GE(grpinit("g.grp"), 0);
    // The block runs in a child process, so the used-up handles and the redirected output stay out
    // of this one. The pattern is matched against standard error, hence the dup2. There are 64
    // slots, so the 65th open is the fatal one.
    EXPECT_EXIT(
        {
            dup2(2, 1); // the message goes to standard output
            for (int i = 0; i < 65; i++) fileopen("x", 0);
        },
        testing::ExitedWithCode(0), "TOO MANY FILES OPEN IN FILE GROUPING SYSTEM!");
}

TEST_F(GroupTest, RunningOutOfHandlesTrappedFailsTheOpen) {
    writebytes("g.grp", grpbytes({{"x", bytesof("xx")}}));
    ASSERT_GE(grpinit("g.grp"), 0);
    // Being static, the string can be used by a lambda that captures nothing. It also outlives the
    // test, so it is cleared for repeated runs.
    static std::string seen;
    seen.clear();
    fatal_hook = [](const char* message) { seen = message; };
    for (int i = 0; i < 64; i++) ASSERT_GE(fileopen("x", 0), 0);
    EXPECT_EQ(fileopen("x", 0), -1);
    fatal_hook = nullptr;
    EXPECT_EQ(seen, "TOO MANY FILES OPEN IN FILE GROUPING SYSTEM!");
    for (int h = 0; h < 64; h++) fileclose(h);
}

TEST_F(GroupTest, AtMostFourGroups) {
    writebytes("g.grp", grpbytes({{"x", bytesof("xx")}}));
    // Opening the same file again is not merged with the earlier one: each call takes a slot of
    // its own.
    for (int i = 0; i < 4; i++) EXPECT_GE(grpinit("g.grp"), 0);
    EXPECT_EQ(grpinit("g.grp"), -1);
}

// Builds only the magic and the count, with no entries behind them, so any positive count promises
// more than the file holds. With 0x7fffffff, the count times the 16 bytes of an entry no longer
// fits in 32 bits.
std::vector<uint8_t> header(int32_t count) {
    std::vector<uint8_t> b = bytesof("QuarvelDepot");
    appendle32(b, count);
    return b;
}

TEST_F(GroupTest, MalformedGroupFilesAreRefusedWithTheirName) {
    std::vector<uint8_t> good = grpbytes({{"a", bytesof("abc")}, {"b", bytesof("defg")}});
    std::vector<uint8_t> short_data(good.begin(), good.end() - 1);
    std::vector<uint8_t> huge_size = good;
    // The header takes 16 bytes and the entry's name 12, then comes its size, low byte first.
    // Index 31 is the top byte of that size, so 3 becomes 0x80000003, which is negative as a
    // signed number.
    huge_size[16 + 12 + 3] = 0x80; // entry 0 claims more than 2 GB
    std::vector<uint8_t> bad_magic = good;
    bad_magic[0] = 'X';
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"short header", bytesof("QuarvelDep")},
        {"bad magic", bad_magic},
        {"negative count", header(-1)},
        {"count past the end", header(1000000)},
        {"huge count", header(0x7fffffff)},
        {"data past the end", short_data},
        {"entry size past the end", huge_size},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writebytes("bad.grp", c.bytes);
        // Every capture must be ended before the next begins. The check in between is an EXPECT,
        // since an ASSERT would leave the test with the capture still open.
        testing::internal::CaptureStdout();
        EXPECT_EQ(grpinit("bad.grp"), -1);
        std::string out = testing::internal::GetCapturedStdout();
        // For the empty file only the result is checked, not the message.
        if (!c.bytes.empty()) {
            EXPECT_NE(out.find("bad.grp"), std::string::npos) << out;
        }
    }
    EXPECT_EQ(grpinit("no-such-file.grp"), -1);
    // None of them took a group slot.
    writebytes("g.grp", good);
    // Nine calls have failed by now; had one kept a slot, the fourth of these would return -1.
    for (int i = 0; i < 4; i++) EXPECT_GE(grpinit("g.grp"), 0);
    EXPECT_EQ(openread("b"), "defg");
}

TEST_F(GroupTest, EmptyGroupAndEmptyEntry) {
    writebytes("e.grp", grpbytes({}));
    EXPECT_GE(grpinit("e.grp"), 0);
    writebytes("z.grp", grpbytes({{"zero", {}}}));
    ASSERT_GE(grpinit("z.grp"), 0);
    // An entry of no bytes still opens with a valid handle, unlike a missing name, and is at its
    // end from the start.
    int h = fileopen("zero", 0);
    ASSERT_GE(h, 0);
    char c;
    EXPECT_EQ(filesize(h), 0);
    EXPECT_EQ(fileread(h, &c, 1), 0);
    fileclose(h);
}

} // namespace
