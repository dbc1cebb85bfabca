// The OpenGL function table and its loader: the driver library is opened at run time and every
// entry point is looked up in it by name; a library lacking any of them is not used at all.
#include "platform/gl.h"

#include <cstring>
#include <string>

#include "platform/platform.h"

// glload opens a driver library and fills this table from it, and glunload closes the library and
// empties the table. Once the table is filled and a context is current, glcontextstart sets the
// first state through it and records the driver's strings and capabilities in gl_info, which
// glcontextforget resets.
GlTable gl;
GlInfo gl_info = {"", "", "", "", 1.0f, 0, 0, 0};

// Names and table fields expand from the same entry list, so their order always agrees.
#define KOLTA_GL_NAME(result, name, params) #name,
const char* const gl_entry_names[GL_ENTRY_COUNT] = {KOLTA_GL_ENTRIES(KOLTA_GL_NAME)};
#undef KOLTA_GL_NAME

namespace {

void* library;
// A copy, so the caller's string need not outlive glload.
std::string library_name;

// glGetString returns null on an error; an empty string spares readers the check.
const char* text(const GLubyte* s) {
    return s ? (const char*)s : "";
}

} // namespace

int glload(const char* driver) {
    // Asking for a different driver while one is loaded keeps the first and still reports success.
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
        // Wipes the entries already resolved, so no half-filled table remains.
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
    // The pointers lead into the library just closed.
    gl = GlTable{};
    return 0;
}

const char* gllibraryname() {
    return library ? library_name.c_str() : nullptr;
}

// Looking for GL_EXT_bgra in "GL_EXT_bgra8 GL_EXT_bgra", the first hit is followed by '8' and is
// skipped; the second ends the list and counts.
int glhasextension(const char* list, const char* name) {
    const size_t n = strlen(name);
    for (const char* p = list; p && (p = strstr(p, name)); p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0)) return 1;
    return 0;
}

void glcontextstart() {
    gl.glEnable(GL_TEXTURE_2D);
    gl.glShadeModel(GL_SMOOTH);
    gl.glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    gl.glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    gl.glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    gl.glDisable(GL_DITHER);
    gl_info.vendor = text(gl.glGetString(GL_VENDOR));
    gl_info.renderer = text(gl.glGetString(GL_RENDERER));
    gl_info.version = text(gl.glGetString(GL_VERSION));
    gl_info.extensions = text(gl.glGetString(GL_EXTENSIONS));
    // Stays 1 unless the extension below supplies a larger limit.
    gl_info.max_anisotropy = 1.0f;
    if (glhasextension(gl_info.extensions, "GL_EXT_texture_filter_anisotropic"))
        gl.glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &gl_info.max_anisotropy);
    gl_info.clamp_to_edge = glhasextension(gl_info.extensions, "GL_EXT_texture_edge_clamp") ||
                            glhasextension(gl_info.extensions, "GL_SGIS_texture_edge_clamp");
    gl_info.bgra = glhasextension(gl_info.extensions, "GL_EXT_bgra");
    gl_info.texture_compress = glhasextension(gl_info.extensions, "GL_ARB_texture_compression");
    // This hint target exists only with the extension; without it the call would raise an OpenGL
    // error.
    if (gl_info.texture_compress) gl.glHint(GL_TEXTURE_COMPRESSION_HINT, GL_NICEST);
}

// The strings belong to the driver, so the pointers are dropped along with the context.
void glcontextforget() {
    gl_info = {"", "", "", "", 1.0f, 0, 0, 0};
}
