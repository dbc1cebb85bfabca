// Start and stop of the platform, the choice between the window and the in-memory form, the
// event pump and the "maxrefreshfreq" command.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/form.h"

const PlatformForm* platform_form;
static int32 platform_started;
static int32 pumping;

static int maxrefreshfreqcommand(int argc, const char* const* argv) {
    if (argc < 1) {
        if (max_refresh_freq == 0)
            logprintf("maxrefreshfreq = No maximum\n");
        else
            logprintf("maxrefreshfreq = %d Hz\n", max_refresh_freq);
        return 0;
    }
    char* end = nullptr;
    long v = strtol(argv[0], &end, 10);
    if (end == argv[0] || v < 0 || v > 100000) return 1;
    max_refresh_freq = (int32)v;
    videoinvalidate();
    return 0;
}

int headlessrequested() {
    const char* env = getenv("KOLTA_HEADLESS");
    return env && strcmp(env, "1") == 0;
}

static void shutdownatexit() {
    platformshutdown();
}

int platformstart() {
    if (platform_started) return 0;
    int headless = headlessrequested();
    if (!headless) {
        if (sdl_form.start() == 0) {
            platform_form = &sdl_form;
        } else if (platform_headless_fallback) {
            logprintf("No display could be opened: using the in-memory platform.\n");
            headless = 1;
        } else {
            // The window form still serves the clock and the log; mode switches fail.
            logprintf("No display could be opened. Video modes will be unavailable.\n");
            platform_form = &sdl_form;
        }
    }
    if (headless) {
        headless_form.start();
        platform_form = &headless_form;
    }
    platform_headless = platform_form == &headless_form;
    platform_started = 1;
    static int32 registered_exit;
    if (!registered_exit) {
        registered_exit = 1;
        atexit(shutdownatexit);
    }
    if (platform_form) {
        platform_form->desktop(&desktop_width, &desktop_height, &desktop_bpp);
        if (platform_form->settitle) platform_form->settitle(app_title);
    }
    if (command_hook)
        command_hook(
            "maxrefreshfreq",
            "maxrefreshfreq: maximum display frequency to set for OpenGL Vertimax modes (0=no maximum)",
            maxrefreshfreqcommand);
    return 0;
}

void platformshutdown() {
    if (!platform_started) return;
    mouseshutdown();
    timershutdown();
    platformvideoshutdown();
    if (platform_form) platform_form->shutdown();
    platform_form = nullptr;
    platform_started = 0;
    platform_headless = 0;
}

int pumpevents() {
    if (!pumping) {
        pumping = 1;
        platforminputstep();
        if (platform_form) platform_form->poll();
        platformautorepeat();
        audiopump();
        pumping = 0;
    }
    platformtimersample();
    return !app_active || quit_requested;
}
