// Cache arena: one block of memory shared by re-loadable data. Owners hand in the address
// of their pointer variable and of a lock byte; eviction writes null into the owner slot.
#pragma once

#include "engine/world/world.h"

constexpr int MAXCACHEOBJECTS = 9216;
// Lock byte values: 0 marks a free block; 1 .. CACHE_LOCK_NEWEST may be evicted, lower values
// first (ageing lowers each by one down to 1); from CACHE_LOCK_HELD up a block stays where it is.
constexpr uint8 CACHE_LOCK_NEWEST = 199;
constexpr uint8 CACHE_LOCK_HELD = 200;
constexpr uint8 CACHE_LOCK_PERMANENT = 255;

struct CacheObject {
    uint8** owner; // the owner's pointer variable; null for a free object
    int32 length;  // bytes, a multiple of 16
    uint8* lock;   // the owner's lock byte; a free object points at a byte that stays 0
};

extern uint8* cache_base;
extern int32 cache_size;
extern int32 cache_count; // objects in use in cache_objects
extern CacheObject cache_objects[MAXCACHEOBJECTS];
extern int32 cache_allocations;    // successful allocations; the game reads and resets it
extern uint8 cache_permanent_lock; // shared lock byte for the engine's permanent blocks (255)

// base must be 16-byte aligned and size a multiple of 16.
void initcache(uint8* base, int32 size);
// Stores the address of a block of at least size bytes in *owner; never fails (fatal instead;
// null in *owner when a test traps the fatal error).
void allocache(uint8** owner, int32 size, uint8* lock);
void cachefree(const uint8* address);
void cacheage();
// Prints the object table and the message, then ends the program through fatalerror.
[[gnu::cold]] void cachereport(const char* message);
