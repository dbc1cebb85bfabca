// Console commands that reset or change the video mode.
#include "console/console.h"
#include "game/gamemain.h"
#include "platform/platform.h"

#include <cstdlib>

namespace {

// Asks again for the size, depth and fullscreen value already in use. A failure is only printed:
// the command still returns 0.
int restartvid(const OsdParams*) {
    videoinvalidate();
    if (videomodeset(video_width, video_height, video_bpp, video_fullscreen) < 0)
        osdprint("restartvid: Reset failed...\n");
    return 0;
}

int vidmode(const OsdParams* p) {
    // The values start from the current mode, so whatever the player leaves out stays: "vidmode
    // 32" asks for a new depth only, "vidmode 800 600" for a new size only.
    int32 width = video_width, height = video_height, bpp = video_bpp, fullscreen = video_fullscreen;
    const char* const* a = p->args;
    switch (p->arg_count) {
    case 1: bpp = std::atoi(a[0]); break;
    case 2:
        width = std::atoi(a[0]);
        height = std::atoi(a[1]);
        break;
    case 3:
    case 4:
        width = std::atoi(a[0]);
        height = std::atoi(a[1]);
        bpp = std::atoi(a[2]);
        // Any non-zero number counts as fullscreen.
        if (p->arg_count == 4) fullscreen = std::atoi(a[3]) != 0;
        break;
    // No arguments, or more than four, leave the mode alone and return OSD_USAGE.
    default: return OSD_USAGE;
    }
    if (videomodeset(width, height, bpp, fullscreen) < 0) osdprint("vidmode: Mode change failed!\n");
    // The view layout is rebuilt at the next frame once the view composition exists.
    return 0;
}

} // namespace

void videocommandsregister() {
    OSD_RegisterFunction("restartvid", "restartvid: reinitialise the video mode", restartvid);
    OSD_RegisterFunction(
        "vidmode", "vidmode [xdim ydim] [bpp] [fullscreen]: immediately change the video mode", vidmode);
}
