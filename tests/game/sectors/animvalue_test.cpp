// Animated values and the interpolation list.
#include <gtest/gtest.h>

#include "game/sectors/animvalue.h"

namespace {

// Drives the animation and interpolation lists directly, with no map loaded: the tests write
// values through references, register them, run ticks and check both the values and the list
// counts. The lists are shared by all tests, so SetUp clears them and entry numbers start from 0
// again.
struct AnimValueTest : testing::Test {
    void SetUp() override { animvaluesreset(); }
};

TEST_F(AnimValueTest, AcceleratesTowardTheGoalAndLeavesWithItsInterpolationEntry) {
    int32* ceil = sectorceilref(3);
    *ceil = 0;
    ASSERT_EQ(valueanimate(ceil, -200, 6, 6), 0);
    EXPECT_EQ(interp_count, 1);
    // 3 x velocity per tick, the velocity growing by 6: 18, 36, 54, 72, then the goal.
    const int32 expected[] = {-18, -54, -108, -180, -200};
    // The fifth step would be 90 and pass the goal, from -180 to -270, so the value must be held
    // at exactly -200.
    for (int32 e : expected) {
        EXPECT_EQ(animation_count, 1);
        animatevalues();
        EXPECT_EQ(*ceil, e);
    }
    EXPECT_EQ(animation_count, 0);
    EXPECT_EQ(interp_count, 0);
}

TEST_F(AnimValueTest, RetargetingReusesTheEntryAndAFullListRefuses) {
    int32* x = wallxref(0);
    *x = 100;
    EXPECT_EQ(valueanimate(x, 200, 4, 0), 0);
    EXPECT_EQ(valueanimate(x, 0, 1, 0), 0);
    EXPECT_EQ(animation_count, 1);
    EXPECT_EQ(animations[0].goal, 0);
    for (int i = 1; i < ANIMATION_LIMIT; i++) {
        *wallxref(i) = 0;
        ASSERT_EQ(valueanimate(wallxref(i), 10, 1, 0), i);
    }
    *wallyref(0) = 0;
    EXPECT_EQ(valueanimate(wallyref(0), 10, 1, 0), -1);
    // Interpolation stopped registering at its own limit without harm.
    EXPECT_EQ(interp_count, ANIMATION_LIMIT);
    // At 3 per tick x needs 34 ticks from 100 to 0, and the others need 4 to reach 10, so 40 ticks
    // empty the list.
    for (int i = 0; i < 40; i++) animatevalues();
    EXPECT_EQ(animation_count, 0);
    EXPECT_EQ(*x, 0);
}

TEST_F(AnimValueTest, PermanentEntriesStayWhenTheirAnimationEnds) {
    int32* f = sectorfloorref(1);
    *f = 0;
    EXPECT_EQ(interpadd(f), 1);
    EXPECT_EQ(interpadd(f), 0);
    interpmarkpermanent();
    // One tick moves 3 x 10 = 30, which reaches the goal at once and ends the animation.
    valueanimate(f, 30, 10, 0);
    animatevalues();
    EXPECT_EQ(*f, 30);
    EXPECT_EQ(animation_count, 0);
    EXPECT_EQ(interp_count, 1);
}

TEST_F(AnimValueTest, AFrameDrawsBetweenTicksAndRestoresTheTrueValues) {
    int32* a = wallxref(5);
    int32* b = wallyref(5);
    *a = 100, *b = -100;
    interpadd(a);
    interpadd(b);
    interpsaveprevious();
    *a = 200, *b = -300;
    // 16384 is a quarter of 65536, so each value is drawn a quarter of the way: 100 + 100 / 4 and
    // -100 - 200 / 4.
    interpapply(16384);
    EXPECT_EQ(*a, 125);
    EXPECT_EQ(*b, -150);
    interprestore();
    EXPECT_EQ(*a, 200);
    EXPECT_EQ(*b, -300);
}

TEST_F(AnimValueTest, ReferenceCodesRoundTripAndRejectOtherPointers) {
    int32* refs[] = {sectorceilref(0), sectorfloorref(SECTOR_LIMIT - 1), wallxref(7),
                     wallyref(WALL_LIMIT - 1), spritexref(SPRITE_LIMIT - 1)};
    for (int32* r : refs) {
        const int32 code = valuerefcode(r);
        EXPECT_NE(code, 0);
        EXPECT_EQ(valuerefdecode(code), r);
    }
    int32 local = 0;
    EXPECT_EQ(valuerefcode(&local), 0);
    // Points inside the walls array but at neither coordinate, so being within the array is not
    // enough.
    EXPECT_EQ(valuerefcode(reinterpret_cast<int32*>(reinterpret_cast<char*>(&walls[2]) + 8)), 0);
    EXPECT_EQ(valuerefdecode(0), nullptr);
    // WALL_LIMIT is one past the last valid wall index.
    EXPECT_EQ(valuerefdecode((3 << 28) | WALL_LIMIT), nullptr);
    EXPECT_EQ(valuerefdecode((int32)(15u << 28)), nullptr);
}

} // namespace
