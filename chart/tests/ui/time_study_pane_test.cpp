// Tests of the time-study pane on the offscreen platform: its value scale
// (rows 2 to height - 4 of the drawing area for the visible values, a flat
// indicator scaled from 0 to 100, the neutral scale without an indicator),
// and its time band: validation against the chart's dates, the saved
// element read back by the pane manager, the two band lines read as pixels
// at their rows and columns, and the caption's colours, on the screen and on
// a printed page.
#include "chart/ui/chart_box.h"
#include "chart/ui/time_study_pane.h"
#include "chart/ui/time_study_pane_manager.h"
#include "chart/tests/fake_pane.h"
#include "chart/tests/fake_swings.h"
#include "core/global_options.h"
#include "core/ui/tests/qt_test_support.h"

#include <QMenu>
#include <QPainter>
#include <QTabBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace {

const double kMonday = static_cast<double>(civil::SerialFromYmd(2024, 1, 1));
const QColor kPurple(128, 0, 128), kTeal(0, 128, 128);

int CountColor(const QImage& image, const QRect& r, const QColor& color) {
    int n = 0;
    const QRect box = r.intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (QColor(image.pixel(x, y)) == color) ++n;
    return n;
}

// Text is drawn smoothed: its pixels are the colour blended into the white
// box. Counted are pixels of the colour's hue: purple (red = blue above
// green), teal (green = blue above red) or black (grey, darker than light grey).
enum class TInk { kPurple, kTeal, kBlack };
int CountInk(const QImage& image, const QRect& r, TInk ink) {
    int n = 0;
    const QRect box = r.intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c(image.pixel(x, y));
            const int red = c.red(), green = c.green(), blue = c.blue();
            switch (ink) {
                case TInk::kPurple: n += std::abs(red - blue) <= 8 && red - green >= 40; break;
                case TInk::kTeal: n += std::abs(green - blue) <= 8 && green - red >= 40; break;
                case TInk::kBlack:
                    n += std::max({red, green, blue}) - std::min({red, green, blue}) <= 8 && red < 160;
                    break;
            }
        }
    return n;
}

// An analysis that gives a fixed low and high and remembers the bars it was asked about.
class TFixedRange : public TTimeStudyAnalysis {
public:
    TFixedRange(bool indicator, float low, float high) : indicator_(indicator), low_(low), high_(high) {}
    std::string Tag() const override { return "rsi"; }
    bool IsIndicator() const override { return indicator_; }
    void GetLowHigh(int first, int last, float& low, float& high) const override {
        asked_first = first;
        asked_last = last;
        low = low_;
        high = high_;
    }
    void Recompute() override {}
    void Paint(TCanvas&, TQvTimeStudyBox&) override {}
    pugi::xml_node WriteXml(pugi::xml_node parent) const override { return parent.append_child("rsi"); }
    mutable int asked_first = 0, asked_last = 0;

private:
    bool indicator_;
    float low_, high_;
};

class TimeStudyPane : public ::testing::Test, public TTestBase {
protected:
    static constexpr int kHeight = 120;

    TimeStudyPane() {
        GlobalOptions().ShowIndicatorValues = true;
        window.resize(600, 400);
        chart_box = new TQvChartBox(&window);
        chart_box->setGeometry(0, 0, 600, 280);
        pane = new TQvTimeStudyBox(&window);
        pane->setGeometry(0, 280, 600, kHeight);
        pane->SetChartBox(chart_box);
        window.show();
        chart_box->SetChart(TChart::CreateFromBars('D', 2, MakeBars(60, kMonday)));
        chart_box->View().SetRange(1, 60);
        chart_box->RepaintNow();   // the x axis the pane shares
    }
    TChart& Chart() { return *chart_box->GetChart(); }
    double DateOf(int bar) { return Chart().GetBar(bar).Date; }
    int Column(int bar) { return pane->XToPixel(chart_box->BarXValue(bar)); }
    // The pane's picture with the band set as given.
    const QImage& PaintBand(bool is_high, int t, int p, int tl, int tr, int bl, int br, const std::string& name = "T") {
        pane->SetTimeBand(is_high, DateOf(t), DateOf(p), tl, tr, bl, br, name);
        pane->RepaintNow();
        return pane->Image();
    }
    // The caption's rows, inside the frame.
    QRect CaptionArea() const { return QRect(1, kHeight - 24, 598, 22); }

    QWidget window;
    TQvChartBox* chart_box;
    TQvTimeStudyBox* pane;
};

}  // namespace

TEST_F(TimeStudyPane, VisibleValuesUseRowsTwoToFourAboveTheBottom) {
    struct Case {
        const char* name;
        int top, height;        // the drawing area (a page rectangle while printing)
        float low, high;
        float at_top, at_bottom;   // values expected at rows top + 2 and top + height - 4
    };
    const Case cases[] = {
        {"a range of values", 0, 120, -20, 80, 80, -20},
        {"all values equal: 0 to 100", 0, 120, 55, 55, 100, 0},
        {"on a page from row 200", 200, 100, 1, 3, 3, 1},
        {"a tall pane", 0, 606, 0.25f, 0.75f, 0.75f, 0.25f},
    };
    for (const Case& c : cases) {
        pane->SetPrintRect(0, c.top, 600, c.top + c.height);
        pane->SetPrinting(true);
        pane->SetScale(c.low, c.high);
        EXPECT_EQ(pane->ValueToY(c.at_top), c.top + 2) << c.name;
        EXPECT_EQ(pane->ValueToY(c.at_bottom), c.top + c.height - 4) << c.name;
        EXPECT_EQ(pane->ValueToY((c.at_top + c.at_bottom) / 2), c.top + (c.height - 2) / 2) << c.name;
        EXPECT_EQ(pane->PriceToPixel(c.at_top), pane->ValueToY(c.at_top)) << c.name << ": drawing uses the value scale";
    }
    pane->SetPrinting(false);
}

TEST_F(TimeStudyPane, ScalesThatCannotSpreadTheValuesGiveRowZero) {
    struct Case { const char* name; int height; float low, high; };
    const Case cases[] = {
        {"high below low", 120, 80, -20},
        {"no rows between the margins", 6, 0, 10},
    };
    for (const Case& c : cases) {
        pane->SetPrintRect(0, 0, 600, c.height);
        pane->SetPrinting(true);
        pane->SetScale(c.low, c.high);
        EXPECT_FLOAT_EQ(pane->ValueSpan(), 0) << c.name;
        EXPECT_FLOAT_EQ(pane->ValueTop(), c.high) << c.name;
        EXPECT_EQ(pane->ValueToY(c.low), 0) << c.name;
        EXPECT_EQ(pane->ValueToY(c.high), 0) << c.name;
    }
    pane->SetPrinting(false);
}

TEST_F(TimeStudyPane, OnlyAnIndicatorScalesThePaneToItsVisibleValues) {
    EXPECT_FLOAT_EQ(pane->ValueTop(), 105) << "at creation";
    EXPECT_FLOAT_EQ(pane->ValueSpan(), 110);
    pane->ComputeScale();
    EXPECT_FLOAT_EQ(pane->ValueTop(), 105) << "no analysis";
    EXPECT_FLOAT_EQ(pane->ValueSpan(), 210);

    auto other = std::make_unique<TFixedRange>(false, 10, 20);
    TFixedRange* histogram = other.get();
    pane->SetAnalysis(std::move(other));
    pane->ComputeScale();
    EXPECT_FLOAT_EQ(pane->ValueTop(), 105) << "not an indicator";
    EXPECT_FLOAT_EQ(pane->ValueSpan(), 210);
    EXPECT_EQ(histogram->asked_first, 0) << "never asked for its values";

    auto rsi = std::make_unique<TFixedRange>(true, 30, 70);
    TFixedRange* indicator = rsi.get();
    pane->SetAnalysis(std::move(rsi));
    chart_box->View().SetRange(11, 50);
    chart_box->RepaintNow();
    pane->ComputeScale();
    EXPECT_EQ(indicator->asked_first, chart_box->GetFirstVisibleBar());
    EXPECT_EQ(indicator->asked_last, chart_box->GetLastVisibleBar());
    EXPECT_EQ(pane->ValueToY(70), 2);
    EXPECT_EQ(pane->ValueToY(30), kHeight - 4);

    // A paint computes the scale again, here after the indicator went flat.
    pane->SetAnalysis(std::make_unique<TFixedRange>(true, 42, 42));
    pane->RepaintNow();
    EXPECT_EQ(pane->ValueToY(100), 2);
    EXPECT_EQ(pane->ValueToY(0), kHeight - 4);
}

TEST_F(TimeStudyPane, ABandOutsideTheChartsDatesIsHidden) {
    struct Case { const char* name; double time, previous; bool shown; };
    const Case cases[] = {
        {"both dates on bars", DateOf(30), DateOf(20), true},
        {"on the first and the last bar", DateOf(1), DateOf(60), true},
        {"time before the first bar", DateOf(1) - 1, DateOf(20), false},
        {"previous time after the last bar", DateOf(30), DateOf(60) + 1, false},
        {"time after the last bar", DateOf(60) + 0.5, DateOf(20), false},
    };
    for (const Case& c : cases) {
        pane->SetTimeBand(true, c.time, c.previous, 0, 5, 0, 5, "x");
        ASSERT_TRUE(pane->TimeBand().shown) << c.name << ": setting shows it";
        pane->ValidateTimeBand();
        EXPECT_EQ(pane->TimeBand().shown, c.shown) << c.name;
    }
}

TEST_F(TimeStudyPane, TheBandIsSavedAndReadBackByThePaneManager) {
    pane->SetTimeBand(false, DateOf(30) + 0.375, DateOf(20), -2, 5, 0, 3, "Cycle <A> & \"B\"");
    pugi::xml_document doc;
    pane->WriteTimeBand(doc);
    std::ostringstream text;
    doc.child("timeBand").print(text, "", pugi::format_raw);
    const std::string time = std::to_string(static_cast<int>(DateOf(30))) + ".375";
    EXPECT_EQ(text.str(), "<timeBand timeF=\"" + time + "\" prevTimeF=\"" +
                              std::to_string(static_cast<int>(DateOf(20))) +
                              "\" isHigh=\"0\" topLeft=\"-2\" topRight=\"5\" bottomLeft=\"0\" bottomRight=\"3\" "
                              "name=\"Cycle &lt;A> &amp; &quot;B&quot;\"/>");

    // The manager of a chart with swings rebuilds the pane and its band from the element.
    chart_box->SetSwingsManager(std::make_unique<TFakeSwings>(std::vector<int>{10, 20}));
    ClearTimeStudyAnalysisMakers();
    RegisterTimeStudyAnalysisMaker("rsi", [](const std::string&, const pugi::xml_node&, TChartView&,
                                             TQvTimeStudyBox&) { return std::make_unique<TFixedRange>(true, 0, 1); });
    QTabBar tabs(&window);
    QMenu menu(&window);
    TTimeStudyManager manager(&window, chart_box, &tabs, &menu, 3, [] {});
    pugi::xml_document saved;
    pugi::xml_node studies = saved.append_child("timeStudies");
    pugi::xml_node rsi = studies.append_child("rsi");
    pane->WriteTimeBand(rsi);
    manager.RestoreXml(studies, chart_box->View());
    ClearTimeStudyAnalysisMakers();
    ASSERT_EQ(manager.PaneCount(), 1);
    const TTimeBand& band = manager.PaneAt(1)->TimeBand();
    EXPECT_TRUE(band.shown);
    EXPECT_FALSE(band.is_high);
    EXPECT_DOUBLE_EQ(band.time, DateOf(30) + 0.375);
    EXPECT_DOUBLE_EQ(band.previous_time, DateOf(20));
    EXPECT_EQ(band.top_left, -2);
    EXPECT_EQ(band.top_right, 5);
    EXPECT_EQ(band.bottom_left, 0);
    EXPECT_EQ(band.bottom_right, 3);
    EXPECT_EQ(band.name, "Cycle <A> & \"B\"");
}

TEST_F(TimeStudyPane, BandLinesLieAtTheirRowsAndBars) {
    struct Case {
        const char* name;
        bool is_high;
        int purple_row, teal_row;
    };
    // Bars on the right half, clear of the caption at the bottom left.
    const Case cases[] = {
        {"near the top", false, 3, 6},
        {"is high: 6 and 3 rows above the bottom", true, kHeight - 6, kHeight - 3},
    };
    for (const Case& c : cases) {
        // Purple from bar 40 to bar 50 after the time; teal from 5 before to 5 after the previous time.
        const QImage& img = PaintBand(c.is_high, 40, 50, 0, 10, -5, 5);
        ASSERT_FALSE(img.isNull());
        const int purple_from = Column(40), purple_to = Column(50);
        const int teal_from = Column(45), teal_to = Column(55);
        EXPECT_EQ(CountColor(img, QRect(purple_from + 1, c.purple_row, purple_to - purple_from - 1, 1), kPurple),
                  purple_to - purple_from - 1) << c.name;
        EXPECT_EQ(CountColor(img, QRect(0, c.purple_row, purple_from - 2, 1), kPurple), 0) << c.name;
        EXPECT_EQ(CountColor(img, QRect(purple_to + 2, c.purple_row, 600, 1), kPurple), 0) << c.name;
        // Three pixels wide, and the teal line takes that width from it.
        for (int dy : {-1, 1}) {
            EXPECT_EQ(QColor(img.pixel((purple_from + purple_to) / 2, c.purple_row + dy)), kPurple) << c.name;
            EXPECT_EQ(QColor(img.pixel((teal_from + teal_to) / 2 + 3, c.teal_row + dy)), kTeal) << c.name;
        }
        EXPECT_EQ(CountColor(img, QRect(teal_to + 2, c.teal_row, 600, 1), kTeal), 0) << c.name;
        EXPECT_GT(CountColor(img, QRect(teal_from + 1, c.teal_row, teal_to - teal_from - 1, 1), kTeal),
                  (teal_to - teal_from) / 2) << c.name;
    }
}

TEST_F(TimeStudyPane, EqualOffsetsDrawNoLineButTheirRangeIsStillWritten) {
    // Top offsets equal and not 0: no purple line, the range in the caption in purple.
    const QImage& img = PaintBand(false, 40, 50, 4, 4, 0, 2);
    EXPECT_EQ(CountColor(img, QRect(0, 0, 600, 10), kPurple), 0);
    EXPECT_GT(CountInk(img, CaptionArea(), TInk::kPurple), 10);
    // The teal line keeps the canvas pen's width of 1 when no purple line was drawn.
    const int x = (Column(50) + Column(52)) / 2;
    EXPECT_EQ(QColor(img.pixel(x, 6)), kTeal);
    EXPECT_NE(QColor(img.pixel(x, 5)), kTeal);
    EXPECT_NE(QColor(img.pixel(x, 7)), kTeal);

    // Offsets all 0: no line and no range; the caption holds only the name.
    const QImage& none = PaintBand(false, 40, 50, 0, 0, 0, 0, "Name");
    EXPECT_EQ(CountColor(none, QRect(0, 0, 600, kHeight), kPurple), 0);
    EXPECT_EQ(CountColor(none, QRect(0, 0, 600, kHeight), kTeal), 0);
    EXPECT_GT(CountInk(none, CaptionArea(), TInk::kBlack), 10) << "the name";
}

TEST_F(TimeStudyPane, TheCaptionWritesTheOverlapOnlyWhenTheRangesMeet) {
    struct Case { const char* name; int p; bool overlap; };
    const Case cases[] = {
        {"ranges apart", 55, false},     // A = 30..40, B = 50..60
        {"ranges overlapping", 37, true},   // B = 32..42
    };
    int black[2] = {0, 0};
    for (const Case& c : cases) {
        const QImage& img = PaintBand(false, 30, c.p, 0, 10, -5, 5, "N");
        EXPECT_GT(CountInk(img, CaptionArea(), TInk::kPurple), 10) << c.name << ": the first range";
        EXPECT_GT(CountInk(img, CaptionArea(), TInk::kTeal), 10) << c.name << ": the second range";
        black[c.overlap] = CountInk(img, CaptionArea(), TInk::kBlack);
    }
    EXPECT_GT(black[1], black[0] + 50) << "the overlap is written in black";
}

TEST_F(TimeStudyPane, APrintedCaptionStaysInsideThePanesRectangle) {
    QImage page(600, 400, QImage::Format_RGB32);
    page.fill(Qt::green);
    pane->SetTimeBand(false, DateOf(30), DateOf(37), 0, 10, -5, 5, "Printed");
    {
        QPainter painter(&page);
        TPaintContext context;
        context.target = TPaintContext::kPrinter;
        context.dpi_x = context.dpi_y = chart_box->logicalDpiX();
        pane->SetPrintRect(0, 250, 600, 350);
        pane->PrintTo(painter, context);
    }
    EXPECT_EQ(CountColor(page, QRect(0, 0, 600, 250), Qt::green), 600 * 250) << "nothing above the pane's rectangle";
    EXPECT_GT(CountColor(page, QRect(0, 250 + 3 - 1, 600, 3), kPurple), 20) << "the purple line at row 3 of the pane";
    EXPECT_GT(CountInk(page, QRect(1, 350 - 24, 598, 22), TInk::kPurple), 10) << "the caption at the pane's bottom";
    EXPECT_GT(CountColor(page, QRect(1, 350 - 24, 598, 22), Qt::white), 100) << "on its white box";
}
