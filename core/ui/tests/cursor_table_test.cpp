/*
 * Checks the cursor lookup: numbers 1 to kCursorCount give 32 by 32 bitmap cursors with a name,
 * and the numbers tried outside give the arrow and no name. Each test calls TestApp() first, as Qt
 * needs its application object before a pixmap is made. Only the first test calls LoadCursors(),
 * so the others, run alone, need the lookup to work without it.
 */
#include "core/ui/cursor_table.h"

#include "qt_test_support.h"

#include <gtest/gtest.h>

#include <QBitmap>
#include <QImage>
#include <QPixmap>

#include <cstring>

namespace {

// Compared as images because QImage has an equality by pixels and QPixmap has none.
QImage Picture(int number) { return CursorByNumber(number).pixmap().toImage(); }

TEST(CursorTable, EveryNumberHasAPictureOfItsOwnAndTheTrendLineTwo) {
    TestApp();
    LoadCursors();
    for (int n = 1; n <= kCursorCount; ++n) {
        const QCursor c = CursorByNumber(n);
        EXPECT_EQ(c.shape(), Qt::BitmapCursor) << n;
        EXPECT_EQ(c.pixmap().size(), QSize(32, 32)) << n;
        const QPoint hot = c.hotSpot();
        EXPECT_TRUE(QRect(0, 0, 32, 32).contains(hot)) << n;
        EXPECT_GT(qAlpha(Picture(n).pixel(hot)), 0) << "the hot spot is on the picture: " << n;
        // Ends the test on a null name, which strcmp below would read.
        ASSERT_NE(CursorResourceName(n), nullptr) << n;
    }
    EXPECT_STREQ(CursorResourceName(5), "TREND_LINE_CURSOR");
    EXPECT_STREQ(CursorResourceName(7), "TREND_LINE_CURSOR");
    EXPECT_STREQ(CursorResourceName(33), "ZOOM_CURSOR");
    EXPECT_EQ(Picture(5), Picture(7));
    // Every other name has a picture that can be told apart.
    for (int a = 1; a <= kCursorCount; ++a) {
        for (int b = a + 1; b <= kCursorCount; ++b) {
            if (std::strcmp(CursorResourceName(a), CursorResourceName(b)) != 0) {
                EXPECT_NE(Picture(a), Picture(b)) << a << " and " << b;
            }
        }
    }
}

TEST(CursorTable, CrossToolsPointAtTheCentreAndArrowsAtTheirTip) {
    TestApp();
    const struct { int number; QPoint hot; } cases[] = {
        {5, {15, 15}},   // trend line
        {12, {15, 15}},  // text beam
        {40, {15, 15}},  // dragging
        {1, {1, 1}},     // eraser pointer
        {41, {1, 1}},    // select swing pointer
        {33, {12, 12}},  // zoom: the lens centre
    };
    for (const auto& c : cases) EXPECT_EQ(CursorByNumber(c.number).hotSpot(), c.hot) << c.number;
}

TEST(CursorTable, AnUnknownNumberGivesTheDefaultArrow) {
    TestApp();
    // With kCursorCount above 50, 51 would need a name in the first test and none here.
    for (int n : {0, -1, 51, 1000}) {
        EXPECT_EQ(CursorByNumber(n).shape(), Qt::ArrowCursor) << n;
        EXPECT_EQ(CursorResourceName(n), nullptr) << n;
    }
}

}  // namespace
