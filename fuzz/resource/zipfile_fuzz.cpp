// Fuzz target: any bytes that start as a ZIP archive, registered through grpinit from a scratch
// file. Whatever registers, each entry opens by its name and reads through in pieces within its
// size, seeks back and past its end stay within it, and two entries read taking turns through
// parked handles deliver the same bytes as each read alone.
#include "fuzz/common/scratch.h"
#include "engine/image/zip.h"
#include "engine/resource/file.h"
#include "platform/log.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads are bounded: a small archive may still claim (and inflate to) tens of megabytes.
constexpr int32 READ_LIMIT = 1 << 17;

std::vector<uint8> readsome(int h, int32 piece) {
    std::vector<uint8> out;
    static uint8 buf[8192];
    for (int n; (int32)out.size() < READ_LIMIT && (n = fileread(h, buf, piece)) > 0;) {
        if (n > piece) std::abort();
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

void quiet(const char*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || data[0] != 'P' || data[1] != 'K' ||
        !((data[2] == 3 && data[3] == 4) || (data[2] == 5 && data[3] == 6)))
        return 0; // group files have their own target
    static const std::string path = fuzzscratch("zipfile") + "/in.zip";
    fuzzwrite(path, data, size);
    log_terminal = 0;
    log_hook = quiet;
    grpinit(path.c_str());
    std::vector<int> open;
    for (int32 e = 0; e < zipentries() && e < 32; e++) {
        const char* name = zipentryname(e);
        const int h = fileopen(name, 2);
        if (h < 0) continue;
        const int32 size_of = filesize(h);
        if (size_of < 0) std::abort();
        const std::vector<uint8> all = readsome(h, 4096);
        if ((int64)all.size() > size_of) std::abort();
        const int32 middle = size_of / 2 < READ_LIMIT ? size_of / 2 : READ_LIMIT;
        if (fileseek(h, middle, 0) != middle) std::abort();
        uint8 buf[1000];
        const int n = fileread(h, buf, 1000);
        if (n < 0 || n > 1000 ||
            (n > 0 && (int64)middle + n <= (int64)all.size() &&
             std::memcmp(buf, all.data() + middle, (size_t)n)))
            std::abort();
        const int back = fileseek(h, -40000, 1);
        if (back < 0 || back > size_of || filetell(h) != back) std::abort();
        if (fileseek(h, 100, 2) != size_of || fileread(h, buf, 10) != 0) std::abort();
        fileseek(h, 0, 0);
        if (open.size() < 2)
            open.push_back(h);
        else
            fileclose(h);
    }
    // Two handles taking turns: each gives what it gives alone.
    if (open.size() == 2) {
        std::vector<uint8> got[2];
        uint8 buf[777];
        for (int turn = 0; turn < 24; turn++)
            for (int k = 0; k < 2; k++) {
                const int n = fileread(open[k], buf, 777);
                if (n < 0 || n > 777) std::abort();
                got[k].insert(got[k].end(), buf, buf + n);
            }
        for (int k = 0; k < 2; k++) {
            fileseek(open[k], 0, 0);
            std::vector<uint8> alone(got[k].size());
            if (!alone.empty() &&
                (fileread(open[k], alone.data(), (int)alone.size()) != (int)alone.size() || alone != got[k]))
                std::abort();
        }
    }
    for (int h : open) fileclose(h);
    archiveshutdown();
    grpshutdown();
    return 0;
}
