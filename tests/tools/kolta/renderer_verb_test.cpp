// `kolta render --renderer`: the renderer asked for draws the frame, and it says which one did.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/common/glsetup.h"
#include "tests/common/run.h"

TEST(PolyRenderVerb, RendererChoice) {
    const std::string bin = std::string(KOLTA_BIN) + " render nukeland.map --size 160x100 ";
    for (const char* bad : {"--renderer 4", "--renderer -1", "--renderer two", "--renderer"}) {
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

// `kolta render --renderer 3` draws the frame through OpenGL in a window of SDL's offscreen
// driver, no display needed; it shows what the textured software frame shows.
TEST(PolyRenderVerb, OpenGLOffscreen) {
    if (!std::filesystem::exists(std::string(KOLTA_DATA_DIR) + "/stuff.dat"))
        GTEST_SKIP() << "no generated data";
    testglenvironment();
    const std::string dir = testing::TempDir() + "kolta_gl_render_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    // The driver keeps allocations to the end (a sanitizer build would report them as leaks).
    const std::string env =
        "SDL_VIDEODRIVER=offscreen KOLTA_NOFOG=1 ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 ";
    const std::string bin = std::string(KOLTA_BIN) + " render nukeland.map --size 320x200 ";
    const Ran gl = runcommand(env + bin + "--renderer 3 --out " + dir + "/gl.png");
    if (gl.code != 0 && gl.out.find("no 320x200 OpenGL mode") != std::string::npos &&
        !getenv("KOLTA_REQUIRE_GL")) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "no OpenGL through SDL's offscreen driver here";
    }
    ASSERT_EQ(gl.code, 0) << gl.out;
    EXPECT_NE(gl.out.find("polygonal OpenGL"), std::string::npos) << gl.out;
    ASSERT_EQ(runcommand(bin + "--renderer 2 --out " + dir + "/sw.png").code, 0);
    // ImageMagick's count of the pixels differing by more than a quarter of the range.
    const Ran cmp =
        runcommand("compare -metric AE -fuzz 25% " + dir + "/gl.png " + dir + "/sw.png null: 2>&1");
    std::filesystem::remove_all(dir);
    const double differing = std::atof(cmp.out.c_str());
    std::printf("%.0f of 64000 pixels differ by more than a quarter\n", differing);
    EXPECT_LT(differing, 64000 * 0.05);
}
