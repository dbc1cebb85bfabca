// Fuzz target: any bytes as "tables.dat". tablesload either refuses a short file or takes any
// sine and arctangent values; the angle, rotation and slope queries that read them must then
// stay inside their tables whatever the values are.
#include "engine/geometry/geometry.h"
#include "engine/start/engine.h"
#include "engine/world/tables.h"
#include "fuzz/common/scratch.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::filesystem::path home, dir;
    if (dir.empty()) {
        home = std::filesystem::current_path();
        dir = fuzzscratch("tables");
        std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
        (void)quiet;
    }
    std::filesystem::current_path(dir);
    fuzzwrite("tables.dat", data, size);
    tables_loaded = false;
    const int refused = tablesload();
    std::filesystem::current_path(home);
    if (refused) return 0;
    int64 sum = 0;
    for (int k = 0; k + 8 <= (int)size && k < 256; k += 8) {
        const int32 dx = (int32)(data[k] | data[k + 1] << 8 | data[k + 2] << 16 | (uint32)data[k + 3] << 24);
        const int32 dy =
            (int32)(data[k + 4] | data[k + 5] << 8 | data[k + 6] << 16 | (uint32)data[k + 7] << 24);
        const int32 a = vecangle(dx, dy);
        if (a < 0 || a > 2047) std::abort();
        int32 ox, oy;
        rotateabout(dx, dy, dy, dx, (int16)(dx ^ dy), &ox, &oy);
        sum += (int64)a + ox + oy + intsqrt((uint32)dx);
    }
    if (sum == 0x7fffffffffffll) std::printf("!"); // keeps the queries from being optimised away
    return 0;
}
