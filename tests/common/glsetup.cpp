// The environment of the OpenGL tests.
#include "tests/common/glsetup.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define KOLTA_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOLTA_TEST_SANITIZED 1
#endif
#endif

void testglenvironment() {
    setenv("SDL_VIDEODRIVER", std::getenv("DISPLAY") ? "x11" : "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
#ifdef KOLTA_TEST_SANITIZED
    // llvmpipe's code generator registers unwind tables under the unwinder's lock and allocates
    // while it holds it; with the sanitizer's slow unwinding on every allocation that deadlocks.
    // The interpreting rasteriser makes no code.
    setenv("GALLIUM_DRIVER", "softpipe", 0);
#endif
}

void testglkeepdriver() {
#ifdef KOLTA_TEST_SANITIZED
    // The driver keeps allocations to the end of the run. Held loaded, its leaks are known by
    // its name (scripts/lsan.supp) instead of coming from a library unloaded with its display.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libGL")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD);
            return 0;
        },
        nullptr);
#endif
}
