// Keyboard, typed characters, mouse and auto-repeat state, fed by the form's events.
#include <cstring>

#include "platform/form.h"
#include "platform/keys.h"

int32 mouse_taken;
int32 mouse_reporting;
static int32 mouse_wanted; // the game wants the mouse taken while the window is active

// Typed-character ring: 64 bytes, one slot kept free, so 63 characters fit.
static uint8 char_ring[64];
static int32 char_head, char_tail;

static int32 mouse_dx, mouse_dy, mouse_buttons;
static int32 wheel_set_at[2]; // pump number at which the toward / away bit was set
static int32 pump_number;

static int32 repeat_code;      // last pressed key, 0 when none
static int32 repeat_repeating; // the first repeat has happened
static uint32 repeat_time;     // msclock of the press or the last repeat

static int offerkey(int code, int pressed) {
    return key_hook ? key_hook(code, pressed) : 0;
}

void platformkey(int code, int pressed) {
    code &= 255;
    if (code == KEY_PAUSE_DEVICE) return; // the Pause key arrives through platformpausekey
    if (!offerkey(code, pressed)) key_down[code] = pressed ? 1 : 0;
    if (pressed) {
        repeat_code = code;
        repeat_repeating = 0;
        repeat_time = msclock();
    } else if (code == repeat_code) {
        repeat_code = 0;
        repeat_repeating = 0;
    }
}

void platformpausekey() {
    key_down[KEY_PAUSE] = 1;
}

void platformchar(int c) {
    int32 next = (char_tail + 1) & 63;
    if (next == char_head) return;
    char_ring[char_tail] = (uint8)c;
    char_tail = next;
}

int keyreadchar() {
    if (char_head == char_tail) return 0;
    int c = char_ring[char_head];
    char_head = (char_head + 1) & 63;
    return c;
}

void keyclearchars() {
    char_head = char_tail = 0;
}

void platformmousemove(int32 dx, int32 dy) {
    if (!mouse_reporting || !mouse_taken) return;
    mouse_dx += dx;
    mouse_dy += dy;
}

void platformmousebutton(int32 bit, int pressed) {
    if (!mouse_reporting || !mouse_taken) return;
    if (pressed)
        mouse_buttons |= bit;
    else
        mouse_buttons &= ~bit;
}

void platformmousewheel(int away) {
    if (!mouse_reporting || !mouse_taken) return;
    mouse_buttons |= away ? MOUSE_WHEEL_AWAY : MOUSE_WHEEL_TOWARD;
    wheel_set_at[away ? 1 : 0] = pump_number;
}

void platforminputstep() {
    pump_number++;
    // A wheel bit set for more than 15 pumps clears itself.
    if ((mouse_buttons & MOUSE_WHEEL_TOWARD) && pump_number - wheel_set_at[0] > 15)
        mouse_buttons &= ~MOUSE_WHEEL_TOWARD;
    if ((mouse_buttons & MOUSE_WHEEL_AWAY) && pump_number - wheel_set_at[1] > 15)
        mouse_buttons &= ~MOUSE_WHEEL_AWAY;
}

void platformautorepeat() {
    if (!repeat_code) return;
    uint32 elapsed = (msclock() - repeat_time) % 1000;
    if (repeat_repeating ? elapsed < 30 : elapsed <= 249) return;
    if (!offerkey(repeat_code, 1)) key_down[repeat_code] = 1;
    repeat_time = msclock();
    repeat_repeating = 1;
}

void platformmousereleased() {
    mouse_dx = mouse_dy = 0;
    mouse_buttons = 0;
}

int inputinit() {
    memset(key_down, 0, sizeof key_down);
    keyclearchars();
    platformmousereleased();
    repeat_code = repeat_repeating = 0;
    return input_devices ? input_devices->start() : 0;
}

void inputreleaseall() {
    mouse_buttons = 0;
    if (input_devices) input_devices->releaseall();
    for (int code = 0; code < 256; code++) {
        offerkey(code, 0);
        key_down[code] = 0;
    }
    repeat_code = repeat_repeating = 0;
}

static void takemouse(int take) {
    if (take) {
        if (!app_active || !mouse_reporting) return;
        mouse_taken = 1;
    } else {
        inputreleaseall();
        mouse_taken = 0;
    }
    if (platform_form && platform_form->grab) platform_form->grab(mouse_taken);
}

void mouseinit() {
    if (!mouse_reporting) logprintf("Initialising mouse\n");
    mouse_reporting = 1;
    mouse_wanted = 1;
    takemouse(1);
}

void mousesetgrab(int grab) {
    mouse_wanted = grab ? 1 : 0;
    takemouse(mouse_wanted);
    platformmousereleased();
}

void mouseshutdown() {
    takemouse(0);
    mouse_reporting = mouse_wanted = 0;
    platformmousereleased();
    if (input_devices) input_devices->stop();
}

void mousereadstate(int32* x, int32* y, int32* buttons) {
    int on = mouse_reporting && mouse_taken;
    if (x) *x = on ? mouse_dx : 0;
    if (y) *y = on ? mouse_dy : 0;
    if (buttons) *buttons = on ? mouse_buttons : 0;
    mouse_dx = mouse_dy = 0;
}

void platformactivate(int active) {
    if (app_active == (active ? 1 : 0)) return;
    app_active = active ? 1 : 0;
    // The pointer follows the window: taken back on activation if it was reported before.
    if (mouse_reporting) takemouse(app_active && mouse_wanted);
}

void platformquitrequest() {
    quit_requested = 1;
}
