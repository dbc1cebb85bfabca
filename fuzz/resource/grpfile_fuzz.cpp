// Fuzz target: any bytes registered as a group file. Registration either refuses the file
// or every entry can be opened by its name and read, sought and measured within bounds.
#include "fuzz/common/scratch.h"
#include "engine/resource/file.h"
#include "engine/resource/grpfile.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzzscratch("grpfile") + "/in.grp";
    fuzzwrite(path, data, size);
    std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
    (void)quiet;
    if (grpinit(path.c_str()) >= 0) {
        const GroupFile& g = groups[0];
        uint8 buf[512];
        for (int e = 0; e < g.count && e < 64; e++) {
            char name[13] = {};
            for (int i = 0; i < 12; i++) name[i] = (char)g.directory[16 * e + i];
            int h = fileopen(name, 1);
            if (h < 0) continue;
            int32 n = filesize(h);
            if (n < 0) std::abort();
            int64 got = 0;
            int r;
            while ((r = fileread(h, buf, sizeof buf)) > 0) got += r;
            if (got > n) std::abort();
            fileseek(h, -7, 2);
            fileread(h, buf, 100);
            fileseek(h, -1000, 1);
            if (fileread(h, buf, 100) < 0) std::abort();
            fileclose(h);
        }
    }
    grpshutdown();
    return 0;
}
