// Bringing the console up on first use and down at exit, and joining it to the
// platform's hooks: keys, log lines, screen size changes and platform commands.
#include "console/osdstate.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

OsdState osd;

namespace {

int keyhook(int code, int pressed) {
    return osdkeyfilter(code, pressed) == 0 ? 1 : 0;
}
void loghook(const char* text) {
    osdprinttext(text);
}
void resizehook(int32 width, int32 height) {
    osdresize(width, height);
}
int commandhook(const char* name, const char* help, int (*handler)(int argc, const char* const* argv)) {
    return osdregisterplain(name, help, handler);
}

} // namespace

void osdinit() {
    if (osd.initialised) return;
    // Set first: the registrations below come back through osdinit.
    osd.initialised = true;
    osdresettext();
    osdresetinput();
    if (osd.key == 0) osd.key = OSD_DEFAULT_KEY;
    osd.key_held = false;
    osd.releasing = false;
    osd.visible = false;
    osd.colour = -1;
    osdregisterbuiltins();
    key_hook = keyhook;
    log_hook = loghook;
    resize_hook = resizehook;
    command_hook = commandhook;
    static bool cleanup_arranged = false;
    if (!cleanup_arranged) {
        std::atexit(osdshutdown);
        cleanup_arranged = true;
    }
}

void osdshutdown() {
    if (!osd.initialised) return;
    if (key_hook == keyhook) key_hook = nullptr;
    if (log_hook == loghook) log_hook = nullptr;
    if (resize_hook == resizehook) resize_hook = nullptr;
    if (command_hook == commandhook) command_hook = nullptr;
    osdfreesymbols();
    if (osd.log) std::fclose(osd.log);
    osd.log = nullptr;
    osd.key = 0;
    osd.initialised = false;
}
