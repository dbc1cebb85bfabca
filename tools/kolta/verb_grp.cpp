// `kolta grp list FILE` and `kolta grp extract FILE NAME`: a group file's or ZIP archive's
// directory, and one entry copied into the working directory under a name made safe.
#include "engine/image/zip.h"
#include "engine/resource/file.h"
#include "engine/resource/grpfile.h"
#include "platform/log.h"
#include "tools/gen/writers.h"
#include "tools/kolta/datafiles.h"
#include "tools/kolta/verbs.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Messages of the resource layer (a damaged archive, an entry failing its check), counted.
int complaints;

void complain(const char* text) {
    std::fputs(text, stderr);
    complaints++;
}

int usage() {
    std::fprintf(stderr, "usage: kolta grp list FILE\n       kolta grp extract FILE NAME\n");
    return 2;
}

int listgroup(const char* path) {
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

int listzip(const char* path) {
    std::printf("%s: %d entries\n", path, (int)zipentries());
    int64 total = 0, packed = 0;
    ZipEntryInfo info;
    for (int32 e = 0; zipentryinfo(e, &info); e++) {
        std::printf("%4d  %10lld  %-8s %10lld  %s\n", (int)e, (long long)info.size,
                    info.method == 0 ? "stored" : "deflated", (long long)info.packed, info.name);
        total += info.size;
        packed += info.packed;
    }
    std::printf("%lld bytes of data in %lld\n", (long long)total, (long long)packed);
    return 0;
}

// The entry's name as stored in the file.
std::string storedname(const char* name) {
    if (group_count == 0) {
        const char* stored = zipentryname(zipfind(name));
        return stored ? stored : name;
    }
    int e = grpfind(0, name);
    const char* entry = (const char*)groups[0].directory + 16 * (e >= 0 ? e : 0);
    return std::string(entry, strnlen(entry, 12));
}

int extract(const char* path, const char* name) {
    // Never the disk: group 0 (mode 1) is the file given, or the archive alone (mode 2).
    int h = fileopen(name, group_count == 0 ? 2 : 1);
    if (h < 0) {
        std::fprintf(stderr, "kolta grp: %s has no entry named %s\n", path, name);
        return 1;
    }
    // The entry's own name decides the output file, made safe: it is outside input.
    const std::string stored = storedname(name);
    const std::string out = safefilename(stored);
    const int before = complaints;
    std::vector<uint8_t> bytes((size_t)filesize(h));
    int got = bytes.empty() ? 0 : fileread(h, bytes.data(), (int)bytes.size());
    fileclose(h);
    if (got != (int)bytes.size() || complaints != before) {
        std::fprintf(stderr, "kolta grp: %s: entry %s is %s; nothing written\n", path, stored.c_str(),
                     got != (int)bytes.size() ? "cut short" : "damaged");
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
    log_hook = complain;
    log_terminal = 0; // the hook prints them
    const int registered = grpinit(argv[2]);
    // A ZIP archive damaged part-way keeps the entries before the damage: those are still served.
    const bool zip = group_count == 0 && ziparchives() > 0;
    if (registered < 0 && !zip) {
        std::fprintf(stderr, "kolta grp: %s is not a readable group file or ZIP archive\n", argv[2]);
        return 1;
    }
    int r = zip ? (is_list ? listzip(argv[2]) : extract(argv[2], argv[3]))
                : (is_list ? listgroup(argv[2]) : extract(argv[2], argv[3]));
    grpshutdown();
    archiveshutdown();
    log_hook = nullptr;
    return registered < 0 && r == 0 ? 1 : r;
}
