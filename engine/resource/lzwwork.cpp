// The LZW coder's working buffers: taken from the cache arena on first use and whenever the
// cache has reclaimed them, locked while a call runs and evictable between calls.
#include "engine/resource/lzwwork.h"

#include "engine/resource/cache.h"

namespace {

constexpr int BUFFER_COUNT = 5;
constexpr int32 BUFFER_BYTES[BUFFER_COUNT] = {LZW_CODE_LIMIT, 2 * LZW_CODE_LIMIT, 2 * LZW_HASH_SIZE,
                                              LZW_BLOCK_LIMIT, LZW_PACKED_LIMIT};
constexpr uint8 LOCK_BUSY = 200;
constexpr uint8 LOCK_IDLE = 1;

uint8* buffer[BUFFER_COUNT];
uint8 buffer_lock[BUFFER_COUNT] = {LOCK_IDLE, LOCK_IDLE, LOCK_IDLE, LOCK_IDLE, LOCK_IDLE};

// Used while no cache arena exists (tools and tests that never start the engine).
alignas(16) uint8 fallback_last[LZW_CODE_LIMIT];
alignas(16) uint16 fallback_codes[LZW_CODE_LIMIT];
alignas(16) uint16 fallback_links[LZW_HASH_SIZE];
alignas(16) uint8 fallback_unpacked[LZW_BLOCK_LIMIT];
alignas(16) uint8 fallback_packed[LZW_PACKED_LIMIT];
uint8* const FALLBACK[BUFFER_COUNT] = {fallback_last, (uint8*)fallback_codes, (uint8*)fallback_links,
                                       fallback_unpacked, fallback_packed};

// A pointer is only trusted while the cache still lists it as ours: the arena may have been
// set up afresh since the buffer was taken.
void dropstale() {
    bool listed[BUFFER_COUNT] = {};
    for (int i = 0; i < cache_count; i++) {
        uint8** owner = cache_objects[i].owner;
        for (int b = 0; b < BUFFER_COUNT; b++)
            if (owner == &buffer[b] && buffer[b]) listed[b] = true;
    }
    for (int b = 0; b < BUFFER_COUNT; b++)
        if (!listed[b]) buffer[b] = nullptr;
}

} // namespace

LzwWork lzwlock() {
    uint8* const* use = FALLBACK;
    if (cache_base && cache_size > 0) {
        dropstale();
        // Every buffer still held is locked before any is taken, so no allocation evicts another.
        for (uint8& l : buffer_lock) l = LOCK_BUSY;
        for (int b = 0; b < BUFFER_COUNT; b++)
            if (!buffer[b]) allocache(&buffer[b], BUFFER_BYTES[b], &buffer_lock[b]);
        use = buffer;
    }
    return {use[0], (uint16*)use[1], (uint16*)use[2], use[3], use[4]};
}

void lzwunlock() {
    for (uint8& l : buffer_lock) l = LOCK_IDLE;
}
