// The cache arena: placement by cheapest eviction, ageing of lock bytes, the object table
// report on fatal errors.
#include "engine/resource/cache.h"

#include "platform/platform.h"

#include <cinttypes>
#include <cstdio>

// Shares one block of memory among many owners by keeping a table of objects that tile it from
// bottom to top without gaps. No object stores its address: its offset is the sum of the lengths
// before it, so the lengths must keep adding up to cache_size. An allocation evicts the cheapest
// run of neighbouring objects and turns what is left over into a free object. Lock bytes stay with
// their owners and are read through pointers, so a change to such a byte counts at the next scan.
// initcache must run before the first allocation.
uint8* cache_base;
int32 cache_size;
int32 cache_count;
CacheObject cache_objects[MAXCACHEOBJECTS];
int32 cache_allocations;
uint8 cache_permanent_lock = CACHE_LOCK_PERMANENT;

namespace {

uint8 zero_lock; // lock byte of every free object; never written
// Eviction weight per lock value, 2^28 / (200 - l): 268435456 for lock 199, 1348921 for lock 1.
// Entry 0 stays unused, as free objects cost nothing.
uint32 lock_weight[CACHE_LOCK_HELD];
int32 age_index;

bool isfree(const CacheObject& o) {
    return *o.lock == 0;
}

void removeobjects(int at, int n) {
    for (int i = at; i + n < cache_count; i++) cache_objects[i] = cache_objects[i + n];
    cache_count -= n;
}

void insertobject(int at, const CacheObject& o) {
    if (cache_count >= MAXCACHEOBJECTS) {
        cachereport("Too many objects in cache! (cacnum > MAXCACHEOBJECTS)");
        return;
    }
    // Moves from the top down so that no object is overwritten before it is copied.
    for (int i = cache_count; i > at; i--) cache_objects[i] = cache_objects[i - 1];
    cache_objects[at] = o;
    cache_count++;
}

} // namespace

void initcache(uint8* base, int32 size) {
    cache_base = base;
    cache_size = size & ~15;
    cache_count = 1;
    // One free object spans the arena, so the lengths sum to cache_size from the start.
    cache_objects[0] = {nullptr, cache_size, &zero_lock};
    cache_allocations = 0;
    age_index = 0;
    for (int l = 1; l < CACHE_LOCK_HELD; l++)
        lock_weight[l] = (uint32)((1u << 28) / (uint32)(CACHE_LOCK_HELD - l));
    logprintf("initcache(): Initialised with %d bytes\n", (int)cache_size);
}

void allocache(uint8** owner, int32 size, uint8* lock) {
    // A block of nothing still takes one unit, so that it has a place of its own.
    int64 want = size == 0 ? 16 : ((int64)size + 15) & ~(int64)15;
    if (size < 0 || want > cache_size) {
        std::printf("Cachesize: %ld\n", (long)cache_size);
        std::printf("*Newhandle: 0x%lx, Newbytes: %ld, *Newlock: %d\n", (unsigned long)(uintptr_t)owner,
                    (long)want, *lock);
        cachereport("BUFFER TOO BIG TO FIT IN CACHE!");
        *owner = nullptr;
        return;
    }
    if (*lock == 0) {
        cachereport("ALLOCACHE CALLED WITH LOCK OF 0!");
        *owner = nullptr;
        return;
    }
    int32 need = (int32)want;

    // Cheapest run of objects to evict, trying each first object from the top down.
    uint32 best = 0x7FFFFFFF;
    int bestz = -1;
    int32 beststart = 0;
    int32 start = cache_size;
    for (int z = cache_count - 1; z >= 0; z--) {
        // Subtracting the lengths from the top down makes start the offset of object z.
        start -= cache_objects[z].length;
        if ((int64)start + need > cache_size) continue;
        uint32 cost = 0;
        bool possible = true;
        int32 at = start;
        for (int o = z; o < cache_count && at < start + need; o++) {
            uint8 l = *cache_objects[o].lock;
            if (l >= CACHE_LOCK_HELD) {
                possible = false;
                break;
            }
            // A 65536-byte block costs 8192 at lock 199 but 41 at lock 1. The added 65536 is a
            // charge per object, so evicting many small blocks costs more than evicting one of
            // their total size.
            if (l) cost += (uint32)(((uint64)(cache_objects[o].length + 65536) * lock_weight[l]) >> 32);
            if (cost >= best) break;
            at += cache_objects[o].length;
        }
        if (possible && cost < best) {
            best = cost;
            bestz = z;
            beststart = start;
            // Only a run of free objects costs 0, since even a 16-byte block at lock 1 costs 20;
            // no other run can be cheaper.
            if (cost == 0) break;
        }
    }
    if (bestz < 0) {
        cachereport("CACHE SPACE ALL LOCKED UP!");
        *owner = nullptr;
        return;
    }

    int k = 0;
    int64 covered = 0;
    while (covered < need) {
        CacheObject& o = cache_objects[bestz + k];
        // A lock byte of 0 marks the block as already given up, so the pointer is not written.
        if (*o.lock && o.owner) *o.owner = nullptr;
        covered += o.length;
        k++;
    }
    // With need 48 over objects of 32 and 64 bytes, 96 are covered and 48 go back as free space.
    int32 rest = (int32)(covered - need);
    removeobjects(bestz + 1, k - 1);
    cache_objects[bestz] = {owner, need, lock};
    *owner = cache_base + beststart;
    cache_allocations++;

    if (rest > 0) {
        int next = bestz + 1;
        if (next == cache_count)
            insertobject(next, {nullptr, rest, &zero_lock});
        else if (isfree(cache_objects[next]))
            cache_objects[next].length += rest;
        else
            insertobject(next, {nullptr, rest, &zero_lock});
    }
}

void cachefree(const uint8* address) {
    for (int i = 0; i < cache_count; i++) {
        CacheObject& o = cache_objects[i];
        if (!o.owner || *o.owner != address) continue;
        if (*o.lock) *o.owner = nullptr;
        o.owner = nullptr;
        o.lock = &zero_lock;
        if (i > 0 && isfree(cache_objects[i - 1])) {
            cache_objects[i - 1].length += o.length;
            removeobjects(i, 1);
            // The following object has moved into slot i; stepping back keeps the loop from
            // skipping it.
            i--;
        } else if (i + 1 < cache_count && isfree(cache_objects[i + 1])) {
            o.length += cache_objects[i + 1].length;
            removeobjects(i + 1, 1);
        }
    }
}

// Ages a slice of the table per call, walking down and wrapping to the top: with 160 objects, 11
// per call, so 15 calls reach them all.
void cacheage() {
    if (cache_count <= 0) return;
    // Merges and evictions may have shrunk the table since the last call.
    if (age_index >= cache_count) age_index = cache_count - 1;
    for (int n = cache_count / 16 + 1; n > 0; n--) {
        uint8* l = cache_objects[age_index].lock;
        if (*l >= 2 && *l < CACHE_LOCK_HELD) (*l)--;
        age_index = age_index > 0 ? age_index - 1 : cache_count - 1;
    }
}

void cachereport(const char* message) {
    int64 sum = 0;
    for (int i = 0; i < cache_count; i++) {
        const CacheObject& o = cache_objects[i];
        std::printf("%ld- ", (long)i);
        if (o.owner)
            std::printf("ptr: 0x%lx, ", (unsigned long)(uintptr_t)*o.owner);
        else
            std::printf("ptr: NULL, ");
        std::printf("leng: %ld, ", (long)o.length);
        if (o.lock != &zero_lock)
            std::printf("lock: %d\n", *o.lock);
        else
            std::printf("lock: NULL\n");
        sum += o.length;
    }
    std::printf("Cachesize = %ld\n", (long)cache_size);
    std::printf("Cacnum = %ld\n", (long)cache_count);
    std::printf("Cache length sum = %ld\n", (long)sum);
    std::fflush(stdout);
    logprintf("ERROR: %s\n", message);
    // The message went to the log and the terminal above: nothing more to print.
    fatalerror("");
}
