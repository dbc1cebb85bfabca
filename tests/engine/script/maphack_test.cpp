// The map-hack file: sprite selection, angle offsets, the no-model and no-animation flags,
// out-of-range sprites, and what happens to the sprite records with and without a file.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/script/maphack.h"
#include "engine/world/world.h"
#include "tests/common/scratch.h"
#include "tests/common/scriptmessages.h"

namespace {

TEST(MapHack, SpritesAndTheirFlags) {
    ScratchDir scratch;
    writebytes("level.mhk", bytesof("// hacks\nsprite 7 angleoff 512\nSPRITE 9 notmd2 nomd3anim angoff -1\n"
                                    "sprite 20000 notmd\nnomdanim\nangleoff 70000\nsprite x\nangleoff x\n"
                                    "sprite 16383 angoff 65537 blah\n"));
    // A nonzero fill, so that records the file doesn't name read 0 afterwards just when the load
    // cleared them.
    std::memset(sprite_extra, 0x55, sizeof sprite_extra);
    Messages m;
    ASSERT_EQ(maphacksload("level.mhk"), 0);
    EXPECT_EQ(sprite_extra[7].angle_offset, 512);
    EXPECT_EQ(sprite_extra[7].extra_flags, 0);
    EXPECT_EQ(sprite_extra[9].extra_flags, 3);
    EXPECT_EQ(sprite_extra[9].angle_offset, -1);
    EXPECT_EQ(sprite_extra[16383].angle_offset, 1); // the low 16 bits of 65537
    EXPECT_EQ(sprite_extra[8].anim_start_time, 0);  // every record cleared first
    EXPECT_EQ(sprite_extra[SPRITEEXTRA_LIMIT - 1].extra_flags, 0);
    const std::vector<std::string> want = {
        "Sprite number out of range 0-16383 on line level.mhk:4\n",
        "Ignoring not-MD2/MD3 directive because of absent/invalid sprite number on line level.mhk:4\n",
        "Ignoring no-MD2/MD3-anim directive because of absent/invalid sprite number on line level.mhk:5\n",
        "Ignoring angle offset directive because of absent/invalid sprite number on line level.mhk:6\n",
        "Error on line level.mhk:7: expecting int, got \"x\"\n",
        "Error on line level.mhk:8: expecting int, got \"x\"\n",
    };
    EXPECT_EQ(m.list(), want);
}

// The -1 return comes before the clearing, so flags set earlier survive a missing file.
TEST(MapHack, NoFileLeavesTheRecords) {
    ScratchDir scratch;
    sprite_extra[3].extra_flags = 2;
    EXPECT_EQ(maphacksload("none.mhk"), -1);
    EXPECT_EQ(sprite_extra[3].extra_flags, 2);
}

} // namespace
