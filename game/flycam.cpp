// Flying through the loaded map in the settings' video mode: W/S or the forward and backward
// keys move, A/D or the strafe keys step aside, the turn keys and the mouse (when the settings
// enable it) turn, the mouse and Page Up/Page Down look up and down, Space climbs, C sinks, the
// run key or right Shift goes faster, Home levels the view, Escape ends. No collisions: the
// camera passes through walls and keeps the last sector it was found in.
#include "game/flycam.h"
#include "game/config.h"

#include "engine/classic/scene.h"
#include "engine/classic/sprites.h"
#include "engine/classic/view.h"
#include "engine/geometry/geometry.h"
#include "engine/world/tables.h"
#include "platform/platform.h"

namespace {

constexpr int KEY_ESCAPE = 0x01, KEY_W = 0x11, KEY_A = 0x1E, KEY_S = 0x1F, KEY_D = 0x20, KEY_C = 0x2E;
constexpr int KEY_SPACE = 0x39, KEY_RSHIFT = 0x36;
constexpr int KEY_PGUP = 0xC9, KEY_PGDN = 0xD1, KEY_HOME = 0xC7;

// The bound keys as the settings have them.
bool held(int binding) {
    return key_down[key_bindings[binding]] != 0;
}

} // namespace

int flycamrun(int32 x, int32 y, int32 z, int16 angle16, int16 sector) {
    // The classic renderer draws 8-bit modes only, whatever depth the settings ask for.
    if (changevideomode(config_fullscreen, config_xdim3d, config_ydim3d, 8) < 0 &&
        changevideomode(0, 640, 480, 8) < 0)
        return -1;
    applybrightness(config_brightness, base_palette, 0);
    int32 angle = angle16, pitch = 100;
    uint32 last = msclock();
    int32 mx, my, mb;
    mousereadstate(&mx, &my, &mb);
    for (;;) {
        pumpevents();
        if (quit_requested || key_down[KEY_ESCAPE]) break;
        uint32 now = msclock();
        int32 dt = (int32)(now - last);
        last = now;
        if (dt > 100) dt = 100;
        if (dt < 0) dt = 0;

        mousereadstate(&mx, &my, &mb);
        const bool fast = held(KEY_RUN) || key_down[KEY_RSHIFT];
        const int32 speed = (fast ? 8192 : 3072) * dt / 1000; // world units this frame
        const int32 turn = 1024 * dt / 1000;
        angle += mx;
        pitch -= my;
        if (held(KEY_TURNLEFT)) angle -= turn;
        if (held(KEY_TURNRIGHT)) angle += turn;
        if (key_down[KEY_PGUP]) pitch += 300 * dt / 1000;
        if (key_down[KEY_PGDN]) pitch -= 300 * dt / 1000;
        if (key_down[KEY_HOME]) pitch = 100;
        pitch = pitch < -300 ? -300 : pitch > 500 ? 500 : pitch;
        angle &= 2047;

        int32 fwd = (key_down[KEY_W] || held(KEY_FORWARD)) - (key_down[KEY_S] || held(KEY_BACKWARD));
        int32 side = (key_down[KEY_D] || held(KEY_STRAFERIGHT)) - (key_down[KEY_A] || held(KEY_STRAFELEFT));
        const int32 c = sine_table[(angle + 512) & 2047], s = sine_table[angle];
        x += (int32)(((int64)fwd * c - (int64)side * s) * speed >> 14);
        y += (int32)(((int64)fwd * s + (int64)side * c) * speed >> 14);
        z += (key_down[KEY_C] - key_down[KEY_SPACE]) * speed * 16;
        int16 found = sector;
        findsector(x, y, &found);
        if (found >= 0) sector = found;

        fillviewwindow(0);
        renderscene(x, y, z, angle, pitch, sector);
        rendermasks();
        presentframe();
    }
    mousesetgrab(0);
    return 0;
}
