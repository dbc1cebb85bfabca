// The data verbs of `kolta`: grp list and extract of group files and ZIP archives (never
// outside the working directory), art list and export, palette export, wave list and export.
#include "tests/common/scratch.h"
#include "tools/gen/zipwrite.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Checks the data verbs from outside, by exit code, printed text and the files left behind. The
// tests build input in a scratch directory, some of it damaged on purpose, and pass command lines
// to run, which puts the exit code and a colon in front of the output. The first two characters
// thus tell success from failure. The output goes through out.txt in the current directory, so
// that file moves with the test and shows up in directory listings.
std::string run(const std::string& args) {
    std::string cmd = std::string(KOLTA_BIN) + " " + args + " > out.txt 2>&1";
    int status = std::system(cmd.c_str());
    std::ifstream f("out.txt");
    std::stringstream ss;
    ss << f.rdbuf();
    return std::to_string(WEXITSTATUS(status)) + ":" + ss.str();
}

TEST(KoltaVerbs, GroupListAndSafeExtraction) {
    ScratchDir scratch;
    std::filesystem::create_directories("work");
    writebytes("work/g.grp", grpbytes({{"../../evil", bytesof("x")}, {"plain.txt", bytesof("hello")}}));
    std::filesystem::current_path("work");
    std::string list = run("grp list g.grp");
    EXPECT_NE(list.find("plain.txt"), std::string::npos) << list;
    // The upper-case request finds the entry, and the file takes the spelling stored in the group.
    EXPECT_EQ(run("grp extract g.grp PLAIN.TXT").substr(0, 2), "0:");
    EXPECT_TRUE(std::filesystem::exists("plain.txt"));
    EXPECT_EQ(run("grp extract g.grp ../../evil").substr(0, 2), "0:");
    // Slashes turn into underscores and one more goes in front of the leading dots, so ../../evil
    // stays here as _.._.._evil.
    EXPECT_TRUE(std::filesystem::exists("_.._.._evil"));
    EXPECT_FALSE(std::filesystem::exists("../../evil"));
    EXPECT_FALSE(std::filesystem::exists("../evil"));
    EXPECT_EQ(run("grp extract g.grp missing").substr(0, 2), "1:");
    writebytes("bad.grp", bytesof("QuarvelDepot\xff\xff\xff\x7f"));
    std::string bad = run("grp list bad.grp");
    EXPECT_EQ(bad.substr(0, 2), "1:");
    EXPECT_NE(bad.find("bad.grp"), std::string::npos) << bad;
    std::filesystem::current_path("..");
}

TEST(KoltaVerbs, ZipListAndSafeExtraction) {
    ScratchDir scratch;
    std::filesystem::create_directories("a/b/work");
    const std::vector<ZipItem> items = {{"../../evil", bytesof("x")},
                                        {"/abs/rooted.txt", bytesof("y")},
                                        {"dir\\..\\..\\up.txt", bytesof("z")},
                                        {"Textures/Wall.png", std::vector<uint8_t>(5000, 7)}};
    writebytes("a/b/work/m.zip", zipbytes(items));
    std::filesystem::current_path("a/b/work");
    std::string list = run("grp list m.zip");
    EXPECT_EQ(list.substr(0, 2), "0:") << list;
    EXPECT_NE(list.find("4 entries"), std::string::npos) << list;
    EXPECT_NE(list.find("5000  deflated"), std::string::npos) << list;
    EXPECT_NE(list.find("Textures/Wall.png"), std::string::npos) << list;
    // The single quotes keep the shell from eating the backslashes in the third name.
    for (const ZipItem& it : items) EXPECT_EQ(run("grp extract m.zip '" + it.name + "'").substr(0, 2), "0:");
    EXPECT_EQ(run("grp extract m.zip 'textures\\wall.PNG'").substr(0, 2), "0:"); // any case, either slash
    // Every file lands in the working directory, named by the entry made safe.
    std::vector<std::string> made;
    for (const auto& e : std::filesystem::directory_iterator("."))
        made.push_back(e.path().filename().string());
    // Directory iteration has no fixed order. Sorted by byte value, capitals come before
    // underscores and those before small letters; m.zip is the archive itself and out.txt comes
    // from run.
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"Textures_Wall.png", "_.._.._evil", "_abs_rooted.txt",
                                              "dir_.._.._up.txt", "m.zip", "out.txt"}));
    EXPECT_EQ(std::filesystem::file_size("Textures_Wall.png"), 5000u);
    for (const char* outside : {"../evil", "../../evil", "../up.txt", "../../up.txt", "/abs/rooted.txt"})
        EXPECT_FALSE(std::filesystem::exists(outside)) << outside;
    EXPECT_EQ(run("grp extract m.zip missing").substr(0, 2), "1:");
    // A damaged archive is named, and a damaged entry writes nothing.
    std::vector<uint8_t> bad =
        zipbytes({{"one.txt", bytesof("first"), 0}, {"two.txt", bytesof("second"), 0}});
    // The fixed local header takes 30 bytes and the name one.txt 7, so byte 37 is the first letter
    // of the stored data: "first" becomes "girst" while its recorded CRC stays the same.
    bad[30 + 7] ^= 1; // a byte of one.txt's data
    // The closing record is 22 bytes long without a comment, and its total entry count starts at
    // byte 10. It now claims 9 entries where the directory holds 2.
    bad[bad.size() - 22 + 10] = 9;
    writebytes("bad.zip", bad);
    std::string damaged = run("grp list bad.zip");
    EXPECT_EQ(damaged.substr(0, 2), "1:");
    EXPECT_NE(damaged.find("bad.zip: its central directory runs out after 2 of 9 entries"), std::string::npos)
        << damaged;
    std::string crc = run("grp extract bad.zip one.txt");
    EXPECT_EQ(crc.substr(0, 2), "1:");
    EXPECT_NE(crc.find("fails its CRC-32 check"), std::string::npos) << crc;
    EXPECT_FALSE(std::filesystem::exists("one.txt"));
    std::filesystem::current_path("../../..");
}

TEST(KoltaVerbs, ArtAndPalettePictures) {
    ScratchDir scratch;
    setenv("KOLTA_DATA", KOLTA_DATA_DIR, 1);
    // Tiles 3 and 5 in a range of 3 to 6 leave 4 and 6 as gaps, which the listing must not count.
    writebytes("a.art", artbytes({maketile(3, 4, 6, 0x01000083), maketile(5, 2, 2)}, 3, 6));
    std::string list = run("art list a.art");
    EXPECT_NE(list.find("4x6"), std::string::npos) << list;
    EXPECT_NE(list.find("forward 4 frames, speed 1"), std::string::npos) << list;
    EXPECT_NE(list.find("2 tiles"), std::string::npos) << list;
    EXPECT_EQ(run("art export a.art 3 t.png").substr(0, 2), "0:");
    EXPECT_GT(std::filesystem::file_size("t.png"), 4u * 6 * 4);
    EXPECT_EQ(run("art export a.art 4 t.png").substr(0, 2), "1:"); // a gap
    EXPECT_EQ(run("art list tiles000.art").substr(0, 2), "0:");    // found in stuff.dat
    EXPECT_EQ(run("palette export p.png").substr(0, 2), "0:");
    EXPECT_TRUE(std::filesystem::exists("p.png"));
    std::vector<uint8_t> cut_bytes = artbytes({maketile(0, 8, 8)}, 0, 0);
    // Header 16 bytes, width 2 and height 2 make 20, so the file ends just before the animation
    // word.
    cut_bytes.resize(20);
    writebytes("cut.art", cut_bytes);
    std::string cut = run("art list cut.art");
    EXPECT_EQ(cut.substr(0, 2), "1:");
    EXPECT_NE(cut.find("cut.art"), std::string::npos) << cut;
}

TEST(KoltaVerbs, WavesListedAndExportedByTheGamesNames) {
    ScratchDir scratch;
    setenv("KOLTA_DATA", KOLTA_DATA_DIR, 1);
    std::string list = run("wave list");
    EXPECT_NE(list.find("ouch.wav"), std::string::npos) << list;
    EXPECT_EQ(run("wave export OUCH.WAV o.wav").substr(0, 2), "0:"); // any letter case
    std::ifstream f("o.wav", std::ios::binary);
    char riff[4] = {};
    f.read(riff, 4);
    EXPECT_EQ(std::string(riff, 4), "RIFF");
    EXPECT_EQ(run("wave export nosuch.wav x.wav").substr(0, 2), "1:");
    EXPECT_FALSE(std::filesystem::exists("x.wav"));
    // A bank in the working directory comes before the group file's: a damaged one is reported.
    writebytes("WAVES.KWV", std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0});
    // The first four bytes of that bank read little-endian as 1, the version the message has to
    // quote.
    std::string bad = run("wave list");
    EXPECT_EQ(bad.substr(0, 2), "1:");
    EXPECT_NE(bad.find("version 1"), std::string::npos) << bad;
}

} // namespace
