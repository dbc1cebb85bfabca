// A stand-in OpenGL driver library: every entry point the program resolves, doing nothing. Built
// once whole and once with one entry point renamed away (KOLTA_STANDIN_DROP names it).
#include "platform/gl.h"

#ifdef KOLTA_STANDIN_DROP
#define glFogi glFogi_left_out
#endif

#define STANDIN(result, name, params)                                                                        \
    extern "C" __attribute__((visibility("default"))) result name params {                                   \
        return static_cast<result>(0);                                                                       \
    }
KOLTA_GL_ENTRIES(STANDIN)
