// The render-mode switch: setrendermode and getrendermode, and the console command that calls
// them and says which method is now in use.
#include "engine/poly/settings.h"

#include <cstdlib>

#include "console/console.h"
#include "engine/render/render.h"

namespace {

const char* const mode_names[RENDER_MODE_LIMIT] = {"classic software", "polygonal flat-shaded software",
                                                   "polygonal textured software", "polygonal OpenGL"};

int setrendermodecommand(const OsdParams* p) {
    if (p->arg_count != 1) return OSD_USAGE;
    char* end = nullptr;
    const long v = std::strtol(p->args[0], &end, 10);
    if (end == p->args[0] || *end || v < 0 || v > 3) return OSD_USAGE;
    setrendermode((int32)v);
    osdprint("Rendering method changed to %s\n", rendermodename(rendermode));
    return 0;
}

} // namespace

int setrendermode(int32 value) {
    int32 mode = value < RENDER_CLASSIC        ? RENDER_CLASSIC
                 : value > RENDER_POLYTEXTURED ? RENDER_POLYTEXTURED
                                               : value;
    // The software forms are this library's own (the settings are read before the engine starts
    // and registers them); the OpenGL one is taken only when something serves it.
    if (deepvideomode()) mode = RENDER_POLYGL;
    if (mode != RENDER_POLYGL || renderavailable(mode)) rendermode = mode;
    return 0;
}

int32 getrendermode() {
    return rendermode;
}

const char* rendermodename(int32 mode) {
    return mode >= 0 && mode < RENDER_MODE_LIMIT ? mode_names[mode] : "unknown";
}

void rendercommandsregister() {
    OSD_RegisterFunction("setrendermode",
                         "setrendermode <number>: sets the engine's rendering mode.\n"
                         "Mode numbers are:\n"
                         "   0 - Classic Kolta software\n"
                         "   1 - Polygonal flat-shaded software\n"
                         "   2 - Polygonal textured software\n"
                         "   3 - Polygonal OpenGL\n",
                         setrendermodecommand);
}
