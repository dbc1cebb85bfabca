// Sprite list operations: order, reuse, refusals and the free lists kept in step.
#include "engine/world/world.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<int> sectorlist(int sect) {
    std::vector<int> out;
    for (int s = sector_sprite_head[sect]; s >= 0; s = next_in_sector[s]) out.push_back(s);
    return out;
}

// Both free lists must hold the same sprites in the same order.
void expectfreeinstep() {
    int a = sector_sprite_head[SECTOR_LIMIT], b = status_sprite_head[STATUS_LIMIT];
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
    EXPECT_EQ(spriteadd(SECTOR_LIMIT, 0), -1);
    EXPECT_EQ(spriteadd(0, STATUS_LIMIT), -1);
    EXPECT_EQ(spriteadd(-1, -1), -1);
    expectfreeinstep();
    for (int i = 0; i < SPRITE_LIMIT; i++) ASSERT_EQ(spriteadd(i % SECTOR_LIMIT, i % STATUS_LIMIT), i);
    EXPECT_EQ(spriteadd(0, 0), -1);
    EXPECT_EQ(sector_sprite_head[SECTOR_LIMIT], -1);
    EXPECT_EQ(status_sprite_head[STATUS_LIMIT], -1);
}

} // namespace
