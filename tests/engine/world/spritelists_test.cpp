// Sprite list operations: order, reuse, refusals and the free lists kept in step.
#include "engine/world/world.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Follows the links from the sector's head until a negative index, so the vector holds list order
// and the comparisons below check position as well as membership.
std::vector<int> sectorlist(int sect) {
    std::vector<int> out;
    for (int s = sector_sprite_head[sect]; s >= 0; s = next_in_sector[s]) out.push_back(s);
    return out;
}

// Both free lists must hold the same sprites in the same order.
void expectfreeinstep() {
    // The free lists are headed one past the last valid sector and status, at SECTOR_LIMIT and
    // STATUS_LIMIT.
    int a = sector_sprite_head[SECTOR_LIMIT], b = status_sprite_head[STATUS_LIMIT];
    // The || keeps the loop going when only one list has ended. The assertion then sees -1 against
    // a sprite number and returns before -1 is used as an index.
    while (a >= 0 || b >= 0) {
        ASSERT_EQ(a, b);
        a = next_in_sector[a];
        b = next_in_status[b];
    }
}

TEST(SpriteLists, AddIsNewestFirstAndRemoveReusesLastFreed) {
    spritelistsreset();
    EXPECT_EQ(spriteadd(5, 0), 0);
    EXPECT_EQ(spriteadd(5, 0), 1);
    EXPECT_EQ(sectorlist(5), (std::vector<int>{1, 0}));
    EXPECT_EQ(spriteremove(0), 0);
    // A second removal of the same sprite is refused. Sprite 0 must still be at the head of the
    // free list, ahead of 2, for the next add to return it.
    EXPECT_EQ(spriteremove(0), -1);
    EXPECT_EQ(sectorlist(5), (std::vector<int>{1}));
    EXPECT_EQ(spriteadd(7, 3), 0);
    EXPECT_EQ(sprites[0].sector, 7);
    EXPECT_EQ(sprites[0].status, 3);
    expectfreeinstep();
}

TEST(SpriteLists, SetSectorAndStatus) {
    spritelistsreset();
    int a = spriteadd(2, 0), b = spriteadd(2, 0), c = spriteadd(2, 0);
    EXPECT_EQ(sectorlist(2), (std::vector<int>{c, b, a}));
    EXPECT_EQ(spritesetsector(b, 2), 0); // same sector keeps its place
    EXPECT_EQ(sectorlist(2), (std::vector<int>{c, b, a}));
    EXPECT_EQ(spritesetsector(b, 9), 0);
    EXPECT_EQ(sectorlist(2), (std::vector<int>{c, a}));
    EXPECT_EQ(sectorlist(9), (std::vector<int>{b}));
    // SECTOR_LIMIT is the free list's own slot, so it must be refused as a target just like a
    // negative number.
    EXPECT_EQ(spritesetsector(b, SECTOR_LIMIT), -1);
    EXPECT_EQ(spritesetsector(b, -1), -1);
    EXPECT_EQ(spritesetsector(100, 3), -1); // free sprite
    EXPECT_EQ(spritesetstatus(a, 17), 0);
    EXPECT_EQ(status_sprite_head[17], a);
    EXPECT_EQ(spritesetstatus(a, STATUS_LIMIT), -1);
    expectfreeinstep();
}

TEST(SpriteLists, FullTableAndBadNumbersKeepFreeListsInStep) {
    spritelistsreset();
    // Each call has at least one bad number. An add that took a sprite off one free list before
    // refusing the other number would show up as a mismatch in expectfreeinstep.
    EXPECT_EQ(spriteadd(SECTOR_LIMIT, 0), -1);
    EXPECT_EQ(spriteadd(0, STATUS_LIMIT), -1);
    EXPECT_EQ(spriteadd(-1, -1), -1);
    expectfreeinstep();
    // After a reset the free list runs 0, 1, 2, ..., so add number i must return sprite i until
    // the table is full.
    for (int i = 0; i < SPRITE_LIMIT; i++) ASSERT_EQ(spriteadd(i % SECTOR_LIMIT, i % STATUS_LIMIT), i);
    EXPECT_EQ(spriteadd(0, 0), -1);
    EXPECT_EQ(sector_sprite_head[SECTOR_LIMIT], -1);
    EXPECT_EQ(status_sprite_head[STATUS_LIMIT], -1);
}

} // namespace

namespace {

// Every list empty, every sprite free, the free lists 0, 1, 2, ... on both sides.
void expectresetstate() {
    for (int i = 0; i < SECTOR_LIMIT; i++) ASSERT_EQ(sector_sprite_head[i], -1) << i;
    for (int i = 0; i < STATUS_LIMIT; i++) ASSERT_EQ(status_sprite_head[i], -1) << i;
    ASSERT_EQ(sector_sprite_head[SECTOR_LIMIT], 0);
    ASSERT_EQ(status_sprite_head[STATUS_LIMIT], 0);
    for (int i = 0; i < SPRITE_LIMIT; i++) {
        const int16 prev = (int16)(i - 1), next = (int16)(i + 1 < SPRITE_LIMIT ? i + 1 : -1);
        ASSERT_TRUE(prev_in_sector[i] == prev && prev_in_status[i] == prev) << i;
        ASSERT_TRUE(next_in_sector[i] == next && next_in_status[i] == next) << i;
        ASSERT_TRUE(sprites[i].sector == SECTOR_LIMIT && sprites[i].status == STATUS_LIMIT) << i;
    }
}

} // namespace

// A reset restores what the operations touched, however they left it, and slots a reader wrote
// straight into the table.
TEST(SpriteLists, ResetRestoresEveryTouchedSlot) {
    // The fixed seed makes every run issue the same operations. The shift drops the generator's
    // low bits, which repeat with short periods.
    uint32 seed = 99;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return (int)((seed >> 8) % (uint32)n);
    };
    // The state one round leaves behind is reset and checked at the top of the next. Rounds 0 to 4
    // request 50, 950, 1850, 2750 and 3650 adds, and round 5 requests SPRITE_LIMIT.
    for (int round = 0; round < 6; round++) {
        spritelistsreset();
        expectresetstate();
        const int adds = round == 5 ? SPRITE_LIMIT : 50 + 900 * round;
        for (int i = 0; i < adds; i++) spriteadd(next(SECTOR_LIMIT), next(STATUS_LIMIT));
        // Only odd rounds mix in removals and moves; even rounds leave plain adds. A number drawn
        // here may already be free, and the refusal is ignored.
        for (int i = 0; i < adds && round % 2; i++) {
            const int s = next(adds);
            if (i % 3 == 0) spriteremove(s);
            if (i % 3 == 1) spritesetsector(s, next(SECTOR_LIMIT));
            if (i % 3 == 2) spritesetstatus(s, next(STATUS_LIMIT));
        }
    }
    spritelistsreset();
    // The stores below bypass the list operations, so this call announces the first 300 slots
    // before the next reset.
    spritelistswritten(300);
    for (int i = 0; i < 300; i++) sprites[i].sector = sprites[i].status = 7;
    spritelistsreset();
    expectresetstate();
}
