// The platform started on the X display for the OpenGL benchmarks.
#include "bench/poly/glstart.h"

#include <cstdlib>

#include "engine/render/render.h"
#include "engine/start/engine.h"
#include "platform/platform.h"

bool glstarted() {
    static const bool ok = [] {
        if (!std::getenv("DISPLAY")) return false;
        setenv("SDL_VIDEODRIVER", "x11", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        renderersregister();
        platformstart();
        renderstart();
        return true;
    }();
    return ok;
}
