// The texture group's variables and commands and the engine group's "glinfo": what each accepts,
// what it prints, and that a change reaches every cached texture.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "console/console.h"
#include "engine/poly/glsettings.h"
#include "engine/poly/texcache.h"
#include "engine/render/render.h"
#include "platform/platform.h"

namespace {

// Counts only calls that set GL_TEXTURE_MIN_FILTER, so a texture whose filters are applied once
// adds one here, whatever other parameters are set along with it.
int filter_calls;
void KOLTA_GLCALL bindtexture(GLenum, GLuint) {}
void KOLTA_GLCALL parameteri(GLenum, GLenum name, GLint) {
    if (name == GL_TEXTURE_MIN_FILTER) filter_calls++;
}

// Console output goes to a log file that printed() reads back, so a test runs a command line and
// then compares the text. SetUp puts the filter, the anisotropy, the driver information and the
// function table into a known state before each test.
class GlSettings : public ::testing::Test {
  protected:
    std::string log;
    void SetUp() override {
        // SetUp runs before each test, but the static flag lets the two groups register only once
        // per process.
        static bool registered = false;
        if (!registered) {
            texturesettingsregister();
            enginecommandsregister();
            registered = true;
        }
        // The process id keeps test processes that run side by side from writing to the same log.
        log = testing::TempDir() + "kolta_glsettings_" + std::to_string(getpid()) + ".txt";
        ASSERT_EQ(osdlogopen(log.c_str()), 0);
        gltexture_filter = 3;
        gltexture_anisotropy = 1;
        gl_info = {"", "", "", "", 1.0f, 0, 0, 0};
        gl = GlTable{};
        gl.glBindTexture = bindtexture;
        gl.glTexParameteri = parameteri;
        filter_calls = 0;
    }
    void TearDown() override {
        osdlogopen(nullptr);
        std::remove(log.c_str());
        gl = GlTable{};
        gl_info = {"", "", "", "", 1.0f, 0, 0, 0};
        // The glinfo test leaves this at 32, which would carry over into later tests.
        screen_bpp = 0;
    }
    // What the console printed since the last call.
    std::string printed() {
        // The log is closed first so that all its text is in the file before it is read. Opening
        // it again starts it empty, and the exact comparisons in later tests rely on that.
        osdlogopen(nullptr);
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        osdlogopen(log.c_str());
        return text.str();
    }
};

// The cases run in order and share the mode. Numbers are clamped to 0..5 (9 gives 5, -4 gives 0)
// and names match in any case. An unknown name keeps the mode, so "blurry" still reports the 4 set
// by the case before it.
TEST_F(GlSettings, TextureModeTakesNumbersAndNames) {
    const struct {
        const char* line;
        int32 mode;
        const char* says;
    } cases[] = {
        {"gltexturemode gl_linear", 1, "Texture filtering mode changed to GL_LINEAR\n"},
        {"gltexturemode 9", 5, "Texture filtering mode changed to GL_LINEAR_MIPMAP_LINEAR\n"},
        {"gltexturemode -4", 0, "Texture filtering mode changed to GL_NEAREST\n"},
        {"gltexturemode Gl_Nearest_Mipmap_Linear", 4,
         "Texture filtering mode changed to GL_NEAREST_MIPMAP_LINEAR\n"},
        {"gltexturemode blurry", 4, "Texture filtering mode changed to GL_NEAREST_MIPMAP_LINEAR\n"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(osdexecute(c.line), 0);
        EXPECT_EQ(gltexture_filter, c.mode) << c.line;
        EXPECT_NE(printed().find(c.says), std::string::npos) << c.line;
    }
    ASSERT_EQ(osdexecute("gltexturemode"), 0);
    const std::string list = printed();
    EXPECT_NE(list.find("Current texturing mode is GL_NEAREST_MIPMAP_LINEAR\n  Vaild modes are:\n"
                        "     0 - GL_NEAREST\n     1 - GL_LINEAR\n"),
              std::string::npos)
        << list;
    EXPECT_NE(list.find("     5 - GL_LINEAR_MIPMAP_LINEAR\n"), std::string::npos);
}

TEST_F(GlSettings, AChangedModeOrAnisotropyReachesTheCachedTextures) {
    // A zeroed entry linked straight into a bucket serves as the whole cache: one texture, so each
    // pass over the cache adds exactly one to filter_calls.
    TextureEntry e{};
    e.gl_name = 5;
    texture_buckets[3] = &e;
    ASSERT_EQ(osdexecute("gltexturemode 1"), 0);
    EXPECT_EQ(filter_calls, 1);
    // GL_LINEAR is mode 1 by name, which the line before has already set.
    ASSERT_EQ(osdexecute("gltexturemode GL_LINEAR"), 0);
    EXPECT_EQ(filter_calls, 1) << "the same mode again is not applied";
    // SetUp leaves the maximum at 1, so it is raised to give 4 room to be accepted. The filters
    // are applied again together with the anisotropy, which takes the count from 1 to 2.
    gl_info.max_anisotropy = 8.0f;
    gl.glTexParameterf = [](GLenum, GLenum, GLfloat) {};
    ASSERT_EQ(osdexecute("gltextureanisotropy 4"), 0);
    EXPECT_EQ(gltexture_anisotropy, 4);
    EXPECT_EQ(filter_calls, 2);
    EXPECT_NE(printed().find("Texture anisotropy changed to 4\n"), std::string::npos);
    // Out of range means the maximum.
    ASSERT_EQ(osdexecute("gltextureanisotropy 9"), 0);
    EXPECT_EQ(gltexture_anisotropy, 8);
    EXPECT_NE(printed().find("Texture anisotropy changed to 8\n"), std::string::npos);
    ASSERT_EQ(osdexecute("gltextureanisotropy"), 0);
    EXPECT_NE(printed().find("Current texture anisotropy is 8\n  Maximum is 8\n"), std::string::npos);
    // The entry lives on this test's stack, so the bucket must let go of it before the test
    // returns.
    texture_buckets[3] = nullptr;
}

// A switch turns any value but zero into 1 (5, 7 and 2 all do), while the size limit keeps even -3
// as given.
TEST_F(GlSettings, SwitchesStoreOneAndTheSizeLimitAnyValue) {
    ASSERT_EQ(osdexecute("glredbluemode 5"), 0);
    EXPECT_EQ(glredbluemode, 1);
    ASSERT_EQ(osdexecute("glredbluemode 0"), 0);
    EXPECT_EQ(glredbluemode, 0);
    ASSERT_EQ(osdexecute("usegoodalpha 7"), 0);
    EXPECT_EQ(usegoodalpha, 1);
    ASSERT_EQ(osdexecute("glusetexcompr 0"), 0);
    EXPECT_EQ(glusetexcompr, 0);
    ASSERT_EQ(osdexecute("gltexturemaxsize -3"), 0);
    EXPECT_EQ(gltexturemaxsize, -3);
    ASSERT_EQ(osdexecute("usehightile 2"), 0);
    EXPECT_EQ(usehightile, 1);
    ASSERT_EQ(osdexecute("usemodels 0"), 0);
    EXPECT_EQ(usemodels, 0);
    // SetUp does not touch these variables, so the test writes them back itself.
    usegoodalpha = 0, glusetexcompr = 1, gltexturemaxsize = 0, usemodels = 1;
}

TEST_F(GlSettings, GlinfoNeedsAnOpenGlModeAndListsTwoExtensionsALine) {
    screen_bpp = 8;
    ASSERT_EQ(osdexecute("glinfo"), 0);
    EXPECT_EQ(printed(), "glinfo: Not in OpenGL mode.\n");
    screen_bpp = 32;
    // Of the three flags at the end only the middle one is 0, and it shows as the BGRA line. Five
    // names make two full lines and a last one with a single name, which keeps the blank that
    // closes the list.
    gl_info = {"Maker", "Drawer", "4.5 (Compatibility)", "GL_A GL_B GL_C GL_D GL_E ", 1.0f, 1, 0, 1};
    ASSERT_EQ(osdexecute("glinfo"), 0);
    EXPECT_EQ(printed(), "OpenGL Information:\n"
                         " Version:  4.5 (Compatibility)\n"
                         " Vendor:   Maker\n"
                         " Renderer: Drawer\n"
                         " Maximum anisotropy:  1.0 (no anisotropic filtering)\n"
                         " BGRA textures:       not supported\n"
                         " Texure compression:  supported\n"
                         " Clamp-to-edge:       supported\n"
                         " Extensions:\n"
                         "   GL_A GL_B\n"
                         "   GL_C GL_D\n"
                         "   GL_E \n");
    // A list without the closing blank keeps its last name.
    std::vector<std::string> lines;
    // A lambda without captures can reach a static pointer but not the local vector.
    static std::vector<std::string>* sink;
    sink = &lines;
    glextensionlines("GL_A GL_B GL_C GL_D", [](const char* l) { sink->push_back(l); });
    EXPECT_EQ(lines, (std::vector<std::string>{"GL_A GL_B", "GL_C GL_D"}));
    lines.clear();
    glextensionlines("GL_A GL_B GL_C", [](const char* l) { sink->push_back(l); });
    EXPECT_EQ(lines, (std::vector<std::string>{"GL_A GL_B", "GL_C"}));
}

TEST_F(GlSettings, BuildInfoNamesTheCompiler) {
    ASSERT_EQ(osdexecute("dumpbuildinfo"), 0);
    const std::string text = printed();
    // rfind from position 0 matches only at the start of the text, so this checks the opening and
    // leaves the remaining flags free to vary between builds.
    EXPECT_EQ(text.rfind("Kolta engine compilation:\n  CFLAGS: -std=c++20", 0), 0u) << text;
    EXPECT_NE(text.find("\n  Host: unknown\n  Compiler: "), std::string::npos);
    EXPECT_EQ(text.find("Compiler: unknown"), std::string::npos);
}

} // namespace

namespace {

TEST_F(GlSettings, BothGroupsAreListedAndExplained) {
    ASSERT_EQ(osdexecute("listsymbols"), 0);
    const std::string list = printed();
    const char* const functions[] = {"gltexturemode", "gltextureanisotropy", "setrendermode", "dumpbuildinfo",
                                     "glinfo"};
    const char* const variables[] = {"glusetexcompr",       "glredbluemode", "gltexturemaxsize",
                                     "usegoodalpha",        "usemodels",     "usehightile",
                                     "screencaptureformat", "novoxmips",     "usevoxels"};
    // The variables heading divides the list: functions must stand before it and variables after
    // it.
    const size_t split = list.find("\n  Variables:\n");
    ASSERT_NE(split, std::string::npos) << list;
    for (const char* f : functions) {
        const size_t at = list.find(std::string("\n") + f + "\n");
        // A name that is not found gives npos, the largest size_t, so this one comparison also
        // fails for a missing function.
        EXPECT_LT(at, split) << f;
        ASSERT_EQ(osdexecute((std::string("help ") + f).c_str()), 0);
        // Help for a function starts with its name, whereas a variable gets one fixed sentence,
        // compared whole below. Each printed() call also empties the log for the next name.
        EXPECT_EQ(printed().rfind(f, 0), 0u) << f;
    }
    for (const char* v : variables) {
        // The search starts at the heading, so a name listed among the functions would not count.
        const size_t at = list.find(std::string("\n") + v + "\n", split);
        EXPECT_NE(at, std::string::npos) << v;
        ASSERT_EQ(osdexecute((std::string("help ") + v).c_str()), 0);
        EXPECT_EQ(printed(), std::string("\"") + v + "\" is an integer variable\n");
    }
}

} // namespace
