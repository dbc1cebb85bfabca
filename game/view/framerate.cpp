// The frame counter a player can turn on ("showfps": frames per second and the mean frame time
// over the last second, at the top right of the screen) and the frame-rate limit ("maxfps",
// 0 for none) that the main loop keeps to.
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "engine/render/render.h"
#include "game/view/view.h"
#include "platform/platform.h"

int32 show_fps;
int32 max_fps;

namespace {

constexpr int RING = 256;
uint32 times[RING]; // msclock of the last frames drawn
int32 timed;        // frames in the ring
int32 newest;
// When the next frame may be drawn under the limit, in microseconds of msclock.
uint64 next_due_us;

int32 validfps(void* v) {
    int32& n = *(int32*)v;
    if (n < 0) n = 0;
    if (n > 1000) n = 1000;
    next_due_us = 0;
    return 0;
}

// Off again: a view smaller than the screen has its border drawn anew over the last counter.
int32 counteronoff(void* v) {
    if (*(int32*)v != 0) *(int32*)v = 1;
    if (show_fps && !*(int32*)v) viewlayout();
    return 0;
}

} // namespace

void frameratenote() {
    newest = (newest + 1) % RING;
    times[newest] = msclock();
    if (timed < RING) timed++;
}

bool framerate(int32* fps, int32* tenths_ms) {
    if (timed < 2) return false;
    // The frames of the last second (at least two).
    const uint32 now = times[newest];
    int32 n = 1;
    while (n < timed && now - times[(newest - n + RING) % RING] <= 1000) n++;
    const uint32 span = now - times[(newest - n + 1 + RING) % RING];
    if (n < 2 || span == 0) return false;
    *fps = (int32)(((int64)(n - 1) * 1000 + span / 2) / span);
    *tenths_ms = (int32)(((int64)span * 10 + (n - 1) / 2) / (n - 1));
    return true;
}

void frameratedraw() {
    frameratenote();
    if (!show_fps) return;
    int32 fps, tenths;
    char text[40];
    if (framerate(&fps, &tenths))
        std::snprintf(text, sizeof text, "%ld fps %ld.%ld ms", (long)fps, (long)(tenths / 10),
                      (long)(tenths % 10));
    else
        std::snprintf(text, sizeof text, "-- fps");
    const int32 scale = hudscale();
    const int32 x = screen_width - 8 * scale * (int32)std::strlen(text) - 4 * scale;
    drawtextscaled(x > 0 ? x : 0, 4 * scale, 31, 0, text, 0, scale);
}

bool framedue() {
    if (max_fps <= 0) return true;
    const uint64 now = (uint64)msclock() * 1000, period = 1000000 / (uint64)max_fps;
    // Behind by more than a frame (a stall, or the limit just set): start counting from now.
    if (next_due_us == 0 || now >= next_due_us + period || next_due_us > now + 2 * period) next_due_us = now;
    if (now < next_due_us) {
        if (next_due_us - now >= 2000) sleepms(1);
        return false;
    }
    next_due_us += period;
    return true;
}

void frameratevariables() {
    OSD_RegisterVariable("showfps", OSD_INTEGER, &show_fps, 0, counteronoff);
    OSD_RegisterVariable("maxfps", OSD_INTEGER, &max_fps, 0, validfps);
}
