// The pop-up palette's rules without a window: which cell a colour or a
// pixel falls on (the bands are not all alike), where cells are drawn, and
// where the pop-up opens beside its button on a screen.
#include "tools/color_palette.h"

#include <gtest/gtest.h>

TEST(ColorPalette, ColourFindsItsCellElseTheExtraCell) {
    // 16777215 is the largest 24-bit value and has a cell; one more, or a negative number, matches
    // none and falls to the extra cell.
    const struct { int32_t color; int cell; } cases[] = {
        {16777215, 0}, {255, 1}, {0, 5}, {8388608, 8}, {12632256, 10}, {15793151, 14},
        {10789024, 19}, {0x123456, kExtraCell}, {-1, kExtraCell}, {16777216, kExtraCell},
    };
    for (const auto& c : cases) EXPECT_EQ(PaletteCellOf(c.color), c.cell) << "colour " << c.color;
}

TEST(ColorPalette, PointerFindsTheCellOfEachBand) {
    // Cells are numbered down each column, five to a column: 12 is column 2, row 2. Across, the
    // columns start at x 3, 21, 40 and 57 and the last ends at 74, giving widths of 18, 19, 17 and
    // 18, so dividing by one fixed cell size would miss some edges. The extra cell answers only
    // when the flag is set.
    const struct { int x, y; bool extra; int cell; } cases[] = {
        {3, 3, false, 0},    {20, 20, false, 0},  {21, 3, false, 5},   {39, 39, false, 6},
        {40, 40, false, 12}, {56, 56, false, 12}, {57, 57, false, 18}, {74, 75, false, 18},
        {74, 76, false, 19}, {3, 92, false, 4},   {2, 10, false, kNoCell}, {75, 10, false, kNoCell},
        {10, 93, false, kNoCell}, {10, 2, false, kNoCell},
        {57, 105, true, kExtraCell}, {74, 122, true, kExtraCell}, {57, 105, false, kNoCell},
        {56, 110, true, kNoCell},    {60, 123, true, kNoCell},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PaletteCellAt(c.x, c.y, c.extra), c.cell) << "at " << c.x << "," << c.y << " extra " << c.extra;
}

TEST(ColorPalette, EveryDrawnCellAnswersToThePointer) {
    EXPECT_EQ(PaletteCellRect(0), (TPixelRect{4, 4, 20, 20}));
    EXPECT_EQ(PaletteCellRect(19), (TPixelRect{58, 76, 74, 92}));
    EXPECT_EQ(PaletteCellRect(kExtraCell), (TPixelRect{58, 106, 74, 122}));
    EXPECT_TRUE(PaletteCellRect(kNoCell).IsEmpty());
    // A drawn square is smaller than the band that answers for it: cell 0 is painted from 4 to 19
    // but answers from 3 to 20. Right and bottom are exclusive, hence the strict comparisons in
    // the loops.
    for (int cell = 0; cell <= kExtraCell; ++cell) {
        const TPixelRect r = PaletteCellRect(cell);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                ASSERT_EQ(PaletteCellAt(x, y, true), cell) << "cell " << cell << " at " << x << "," << y;
    }
}

TEST(ColorPalette, PickGivesThePaletteColourOrTheOwnersOwn) {
    // The second argument counts only for the extra cell; a palette cell ignores it.
    EXPECT_EQ(PaletteCellColor(3, 0x123456), 16711680);
    EXPECT_EQ(PaletteCellColor(kExtraCell, 0x123456), 0x123456);
}

TEST(ColorPalette, PopupOpensBelowElseAboveAndStaysOnTheScreen) {
    const TPixelRect screen{0, 0, 1400, 900};
    // The expected points follow from a pop-up 78 wide and 128 high. A button ending at 772 leaves
    // exactly 128 down to 900; at 773 the pop-up goes above instead, at 749 - 128 = 621. Its left
    // edge follows the button's but is held between 0 and 1400 - 78 = 1322.
    const struct { const char* what; TPixelRect button; TPixelPoint at; } cases[] = {
        {"plain", {100, 100, 146, 124}, {100, 124}},
        {"just fits below", {100, 748, 146, 772}, {100, 772}},
        {"one pixel short below", {100, 749, 146, 773}, {100, 621}},
        {"lower right corner", {1370, 860, 1416, 884}, {1322, 732}},
        {"right edge", {1340, 100, 1386, 124}, {1322, 124}},
        {"starts left of the screen", {-10, 100, 36, 124}, {0, 124}},
    };
    for (const auto& c : cases) EXPECT_EQ(PlacePalettePopup(c.button, screen), c.at) << c.what;
    // A second screen to the right: its own edges count.
    EXPECT_EQ(PlacePalettePopup({1390, 100, 1436, 124}, {1400, 0, 2800, 900}), (TPixelPoint{1400, 124}));
}
