// Tests of drawn objects painted into an offscreen image, pixels checked:
// extensions and the arrow head, price lines against the visible bars, the
// selected width on screen and on a printer page, time-line labels, the
// price-label column's entry, far-away points logged and skipped, and XOR
// drawing on the chart pane removing itself byte for byte.
#include "chart/price_line.h"
#include "chart/tests/fake_pane.h"
#include "chart/time_line.h"
#include "chart/trend.h"
#include "chart/ui/canvas_surface.h"
#include "chart/ui/chart_box.h"
#include "core/global_options.h"
#include "core/tests/recording_log.h"
#include "core/tests/chart_fixtures.h"
#include "core/ui/tests/qt_test_support.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Paints drawn objects into memory images and compares single pixels, or counts of pixels that
// differ from a background, with positions worked out by hand. One fixture puts the objects on a
// fake pane with a fixed geometry and paints them on a fresh white image at every call; the other
// uses a real chart box, for XOR drawing and for widths scaled from the box's own resolution. Both
// turn a bar number into a point through that bar's date, so the chart has to be set before a
// point can be made.
const double kMonday = fixtures::Day(2024, 1, 1);
const QColor kDrawnObjectsPaintWhite(Qt::white), kDrawnObjectsPaintRed(Qt::red), kDrawnObjectsPaintBlack(Qt::black), kDrawnObjectsPaintBlue(Qt::blue);

QColor DrawnObjectsPaintAt(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

// The comparison is exact, so a blended edge pixel counts as different too. The rectangle is
// clipped to the image first; one that lies wholly outside gives 0, which a check for "nothing
// painted" would accept, so rectangles must be chosen inside the image.
int CountNot(const QImage& image, const QRect& r, const QColor& color) {
    int n = 0;
    const QRect box = r.intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (DrawnObjectsPaintAt(image, x, y) != color) ++n;
    return n;
}


// The geometry of the model tests: bars 11..30 at x = (n - 10) * 10 in a pane
// 210 wide, rows y = 199 - price; the image is 10 pixels wider than the pane
// so that the right edge can be seen.
class LinePaintTest : public ::testing::Test, public TTestBase {
protected:
    LinePaintTest() : pane(210, 100) {
        // The option is global to the process: it is saved here and put back by the destructor, so
        // that tests run later find it unchanged.
        saved_snap_ = GlobalOptions().UseSnap;
        GlobalOptions().UseSnap = false;
        pane.chart = TChart::CreateFromBars('D', 2, fixtures::Weekdays(kMonday, 100));
        // Only 20 of the 100 bars are in view, which leaves real bars on both sides for points
        // such as bar 5 and bar 31.
        pane.view.SetRange(11, 30);
        pane.view.TopPrice = 200;
        // A span of 100 over 100 rows makes one price unit one row, so price 120 falls on row 79.
        pane.view.PriceSpan = 100;
    }
    ~LinePaintTest() override { GlobalOptions().UseSnap = saved_snap_; }

    TChartPoint Pt(int bar, float price) const {
        TChartPoint p;
        p.Date = pane.chart->GetBar(bar).Date;
        p.Price = price;
        return p;
    }

    // A white image with `draw` painted on a canvas of the context.
    QImage PaintImage(const std::function<void(TDrawSurface&)>& draw,
                      TPaintContext context = TPaintContext{}) {
        QImage image(220, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        TCanvas canvas(painter, context);
        TCanvasSurface surface(canvas);
        draw(surface);
        return image;
    }

    TFakePane pane;

private:
    bool saved_snap_ = true;
};

// No colour is set on the trend, so the checks also hold a new trend to red. Extension 2 carries
// the line past both points, to columns 0 and 210; extension 5 keeps it between columns 50 and
// 100.
TEST_F(LinePaintTest, ExtensionTwoSpansTheDrawingAreaAndFiveEndsInAnArrowHead) {
    TTrend t(pane.view, Pt(15, 120));  // (50, 79) .. (100, 79)
    t.Point2 = Pt(20, 120);
    t.Extension = 2;
    QImage img = PaintImage([&](TDrawSurface& s) { t.Paint(s); });
    EXPECT_EQ(DrawnObjectsPaintAt(img, 0, 79), kDrawnObjectsPaintRed);
    EXPECT_EQ(DrawnObjectsPaintAt(img, 210, 79), kDrawnObjectsPaintRed) << "to the right edge of the drawing area";
    EXPECT_EQ(DrawnObjectsPaintAt(img, 211, 79), kDrawnObjectsPaintWhite);

    t.Extension = 5;
    img = PaintImage([&](TDrawSurface& s) { t.Paint(s); });
    EXPECT_EQ(DrawnObjectsPaintAt(img, 49, 79), kDrawnObjectsPaintWhite);
    EXPECT_EQ(DrawnObjectsPaintAt(img, 100, 79), kDrawnObjectsPaintRed);
    EXPECT_EQ(DrawnObjectsPaintAt(img, 101, 79), kDrawnObjectsPaintWhite);
    // The wings run from 13 pixels back, 5 pixels to either side, to the end.
    EXPECT_EQ(DrawnObjectsPaintAt(img, 87, 74), kDrawnObjectsPaintRed);
    EXPECT_EQ(DrawnObjectsPaintAt(img, 87, 84), kDrawnObjectsPaintRed);
    EXPECT_EQ(DrawnObjectsPaintAt(img, 87, 72), kDrawnObjectsPaintWhite);
    EXPECT_EQ(DrawnObjectsPaintAt(img, 87, 86), kDrawnObjectsPaintWhite);
    // Column 94 is 7 of the 13 pixels along a wing, so the wings have closed in from 5 rows off
    // the shaft to about 2: near rows 77 and 81, with the shaft at 79, three separate pixels.
    EXPECT_EQ(CountNot(img, QRect(94, 70, 1, 20), kDrawnObjectsPaintWhite), 3) << "halfway: both wings and the shaft";
}

TEST_F(LinePaintTest, PriceLineBeforeTheFirstVisibleBarStartsAtTheLeftEdgeAndAfterTheLastDrawsNothing) {
    TPrice before(pane.view, Pt(5, 120));
    QImage img = PaintImage([&](TDrawSurface& s) { before.Paint(s); });
    EXPECT_EQ(DrawnObjectsPaintAt(img, 0, 79), kDrawnObjectsPaintBlack);
    EXPECT_EQ(DrawnObjectsPaintAt(img, 210, 79), kDrawnObjectsPaintBlack);
    TPrice inside(pane.view, Pt(15, 120));
    img = PaintImage([&](TDrawSurface& s) { inside.Paint(s); });
    EXPECT_EQ(DrawnObjectsPaintAt(img, 49, 79), kDrawnObjectsPaintWhite);
    EXPECT_EQ(DrawnObjectsPaintAt(img, 50, 79), kDrawnObjectsPaintBlack);
    // Bar 31 is the first one after the view. By the geometry above it would fall on column 210,
    // which the image still has, so counting over the whole image also catches a single stray
    // pixel there.
    TPrice after(pane.view, Pt(31, 120));
    img = PaintImage([&](TDrawSurface& s) { after.Paint(s); });
    EXPECT_EQ(CountNot(img, img.rect(), kDrawnObjectsPaintWhite), 0);
}

TEST_F(LinePaintTest, SelectedObjectPaintsThreePixelsWideAndWiderOnAPrinter) {
    TTrend t(pane.view, Pt(15, 120));
    t.Point2 = Pt(20, 120);
    // Column 75 lies midway between the end points, and the line is horizontal, so the number of
    // painted pixels in it is the line's width. Even 19 rows around row 79 fit in the image, so
    // clipping can't lower the count.
    const QRect column(75, 0, 1, 100);
    QImage img = PaintImage([&](TDrawSurface& s) { t.Paint(s); });
    EXPECT_EQ(CountNot(img, column, kDrawnObjectsPaintWhite), 1);
    t.Selected = true;
    t.Width = 1;
    img = PaintImage([&](TDrawSurface& s) { t.Paint(s); });
    EXPECT_EQ(CountNot(img, column, kDrawnObjectsPaintWhite), 3);
    EXPECT_EQ(DrawnObjectsPaintAt(img, 75, 78), kDrawnObjectsPaintRed);
    EXPECT_EQ(DrawnObjectsPaintAt(img, 75, 80), kDrawnObjectsPaintRed);
    EXPECT_EQ(t.EffectiveWidth, 3);
    // 3 screen pixels at 96 dpi are 18.75 on a 600-dpi page: 19.
    TPaintContext printer;
    printer.target = TPaintContext::kPrinter;
    printer.dpi_x = printer.dpi_y = 600;
    img = PaintImage([&](TDrawSurface& s) { t.Paint(s); }, printer);
    EXPECT_EQ(CountNot(img, column, kDrawnObjectsPaintWhite), 19);
}

TEST_F(LinePaintTest, PaintRestoresThePenAndTheFontColour) {
    TTime t(pane.view, Pt(15, 110));
    t.Point2 = Pt(15, 120);
    // With a label the object draws both a line and text, so the pen and the font colour are both
    // put to use.
    t.LabelType = 8;
    PaintImage([&](TDrawSurface& s) {
        // The cast holds because PaintImage passes a TCanvasSurface. The checks have to stay
        // inside the lambda, since the canvas is gone once PaintImage returns.
        auto& canvas = static_cast<TCanvasSurface&>(s).Canvas();
        canvas.pen = QPen(Qt::green, 7, Qt::DotLine);
        canvas.font_color = Qt::magenta;
        t.Paint(s);
        EXPECT_EQ(canvas.pen, QPen(Qt::green, 7, Qt::DotLine));
        EXPECT_EQ(canvas.font_color, QColor(Qt::magenta));
    });
}

TEST_F(LinePaintTest, TimeLineLabelsGoAboveARisingSecondPointAndBelowAFallingOne) {
    TTime up(pane.view, Pt(15, 110));  // x 50, rows 89 .. 79
    up.Point2 = Pt(15, 120);
    up.LabelType = 8;                   // date and "ATP"
    QImage img = PaintImage([&](TDrawSurface& s) { up.Paint(s); });
    EXPECT_EQ(DrawnObjectsPaintAt(img, 50, 85), kDrawnObjectsPaintBlue);
    // The rectangle ends at row 77, above the line's top at row 79, so only label pixels are
    // counted. The limit is a loose minimum because the exact count depends on the font.
    EXPECT_GT(CountNot(img, QRect(40, 40, 100, 38), kDrawnObjectsPaintWhite), 20) << "two label lines above row 79";
    EXPECT_EQ(CountNot(img, QRect(55, 80, 100, 20), kDrawnObjectsPaintWhite), 0);

    TTime down(pane.view, Pt(15, 120));
    down.Point2 = Pt(15, 110);          // second point at row 89, below the first
    down.LabelType = 8;
    img = PaintImage([&](TDrawSurface& s) { down.Paint(s); });
    // Starting at column 55 leaves out the line itself at column 50; any pixel found here would
    // belong to a label on the wrong side.
    EXPECT_EQ(CountNot(img, QRect(55, 0, 100, 88), kDrawnObjectsPaintWhite), 0);
    EXPECT_GT(CountNot(img, QRect(40, 91, 100, 9), kDrawnObjectsPaintWhite), 10) << "the first label line below row 89";
}

TEST_F(LinePaintTest, PriceLabelEntryIsATickAndTheLabelText) {
    TPrice p(pane.view, Pt(15, 120));
    // The low byte is red, the reverse of Qt's QRgb order, where 0x0000FF would be blue.
    p.Color = 0x0000FF;  // red
    p.LabelType = 22;
    QImage img = PaintImage([&](TDrawSurface& s) { p.DrawPriceLabel(s, 10, 0); });
    for (int x = 10; x <= 14; ++x) EXPECT_EQ(DrawnObjectsPaintAt(img, x, 79), kDrawnObjectsPaintRed) << x;
    EXPECT_EQ(DrawnObjectsPaintAt(img, 15, 79), kDrawnObjectsPaintWhite);
    // Starts at column 18, clear of the tick in columns 10 to 14, so the tick can't pass for text.
    EXPECT_GT(CountNot(img, QRect(18, 60, 200, 40), kDrawnObjectsPaintWhite), 20);
}

TEST_F(LinePaintTest, APointFarOutsideThePaneIsLoggedAndNotDrawn) {
    TRecordingLog log;
    // The expected message is logged at debug level, so debug mode is switched on before the
    // painting.
    log.SetDebugMode(true);
    TTrend steep(pane.view, Pt(15, 120));
    steep.Point2 = Pt(16, 1e9f);
    steep.Extension = 1;
    const QImage img = PaintImage([&](TDrawSurface& s) { steep.Paint(s); });
    // The first point is well inside the pane, yet the whole image must stay white: the line is
    // dropped entirely, not cut at the pane's edge.
    EXPECT_EQ(CountNot(img, img.rect(), kDrawnObjectsPaintWhite), 0);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines[0].first, kLogDebug);
    EXPECT_EQ(log.lines[0].second, "Out of range");
}

// On the chart pane itself: XOR drawing and the pane's own scaling.
class LineOnChartBoxTest : public ::testing::Test, public TTestBase {
protected:
    LineOnChartBoxTest() {
        saved_snap_ = GlobalOptions().UseSnap;
        GlobalOptions().UseSnap = false;
        window.resize(400, 300);
        box = new TQvChartBox(&window);
        box->setGeometry(0, 0, 400, 300);
        window.show();
        box->SetChart(TChart::CreateFromBars('D', 2, fixtures::Weekdays(kMonday, 60)));
        box->FreezeAt(100, 170);
        box->View().SetRange(1, 40);
        // Comes last, so that Image() shows the chart with the scale and range set above before a
        // test reads it.
        box->RepaintNow();
    }
    ~LineOnChartBoxTest() override { GlobalOptions().UseSnap = saved_snap_; }
    TChartPoint Pt(int bar, float price) const {
        TChartPoint p;
        p.Date = box->GetChart()->GetBar(bar).Date;
        p.Price = price;
        return p;
    }
    QWidget window;
    // Owned by `window` as its Qt parent, so the destructor must not delete it.
    TQvChartBox* box;

private:
    bool saved_snap_ = true;
};

TEST_F(LineOnChartBoxTest, XorDrawingTwiceLeavesThePictureAsItWas) {
    // A deep copy, so that it keeps the earlier pixels while the pane's image is drawn on.
    const QImage plain = box->Image().copy();
    TTrend t(box->View(), Pt(5, 110));
    t.Point2 = Pt(30, 150);
    t.Extension = 5;
    t.XorDraw();
    EXPECT_NE(box->Image(), plain);
    // A point on the trend: bar 20 is 15 of the 25 bars from bar 5 to bar 30, so the price there
    // is 110 + 40 * 15 / 25 = 134.
    const int x = box->BarToX(20), y = box->View().PriceToY(110 + 40 * 15.0f / 25);
    EXPECT_NE(QColor(box->Image().pixel(x, y)), QColor(QColor(plain.pixel(x, y))));
    t.XorErase();
    EXPECT_EQ(box->Image(), plain);
    TTime m(box->View(), Pt(12, 110));
    m.Extension = 2;
    m.XorDraw();
    // The second XorDraw does the removing here, where the trend above used XorErase; both ways
    // must restore every pixel.
    m.XorDraw();
    EXPECT_EQ(box->Image(), plain);
}

TEST_F(LineOnChartBoxTest, PaintLineScalesTheWidthFromThePanesResolution) {
    TTrend t(box->View(), Pt(5, 130));
    t.Point2 = Pt(30, 130);
    t.Selected = true;
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    TPaintContext printer;
    printer.target = TPaintContext::kPrinter;
    // Twice the box's own resolution, whatever that is on the machine, so the selected width of 3
    // must become 6 without a fixed dpi in the test.
    printer.dpi_x = printer.dpi_y = box->logicalDpiX() * 2;
    {
        // The block ends the painter before the image is read below.
        QPainter painter(&image);
        TCanvas canvas(painter, printer);
        PaintLine(t, canvas, *box);
    }
    EXPECT_EQ(CountNot(image, QRect(box->BarToX(15), 0, 1, 300), kDrawnObjectsPaintWhite), 6);
}

}  // namespace
