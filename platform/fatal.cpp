// The end of the program on a fatal error, or the hook that tests trap it with.
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

void (*fatal_hook)(const char* message);

void fatalerror(const char* message) {
    if (fatal_hook) {
        fatal_hook(message);
        return;
    }
    std::fputs(message, stdout);
    std::fflush(stdout);
    std::exit(0);
}
