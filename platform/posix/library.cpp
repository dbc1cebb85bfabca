// The dynamic loader of a POSIX system, and the name its OpenGL driver library goes by.
#include "platform/platform.h"

#include <dlfcn.h>

const char* const opengl_default_library = "libGL.so.1";

void* libraryopen(const char* name) {
    return name && *name ? dlopen(name, RTLD_NOW | RTLD_LOCAL) : nullptr;
}

void* librarysymbol(void* library, const char* name) {
    return library && name ? dlsym(library, name) : nullptr;
}

void libraryclose(void* library) {
    if (library) dlclose(library);
}
