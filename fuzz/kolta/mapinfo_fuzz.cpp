// Fuzz target: any bytes given to `kolta mapinfo`. The report either names the problem or
// calls the map sound; either way it ends with an exit code of 0, 1 or 2.
#include "fuzz/kolta/verbrun.h"
#include "tools/kolta/verbs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int code = verbrun(verb_mapinfo, {"mapinfo"}, "mapinfo", data, size);
    if (code < 0 || code > 2) std::abort();
    return 0;
}
