// Fuzz target: any bytes as a map-hack file, read from memory with a quiet message sink.
#include <cstdio>
#include <cstdlib>

#include "engine/script/maphack.h"
#include "engine/script/scriptlog.h"
#include "engine/world/world.h"

namespace {

void quiet(const char*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_message_hook = quiet;
    TokenSource* t = tokopenbytes("fuzz.mhk", data, (int64)size);
    if (!t) return 0;
    maphacksloadsource(t);
    for (int i = 0; i < SPRITEEXTRA_LIMIT; i++)
        if ((sprite_extra[i].extra_flags & ~3) || sprite_extra[i].anim_start_time ||
            (i >= SPRITE_LIMIT && (sprite_extra[i].extra_flags || sprite_extra[i].angle_offset))) {
            std::fprintf(stderr, "map-hack reader touched record %d wrongly\n", i);
            std::abort();
        }
    return 0;
}
