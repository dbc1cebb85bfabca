// Fuzz target: any bytes as console lines typed into the game, with the game's own commands
// and variables registered and the in-memory platform showing an 8-bit mode: mode changes,
// video restarts, the view switches and the console's built-ins, on any words.
#include "console/console.h"
#include "engine/classic/view.h"
#include "engine/poly/glsettings.h"
#include "engine/resource/cache.h"
#include "game/view/view.h"
#include "platform/headless/headless.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        ready = true;
        std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
        (void)quiet;
        setenv("KOLTA_HEADLESS", "1", 1);
        headlesslogecho(0);
        alignas(16) static uint8 arena[1 << 20];
        initcache(arena, sizeof arena);
        if (platformstart() != 0) std::abort();
        enginecommandsregister();
        videocommandsregister();
        viewinstall();
    }
    if (changevideomode(0, 320, 200, 8) != 0) std::abort();
    std::string text((const char*)data, size);
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        osdexecute(text.substr(start, end - start).c_str());
        start = end + 1;
    }
    osdrunqueued();
    if (screen_width < 1 || screen_height < 1) std::abort();
    headlesslogclear();
    return 0;
}
