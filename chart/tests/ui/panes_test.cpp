// Tests of the panes on the offscreen platform: a chart pane with its price
// axis and time axis is painted into the panes' kept pictures, and pixels
// are read at known places: a grid line at a price, the axis ticks and
// texts, the last-price label, a label at a date, the cross-hair drawn and
// removed by exclusive or, printing into a page rectangle.
#include "chart/ui/chart_box.h"
#include "chart/zoom_tool.h"
#include "chart/chart_scale_context.h"
#include "chart/ui/point_drawing.h"
#include "chart/ui/price_box.h"
#include "chart/ui/time_box.h"
#include "core/global_options.h"
#include "core/log.h"
#include "core/ui/tests/qt_test_support.h"
#include "chart/tests/fake_pane.h"
#include "chart/tests/fake_swings.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Bar 1 of the charts made here falls on this Monday. The month test relies on that when it takes
// bar 24 as Thursday 1 February.
const double kPanesMonday = static_cast<double>(civil::SerialFromYmd(2024, 1, 1));

// QColor drops the alpha of the pixel it is built from, so the result compares equal to an opaque
// colour. The match is exact: a smoothed text pixel blended with its background is neither colour.
QColor PanesAt(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

// Pixels of a colour inside a rectangle of an image.
int PanesCountColor(const QImage& image, const QRect& r, const QColor& color) {
    int n = 0;
    // Clipping lets a caller pass a rectangle that reaches beyond the picture. A null image or a
    // rectangle wholly outside leaves nothing to visit and gives 0, which would also satisfy a
    // check for no pixels; hence the isNull assertions before such checks.
    const QRect box = r.intersected(image.rect());
    // QRect's bottom() and right() are the last row and column inside the rectangle, so both loops
    // include them: a rectangle one row high has top() equal to bottom() and is still read.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (PanesAt(image, x, y) == color) ++n;
    return n;
}

// The fixture lays the panes out as a chart window does, price axis on the right and time axis
// below, and wires them to each other, so that repainting the chart pane also refreshes the axes.
// The tests then read the pictures the panes keep, not the screen.
class PanesTest : public ::testing::Test, public TTestBase {
protected:
    PanesTest() {
        window.resize(480, 320);
        chart_box = new TQvChartBox(&window);
        price_box = new TQvPriceBox(&window);
        time_box = new TQvTimeBox(&window);
        // The chart pane and the price axis share top 0 and height 300, so a price has the same
        // row in both. The chart pane and the time axis share left 0 and width 400, so a bar has
        // the same column in both. Tests that compare positions across panes depend on this.
        chart_box->setGeometry(0, 0, 400, 300);
        price_box->setGeometry(400, 0, 80, 300);
        time_box->setGeometry(0, 300, 400, 18);
        // The links go both ways: each axis reads its scale from the chart pane, and the chart
        // pane reaches the axes when it repaints or moves the cross-hair.
        price_box->SetChartBox(chart_box);
        time_box->SetChartBox(chart_box);
        chart_box->SetPriceBox(price_box);
        chart_box->SetTimeBox(time_box);
        window.show();
        // The option is global and several tests switch it off, so each fixture sets it again
        // before its test begins.
        GlobalOptions().LastPrice = true;
    }

    // Daily bars from 1 Jan 2024 with prices between the frozen 100 and 160.
    void Load(int bars, int first, int last) {
        // The order matters: the chart comes first, then the frozen price range and the visible
        // bars, and only then the repaint that the tests read. Anything a test wants to see in the
        // picture, such as the grid or a paint step, has to be set before Load.
        chart_box->SetChart(TChart::CreateFromBars('D', 2, MakeBars(bars, kPanesMonday, 1, 110)));
        chart_box->FreezeAt(100, 160);
        chart_box->View().SetRange(first, last);
        chart_box->RepaintNow();
    }

    // The window is the Qt parent of the panes and deletes them when it is destroyed; the pointers
    // below do not own them.
    QWidget window;
    TQvChartBox* chart_box;
    TQvPriceBox* price_box;
    TQvTimeBox* time_box;
};

TEST_F(PanesTest, GridLinesLieAtTheGridPrices) {
    chart_box->SetGrid(true);
    Load(40, 1, 40);
    const QImage& img = chart_box->Image();
    ASSERT_FALSE(img.isNull());
    const QColor silver(0xC0, 0xC0, 0xC0);
    for (float price : {110.0f, 120.0f, 150.0f}) {
        const int y = chart_box->PriceToPixel(price);
        EXPECT_GT(PanesCountColor(img, QRect(0, y, 400, 1), silver), 100) << "grid line at " << price;
        // Three rows lower there must be no silver at all, which shows that the count above came
        // from a line and not from a silver area.
        EXPECT_EQ(PanesCountColor(img, QRect(0, y + 3, 400, 1), silver), 0) << "no line just below " << price;
    }
}

TEST_F(PanesTest, PriceAxisTicksTextsAndAxisLine) {
    Load(40, 1, 40);
    const QImage& img = price_box->Image();
    ASSERT_FALSE(img.isNull());
    const int y = price_box->PriceToPixel(120);
    EXPECT_EQ(y, chart_box->PriceToPixel(120)) << "the axis shares the chart pane's rows";
    EXPECT_EQ(PanesAt(img, 8, y), QColor(Qt::black)) << "tick";
    EXPECT_EQ(PanesAt(img, 6, y - 40), QColor(Qt::black)) << "axis line";
    const int h = QFontMetrics(price_box->PaneFont).height();
    EXPECT_GT(PanesCountColor(img, QRect(10, y - h / 2, 60, h), Qt::black), 5) << "the text of 120";
    EXPECT_EQ(PanesCountColor(img, QRect(10, y + h, 60, 2), Qt::black), 0);
}

// Prices of ten characters in a four-decimal chart: the pane its font makes
// shows each label whole, its last digit clear of the pane's right edge.
TEST_F(PanesTest, PriceAxisHoldsItsLongestPricesWhole) {
    // The pane's width follows from its font, so the font is loaded first and the window and pane
    // are then laid out again with the width that results.
    price_box->LoadFont();
    const int width = price_box->width();
    window.resize(400 + width, 320);
    price_box->setGeometry(400, 0, width, 300);
    // The last-price label could cover a grid price and its background would disturb the search
    // for black text.
    GlobalOptions().LastPrice = false;
    chart_box->SetChart(TChart::CreateFromBars('D', 4, MakeBars(40, kPanesMonday, 1, 99680)));
    // Near 99700 single precision moves in steps of 1/128: 99699.9f is really 99699.8984375. The
    // range is therefore only roughly 0.6 wide, and the labels need double precision to show four
    // correct decimals.
    chart_box->FreezeAt(99699.9f, 99700.5f);
    chart_box->View().SetRange(1, 40);
    chart_box->RepaintNow();
    const QImage& img = price_box->Image();
    ASSERT_EQ(img.width(), width);
    const QFontMetrics metrics(price_box->PaneFont);
    const int h = metrics.height();
    TPriceGrid grid;
    ASSERT_TRUE(price_box->GetPriceGrid(h, grid));
    const auto prices = GridPrices(grid);
    ASSERT_FALSE(prices.empty());
    for (double p : prices) {
        const std::string text = GridPriceText(*price_box->GetChart(), p);
        ASSERT_EQ(text.size(), 10u) << text;
        // The very grid price, a multiple of the step: single precision would
        // have written the nearest 1/128 instead.
        const double multiple = std::nearbyint(p / grid.step) * grid.step;
        char want[32];
        std::snprintf(want, sizeof want, "%.4f", multiple);
        EXPECT_EQ(text, want);
        const int y = price_box->PriceToPixel(p);
        // The scan keeps the last column with black in it. It stays at -1 when no text was drawn,
        // and the second check below then fails.
        int right = -1;
        for (int x = 0; x < img.width(); ++x)
            if (PanesCountColor(img, QRect(x, y - h / 2, 1, h), Qt::black) > 0) right = x;
        EXPECT_LT(right, width - 1) << text << ": written up to the pane's edge";
        // Text starts at column 10. Ink that ends before the width of the first nine characters
        // means that the tenth was cut off.
        EXPECT_GE(right, 10 + metrics.horizontalAdvance(QString::fromStdString(text.substr(0, 9))))
            << text << ": its last digit is not drawn";
    }
}

// The cross-hair between two grid prices of a four-decimal chart near 99700:
// each row's marker writes that row's own price, where a single float would
// have written 99700.0078 for every row up to the grid's .0100.
TEST_F(PanesTest, CrosshairMarkerWritesTheRowsOwnPrice) {
    price_box->LoadFont();
    const int width = price_box->width();
    window.resize(400 + width, 320);
    price_box->setGeometry(400, 0, width, 300);
    GlobalOptions().LastPrice = false;
    chart_box->SetChart(TChart::CreateFromBars('D', 4, MakeBars(40, kPanesMonday, 1, 99680)));
    chart_box->FreezeAt(99699.9f, 99700.5f);
    chart_box->View().SetRange(1, 40);
    chart_box->RepaintNow();
    const int h = QFontMetrics(price_box->PaneFont).height();
    std::vector<std::string> texts;
    for (int y = 0; y < 300; ++y) {
        const double price = chart_box->View().YToPrice(y);
        // Some 0.6 of price over 300 rows is about 0.002 a row, so about five rows fall strictly
        // inside this gap of 0.01; rows outside it are skipped.
        if (price <= 99700.0 || price >= 99700.01) continue;
        chart_box->MoveCrosshair(200, y);
        ASSERT_DOUBLE_EQ(chart_box->CrosshairPrice(), price);
        const std::string text = price_box->PriceLabelText(chart_box->CrosshairPrice());
        // Four decimals of the row's price: within half a step and the
        // formatter's rounding at five decimals.
        ASSERT_EQ(text.rfind(" 99700.00", 0), 0u) << text;
        EXPECT_NEAR(std::stod(text), price, 0.00006) << "row " << y << ": " << text;
        EXPECT_GT(PanesCountColor(price_box->Image(), QRect(6, y - h / 2, width - 6, h), QColor(0, 0, 0x80)), 0)
            << "the marker is drawn at row " << y;
        texts.push_back(text);
    }
    chart_box->HideCrosshair();
    // The count also proves that the loop did not skip every row, in which case its checks would
    // have passed unseen.
    ASSERT_EQ(texts.size(), 5u) << "five rows lie between the grid's .0000 and .0100";
    for (size_t i = 1; i < texts.size(); ++i) EXPECT_NE(texts[i], texts[i - 1]) << "each row its own price";
}

TEST_F(PanesTest, NegativeGridPricesAreRed) {
    chart_box->SetChart(TChart::CreateFromBars('D', 2, MakeBars(40, kPanesMonday, 1, -20)));
    // A range around zero puts both signs on one axis, so the same picture shows the red and the
    // black prices.
    chart_box->FreezeAt(-30, 30);
    GlobalOptions().LastPrice = false;
    chart_box->View().SetRange(1, 40);
    chart_box->RepaintNow();
    const QImage& img = price_box->Image();
    const int h = QFontMetrics(price_box->PaneFont).height();
    const QRect below(10, price_box->PriceToPixel(-20) - h / 2, 60, h);
    const QRect above(10, price_box->PriceToPixel(20) - h / 2, 60, h);
    EXPECT_GT(PanesCountColor(img, below, Qt::red), 5);
    EXPECT_EQ(PanesCountColor(img, above, Qt::red), 0);
    EXPECT_GT(PanesCountColor(img, above, Qt::black), 5);
}

TEST_F(PanesTest, LastPriceLabelColours) {
    struct Case { const char* name; int first, last; bool busy; bool shown; QColor background; };
    const Case cases[] = {
        {"at the end", 1, 40, false, true, QColor(Qt::yellow)},
        {"at the end while busy", 1, 40, true, true, QColor(Qt::red)},
        {"scrolled back", 1, 30, false, true, QColor(0x80, 0x80, 0x80)},
        {"switched off", 1, 40, false, false, QColor(Qt::yellow)},
    };
    for (const Case& c : cases) {
        GlobalOptions().LastPrice = c.shown;
        // The optional holds the busy state for one pass of the loop only. It must begin before
        // Load, since the label's colour is chosen during the paint.
        std::optional<TQvChartBox::TBusyScope> busy;
        if (c.busy) busy.emplace(*chart_box);
        Load(40, c.first, c.last);
        // The label belongs to the last visible bar: scrolled back to bar 30, it is expected at
        // that bar's close and not at the close of bar 40.
        const float close = chart_box->GetChart()->GetClose(c.last);
        const int y = price_box->PriceToPixel(close);
        const int n = PanesCountColor(price_box->Image(), QRect(6, y - 8, 70, 16), c.background);
        if (c.shown)
            EXPECT_GT(n, 20) << c.name;
        else
            EXPECT_EQ(n, 0) << c.name;
    }
}

TEST_F(PanesTest, TimeAxisLabelsTheFirstBarOfAMonth) {
    Load(60, 18, 27);  // Tue 23 Jan .. Mon 5 Feb: a label per bar
    const QImage& img = time_box->Image();
    ASSERT_FALSE(img.isNull());
    // January 2024 has 23 weekdays; with bar 1 on Monday the 1st and no weekend bars, the next bar
    // is number 24.
    const int feb = 24;  // Thursday 1 Feb
    const int x = chart_box->BarToX(feb);
    EXPECT_EQ(PanesAt(img, x, 2), QColor(Qt::black)) << "tick under the bar";
    EXPECT_EQ(PanesAt(img, x + 1, 10), QColor(Qt::white));
    const QFontMetrics fm(time_box->PaneFont);
    const QRect label(x + 2, 4, fm.horizontalAdvance("Feb24"), fm.height());
    EXPECT_GT(PanesCountColor(img, label, Qt::black), 5) << "the month's label right of its tick";
    EXPECT_EQ(PanesAt(img, 0, 0), QColor(Qt::black)) << "axis line along the top";
}

TEST_F(PanesTest, PaintOrderRunsTheStagesBetweenTheAxes) {
    std::vector<std::string> order;
    for (auto [stage, name] : {std::pair{TPaintStage::kBars, "bars"}, std::pair{TPaintStage::kSwings, "swings"},
                               std::pair{TPaintStage::kMarker, "marker"}}) {
        // The axis picture is null until its first paint, so "+axis" records that the price axis
        // was painted before this stage. That works only for the first paint of a fixture.
        chart_box->SetPaintStep(stage, [&order, n = std::string(name), this](TCanvas&) {
            order.push_back(n + (price_box->Image().isNull() ? "" : "+axis"));
        });
    }
    int after = 0;
    chart_box->OnAfterPaint = [&] { ++after; };
    chart_box->GetState().ShowSwings();  // swings and the marker paint only with swings shown
    chart_box->SetSwingsManager(std::make_unique<TFakeSwings>(std::vector<int>{5, 10}));
    Load(40, 1, 40);
    // The steps were registered as bars, swings, marker, yet swings run first: the pane's stages
    // decide the order, not the registration.
    EXPECT_EQ(order, (std::vector<std::string>{"swings+axis", "bars+axis", "marker+axis"}));
    EXPECT_EQ(after, 1);
    chart_box->SetChart(TChart::CreateFromBars('D', 2, {}));
    chart_box->RepaintNow();
    EXPECT_EQ(after, 1) << "a chart without bars paints nothing";
}

TEST_F(PanesTest, CrosshairDrawnTwiceLeavesThePictureAsItWas) {
    Load(40, 1, 40);
    // A deep copy, so that later drawing into the pane's picture cannot change the reference.
    const QImage before = chart_box->Image().copy();
    chart_box->MoveCrosshair(100, 150);
    const QImage& shown = chart_box->Image();
    EXPECT_NE(PanesAt(shown, 100, 20), PanesAt(before, 100, 20)) << "vertical line";
    EXPECT_NE(PanesAt(shown, 300, 150), PanesAt(before, 300, 150)) << "horizontal line";
    EXPECT_GT(PanesCountColor(price_box->Image(), QRect(6, 140, 70, 20), QColor(0, 0, 0x80)), 20)
        << "the price marker in navy";
    EXPECT_GT(PanesCountColor(time_box->Image(), QRect(0, 0, 400, 18), QColor(0, 0, 0x80)), 20)
        << "the date marker in navy";
    // Moving first draws the old cross-hair again at its old place, which removes it: a pixel p
    // becomes p ^ m and then p ^ m ^ m = p.
    chart_box->MoveCrosshair(200, 60);
    EXPECT_EQ(PanesAt(chart_box->Image(), 100, 20), PanesAt(before, 100, 20)) << "the old cross-hair is gone";
    chart_box->HideCrosshair();
    EXPECT_EQ(chart_box->Image(), before);
    // Both calls must have the same arguments, as only an identical second drawing cancels the
    // first.
    chart_box->Overlay().XorRect(10, 10, 50, 40, kXorInvert, true);
    EXPECT_NE(chart_box->Image(), before);
    chart_box->Overlay().XorRect(10, 10, 50, 40, kXorInvert, true);
    EXPECT_EQ(chart_box->Image(), before);
}

TEST_F(PanesTest, ZoomFrameFollowsTheMouseWithoutLeavingTraces) {
    Load(40, 1, 40);
    const QImage before = chart_box->Image().copy();
    TZoomTool tool(chart_box->View());
    tool.MouseDown(chart_box->BarToX(10), 5);
    EXPECT_EQ(chart_box->Image(), before) << "nothing drawn before the mouse moves";
    // The frame grows to bar 20 and shrinks back to 17, so a frame left behind by either kind of
    // move would show in the final comparison.
    for (int bar : {14, 20, 17}) tool.MouseMove(chart_box->BarToX(bar), 5);
    EXPECT_NE(chart_box->Image(), before);
    tool.Redraw();  // the last frame drawn again: gone
    EXPECT_EQ(chart_box->Image(), before);
}

TEST_F(PanesTest, PrintingDrawsIntoThePageRectangleAtThePrintersResolution) {
    Load(40, 1, 40);
    QImage page(600, 500, QImage::Format_RGB32);
    page.fill(Qt::cyan);
    TPaintContext printer;
    printer.target = TPaintContext::kPrinter;
    printer.dpi_x = printer.dpi_y = 2 * chart_box->logicalDpiX();
    // The arguments are left, top, right and bottom: 80 by 300, the pane's size on the screen.
    // Page rows are thus the screen rows plus 100, while line offsets double with the resolution:
    // the axis line lies at 200 + 2 * 6 = 212.
    price_box->SetPrintRect(200, 100, 280, 400);
    {
        QPainter p(&page);
        price_box->PrintTo(p, printer);
    }
    // PrintTo must leave printing mode again, as PriceToPixel below is expected to give screen
    // rows.
    EXPECT_FALSE(price_box->Printing());
    const int y = 100 + price_box->PriceToPixel(120);
    EXPECT_EQ(PanesAt(page, 212, y), QColor(Qt::black)) << "axis line at twice 6 pixels right of the page's left";
    EXPECT_EQ(PanesAt(page, 6, y), QColor(Qt::cyan)) << "nothing drawn outside the page rectangle";
    EXPECT_EQ(PanesAt(page, 205, y), QColor(Qt::white)) << "the pane's background inside it";
}

TEST_F(PanesTest, PriceColumnsShowTheirLabelsOrTheirAnalysisOrOnlyTheBackground) {
    struct TLabels : TPriceLabelPainter {
        void PaintPriceLabels(TCanvas& canvas, int left, int top) override {
            canvas.pen = QPen(Qt::blue, 1);
            canvas.MoveTo(left + 2, top + 50);
            canvas.LineTo(left + 20, top + 50);
        }
    } labels;
    auto* label_box = new TQvPriceLabelBox(&window);
    auto* study_box = new TQvPriceStudyBox(&window);
    label_box->setGeometry(400, 0, 40, 300);
    study_box->setGeometry(440, 0, 40, 300);
    // The two columns take the place of the price axis, which would otherwise overlap them.
    price_box->hide();
    label_box->SetChartBox(chart_box);
    study_box->SetChartBox(chart_box);
    chart_box->SetPriceLabelBox(label_box);
    label_box->SetLabelPainter(&labels);  // in place of the drawn objects' painter the chart pane installed
    chart_box->SetPriceStudyBox1(study_box);
    // Qt keeps a child hidden when it is created after its parent was shown, so these need their
    // own show().
    label_box->show();
    study_box->show();
    chart_box->SetColors(0x00E0FFFF, 0, 0, 0, 0, 0, 0, 0);  // light yellow background
    Load(40, 1, 40);
    const QColor bg = chart_box->BackgroundColor();
    EXPECT_EQ(PanesAt(label_box->Image(), 10, 50), QColor(Qt::blue));
    EXPECT_EQ(PanesAt(label_box->Image(), 10, 60), bg);
    EXPECT_EQ(PanesCountColor(study_box->Image(), QRect(0, 0, 39, 299), bg), 39 * 299)
        << "no analysis: only the background";

    struct TStripe : TPriceStudyAnalysis {
        void Paint(TCanvas& canvas, TQVGraphBox& column) override {
            canvas.pen = QPen(Qt::green, 1);
            const int y = column.PriceToPixel(130);
            canvas.MoveTo(0, y);
            canvas.LineTo(30, y);
        }
    };
    study_box->SetAnalysis(std::make_unique<TStripe>());
    chart_box->RepaintNow();
    EXPECT_EQ(PanesAt(study_box->Image(), 15, chart_box->PriceToPixel(130)), QColor(Qt::green))
        << "the analysis draws on the chart's price rows";
}

// Keeps the lines written to the log, in debug mode.
class TPanesCapturedLog : public TLog {
public:
    TPanesCapturedLog() {
        SetDebugMode(true);
        previous_ = SetLog(this);
    }
    // The previous log has to come back before this object is gone, or later lines would go to a
    // destroyed log.
    ~TPanesCapturedLog() override { SetLog(previous_); }
    void AddLine(int level, std::string_view text, bool) override {
        lines.push_back(std::to_string(level) + " " + std::string(text));
    }
    std::vector<std::string> lines;

private:
    TLog* previous_ = nullptr;
};

TEST_F(PanesTest, PointsBeyond32000PixelsAreLoggedAndNotDrawn) {
    Load(40, 1, 40);
    // Created after Load, so lines logged while the chart is set up are not among those compared.
    TPanesCapturedLog log;
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    TCanvas canvas(painter, price_box->ScreenContext());
    // In the price axis an x value is a pixel column.
    EXPECT_FALSE(price_box->MoveToTimePrice(canvas, 32001, 120));
    // The limit itself is still accepted: -32000 moves the pen, as the next check confirms, while
    // 32001 above is refused.
    EXPECT_TRUE(price_box->MoveToTimePrice(canvas, -32000, 120));
    EXPECT_EQ(canvas.PenPos().x(), -32000);
    EXPECT_FALSE(price_box->TextOutAt(canvas, "x", 40000, 120, 1));
    TChartScaleContext overlay;
    overlay.Init(400, 280, 0, 7, 41, 10, 0, 110, false, 0, 0);
    EXPECT_FALSE(LineToPoint(canvas, overlay, 33000, 105));
    EXPECT_TRUE(MoveToPoint(canvas, overlay, 20, 105));
    // One line for each refused point, 32001, 40000 and 33000; the two accepted moves add none.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"3 Out of range", "3 Out of range", "3 Out of range"}));
}

}  // namespace
