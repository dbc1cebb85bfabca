// Fuzz target: any bytes given to `kolta art list`: the art parser reads every tile or names
// where the file goes wrong.
#include "fuzz/kolta/verbrun.h"
#include "tools/kolta/verbs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int code = verbrun(verb_art, {"art", "list"}, "artlist", data, size);
    if (code < 0 || code > 2) std::abort();
    return 0;
}
