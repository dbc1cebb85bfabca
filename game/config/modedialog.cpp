// The video-mode dialog's reactions: placed over the area beside the start-up window's picture
// with its buttons kept at the corner, the check box from the full-screen flag, the list of the
// modes of that kind with the current one selected; a toggle refills the list, a choice sets the
// 3D size and depth, Continue closes it and Exit asks to quit.
#include "game/config/modedialog.h"

#include "game/config/config.h"
#include "platform/platform.h"
#include "platform/startwindow.h"

#include <cstdio>
#include <initializer_list>

namespace {

bool window_gone;

void fill(int fullscreen) {
    dialoglistclear(DIALOG_MODELIST);
    for (int i = 0; i < num_video_modes; i++) {
        const VideoMode& m = video_modes[i];
        if (m.fullscreen != fullscreen) continue;
        char text[32];
        std::snprintf(text, sizeof text, "%dx%d %dbpp", m.width, m.height, m.bpp);
        int item = dialoglistadd(DIALOG_MODELIST, text, i);
        if (item >= 0 && dialoglistselection(DIALOG_MODELIST) < 0 && m.width == config_xdim3d &&
            m.height == config_ydim3d && m.bpp == config_bpp)
            dialoglistselect(DIALOG_MODELIST, item);
    }
}

void react(int control, int notification) {
    if (control == DIALOG_FULLSCREEN && notification == DIALOG_CLICKED) {
        config_fullscreen = dialogcheckget(DIALOG_FULLSCREEN);
        fill(config_fullscreen);
    } else if (control == DIALOG_MODELIST && notification == DIALOG_SELCHANGE) {
        int item = dialoglistselection(DIALOG_MODELIST);
        int mode = item < 0 ? -1 : dialoglistdata(DIALOG_MODELIST, item);
        if (mode < 0 || mode >= num_video_modes) return;
        config_xdim3d = video_modes[mode].width;
        config_ydim3d = video_modes[mode].height;
        config_bpp = video_modes[mode].bpp;
    } else if (control == DIALOG_CONTINUE && notification == DIALOG_CLICKED) {
        dialogdestroy();
    } else if (control == DIALOG_EXIT && notification == DIALOG_CLICKED) {
        quit_requested = 1;
        dialogdestroy();
    }
}

void place(const StartupArea& area) {
    int32 x, y, w, h;
    dialogrect(0, &x, &y, &w, &h);
    const int32 dx = area.width - w, dy = area.height - h;
    dialogmove(0, area.x, area.y, area.width, area.height);
    for (int button : {DIALOG_CONTINUE, DIALOG_EXIT}) {
        int32 bx, by, bw, bh;
        if (dialogrect(button, &bx, &by, &bw, &bh) == 0) dialogmove(button, bx + dx, by + dy, bw, bh);
    }
}

void gone() {
    window_gone = true;
}

} // namespace

int modedialog(int force) {
    if (!force && !startupctrlheld()) return 0;
    StartupArea area;
    window_gone = false;
    if (startupwindowquery(&area, gone) != 0) return 0;
    if (dialogcreate(DIALOG_VIDEOMODE, react) != 0) return quit_requested != 0;
    place(area);
    dialogcheckset(DIALOG_FULLSCREEN, config_fullscreen);
    fill(config_fullscreen);
    dialogshow();
    dialogfocus(DIALOG_CONTINUE);

    startupwindowenablelog(0);
    while (!window_gone && dialogexists() && !quit_requested) {
        pumpevents();
        if (window_gone || !dialogexists() || quit_requested) break;
        sleepms(10);
    }
    dialogdestroy();
    startupwindowenablelog(1);
    return quit_requested != 0;
}
