// Fuzz target: any bytes as the values of the environment variables the program reads, one
// line each in a fixed order (a missing line leaves the variable unset), given to the code
// that reads each of them: the data directory, the processor switch and the headless clock
// through the engine's start-up, the network fault plan, the scripted tick count, the fog and
// headless switches. (KOLTA_LOGSTDOUT is left alone: it would take this process's standard
// error; the variables holding file names are the readers' own fuzz targets' business.)
#include "engine/start/engine.h"
#include "fuzz/common/scratch.h"
#include "game/loop/record.h"
#include "game/start/gamemain.h"
#include "net/net.h"
#include "platform/form.h"
#include "platform/headless/headless.h"
#include "platform/process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

const char* const NAMES[] = {"KOLTA_DATA",  "KOLTA_NOP6",  "KOLTA_HEADLESS_CLOCK", "KOLTA_NETFAULT",
                             "KOLTA_TICKS", "KOLTA_NOFOG", "KOLTA_HEADLESS"};

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "environment reader let through: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The engine looks for "tables.dat" in the working directory: an empty scratch one.
    static std::filesystem::path home, dir;
    if (dir.empty()) {
        home = std::filesystem::current_path();
        dir = fuzzscratch("environment");
        std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
        (void)quiet;
        headlesslogecho(0);
    }
    std::string text((const char*)data, size);
    size_t start = 0;
    for (const char* name : NAMES) {
        if (start > text.size()) {
            unsetenv(name);
            continue;
        }
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        setenv(name, text.substr(start, end - start).c_str(), 1);
        start = end + 1;
    }

    const char* datadir = gamedatadir("/nonexistent/bin/tamkolta");
    require(datadir && std::strlen(datadir) <= size + 1, "data directory");
    setenv("KOLTA_HEADLESS", "1", 1); // the engine starts on the in-memory platform only
    std::filesystem::current_path(dir);
    require(enginestartup() == 1, "start-up without tables.dat");
    engineshutdown();
    std::filesystem::current_path(home);
    NetFault fault;
    const char* plan = std::getenv("KOLTA_NETFAULT");
    if (plan && netfaultparse(plan, &fault) == 0)
        require(fault.drop_percent >= 0 && fault.drop_percent <= 100 && fault.delay_max_ms >= 0,
                "fault plan");
    const int32 ticks = scriptticks(std::getenv("KOLTA_TICKS"));
    require(ticks >= -1 && ticks <= 100000000, "tick count");
    platformprocessstart();
    headlesslogclear();
    return 0;
}
