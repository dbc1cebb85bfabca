// The cache arena: placement, reuse of released blocks, eviction that honours locks and
// clears owner slots, ageing, freeing, and the fatal paths with their messages.
#include "engine/resource/cache.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct CacheTest : testing::Test {
    std::vector<uint8> memory;
    uint8* base = nullptr;
    void init(int32 size) {
        memory.assign((size_t)size + 16, 0);
        base = (uint8*)(((uintptr_t)memory.data() + 15) & ~(uintptr_t)15);
        testing::internal::CaptureStdout(); // initcache logs a line
        initcache(base, size);
        testing::internal::GetCapturedStdout();
    }
    // The table covers the arena exactly and every owned object's slot points at it.
    void checktable() {
        int64 at = 0;
        for (int i = 0; i < cache_count; i++) {
            const CacheObject& o = cache_objects[i];
            ASSERT_GT(o.length, 0) << i;
            ASSERT_EQ(o.length % 16, 0) << i;
            if (o.owner && *o.lock) {
                ASSERT_EQ(*o.owner, base + at) << i;
            }
            at += o.length;
        }
        ASSERT_EQ(at, cache_size);
    }
};

TEST_F(CacheTest, PlacesBlocksFromTheBottomAndSplitsTheRest) {
    init(1048576);
    uint8 lock = 200;
    uint8 *p = nullptr, *q = nullptr;
    allocache(&p, 100, &lock);
    EXPECT_EQ(p, base);
    ASSERT_EQ(cache_count, 2);
    EXPECT_EQ(cache_objects[0].length, 112);
    EXPECT_EQ(cache_objects[1].length, 1048464);
    allocache(&q, 100, &lock);
    EXPECT_EQ(q, base + 112);
    EXPECT_EQ(cache_allocations, 2);
    uint8* empty = nullptr;
    allocache(&empty, 0, &lock); // a zero-size request still gets a block of its own
    EXPECT_EQ(empty, base + 224);
    EXPECT_EQ(cache_count, 4);
    checktable();
}

TEST_F(CacheTest, ReleasedBlockIsReusedWithoutTouchingItsOwner) {
    init(4096);
    uint8 locks[4] = {200, 200, 200, 200};
    uint8* p[4] = {};
    for (int i = 0; i < 3; i++) allocache(&p[i], 1000, &locks[i]);
    uint8* second = p[1];
    locks[1] = 0; // released
    // The top free object (4096 - 3 * 1008 = 1072 bytes) also costs nothing, and the search
    // runs from the top down: fill it first so the released place is the only free one.
    uint8 fill_lock = 200;
    uint8* fill = nullptr;
    allocache(&fill, 1072, &fill_lock);
    allocache(&p[3], 1000, &locks[3]);
    EXPECT_EQ(p[3], second);
    EXPECT_EQ(p[1], second); // the released owner's slot is left as it was
    checktable();
}

TEST_F(CacheTest, EvictionHonoursLocksAndPrefersCheapBlocks) {
    init(16 * 1024);
    // Eight blocks of 2048 fill the arena: permanent ones and evictable ones of several locks.
    const uint8 initial[8] = {255, 150, 200, 10, 255, 199, 1, 255};
    uint8 locks[8];
    uint8* p[8] = {};
    for (int i = 0; i < 8; i++) {
        locks[i] = initial[i];
        allocache(&p[i], 2048, &locks[i]);
    }
    ASSERT_EQ(cache_count, 8);
    uint8* low = p[6];
    uint8 lock = 100;
    uint8* n = nullptr;
    allocache(&n, 2048, &lock);
    EXPECT_EQ(n, low); // lock 1 is the cheapest single block
    EXPECT_EQ(p[6], nullptr);
    for (int i : {0, 1, 2, 3, 4, 5, 7}) EXPECT_NE(p[i], nullptr) << i;

    uint8 lock2 = 100;
    uint8* big = nullptr;
    allocache(&big, 4096, &lock2);
    // Candidates of two adjacent evictable blocks: (5, n) costs 199 + 100; no other pair
    // avoids a lock of 200 or more.
    EXPECT_EQ(big, base + 5 * 2048);
    EXPECT_EQ(p[5], nullptr);
    EXPECT_EQ(n, nullptr);
    for (int i : {0, 1, 2, 3, 4, 7}) EXPECT_NE(p[i], nullptr) << i;
    checktable();
}

TEST_F(CacheTest, AgeingLowersMiddleLocksOnly) {
    init(1 << 20);
    uint8 locks[5] = {2, 1, 199, 200, 255};
    uint8* p[5] = {};
    for (int i = 0; i < 5; i++) allocache(&p[i], 64, &locks[i]);
    // 6 objects: one call visits 6 / 16 + 1 = 1 object, so 12 calls visit each twice.
    for (int i = 0; i < 12; i++) cacheage();
    EXPECT_EQ(locks[0], 1);
    EXPECT_EQ(locks[1], 1);
    EXPECT_EQ(locks[2], 197);
    EXPECT_EQ(locks[3], 200);
    EXPECT_EQ(locks[4], 255);
    checktable();
}

TEST_F(CacheTest, FreeMergesWithAFreeNeighbour) {
    init(4096);
    uint8 lock = 200;
    uint8 *a = nullptr, *b = nullptr;
    allocache(&a, 1024, &lock);
    allocache(&b, 1024, &lock);
    ASSERT_EQ(cache_count, 3);
    cachefree(b);
    EXPECT_EQ(b, nullptr);
    ASSERT_EQ(cache_count, 2); // merged with the free object above it
    EXPECT_EQ(cache_objects[1].length, 3072);
    cachefree(a);
    ASSERT_EQ(cache_count, 1);
    checktable();
}

TEST_F(CacheTest, RandomTrafficKeepsTheTableConsistent) {
    init(256 * 1024);
    constexpr int N = 200;
    static uint8* slots[N];
    static uint8 locks[N];
    std::mt19937 rng(7);
    for (int i = 0; i < N; i++) slots[i] = nullptr, locks[i] = 0;
    for (int step = 0; step < 5000; step++) {
        int i = (int)(rng() % N);
        int op = (int)(rng() % 10);
        if (op < 6) {
            if (!slots[i]) {
                locks[i] = (uint8)(1 + rng() % 199);
                allocache(&slots[i], (int32)(1 + rng() % 6000), &locks[i]);
                std::fill(slots[i], slots[i] + 16, (uint8)i);
            }
        } else if (op < 8) {
            if (slots[i]) cachefree(slots[i]);
        } else {
            cacheage();
        }
        // Every block still owned keeps its contents: eviction never overlaps a live block.
        for (int k = 0; k < N; k++)
            if (slots[k]) {
                ASSERT_EQ(slots[k][0], (uint8)k) << "step " << step;
            }
    }
    checktable();
}

struct Fatal {
    const char* message;
    void (*run)(uint8* base);
};

const Fatal FATALS[] = {
    {"ALLOCACHE CALLED WITH LOCK OF 0!",
     [](uint8*) {
         static uint8 lock = 0;
         static uint8* p;
         allocache(&p, 16, &lock);
     }},
    {"BUFFER TOO BIG TO FIT IN CACHE!",
     [](uint8*) {
         static uint8 lock = 1;
         static uint8* p;
         allocache(&p, 4097, &lock);
     }},
    {"CACHE SPACE ALL LOCKED UP!",
     [](uint8*) {
         static uint8 lock = 200;
         static uint8 *p, *q, *r;
         allocache(&p, 2048, &lock);
         allocache(&q, 2048, &lock);
         allocache(&r, 16, &lock);
     }},
    {"Too many objects in cache! \\(cacnum > MAXCACHEOBJECTS\\)",
     [](uint8* base) {
         static uint8* p[MAXCACHEOBJECTS + 1];
         static uint8 lock = 200;
         // A fresh arena with room for more blocks than the table can hold.
         static std::vector<uint8> big(16 * (MAXCACHEOBJECTS + 64) + 16);
         (void)base;
         initcache((uint8*)(((uintptr_t)big.data() + 15) & ~(uintptr_t)15), 16 * (MAXCACHEOBJECTS + 32));
         for (int i = 0; i <= MAXCACHEOBJECTS; i++) allocache(&p[i], 16, &lock);
     }},
};

TEST_F(CacheTest, FatalPathsReportTheTableAndExitWithZero) {
    for (const Fatal& f : FATALS) {
        SCOPED_TRACE(f.message);
        init(4096);
        uint8* b = base;
        EXPECT_EXIT(
            {
                dup2(2, 1); // the report goes to standard output
                f.run(b);
            },
            testing::ExitedWithCode(0), std::string("Cacnum = [0-9]+\n(.|\n)*ERROR: ") + f.message);
    }
}

// Trapped, each fatal path reports once and returns without touching memory it does not own.
TEST_F(CacheTest, TrappedFatalPathsReturnToTheCaller) {
    static std::vector<std::string> errors;
    static int fatals;
    log_hook = [](const char* text) {
        if (std::string(text).rfind("ERROR: ", 0) == 0) errors.push_back(text);
    };
    fatal_hook = [](const char*) { fatals++; };
    for (const Fatal& f : FATALS) {
        SCOPED_TRACE(f.message);
        init(4096);
        errors.clear();
        fatals = 0;
        testing::internal::CaptureStdout();
        f.run(base);
        testing::internal::GetCapturedStdout();
        ASSERT_FALSE(errors.empty());
        EXPECT_TRUE(std::regex_match(errors[0], std::regex(std::string("ERROR: ") + f.message + "\n")));
        EXPECT_EQ(fatals, (int)errors.size());
    }
    fatal_hook = nullptr;
    log_hook = nullptr;
}

} // namespace
