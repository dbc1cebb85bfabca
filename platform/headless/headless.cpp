// The in-memory platform form: queued injected events, a hand-driven clock, a copy of each
// shown frame and of the palette.
#include "platform/headless/headless.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/form.h"
#include "platform/log.h"

namespace {

enum EventKind { EV_KEY, EV_PAUSE, EV_CHAR, EV_MOVE, EV_BUTTON, EV_WHEEL, EV_ACTIVE, EV_CLOSE, EV_DESKTOP };

struct Event {
    EventKind kind;
    int32 a, b, c;
};

std::vector<Event> events;
uint64 clock_us;
int32 desk_w = 1920, desk_h = 1080, desk_bpp = 32;
std::vector<DisplayMode> display_modes;
int display_listable = 1;
int display_set; // a test chose the display modes
int fail_switch;
std::vector<uint8> shown_frame;
int32 shown_count;
uint8 shown_palette[256][4];
char title[256];
int32 grabbed;
uint64 memory_override;

void defaultmodes() {
    static const int32 sizes[12][2] = {{1280, 1024}, {1280, 960}, {1152, 864}, {1024, 768},
                                       {800, 600},   {640, 480},  {640, 400},  {512, 384},
                                       {480, 360},   {400, 300},  {320, 240},  {320, 200}};
    display_modes.clear();
    for (int bpp : {8, 32})
        for (const auto& s : sizes) display_modes.push_back({s[0], s[1], bpp, 60});
    display_listable = 1;
}

void push(EventKind kind, int32 a = 0, int32 b = 0, int32 c = 0) {
    events.push_back({kind, a, b, c});
}

int hstart() {
    events.clear();
    clock_us = 0;
    shown_count = 0;
    shown_frame.clear();
    memset(shown_palette, 0, sizeof shown_palette);
    grabbed = 0;
    if (!display_set) defaultmodes();
    return 0;
}

void hshutdown() {
    events.clear();
    grabbed = 0;
}

void hdesktop(int32* w, int32* h, int32* bpp) {
    *w = desk_w;
    *h = desk_h;
    *bpp = desk_bpp;
}

int hdisplaymodes(DisplayMode* out, int limit) {
    if (!display_listable) return -1;
    int n = 0;
    for (const DisplayMode& m : display_modes)
        if (n < limit) out[n++] = m;
    return n;
}

int hswitchmode(int32 w, int32 h, int32, int32, int32) {
    if (fail_switch) return -1;
    shown_frame.assign((size_t)w * (size_t)h, 0);
    return 0;
}

void hpresent(const uint8* frame, int32 pitch) {
    size_t w = (size_t)video_width, h = (size_t)video_height;
    shown_frame.resize(w * h);
    for (size_t y = 0; y < h; y++) memcpy(&shown_frame[y * w], frame + y * (size_t)pitch, w);
    shown_count++;
}

void hswap() {
    shown_count++;
}

void hsetpalette(int32 first, int32 count) {
    memcpy(shown_palette[first], palette_fade[first], (size_t)count * 4);
}

void hpoll() {
    // Events injected from inside a handler wait for the next pump.
    std::vector<Event> now;
    now.swap(events);
    for (const Event& e : now) {
        switch (e.kind) {
        case EV_KEY: platformkey(e.a, e.b); break;
        case EV_PAUSE: platformpausekey(); break;
        case EV_CHAR: platformchar(e.a); break;
        case EV_MOVE: platformmousemove(e.a, e.b); break;
        case EV_BUTTON: platformmousebutton(e.a, e.b); break;
        case EV_WHEEL: platformmousewheel(e.a); break;
        case EV_ACTIVE: platformactivate(e.a); break;
        case EV_CLOSE: platformquitrequest(); break;
        case EV_DESKTOP:
            desk_w = e.a;
            desk_h = e.b;
            desk_bpp = e.c;
            platformdesktopchanged(e.a, e.b, e.c);
            break;
        }
    }
}

uint64 hclock() {
    return clock_us;
}
uint64 hfrequency() {
    return 1000000;
}
void hgrab(int take) {
    grabbed = take;
}
void hsettitle(const char* t) {
    snprintf(title, sizeof title, "%s", t);
}
void* hglproc(const char*) {
    return nullptr;
}
uint64 hmemory() {
    return memory_override;
}

} // namespace

const PlatformForm headless_form = {
    "headless",  hstart, hshutdown, hdesktop,   hdisplaymodes, hswitchmode, hpresent, hswap,
    hsetpalette, hpoll,  hclock,    hfrequency, hgrab,         hsettitle,   hglproc,  hmemory,
};

void headlesskey(int code, int pressed) {
    push(EV_KEY, code, pressed ? 1 : 0);
}
void headlesspause() {
    push(EV_PAUSE);
}
void headlesschar(int c) {
    push(EV_CHAR, c);
}
void headlessmousemove(int32 dx, int32 dy) {
    push(EV_MOVE, dx, dy);
}
void headlessmousebutton(int32 bit, int pressed) {
    push(EV_BUTTON, bit, pressed ? 1 : 0);
}
void headlessmousewheel(int away) {
    push(EV_WHEEL, away ? 1 : 0);
}
void headlessactivate(int active) {
    push(EV_ACTIVE, active ? 1 : 0);
}
void headlessclose() {
    push(EV_CLOSE);
}
void headlessdesktopchange(int32 width, int32 height, int32 bpp) {
    push(EV_DESKTOP, width, height, bpp);
}

void headlessadvance(uint32 milliseconds) {
    clock_us += (uint64)milliseconds * 1000;
}
void headlessadvanceus(uint64 microseconds) {
    clock_us += microseconds;
}

void headlesssetdesktop(int32 width, int32 height, int32 bpp) {
    desk_w = width;
    desk_h = height;
    desk_bpp = bpp;
}

void headlesssetdisplaymodes(const DisplayMode* modes, int count) {
    display_set = 1;
    display_modes.clear();
    display_listable = count >= 0;
    for (int i = 0; i < count; i++) display_modes.push_back(modes[i]);
}

void headlessdefaultdisplay() {
    display_set = 0;
    desk_w = 1920;
    desk_h = 1080;
    desk_bpp = 32;
    defaultmodes();
}

void headlessfailswitch(int fail) {
    fail_switch = fail;
}

const uint8* headlessframe() {
    return shown_frame.empty() ? nullptr : shown_frame.data();
}
int32 headlessframecount() {
    return shown_count;
}
const uint8* headlesspalette() {
    return &shown_palette[0][0];
}
const char* headlesstitle() {
    return title;
}
int32 headlessgrabbed() {
    return grabbed;
}

int32 headlesslogcount() {
    return log_list.count;
}
const char* headlesslogline(int32 i) {
    return loglistline(&log_list, i);
}
void headlesslogclear() {
    loglistclear(&log_list);
}
void headlesslogecho(int echo) {
    log_terminal = echo ? 1 : 0;
}

void headlesssetmemory(uint64 bytes) {
    memory_override = bytes;
}
