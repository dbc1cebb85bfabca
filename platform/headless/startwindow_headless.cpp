// The in-memory start-up window: opens only when a test (or KOLTA_HEADLESS_STARTWIN=1) allows it, takes its
// key, pointer and close events from the in-memory form's queue, and counts its redraws.
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "platform/headless/headless.h"
#include "platform/headless/internal.h"
#include "platform/startform.h"

namespace {

// Plays the part of a start-up window by recording its state and feeding it queued input. The
// headlessstartup* input calls tag each event with an SE_ code and queue it; headlessdrain later
// hands it to headlessstartupevent, which forwards it to the start-up handlers. The table lists
// headlessdrain itself, so a pump through it moves neither the stepped clock nor the script.
enum { SE_KEY, SE_MOUSE, SE_CLOSE };

int32 allowed;
int32 shown;
int32 redraws;
int32 ctrl_held;
int32 width, height;
char caption[300];
void (*watch)();

int hcanopen() {
    const char* env = getenv("KOLTA_HEADLESS");
    return env && strcmp(env, "1") == 0 ? FORM_CAN : FORM_CANNOT;
}

int hopen(int32 w, int32 h) {
    const char* env = getenv("KOLTA_HEADLESS_STARTWIN");
    // A refusal leaves the size and redraw count of the last window as they were.
    if (!allowed && !(env && strcmp(env, "1") == 0)) return -1;
    shown = 1;
    redraws = 0;
    width = w;
    height = h;
    return 0;
}

void hclose() {
    shown = 0;
}

void hredraw() {
    redraws++;
    // The count goes up first, so the hook sees 1 at the first redraw.
    if (watch) watch();
}

void hresize(int32 w, int32 h) {
    width = w;
    height = h;
}

void hsettitle(const char* t) {
    snprintf(caption, sizeof caption, "%s", t);
}

int hctrlheld() {
    return ctrl_held;
}

} // namespace

void headlessstartupevent(int32 what, int32 a, int32 b, int32 c) {
    // Input for a closed window is dropped, including events left in the batch when an earlier one
    // closed it.
    if (!shown) return;
    if (what == SE_KEY) startupkey(a, b, c);
    if (what == SE_MOUSE) startupmouse(a, b, c);
    if (what == SE_CLOSE) startupcloserequest();
}

const StartForm headless_startform = {
    "headless", hcanopen, hopen,     hclose,    headlessdrain,
    hredraw,    hresize,  hsettitle, hctrlheld, &headless_form,
};

void headlessstartupwatch(void (*hook)()) {
    watch = hook;
}
void headlessstartupallow(int allow) {
    allowed = allow ? 1 : 0;
}
void headlessstartupkey(int code, int mods, int ch) {
    headlessqueuestartup(SE_KEY, code, mods, ch);
}
void headlessstartupmouse(int kind, int32 x, int32 y) {
    headlessqueuestartup(SE_MOUSE, kind, x, y);
}
void headlessstartupclick(int32 x, int32 y) {
    // Queued as three events, so the pointer is in place before the press.
    headlessstartupmouse(SM_MOVE, x, y);
    headlessstartupmouse(SM_DOWN, x, y);
    headlessstartupmouse(SM_UP, x, y);
}
void headlessstartupclose() {
    headlessqueuestartup(SE_CLOSE, 0, 0, 0);
}
void headlessstartupctrl(int held) {
    ctrl_held = held ? 1 : 0;
}
int32 headlessstartupshown() {
    return shown;
}
int32 headlessstartupredraws() {
    return redraws;
}
const char* headlessstartupcaption() {
    return caption;
}
void headlessstartupsize(int32* w, int32* h) {
    *w = width;
    *h = height;
}
