// The OpenGL function table and its loader: the driver library is opened at run time and every
// entry point is looked up in it by name; a library lacking any of them is not used at all.
#include "platform/gl.h"

#include <string>

#include "platform/platform.h"

GlTable gl;
GlInfo gl_info = {"", "", "", "", 1.0f, 0, 0, 0};

#define KOLTA_GL_NAME(result, name, params) #name,
const char* const gl_entry_names[GL_ENTRY_COUNT] = {KOLTA_GL_ENTRIES(KOLTA_GL_NAME)};
#undef KOLTA_GL_NAME

namespace {

void* library;
std::string library_name;

} // namespace

int glload(const char* driver) {
    if (library) return 0;
    const char* name = driver ? driver : opengl_default_library;
    logprintf("Loading %s\n", name);
    library = libraryopen(name);
    if (!library) return -1;
    library_name = name;
    // Every entry point is looked up, so that each missing one is reported once.
    bool missing = false;
#define KOLTA_GL_RESOLVE(result, entry, params)                                                              \
    if (void* p = librarysymbol(library, #entry)) {                                                          \
        gl.entry = reinterpret_cast<result(KOLTA_GLCALL*) params>(p);                                        \
    } else {                                                                                                 \
        logprintf("Failed to find " #entry " in %s\n", library_name.c_str());                                \
        missing = true;                                                                                      \
    }
    KOLTA_GL_ENTRIES(KOLTA_GL_RESOLVE)
#undef KOLTA_GL_RESOLVE
    if (missing) {
        glunload();
        return 1;
    }
    return 0;
}

int glunload() {
    if (!library) return 0;
    libraryclose(library);
    library = nullptr;
    library_name.clear();
    library_name.shrink_to_fit();
    gl = GlTable{};
    return 0;
}

const char* gllibraryname() {
    return library ? library_name.c_str() : nullptr;
}
