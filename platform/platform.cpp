// Start and stop of the platform, the walk through the table of forms, the event pump and the
// "maxrefreshfreq" command.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/form.h"
#include "platform/gl.h"
#include "platform/startform.h"

// Chooses one entry of the form table, starts it and then drives it through its function pointers
// until shutdown. platformstart stores the chosen form in platform_form, and the pump, the OpenGL
// start and the shutdown all read it from there. OpenGL is started at once or left for a later
// platformglready call, as the form asks. platformshutdown resets this state, so a later
// platformstart begins afresh.
const PlatformForm* platform_form;
static int32 platform_started;
int32 gl_modes_unavailable;
static int32 gl_ready;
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
    // Text without a leading number leaves end at argv[0] and returns 1, which prints the help. An
    // overflowing number becomes LONG_MAX or LONG_MIN and fails the range test, so the cast below
    // loses nothing.
    if (end == argv[0] || v < 0 || v > 100000) return 1;
    max_refresh_freq = (int32)v;
    videoinvalidate();
    return 0;
}

// A result of 0 also covers having no form or a form without glstart, so it does not prove that
// OpenGL is loaded. A failure is remembered until platformshutdown, so repeated calls neither
// retry nor log again.
int platformglready() {
    if (gl_ready || !platform_form || !platform_form->glstart) return 0;
    if (gl_modes_unavailable) return -1;
    // OpenGL modes need every entry point of the driver and a form that makes contexts with it.
    if (glload(getenv("KOLTA_GLDRV")) != 0 || platform_form->glstart(gllibraryname()) != 0) {
        glunload();
        gl_modes_unavailable = 1;
        logprintf("Failed loading OpenGL driver. GL modes will be unavailable.\n");
        return -1;
    }
    gl_ready = 1;
    return 0;
}

const PlatformForm* platformpickform(const PlatformForm* const* forms, int32 count) {
    const PlatformForm* unstarted = nullptr;
    for (int32 i = 0; i < count; i++) {
        if (forms[i]->canrun() != FORM_CAN) continue;
        if (forms[i]->start() == 0) return forms[i];
        // The first form that can run but failed to start is kept as the last resort, so the
        // caller may get a form whose start did not succeed.
        if (!unstarted) unstarted = forms[i];
    }
    for (int32 i = 0; i < count; i++) {
        if (forms[i]->canrun() != FORM_FALLBACK) continue;
        logprintf("No display could be opened: using the in-memory platform.\n");
        if (forms[i]->start() == 0) return forms[i];
    }
    if (unstarted) logprintf("No display could be opened. Video modes will be unavailable.\n");
    return unstarted;
}

const PlatformForm* platformfirstform(const PlatformForm* const* forms, int32 count) {
    for (int32 i = 0; i < count; i++)
        if (forms[i]->canrun() == FORM_CAN) return forms[i];
    return nullptr;
}

static void shutdownatexit() {
    platformshutdown();
}

int platformstart() {
    if (platform_started) return 0;
    platform_form = platformpickform(platform_forms, platform_form_count);
    platform_headless = platform_form && platform_form->in_memory;
    platform_started = 1;
    // Outlives platformshutdown, so restarting does not register the exit handler twice.
    static int32 registered_exit;
    if (!registered_exit) {
        registered_exit = 1;
        atexit(shutdownatexit);
    }
    if (platform_form) {
        platform_form->desktop(&desktop_width, &desktop_height, &desktop_bpp);
        if (platform_form->settitle) platform_form->settitle(app_title);
        if (!platform_form->gl_when_asked) platformglready();
    }
    if (command_hook)
        command_hook(
            "maxrefreshfreq",
            "maxrefreshfreq: maximum display frequency to set for OpenGL Vertimax modes (0=no maximum)",
            maxrefreshfreqcommand);
    return 0;
}

void platformshutdown() {
    startupwindowclose();
    if (!platform_started) return;
    // These steps come before platform_form is cleared because releasing the mouse still calls the
    // form's grab.
    mouseshutdown();
    timershutdown();
    platformvideoshutdown();
    if (platform_form) platform_form->shutdown();
    glunload();
    gl_ready = 0;
    gl_modes_unavailable = 0;
    platform_form = nullptr;
    platform_started = 0;
    platform_headless = 0;
}

int pumpevents() {
    // A handler run below may log, and logprintf pumps again; the nested call skips to the timer
    // sample.
    if (!pumping) {
        pumping = 1;
        // Counts the pump before events arrive: a wheel bit set in pump 10 survives pump 25 and
        // clears at the start of pump 26.
        platforminputstep();
        if (platform_form) platform_form->poll();
        startuppump();
        platformautorepeat();
        audiopump();
        pumping = 0;
    }
    platformtimersample();
    return !app_active || quit_requested;
}
