// The in-memory platform form: queued injected events, a hand-driven clock, a copy of each
// shown frame and of the palette.
#include "platform/headless/headless.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/headless/internal.h"
#include "platform/log.h"
#include "platform/startform.h"

namespace {

// Stands in for a display, input devices and a clock with plain variables. The headless* input
// calls append to one queue. The pump, hpoll, first steps the clock if asked, then runs the script
// lines that are due, then has headlessdrain dispatch the queue to the handlers. hstart resets the
// run and reads the environment, so it comes before the first pump. Output goes the other way:
// hpresent and hsetpalette store copies for the headless* readers and writeshot. No state here is
// locked, so calls belong on one thread.
enum EventKind {
    EV_KEY,
    EV_PAUSE,
    EV_CHAR,
    EV_MOVE,
    EV_BUTTON,
    EV_WHEEL,
    EV_ACTIVE,
    EV_CLOSE,
    EV_DESKTOP,
    EV_STARTUP
};

// The meaning of a to d depends on kind: code and pressed for EV_KEY, width, height and bpp for
// EV_DESKTOP. Only EV_STARTUP fills d.
struct Event {
    EventKind kind;
    int32 a, b, c, d;
};

std::vector<Event> events;
// Microseconds moved by hand or by steps; with the real clock this is an offset that hclock adds
// to the elapsed time.
uint64 clock_us;
int32 desk_w = 1920, desk_h = 1080, desk_bpp = 32;
std::vector<DisplayMode> display_modes;
// Zero makes hdisplaymodes return -1, which differs from an empty list that returns 0.
int display_listable = 1;
int display_set; // a test chose the display modes
int fail_switch;
// One palette index per pixel, rows packed; empty until a mode switch or a present.
std::vector<uint8> shown_frame;
int32 shown_count;
uint8 shown_palette[256][4];
char title[256];
int32 grabbed;

// Clock: moved by hand (the default), following the machine's clock, or stepped per pump.
enum ClockMode { CLOCK_MANUAL, CLOCK_REAL, CLOCK_STEP };
ClockMode clock_mode;
uint64 clock_step_us;
std::chrono::steady_clock::time_point clock_origin;

// Input script: one command per line, applied at the first pump at or after its time.
struct ScriptLine {
    uint32 ms;
    int32 line;
    std::string command;
};
std::vector<ScriptLine> script;
// Index of the first line not yet run.
size_t script_next;

void readclockmode() {
    clock_mode = CLOCK_MANUAL;
    const char* env = getenv("KOLTA_HEADLESS_CLOCK");
    if (!env || !*env || !strcmp(env, "manual")) return;
    if (!strcmp(env, "real")) {
        clock_mode = CLOCK_REAL;
        clock_origin = std::chrono::steady_clock::now();
        return;
    }
    char* end = nullptr;
    double ms = strtod(env, &end);
    // The whole value must be a number: "7.5ms" leaves end on the "m", so it is logged and the
    // clock stays manual.
    if (end != env && *end == 0 && ms > 0 && ms <= 60000) {
        clock_mode = CLOCK_STEP;
        // Rounds to the nearest microsecond: 16.6667 ms becomes 16667.
        clock_step_us = (uint64)(ms * 1000.0 + 0.5);
    } else {
        logprintf("KOLTA_HEADLESS_CLOCK: \"%s\" is not manual, real or a step in milliseconds\n", env);
    }
}

// Loads the whole script up front. A bad line is logged and skipped, and the rest still loads.
void readscript() {
    script.clear();
    script_next = 0;
    const char* path = getenv("KOLTA_HEADLESS_SCRIPT");
    if (!path || !*path) return;
    FILE* f = fopen(path, "rb");
    if (!f) {
        logprintf("Cannot open the input script \"%s\"\n", path);
        return;
    }
    char buf[1024];
    int32 line = 0;
    uint32 last = 0;
    while (fgets(buf, sizeof buf, f)) {
        line++;
        size_t len = strlen(buf);
        // A full buffer with no newline means the line goes on. Its tail is read away so that it
        // is not parsed as a line of its own.
        if (len == sizeof buf - 1 && buf[len - 1] != '\n') {
            logprintf("%s:%d: line too long\n", path, line);
            int c;
            while ((c = fgetc(f)) != EOF && c != '\n') {
            }
            continue;
        }
        while (len && (buf[len - 1] == '\n' || buf[len - 1] == '\r')) buf[--len] = 0;
        const char* p = buf;
        while (*p == ' ' || *p == '\t') p++;
        if (!*p || *p == '#') continue;
        char* end = nullptr;
        unsigned long ms = strtoul(p, &end, 10);
        // No digits leave end at p. The upper bound keeps a 64-bit long from being cut down by the
        // uint32 casts below.
        if (end == p || ms > 0xFFFFFFFFul) {
            logprintf("%s:%d: a line starts with its time in milliseconds\n", path, line);
            continue;
        }
        while (*end == ' ' || *end == '\t') end++;
        if ((uint32)ms < last)
            logprintf("%s:%d: time goes backwards; the line runs in file order\n", path, line);
        // Keeps the highest time so far, so times 100, 50, 200 are stored as 100, 100, 200.
        last = (uint32)ms > last ? (uint32)ms : last;
        script.push_back({last, line, end});
    }
    fclose(f);
}

// Writes the last shown frame through the shown palette as a binary PPM.
int writeshot(const char* path) {
    // No frame yet counts as a failure. Otherwise the frame must hold video_width x video_height
    // pixels to match the header.
    if (shown_frame.empty()) return -1;
    FILE* f = fopen(path, "wb");
    if (!f) return -1;
    fprintf(f, "P6\n%d %d\n255\n", video_width, video_height);
    std::vector<uint8> rgb(shown_frame.size() * 3);
    for (size_t i = 0; i < shown_frame.size(); i++)
        for (int c = 0; c < 3; c++) rgb[i * 3 + c] = shown_palette[shown_frame[i]][c];
    size_t ok = fwrite(rgb.data(), 1, rgb.size(), f);
    // fclose comes first in the test so that the file is closed even after a short write, and
    // because buffered data may fail only then.
    return fclose(f) == 0 && ok == rgb.size() ? 0 : -1;
}

// "startup key <code> [mods]", "startup click <x> <y>", "startup close": events of the
// in-memory start-up window.
void runstartupline(const ScriptLine& l, const char* rest) {
    char word[32] = {0};
    long a = 0, b = 0;
    // %li also takes hex and octal: "0x1C" reads as 28, "010" as 8. n tells whether the optional
    // mods were given.
    int n = sscanf(rest, "%31s %li %li", word, &a, &b);
    if (n >= 2 && !strcmp(word, "key") && a > 0 && a < 256) {
        // Startup events are queued, not applied here; hpoll drains the queue after its script
        // loop, so they still land in the same pump, behind the lines that call a platform handler
        // directly.
        headlessstartupkey((int)a, n == 3 ? (int)b : 0);
    } else if (n == 3 && !strcmp(word, "click")) {
        headlessstartupclick((int32)a, (int32)b);
    } else if (n >= 1 && !strcmp(word, "close")) {
        headlessstartupclose();
    } else {
        logprintf("input script line %d: cannot read \"startup %s\"\n", l.line, rest);
    }
}

// A "startup" line, and the lines after it, wait until the start-up window shows its dialog;
// without a start-up window they have nothing to wait for.
bool scriptwaits(const ScriptLine& l) {
    return !strncmp(l.command.c_str(), "startup", 7) && startupwindowisopen() &&
           !(dialog_state.open && dialog_state.shown);
}

void runscriptline(const ScriptLine& l) {
    char word[32] = {0}, arg[1024] = {0};
    long a = 0, b = 0;
    const char* cmd = l.command.c_str();
    if (sscanf(cmd, "%31s", word) != 1) return;
    // This offset is right only because readscript stripped the blanks before the command.
    const char* rest = cmd + strlen(word);
    while (*rest == ' ' || *rest == '\t') rest++;
    // A known word with bad arguments fails its whole condition and falls through to the message
    // at the end.
    if (!strcmp(word, "key") && sscanf(rest, "%li %li", &a, &b) == 2 && a > 0 && a < 256) {
        platformkey((int)a, b != 0);
    } else if (!strcmp(word, "pause")) {
        platformpausekey();
    } else if (!strcmp(word, "char") && sscanf(rest, "%li", &a) == 1 && a > 0 && a < 256) {
        platformchar((int)a);
    } else if (!strcmp(word, "text")) {
        // The cast keeps bytes above 127 positive where char is signed: 0xE9 arrives as 233.
        for (const char* p = rest; *p; p++) platformchar((uint8)*p);
    } else if (!strcmp(word, "mouse") && sscanf(rest, "%li %li", &a, &b) == 2) {
        platformmousemove((int32)a, (int32)b);
    } else if (!strcmp(word, "button") && sscanf(rest, "%li %li", &a, &b) == 2 && a >= 1 && a <= 4) {
        // Button numbers become single bits: 1, 2, 3, 4 give 1, 2, 4, 8.
        platformmousebutton((int32)1 << (a - 1), b != 0);
    } else if (!strcmp(word, "wheel") && sscanf(rest, "%li", &a) == 1) {
        platformmousewheel(a > 0);
    } else if (!strcmp(word, "focus") && sscanf(rest, "%li", &a) == 1) {
        platformactivate(a != 0);
    } else if (!strcmp(word, "close")) {
        platformquitrequest();
    } else if (!strcmp(word, "startup")) {
        runstartupline(l, rest);
    } else if (!strcmp(word, "shot") && sscanf(rest, "%1023[^\n]", arg) == 1) {
        // The rest of the line is the path, so it may contain spaces.
        if (writeshot(arg) != 0) logprintf("Cannot write the frame to \"%s\"\n", arg);
    } else {
        logprintf("input script line %d: cannot read \"%s\"\n", l.line, cmd);
    }
}

void defaultmodes() {
    display_modes.clear();
    for (int bpp : {8, 32})
        for (const auto& s : standard_sizes) display_modes.push_back({s[0], s[1], bpp, 60});
    display_listable = 1;
}

void push(EventKind kind, int32 a = 0, int32 b = 0, int32 c = 0) {
    events.push_back({kind, a, b, c, 0});
}

// Leaves the desktop size, fail_switch and the title alone, so a test can set up the display
// before the start.
int hstart() {
    events.clear();
    clock_us = 0;
    shown_count = 0;
    shown_frame.clear();
    memset(shown_palette, 0, sizeof shown_palette);
    grabbed = 0;
    // Modes chosen by a test survive a restart; otherwise the standard list is rebuilt.
    if (!display_set) defaultmodes();
    readclockmode();
    readscript();
    return 0;
}

// The last frame and palette stay readable after shutdown.
void hshutdown() {
    events.clear();
    grabbed = 0;
}

void hdesktop(int32* w, int32* h, int32* bpp) {
    *w = desk_w;
    *h = desk_h;
    *bpp = desk_bpp;
}

// Stops at limit: 12 modes with a limit of 10 return 10.
int hdisplaymodes(DisplayMode* out, int limit) {
    if (!display_listable) return -1;
    int n = 0;
    for (const DisplayMode& m : display_modes)
        if (n < limit) out[n++] = m;
    return n;
}

// Only the size matters here. A failed switch keeps the old frame; a good one gives a frame of
// index 0 without counting it as shown.
int hswitchmode(int32 w, int32 h, int32, int32, int32) {
    if (fail_switch) return -1;
    shown_frame.assign((size_t)w * (size_t)h, 0);
    return 0;
}

void hpresent(const uint8* frame, int32 pitch) {
    size_t w = (size_t)video_width, h = (size_t)video_height;
    shown_frame.resize(w * h);
    // Drops the row padding: with width 640 and pitch 672, row 2 is read at 1344 and stored at
    // 1280.
    for (size_t y = 0; y < h; y++) memcpy(&shown_frame[y * w], frame + y * (size_t)pitch, w);
    shown_count++;
}

// Counts a frame but copies no pixels, so shown_frame keeps its contents.
void hswap() {
    shown_count++;
}

void hsetpalette(int32 first, int32 count) {
    // Entries are four bytes, so first 16 and count 16 copy 64 bytes. first + count must not pass
    // 256.
    memcpy(shown_palette[first], palette_fade[first], (size_t)count * 4);
}

// The hand-moved time, plus the machine's time since the start when the clock is real (a test
// may still move it on by hand).
uint64 hclock() {
    if (clock_mode != CLOCK_REAL) return clock_us;
    const auto elapsed = std::chrono::steady_clock::now() - clock_origin;
    return clock_us + (uint64)std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
}

void hpoll() {
    // Stepping comes before the script check: with a 7.5 ms step the first pump sees 7 ms and the
    // second 15, so a line at 8 runs in the second.
    if (clock_mode == CLOCK_STEP) clock_us += clock_step_us;
    uint32 ms = (uint32)(hclock() / 1000);
    // The index moves on before the line runs, so a handler that pumps again does not repeat it.
    while (script_next < script.size() && script[script_next].ms <= ms && !scriptwaits(script[script_next]))
        runscriptline(script[script_next++]);
    headlessdrain();
}

} // namespace

void headlessdrain() {
    // Events injected from inside a handler wait for the next pump.
    std::vector<Event> now;
    // The swap also keeps the loop valid, since a push during it could reallocate the vector.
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
            // Stored before the notice, so a handler that asks hdesktop gets the new size.
            desk_w = e.a;
            desk_h = e.b;
            desk_bpp = e.c;
            platformdesktopchanged(e.a, e.b, e.c);
            break;
        case EV_STARTUP: headlessstartupevent(e.a, e.b, e.c, e.d); break;
        }
    }
}

void headlessqueuestartup(int32 what, int32 a, int32 b, int32 c) {
    events.push_back({EV_STARTUP, what, a, b, c});
}

namespace {

// Matches hclock, which counts microseconds.
uint64 hfrequency() {
    return 1000000;
}
void hgrab(int take) {
    grabbed = take;
}
void hsettitle(const char* t) {
    snprintf(title, sizeof title, "%s", t);
}

// Asked for with KOLTA_HEADLESS=1; otherwise only the fallback of tools without a display.
int hcanrun() {
    // Any value but "1" is treated as unset, so "0" does not rule out the fallback.
    const char* env = getenv("KOLTA_HEADLESS");
    if (env && strcmp(env, "1") == 0) return FORM_CAN;
    return platform_headless_fallback ? FORM_FALLBACK : FORM_CANNOT;
}

} // namespace

// Filled by position, so the entries must follow the field order of PlatformForm.
const PlatformForm headless_form = {
    "headless", hcanrun, hstart,          hshutdown, hdesktop, hdisplaymodes, hswitchmode,
    hpresent,   hswap,   hsetpalette,     hpoll,     hclock,   hfrequency,    hgrab,
    hsettitle,  nullptr, &headless_audio, 1,         0,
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
    // Widened before multiplying: 5000000 ms is 5000000000 us, too large for 32 bits.
    clock_us += (uint64)milliseconds * 1000;
}
void headlessadvanceus(uint64 microseconds) {
    clock_us += microseconds;
}

// Takes effect at once and calls no handler, unlike headlessdesktopchange, which queues a notice.
void headlesssetdesktop(int32 width, int32 height, int32 bpp) {
    desk_w = width;
    desk_h = height;
    desk_bpp = bpp;
}

// modes is not read when count is 0 or less, so it may be null then.
void headlesssetdisplaymodes(const DisplayMode* modes, int count) {
    display_set = 1;
    display_modes.clear();
    display_listable = count >= 0;
    for (int i = 0; i < count; i++) display_modes.push_back(modes[i]);
}

void headlessdefaultdisplay() {
    // Lets the next hstart rebuild the standard list again.
    display_set = 0;
    desk_w = 1920;
    desk_h = 1080;
    desk_bpp = 32;
    defaultmodes();
}

void headlessfailswitch(int fail) {
    fail_switch = fail;
}

// The pointer lasts only until the frame is next resized or cleared, and a present overwrites what
// it points to.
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
