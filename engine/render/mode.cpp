// The video mode change, drawing into a caller's buffer, and the clears: the shared part of each,
// with the renderers told of the new mode before anything is drawn in it.
#include "engine/render/table.h"
#include "engine/world/hooks.h"
#include "platform/platform.h"

int changevideomode(int32 fullscreen, int32 width, int32 height, int32 bpp) {
    if (mode_ready == MODE_READY && !videoinvalidatepending() && fullscreen == screen_fullscreen &&
        width == screen_width && height == screen_height && bpp == screen_bpp)
        return 0;
    const bool wasdeep = deepvideomode(), wasready = mode_ready == MODE_READY;
    const int32 old_fullscreen = screen_fullscreen, old_width = screen_width, old_height = screen_height,
                old_bpp = screen_bpp;
    if (videomodeset(width, height, bpp, fullscreen) != 0) return -1;
    if (bpp > 8)
        rendermode = RENDER_POLYGL;
    else if (bpp == 8 && wasdeep)
        rendermode = RENDER_CLASSIC;
    // The platform may round the size; the mode it chose is what we draw into.
    screen_width = video_width > 0 ? video_width : width;
    screen_height = video_height > 0 ? video_height : height;
    screen_bpp = bpp;
    screen_fullscreen = (uint8)(fullscreen != 0);
    if (renderersreset() != 0) {
        // A renderer that cannot draw the new mode (no OpenGL context for a deep one) leaves the
        // game in the mode it had, rather than in one nothing draws.
        mode_ready = 0;
        if (wasready && !(old_width == screen_width && old_height == screen_height && old_bpp == screen_bpp &&
                          old_fullscreen == screen_fullscreen))
            changevideomode(old_fullscreen, old_width, old_height, old_bpp);
        return -1;
    }
    mode_ready = MODE_READY;
    setviewport(0, 0, screen_width - 1, screen_height - 1);
    fillscreen(0);
    applybrightness(brightness, nullptr, PALETTE_ALL);
    return 0;
}

void viewsetbuffer(uint8* base, int32 width, int32 height, int32 pitch) {
    screen_width = width;
    screen_height = height;
    screen_bpp = 8;
    offscreen_rendering = 1;
    frame_base = base;
    bytes_per_line = pitch;
    for (int32 i = 0; i <= height && i < ROW_OFFSET_LIMIT; i++) row_offset[i] = i * pitch;
    renderersreset();
    mode_ready = MODE_READY;
    setviewport(0, 0, width - 1, height - 1);
}

void fillviewwindow(int32 colour) {
    if (mode_ready != MODE_READY) return;
    if (auto f = renderslot(&Renderer::clear))
        f(colour, 0);
    else
        periodiccall();
}

void fillscreen(int32 colour) {
    if (mode_ready != MODE_READY && !frame_base) {
        periodiccall();
        return;
    }
    if (auto f = renderslot(&Renderer::clear))
        f(colour, 1);
    else
        periodiccall();
}
