// `kolta render --renderer`: the renderer asked for draws the frame, and it says which one did.
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/common/run.h"

TEST(PolyRenderVerb, RendererChoice) {
    const std::string bin = std::string(KOLTA_BIN) + " render nukeland.map --size 160x100 ";
    for (const char* bad : {"--renderer 3", "--renderer -1", "--renderer two", "--renderer"}) {
        const Ran r = runcommand(bin + bad + " --out x.png");
        EXPECT_EQ(r.code, 2) << bad << "\n" << r.out;
    }
    if (!std::filesystem::exists(std::string(KOLTA_DATA_DIR) + "/stuff.dat"))
        GTEST_SKIP() << "no generated data";
    const std::string out = testing::TempDir() + "kolta_poly_render_" + std::to_string(getpid()) + ".png";
    const char* names[] = {"classic software", "polygonal flat-shaded software",
                           "polygonal textured software"};
    for (int mode = 0; mode < 3; mode++) {
        std::filesystem::remove(out);
        const Ran r = runcommand(bin + "--renderer " + std::to_string(mode) + " --out " + out);
        ASSERT_EQ(r.code, 0) << r.out;
        EXPECT_NE(r.out.find(names[mode]), std::string::npos) << r.out;
        EXPECT_GT(std::filesystem::file_size(out), 100u);
    }
    std::filesystem::remove(out);
}
