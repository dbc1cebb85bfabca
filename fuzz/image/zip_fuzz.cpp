// Fuzz target: any bytes as a ZIP archive held in memory. Registration either fails or fills the
// name table; each entry that opens is read through in pieces, then again from its middle, and
// never delivers more than its size.
#include "engine/image/zip.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    zipshutdown();
    if (zipregister("fuzz.zip", zipmemory(data, (int64)size)) != 0) return 0;
    static uint8 buffer[4096];
    for (int32 i = 0; i < zipentries() && i < 16; i++) {
        if (zipopen(zipentryname(i)) != 0) continue;
        const int64 entry = zipsize();
        int64 total = 0;
        for (int32 n; total < (1 << 20) && (n = zipread(buffer, (int32)sizeof buffer)) > 0;) total += n;
        if (total > entry) std::abort();
        zipseek(entry / 2, 0);
        zipread(buffer, 1000);
        zipseek(-100, 1);
        zipread(buffer, 200);
    }
    return 0;
}
