// Console commands that reset or change the video mode.
#include "console/console.h"
#include "engine/render/render.h"
#include "game/start/gamemain.h"
#include "game/view/view.h"
#include "platform/platform.h"

#include <cstdlib>

namespace {

int restartvid(const OsdParams*) {
    const bool ready = mode_ready == MODE_READY;
    const int32 width = ready ? screen_width : video_width, height = ready ? screen_height : video_height;
    const int32 bpp = ready ? screen_bpp : video_bpp,
                fullscreen = ready ? screen_fullscreen : video_fullscreen;
    videoinvalidate();
    // Through the renderer like any mode change: the new mode starts cleared, so the next frame
    // draws the border and the status bar again.
    if (changevideomode(fullscreen, width, height, bpp) < 0) osdprint("restartvid: Reset failed...\n");
    game_view_width = 1 << 30;
    return 0;
}

int vidmode(const OsdParams* p) {
    // The renderer's mode once it has one, else what the platform was last set to.
    const bool ready = mode_ready == MODE_READY;
    int32 width = ready ? screen_width : video_width, height = ready ? screen_height : video_height;
    int32 bpp = ready ? screen_bpp : video_bpp, fullscreen = ready ? screen_fullscreen : video_fullscreen;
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
        if (p->arg_count == 4) fullscreen = std::atoi(a[3]) != 0;
        break;
    default: return OSD_USAGE;
    }
    // Through the renderer, so that the screen size, the row tables and the view window follow.
    if (changevideomode(fullscreen, width, height, bpp) < 0) osdprint("vidmode: Mode change failed!\n");
    // Wider than any screen: the next frame lays the view and the status bar out again.
    game_view_width = 1 << 30;
    return 0;
}

} // namespace

void videocommandsregister() {
    OSD_RegisterFunction("restartvid", "restartvid: reinitialise the video mode", restartvid);
    OSD_RegisterFunction(
        "vidmode", "vidmode [xdim ydim] [bpp] [fullscreen]: immediately change the video mode", vidmode);
}
