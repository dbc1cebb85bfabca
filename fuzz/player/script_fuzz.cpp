// Fuzz target: any bytes as an input script. Reading either refuses the file or yields packets
// whose spare byte is 0; a script that fits the record writes out as a recording that reads
// back to the same packets.
#include "game/loop/loop.h"
#include "game/loop/record.h"
#include "fuzz/common/scratch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "script reader let through: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string in = fuzzscratch("script") + "/in.txt", rec = fuzzscratch("script") + "/out.rec";
    // The reader names each refusal on standard output; keep the fuzzer's output readable.
    static bool quiet = (std::freopen("/dev/null", "w", stdout), true);
    (void)quiet;
    fuzzwrite(in, data, size);

    InputPacket* packets = nullptr;
    int32 count = -1;
    if (scriptload(in.c_str(), &packets, &count) != 0) {
        require(packets == nullptr && count == 0, "outputs of a refused file");
        return 0;
    }
    require(packets != nullptr && count >= 0, "outputs of an accepted file");
    for (int32 i = 0; i < count; i++) require(packets[i].spare == 0, "a nonzero spare byte");
    if (count <= RECORD_LIMIT) {
        netsetplayers(1, 0);
        for (int32 i = 0; i < count; i++) record_buffer[i][0] = packets[i];
        recorded_ticks = count;
        require(recordsave(rec.c_str()) == 0, "recording not written");
        InputPacket* back = nullptr;
        int32 n = 0;
        require(scriptload(rec.c_str(), &back, &n) == 0, "own recording refused");
        require(n == count && std::memcmp(back, packets, sizeof(InputPacket) * (size_t)n) == 0,
                "recording read back differently");
        std::free(back);
    }
    std::free(packets);
    return 0;
}
