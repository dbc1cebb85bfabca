// The OpenGL loader: a library is opened once and every entry point is taken from it or none
// is; what it prints on the way; how an extension is found in the list a context gives.
#include <dlfcn.h>

#include "platform/gl.h"
#include "tests/platform/fixture.h"

namespace {

bool tableempty() {
    const void* const* p = reinterpret_cast<const void* const*>(&gl);
    for (int i = 0; i < GL_ENTRY_COUNT; i++)
        if (p[i]) return false;
    return true;
}

bool tablefull() {
    const void* const* p = reinterpret_cast<const void* const*>(&gl);
    for (int i = 0; i < GL_ENTRY_COUNT; i++)
        if (!p[i]) return false;
    return true;
}

class GlLoad : public Headless {
    void TearDown() override {
        glunload();
        Headless::TearDown();
    }
};

} // namespace

TEST_F(GlLoad, TheTableHoldsEveryEntryPointInOrder) {
    static_assert(sizeof(GlTable) == GL_ENTRY_COUNT * sizeof(void*));
    EXPECT_EQ(GL_ENTRY_COUNT, 50);
    EXPECT_STREQ(gl_entry_names[0], "glClearColor");
    EXPECT_STREQ(gl_entry_names[GL_ENTRY_COUNT - 1], "glFogfv");
}

TEST_F(GlLoad, AMissingLibraryFailsWithOnlyTheLoadingLine) {
    EXPECT_EQ(glload("/nonexistent/libnothing.so"), -1);
    ASSERT_EQ(headlesslogcount(), 1);
    EXPECT_STREQ(headlesslogline(0), "Loading /nonexistent/libnothing.so");
    EXPECT_TRUE(tableempty());
    EXPECT_EQ(gllibraryname(), nullptr);
}

TEST_F(GlLoad, OneMissingEntryPointLeavesNothingLoaded) {
    EXPECT_EQ(glload(KOLTA_GL_STANDIN_SHORT), 1);
    ASSERT_EQ(headlesslogcount(), 2);
    EXPECT_EQ(std::string(headlesslogline(0)), std::string("Loading ") + KOLTA_GL_STANDIN_SHORT);
    EXPECT_EQ(std::string(headlesslogline(1)),
              std::string("Failed to find glFogi in ") + KOLTA_GL_STANDIN_SHORT);
    EXPECT_TRUE(tableempty());
    EXPECT_EQ(gllibraryname(), nullptr);
    // The library was let go: a whole one loads afterwards.
    EXPECT_EQ(glload(KOLTA_GL_STANDIN_FULL), 0);
    EXPECT_TRUE(tablefull());
}

TEST_F(GlLoad, EveryPointerComesFromTheLibraryItselfAndALoadedLibraryStays) {
    ASSERT_EQ(glload(KOLTA_GL_STANDIN_FULL), 0);
    EXPECT_STREQ(gllibraryname(), KOLTA_GL_STANDIN_FULL);
    void* own = dlopen(KOLTA_GL_STANDIN_FULL, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(own, nullptr);
    const void* const* p = reinterpret_cast<const void* const*>(&gl);
    for (int i = 0; i < GL_ENTRY_COUNT; i++)
        EXPECT_EQ(p[i], dlsym(own, gl_entry_names[i])) << gl_entry_names[i];
    dlclose(own);
    // A second load, even of another name, changes nothing and says nothing.
    headlesslogclear();
    EXPECT_EQ(glload(KOLTA_GL_STANDIN_SHORT), 0);
    EXPECT_EQ(headlesslogcount(), 0);
    EXPECT_STREQ(gllibraryname(), KOLTA_GL_STANDIN_FULL);
    EXPECT_EQ(glunload(), 0);
    EXPECT_TRUE(tableempty());
    EXPECT_EQ(gllibraryname(), nullptr);
    EXPECT_EQ(glunload(), 0);
}

TEST_F(GlLoad, TheSystemDriverLoadsUnderItsDefaultName) {
    const int r = glload(nullptr);
    ASSERT_GE(headlesslogcount(), 1);
    EXPECT_STREQ(headlesslogline(0), "Loading libGL.so.1");
    if (r == -1 && !getenv("KOLTA_REQUIRE_GL")) GTEST_SKIP() << "no OpenGL library on this machine";
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(tablefull());
}

TEST_F(GlLoad, TheInMemoryFormLoadsNoDriver) {
    // The fixture started the in-memory platform, which makes no contexts.
    EXPECT_EQ(gllibraryname(), nullptr);
    EXPECT_TRUE(tableempty());
}

TEST(GlExtensions, OnlyAWholeNameOfTheListCounts) {
    const struct {
        const char* list;
        int want;
    } cases[] = {
        {"GL_EXT_bgra", 1},
        {"GL_A GL_EXT_bgra GL_B", 1},
        {"GL_A GL_EXT_bgra", 1},
        {"GL_EXT_bgra_extra GL_EXT_bgr", 0}, // a longer name and a shorter one
        {"XGL_EXT_bgra", 0},
        {"GL_EXT_bgra2 GL_EXT_bgra", 1}, // found past a false start
        {"", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(glhasextension(c.list, "GL_EXT_bgra"), c.want) << (c.list ? c.list : "(null)");
}
