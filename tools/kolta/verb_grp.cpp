// `kolta grp list FILE` and `kolta grp extract FILE NAME`: a group file's directory, and
// one entry copied into the working directory.
#include "engine/resource/file.h"
#include "engine/resource/grpfile.h"
#include "tools/gen/writers.h"
#include "tools/kolta/datafiles.h"
#include "tools/kolta/verbs.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr, "usage: kolta grp list FILE\n       kolta grp extract FILE NAME\n");
    return 2;
}

int list(const char* path) {
    const GroupFile& g = groups[0];
    std::printf("%s: %d entries\n", path, (int)g.count);
    int64 total = 0;
    for (int e = 0; e < g.count; e++) {
        int32 size = g.offsets[e + 1] - g.offsets[e];
        std::printf("%4d  %-12.12s  %10d  at %lld\n", e, (const char*)g.directory + 16 * e, (int)size,
                    (long long)(g.data_start + g.offsets[e]));
        total += size;
    }
    std::printf("%lld bytes of data\n", (long long)total);
    return 0;
}

int extract(const char* path, const char* name) {
    // Mode 1 searches group 0 only: the file given, never the disk.
    int h = fileopen(name, 1);
    if (h < 0) {
        std::fprintf(stderr, "kolta grp: %s has no entry named %s\n", path, name);
        return 1;
    }
    // The entry's own name decides the output file, made safe: it is outside input.
    int e = grpfind(0, name);
    const char* entry = (const char*)groups[0].directory + 16 * (e >= 0 ? e : 0);
    std::string stored(entry, strnlen(entry, 12));
    std::string out = safefilename(stored);
    std::vector<uint8_t> bytes((size_t)filesize(h));
    int got = bytes.empty() ? 0 : fileread(h, bytes.data(), (int)bytes.size());
    fileclose(h);
    if (got != (int)bytes.size()) {
        std::fprintf(stderr, "kolta grp: %s: entry %s is cut short\n", path, stored.c_str());
        return 1;
    }
    if (writefile(out, bytes) != 0) {
        std::fprintf(stderr, "kolta grp: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: %zu bytes\n", out.c_str(), bytes.size());
    return 0;
}

} // namespace

int verb_grp(int argc, char** argv) {
    bool is_list = argc == 3 && !std::strcmp(argv[1], "list");
    bool is_extract = argc == 4 && !std::strcmp(argv[1], "extract");
    if (!is_list && !is_extract) return usage();
    if (grpinit(argv[2]) < 0) {
        std::fprintf(stderr, "kolta grp: %s is not a readable group file\n", argv[2]);
        return 1;
    }
    int r = is_list ? list(argv[2]) : extract(argv[2], argv[3]);
    grpshutdown();
    return r;
}
