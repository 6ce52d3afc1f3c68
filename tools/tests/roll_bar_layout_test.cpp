// The roll bar's arithmetic without a window: its buttons for each choice of
// shown buttons, and the heights and limits of rolling up and down.
#include "tools/roll_bar_layout.h"

#include <gtest/gtest.h>

TEST(RollBarLayout, ButtonsForEachChoiceOfShownButtons) {
    const TPixelRect none{};
    const struct {
        const char* what;
        TRollBarShown shown;
        TPixelRect minimize, roll_up, close;
    } cases[] = {
        {"all", {true, true, true, true}, {153, 0, 168, 13}, {168, 0, 183, 13}, {185, 0, 200, 13}},
        {"no close", {true, true, false, true}, {170, 0, 185, 13}, {185, 0, 200, 13}, none},
        {"no roll-up", {true, false, true, true}, {168, 0, 183, 13}, none, {185, 0, 200, 13}},
        {"minimize alone", {true, false, false, true}, {185, 0, 200, 13}, none, none},
        {"no minimize", {false, true, true, true}, none, {168, 0, 183, 13}, {185, 0, 200, 13}},
        {"roll-up alone", {false, true, false, true}, none, {185, 0, 200, 13}, none},
        {"none", {false, false, false, true}, none, none, none},
    };
    for (const auto& c : cases) {
        const TRollBarRects r = RollBarRects(200, 13, c.shown);
        EXPECT_EQ(r.minimize, c.minimize) << c.what;
        EXPECT_EQ(r.roll_up, c.roll_up) << c.what;
        EXPECT_EQ(r.close, c.close) << c.what;
        EXPECT_EQ(r.icon, (TPixelRect{0, 0, 13, 13})) << c.what;
    }
    // Without the icon its square is empty; a taller bar centres the buttons.
    EXPECT_TRUE(RollBarRects(200, 13, {true, true, true, false}).icon.IsEmpty());
    EXPECT_EQ(RollBarRects(200, 17, {}).close, (TPixelRect{185, 2, 200, 15}));
}

TEST(RollUpState, RolledUpWindowIsHeldAtItsBarAndRollsBackDown) {
    TRollUpState state;
    TSizeLimits limits{50, 0, 80, 400};
    EXPECT_EQ(state.RollUp(limits, 200, 200, 13, false, 0), std::vector<int>{14});
    EXPECT_TRUE(state.IsRolledUp());
    EXPECT_EQ(limits, (TSizeLimits{50, 0, 14, 14}));   // cannot be made taller
    EXPECT_TRUE(state.RollUp(limits, 14, 14, 13, false, 0).empty());  // already up: nothing
    EXPECT_EQ(state.RollDown(limits, 13, false, 0), std::vector<int>{200});
    EXPECT_FALSE(state.IsRolledUp());
    EXPECT_EQ(limits, (TSizeLimits{50, 0, 80, 400}));
    EXPECT_TRUE(state.RollDown(limits, 13, false, 0).empty());
}

TEST(RollUpState, FrameCountsAndAFloorOfNoneKeepsTheRolledUpOne) {
    TRollUpState state;
    TSizeLimits limits;
    // A window 30 pixels taller outside than inside.
    EXPECT_EQ(state.RollUp(limits, 230, 200, 13, false, 0), std::vector<int>{14});
    EXPECT_EQ(limits.min_height, 44);
    EXPECT_EQ(limits.max_height, 44);
    EXPECT_EQ(state.RollDown(limits, 13, false, 0), std::vector<int>{200});
    EXPECT_EQ(limits.max_height, 0);
    EXPECT_EQ(limits.min_height, 44);
}

TEST(RollUpState, AnimationStepsEvenlyBothWays) {
    TRollUpState state;
    TSizeLimits limits;
    EXPECT_EQ(state.RollUp(limits, 200, 200, 13, true, 4), (std::vector<int>{154, 108, 62, 16, 14}));
    EXPECT_EQ(state.RollDown(limits, 13, true, 4), (std::vector<int>{60, 106, 152, 198, 200}));
    // Animation asked for without steps is none.
    EXPECT_EQ(state.RollUp(limits, 200, 200, 13, true, 0), std::vector<int>{14});
}
