// Flying through the loaded map: W/S or Up/Down move, A/D or ','/'.' step aside, Left/Right and
// the mouse turn, the mouse and Page Up/Page Down look up and down, Space climbs, C sinks, Shift
// goes faster, Home levels the view, Escape ends. No collisions: the camera passes through
// walls and keeps the last sector it was found in.
#include "game/flycam.h"

#include "engine/classic/scene.h"
#include "engine/classic/view.h"
#include "engine/geometry/geometry.h"
#include "engine/world/tables.h"
#include "platform/platform.h"

namespace {

constexpr int KEY_ESCAPE = 0x01, KEY_W = 0x11, KEY_A = 0x1E, KEY_S = 0x1F, KEY_D = 0x20, KEY_C = 0x2E;
constexpr int KEY_SPACE = 0x39, KEY_LSHIFT = 0x2A, KEY_RSHIFT = 0x36, KEY_UP = 0xC8, KEY_DOWN = 0xD0;
constexpr int KEY_LEFT = 0xCB, KEY_RIGHT = 0xCD, KEY_PGUP = 0xC9, KEY_PGDN = 0xD1, KEY_HOME = 0xC7;
constexpr int KEY_COMMA = 0x33, KEY_PERIOD = 0x34;

} // namespace

int flycamrun(int32 x, int32 y, int32 z, int16 angle16, int16 sector) {
    if (changevideomode(0, 800, 600, 8) < 0 && changevideomode(0, 640, 480, 8) < 0) return -1;
    applybrightness(0, base_palette, 0);
    mouseinit();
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
        const bool fast = key_down[KEY_LSHIFT] || key_down[KEY_RSHIFT];
        const int32 speed = (fast ? 8192 : 3072) * dt / 1000; // world units this frame
        const int32 turn = 1024 * dt / 1000;
        angle += mx;
        pitch -= my;
        if (key_down[KEY_LEFT]) angle -= turn;
        if (key_down[KEY_RIGHT]) angle += turn;
        if (key_down[KEY_PGUP]) pitch += 300 * dt / 1000;
        if (key_down[KEY_PGDN]) pitch -= 300 * dt / 1000;
        if (key_down[KEY_HOME]) pitch = 100;
        pitch = pitch < -300 ? -300 : pitch > 500 ? 500 : pitch;
        angle &= 2047;

        int32 fwd = (key_down[KEY_W] || key_down[KEY_UP]) - (key_down[KEY_S] || key_down[KEY_DOWN]);
        int32 side = (key_down[KEY_D] || key_down[KEY_PERIOD]) - (key_down[KEY_A] || key_down[KEY_COMMA]);
        const int32 c = sine_table[(angle + 512) & 2047], s = sine_table[angle];
        x += (int32)(((int64)fwd * c - (int64)side * s) * speed >> 14);
        y += (int32)(((int64)fwd * s + (int64)side * c) * speed >> 14);
        z += (key_down[KEY_C] - key_down[KEY_SPACE]) * speed * 16;
        int16 found = sector;
        findsector(x, y, &found);
        if (found >= 0) sector = found;

        fillviewwindow(0);
        renderscene(x, y, z, angle, pitch, sector);
        for (int i = num_masked_walls - 1; i >= 0; i--) drawmaskedwall(i);
        presentframe();
    }
    mousesetgrab(0);
    return 0;
}
