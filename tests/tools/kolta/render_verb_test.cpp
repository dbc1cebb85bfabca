// `kolta render` end to end: argument checks, and a frame of the generated map written as PNG.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/common/run.h"

namespace {

// Runs the kolta binary as a separate process and judges it by exit code and printed text. Code 2
// is expected for arguments that cannot be used, together with text naming the verb, and code 1
// for a map that cannot be loaded. The refusals need no game data, while the drawing test is
// skipped when stuff.dat is absent.
Ran kolta(const std::string& args) {
    return runcommand(std::string(KOLTA_BIN) + " render " + args);
}

} // namespace

TEST(ClassicRenderVerb, RefusesBadArguments) {
    const char* bad[] = {"",
                         "nukeland.map",
                         "--out x.png",
                         "nukeland.map --out x.png --pos 1,2",
                         "nukeland.map --out x.png --pos 1,2,3,4",
                         "nukeland.map --out x.png --pos 1,,3",
                         "nukeland.map --out x.png --size 0x10",
                         "nukeland.map --out x.png --size 4000x100",
                         "nukeland.map --out x.png --size 640",
                         "nukeland.map --out x.png --angle ten",
                         "nukeland.map --out x.png --horizon 99999999999",
                         "nukeland.map --out x.png --fov 90",
                         "nukeland.map other.map --out x.png"};
    for (const char* args : bad) {
        Ran r = kolta(args);
        EXPECT_EQ(r.code, 2) << args << "\n" << r.out;
        EXPECT_NE(r.out.find("kolta render"), std::string::npos) << args;
    }
}

TEST(ClassicRenderVerb, DrawsTheGeneratedMap) {
    if (!std::filesystem::exists(std::string(KOLTA_DATA_DIR) + "/stuff.dat"))
        GTEST_SKIP() << "no generated data";
    std::string out = testing::TempDir() + "kolta_render_test_" + std::to_string(getpid()) + ".png";
    // A picture left by an earlier run would hide a render that wrote nothing.
    std::filesystem::remove(out);
    Ran r = kolta("nukeland.map --pos 2048,2048,-8192 --angle 0 --horizon 100 --size 320x200 --out " + out);
    ASSERT_EQ(r.code, 0) << r.out;
    std::ifstream f(out, std::ios::binary);
    char sig[8] = {};
    f.read(sig, 8);
    // Byte 0 of the PNG signature is 0x89, so the letters stand in bytes 1 to 3.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    EXPECT_NE(r.out.find("320x200 from (2048, 2048, -8192)"), std::string::npos) << r.out;
    // Has to go before the next run, whose failure is checked by this same path staying absent.
    std::filesystem::remove(out);

    r = kolta("nosuchmap.map --out " + out);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("cannot load map nosuchmap.map"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(out));
}
