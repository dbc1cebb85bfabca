// Fuzz target: any bytes as the headless platform's input script (KOLTA_HEADLESS_SCRIPT). The
// platform starts on it, and pumps with a stepped clock play its lines; the key and mouse
// state they leave must stay in range.
#include "fuzz/common/scratch.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzzscratch("headlessscript") + "/script.txt";
    static bool ready = false;
    if (!ready) {
        ready = true;
        setenv("KOLTA_HEADLESS", "1", 1);
        setenv("KOLTA_HEADLESS_SCRIPT", path.c_str(), 1);
        setenv("KOLTA_HEADLESS_CLOCK", "250", 1); // a quarter of a second per pump
        headlesslogecho(0);
    }
    fuzzwrite(path, data, size);
    if (platformstart() != 0) std::abort();
    for (int i = 0; i < 64; i++) pumpevents();
    for (int k = 0; k < 256; k++)
        if (key_down[k] > 1) std::abort();
    platformshutdown();
    headlesslogclear();
    return 0;
}
