// The dynamic loader of Windows, and the name its OpenGL driver library goes by.
#include "platform/platform.h"

#include <windows.h>

const char* const opengl_default_library = "OPENGL32.DLL";

void* libraryopen(const char* name) {
    return name && *name ? (void*)LoadLibraryA(name) : nullptr;
}

void* librarysymbol(void* library, const char* name) {
    return library && name ? (void*)GetProcAddress((HMODULE)library, name) : nullptr;
}

void libraryclose(void* library) {
    if (library) FreeLibrary((HMODULE)library);
}
