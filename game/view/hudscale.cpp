// The scale of the 2D layer: the status bar, the messages and the console are laid out for
// 320 x 200 and drawn at a whole factor, the largest whose 320 x 200 fits the screen, or a
// smaller one that "hudscale" asks for.
#include <algorithm>

#include "console/console.h"
#include "engine/render/render.h"
#include "game/view/view.h"

int32 hud_scale_setting;

namespace {

int consolescale(int width, int height) {
    return hudscalefor(width, height);
}

// 0 (the largest that fits) or a factor; read as signed so that a negative value means 0.
int validatescale(void* value) {
    int32* v = (int32*)value;
    *v = std::clamp<int32>(*v, 0, HUD_SCALE_LIMIT);
    return 0;
}

} // namespace

int32 hudscalefor(int32 width, int32 height) {
    const int32 fit = std::clamp<int32>(std::min(width / 320, height / 200), 1, HUD_SCALE_LIMIT);
    return hud_scale_setting > 0 ? std::min(hud_scale_setting, fit) : fit;
}

void hudscaleinstall() {
    OSD_RegisterVariable("hudscale", OSD_INTEGER, &hud_scale_setting, 1, validatescale);
    osd_scale_hook = consolescale;
}

void hudscalefollow() {
    if (mode_ready != MODE_READY) return;
    const int32 s = hudscalefor(screen_width, screen_height);
    // The console follows the factor too once it asks us for it.
    if (osd_scale_hook == consolescale && osdscale() != s) osdresize(screen_width, screen_height);
    if (s != hudscale()) viewlayout();
}
