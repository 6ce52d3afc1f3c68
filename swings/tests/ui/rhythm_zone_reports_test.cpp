// Tests of the rhythm-zone reports painted into their panes' pictures on the
// offscreen platform: the PRZ overlap shading and an empty alternate list,
// the TRZ lists built from the pivots, its projections clamped to the last
// future bar, its six dates through the saved element and the pane
// manager's restore, and a restored TRZ drawing at its stored dates.
#include "chart/ui/chart_box.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/ui/tests/qt_test_support.h"
#include "swings/tests/swing_fixtures.h"
#include "swings/ui/rhythm_zone_reports.h"
#include "swings/ui/swings_plugin.h"

#include <QMenu>
#include <QTabBar>
#include <gtest/gtest.h>

namespace rz_reports_test {

const QColor kSilver(192, 192, 192), kTeal(0, 128, 128), kPurple(128, 0, 128);

// Counts the pixels of exactly this colour; a blended shade does not count. The rectangle is cut
// to the image first, so no pixel outside is read and a rectangle wholly outside gives 0. QRect's
// right() and bottom() are inclusive, hence the `<=` in both loops.
int CountColorIn(const QImage& image, const QRect& r, const QColor& color) {
    int n = 0;
    const QRect box = r.intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (QColor(image.pixel(x, y)) == color) ++n;
    return n;
}

// A chart pane of 60 daily bars (one a calendar day) priced 90..140 on a
// frozen scale, primary pivots 5H 10L 18H 22L 30H 35L 45H, a PRZ column
// and a time-study pane under it.
class RzReportsTest : public ::testing::Test, public TTestBase {
protected:
    void SetUp() override {
        // The makers are cleared before and after each test, so the registration one test makes
        // does not reach the next.
        ClearTimeStudyAnalysisMakers();
        window.resize(700, 500);
        box = new TQvChartBox(&window);
        box->setGeometry(0, 0, 600, 380);
        column = new TQvPriceStudyBox(&window);
        column->setGeometry(600, 0, 60, 380);
        column->SetChartBox(box);
        pane = new TQvTimeStudyBox(&window);
        pane->setGeometry(0, 380, 600, 110);
        pane->SetChartBox(box);
        window.show();
        std::vector<swing_fixtures::HLC> bars;
        // Bar 10, for example, gets 111, 101 and 105, since 10 % 9 is 1. No price leaves 100..118,
        // well inside the frozen 90..140.
        for (int i = 1; i <= 60; ++i) bars.push_back({110.0f + (i % 9), 100.0f + (i % 9), 105.0f});
        box->SetChart(swing_fixtures::ChartOf(bars));
        box->AttachChart();
        box->FreezeAt(90, 140);
        box->View().SetRange(1, 60);
        auto m = std::make_unique<swing_fixtures::TListManager>(MakeSwingsPane(*box), &box->GetState());
        // Must follow SetChart, as the pivots are taken from the pane's chart. List 1 holds seven
        // pivots, so index 7, which the reports project from, is the high at bar 45.
        m->lists[1] = swing_fixtures::PivotsAt(*box->GetChart(), {5, 10, 18, 22, 30, 35, 45}, true);
        InstallSwingsManager(*box, std::move(m));
        box->RepaintNow();
    }
    void TearDown() override { ClearTimeStudyAnalysisMakers(); }

    TChart& Chart() { return *box->GetChart(); }
    double DateOf(int bar) { return Chart().GetBar(bar).Date; }

    // A price list whose range targets are the given prices (projected from a low at 0).
    std::unique_ptr<TRZStatList> Prices(const std::vector<float>& targets) {
        // Each target becomes one swing statistic whose change is the target itself; from a low at
        // 0 the projected price is then the same number. The targets may come in any order, as the
        // list is sorted before it is computed. No targets give a list without items, not a null
        // one.
        auto list = std::make_unique<TRZStatList>(box->View(), 0);
        TPivotInfo h, p;
        p.PivotType = 'L';
        h.Index = 3;
        for (float t : targets) {
            h.Change = t;
            list->Add(TPRZSwingStat::CreateFromSwing(box->View(), h, p));
        }
        list->SortByKey();
        list->Compute();
        return list;
    }
    std::unique_ptr<TPRZReport> PrzWithZones(const std::vector<float>& ret, const std::vector<float>& alt) {
        // The lists the report starts with are replaced before it is painted, so a test decides
        // both zones without regard to the chart's pivots.
        auto r = std::make_unique<TPRZReport>(box->View(), column, 1, 7, 0, false, 2, 4);
        r->Retracements = Prices(ret);
        r->Alternates = Prices(alt);
        return r;
    }
    // The column takes the report over, so a caller that wants to look at it later must keep a raw
    // pointer from before the move. The returned picture is the column's own, not a copy, and
    // belongs to the latest painting.
    const QImage& PaintColumn(std::unique_ptr<TPRZReport> report) {
        column->SetAnalysis(std::move(report));
        column->RepaintNow();
        return column->Image();
    }

    // Parent of the panes created in SetUp, which Qt deletes together with it; the raw pointers
    // below own nothing.
    QWidget window;
    TQvChartBox* box = nullptr;
    TQvPriceStudyBox* column = nullptr;
    TQvTimeStudyBox* pane = nullptr;
};

}  // namespace rz_reports_test

using rz_reports_test::RzReportsTest;

TEST_F(RzReportsTest, PriceZonesShadeTheirOverlapOnly) {
    struct Row {
        const char* name;
        std::vector<float> ret, alt;
        bool overlap;
        float top, bottom;
    };
    // The overlap runs from the higher of the two lows to the lower of the two highs. In the first
    // row that is 100 to 110; in the second 111 lies above 110, so there is none; in the third
    // both are 110, and a single shared price still counts.
    const Row rows[] = {
        {"95..110 and 100..120", {95, 100, 110}, {100, 110, 120}, true, 110, 100},
        {"95..110 and 111..120", {95, 100, 110}, {111, 115, 120}, false, 0, 0},
        {"touching at 110", {95, 100, 110}, {110, 115, 120}, true, 110, 110},
    };
    // Half the distance between the two zone lines, a twentieth of an inch: 4 pixels at 96 dpi.
    // The retracement line stands at mid - a and the alternate line at mid + a.
    const int a = column->ScreenContext().dpi_x / 20;
    const int mid = column->GetDrawWidth() / 2;
    for (const Row& r : rows) {
        auto report = PrzWithZones(r.ret, r.alt);
        TPRZReport* przr = report.get();
        const QImage& img = PaintColumn(std::move(report));
        EXPECT_TRUE(przr->HasProperties()) << r.name;
        const int y110 = box->PriceToPixel(110), y100 = box->PriceToPixel(100);
        // Only the space between the lines is searched, 2 pixels in from each. Pixels grow
        // downwards, so the price 110 is the top edge, and the + 1 takes in the row of 100 itself.
        const QRect inside(mid - a + 2, y110, 2 * a - 4, y100 - y110 + 1);
        EXPECT_EQ(rz_reports_test::CountColorIn(img, inside, rz_reports_test::kSilver) > 0, r.overlap) << r.name;
        // Without an overlap the two bounds are not checked; the zeros in that row are only
        // fillers.
        if (r.overlap) {
            EXPECT_FLOAT_EQ(przr->OverlapTop, r.top) << r.name;
            EXPECT_FLOAT_EQ(przr->OverlapBottom, r.bottom) << r.name;
        }
        // The retracement line (teal, left) and the alternate line (purple, right).
        EXPECT_GT(rz_reports_test::CountColorIn(img, QRect(mid - a - 1, box->PriceToPixel(105), 3, 1), rz_reports_test::kTeal), 0)
            << r.name;
        // 116 lies in the alternate zone of every row and 97 below all of them, so the line must
        // show at the first price and be absent at the second.
        EXPECT_GT(rz_reports_test::CountColorIn(img, QRect(mid + a - 1, box->PriceToPixel(116), 3, 1), rz_reports_test::kPurple), 0)
            << r.name;
        EXPECT_EQ(rz_reports_test::CountColorIn(img, QRect(mid + a - 1, box->PriceToPixel(97), 3, 1), rz_reports_test::kPurple), 0)
            << r.name;
    }
}

TEST_F(RzReportsTest, PriceZoneWithAnEmptyAlternateListDrawsNothingYetOffersItsProperties) {
    // One empty list is enough to keep both lines and the shading away, even though the
    // retracements are complete.
    auto report = PrzWithZones({95, 100, 110}, {});
    TPRZReport* przr = report.get();
    const QImage& img = PaintColumn(std::move(report));
    EXPECT_TRUE(przr->HasProperties());
    EXPECT_TRUE(column->Analysis()->HasDetails());
    EXPECT_EQ(rz_reports_test::CountColorIn(img, img.rect(), rz_reports_test::kTeal), 0);
    EXPECT_EQ(rz_reports_test::CountColorIn(img, img.rect(), rz_reports_test::kSilver), 0);
    // A value asked of an empty list is an empty text, not a formatted zero.
    EXPECT_EQ(przr->AlternateValueText("Med"), "");

    // Without retracements the report offers nothing.
    auto none = PrzWithZones({}, {100, 110, 120});
    TPRZReport* nr = none.get();
    PaintColumn(std::move(none));
    EXPECT_FALSE(nr->HasProperties());
}

TEST_F(RzReportsTest, PriceReportBuildsItsListsFromThePivots) {
    // Project from the high at bar 45 (index 7): highs give retracements, lows alternates.
    TPRZReport r(box->View(), column, 1, 7, 10, true, 3, 4);
    EXPECT_EQ(r.GetProjectFromType(), 'H');
    EXPECT_EQ(r.ProjectFromBar, 45);
    EXPECT_EQ(r.Retracements->Count(), 2);   // the highs 3, 5 (not the project-from pivot)
    EXPECT_EQ(r.Alternates->Count(), 3);     // the lows 2, 4, 6
    EXPECT_EQ(r.RetraceTitle(), "Ret%");
    EXPECT_EQ(r.AlternateTitle(), "Alt%");
    EXPECT_EQ(r.RetraceCount(), 2);
    // An unknown name with a filled list falls back to the price 0 in the chart's format.
    EXPECT_EQ(r.RetraceValueText("bogus"), Chart().FormatPrice(false, false, 0));
    EXPECT_EQ(r.GetPropertiesCaption(), "PRZ Properties...");
    // Ascending targets whichever way the projection runs.
    for (int i = 1; i < r.Retracements->Count(); ++i)
        EXPECT_LE(r.RetraceValue(r.Retracements->Item(i - 1)), r.RetraceValue(r.Retracements->Item(i)));
}

TEST_F(RzReportsTest, TimeReportProjectsItsListsAndClampsToTheLastFutureBar) {
    TTRZReport r(box->View(), pane, 1, 7, 10, 4);
    ASSERT_TRUE(r.Computed);
    EXPECT_EQ(r.PreviousPivotBar, 35);
    // Retracements: single swings into the lows, 5, 4 and 5 bars; alternates:
    // two swings around the highs 3 and 5, 12 and 13 bars.
    ASSERT_EQ(r.Retracements->Count(), 3);
    ASSERT_EQ(r.Alternates->Count(), 2);
    // The durations come from the pivot bars: 5 to 10, 18 to 22 and 30 to 35 give 5, 4 and 5; for
    // the alternates 10 to 22 and 22 to 35 give 12 and 13.
    EXPECT_EQ(r.Retracements->GetLower()->Duration(), 4);
    EXPECT_EQ(r.Retracements->GetUpper()->Duration(), 5);
    EXPECT_EQ(r.Alternates->GetLower()->Duration(), 12);
    EXPECT_EQ(r.Alternates->GetUpper()->Duration(), 13);
    // Retracements are added to the project-from bar: 45 + 4 = 49 and 45 + 5 = 50. Alternates span
    // two swings and are added to the previous pivot: 35 + 12 = 47 and 35 + 13 = 48. The ranges
    // 47..48 and 49..50 do not meet, so there is no overlap.
    EXPECT_DOUBLE_EQ(r.RetraceMin, DateOf(49));
    EXPECT_DOUBLE_EQ(r.RetraceMax, DateOf(50));
    EXPECT_DOUBLE_EQ(r.AlternateMin, DateOf(47));
    EXPECT_DOUBLE_EQ(r.AlternateMax, DateOf(48));
    EXPECT_FALSE(r.Overlaps());
    EXPECT_EQ(r.PropertiesCaption(), "");
    EXPECT_EQ(r.DetailsCaption(), "");

    // Counting bars, a projection past the end stops at the last future bar. Counting calendar
    // days it needs no bar: the days are simply added to the date of bar 45.
    EXPECT_DOUBLE_EQ(r.ProjectedDate(100000), Chart().GetLastFutureDate());
    box->GetState().SetCountMode(TQvState::kCalendarDays);
    EXPECT_DOUBLE_EQ(r.ProjectedDate(100000), DateOf(45) + 100000);
}

TEST_F(RzReportsTest, TimeReportPaintsBothRowsAndItsTitle) {
    auto report = std::make_unique<TTRZReport>(box->View(), pane, 1, 7, 10, 4);
    TTRZReport* r = report.get();
    pane->SetAnalysis(std::move(report));
    pane->RepaintNow();
    const QImage& img = pane->Image();
    EXPECT_TRUE(r->HasProperties());
    // The two rows lie this far above and below the pane's middle: retracements above in purple,
    // alternates below in teal, the reverse of the price report's colours.
    const int f = pane->ScreenContext().dpi_y / 20;
    const int mid = pane->GetDrawHeight() / 2;
    const int x49 = box->BarToX(49), x50 = box->BarToX(50), x47 = box->BarToX(47);
    // Sampled halfway between bars 49 and 50, in a strip 3 pixels high so that a row drawn one
    // pixel off is still found.
    EXPECT_GT(rz_reports_test::CountColorIn(img, QRect((x49 + x50) / 2, mid - f - 1, 1, 3), rz_reports_test::kPurple), 0);
    EXPECT_GT(rz_reports_test::CountColorIn(img, QRect(x47 + 1, mid + f - 1, 1, 3), rz_reports_test::kTeal), 0);
    EXPECT_EQ(rz_reports_test::CountColorIn(img, QRect(0, mid - f, 600, 2 * f), rz_reports_test::kSilver), 0) << "no overlap";
}

TEST_F(RzReportsTest, RestoredTimeReportKeepsItsStoredDates) {
    // SetUp cleared the makers, so the report has to be registered here before the reader can make
    // one from its "trz" element.
    RegisterRhythmZoneReports();
    QTabBar tabs(&window);
    QMenu popup;
    pugi::xml_document doc;
    TTimeStudyManager writer(&window, box, &tabs, &popup, 3, [] {});
    TQvTimeStudyBox* written = writer.AddPane();
    written->SetAnalysis(std::make_unique<TTRZReport>(box->View(), written, 1, 7, 10, 4));
    writer.WriteXml(doc);
    const pugi::xml_node element = doc.child("timeStudies").child("trz");
    ASSERT_TRUE(element);
    // The durations sort to 4, 5, 5, so the median is 5 and falls on bar 50, the same as the
    // maximum.
    EXPECT_DOUBLE_EQ(element.attribute("retraceMedian").as_double(), DateOf(50));
    // Without an alert the analysis base adds nothing: the six dates only.
    EXPECT_EQ(std::distance(element.attributes_begin(), element.attributes_end()), 6);

    // A second manager, so that the pane it ends up with can only come from the XML.
    TTimeStudyManager reader(&window, box, &tabs, &popup, 3, [] {});
    reader.RestoreXml(doc.child("timeStudies"), box->View());
    ASSERT_EQ(reader.PaneCount(), 1);
    auto* restored = dynamic_cast<TTRZReport*>(reader.PaneAt(1)->Analysis());
    ASSERT_NE(restored, nullptr);
    // A restored report carries its dates but no statistics: it is not computed and its lists are
    // null, so code using the lists must check first.
    EXPECT_FALSE(restored->Computed);
    EXPECT_EQ(restored->Retracements, nullptr);
    // In the order minimum, maximum, median for each zone. The alternates have only two durations,
    // 12 and 13, and their median is the lower one: 35 + 12 is bar 47.
    const double stored[] = {DateOf(49), DateOf(50), DateOf(50), DateOf(47), DateOf(48), DateOf(47)};
    const double read[] = {restored->RetraceMin,   restored->RetraceMax,   restored->RetraceMedian,
                           restored->AlternateMin, restored->AlternateMax, restored->AlternateMedian};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(read[i], stored[i]) << "date " << i;

    // New bars arrive; the restored zone paints where it was, offering nothing.
    auto again = TTRZReport::CreateFromXml(box->View(), pane, element);
    TTRZReport* r = again.get();
    // Five bars dated one day apart follow bar 60. Bars 49 and 50 keep their dates, so the stored
    // zone must still be found there.
    for (int i = 1; i <= 5; ++i) Chart().AppendBar(DateOf(60) + i, 105, 110, 100, 105, 0, 0);
    pane->SetAnalysis(std::move(again));
    pane->RepaintNow();
    EXPECT_FALSE(r->HasProperties());
    const int f = pane->ScreenContext().dpi_y / 20;
    const int mid = pane->GetDrawHeight() / 2;
    // Taken after the repaint, so that the positions match the picture being searched.
    const int x49 = box->BarToX(49), x50 = box->BarToX(50);
    EXPECT_GT(rz_reports_test::CountColorIn(pane->Image(), QRect((x49 + x50) / 2, mid - f - 1, 1, 3), rz_reports_test::kPurple), 0);

    // A missing or unreadable date reads as 1.0.
    pugi::xml_document bad;
    // One date that is no number and five that are absent: RetraceMin covers the first case and
    // AlternateMedian the second.
    pugi::xml_node e = bad.append_child("trz");
    e.append_attribute("retraceMin") = "x";
    e.append_attribute("AlertComment") = "watch";
    auto odd = TTRZReport::CreateFromXml(box->View(), pane, e);
    EXPECT_DOUBLE_EQ(odd->RetraceMin, 1.0);
    EXPECT_DOUBLE_EQ(odd->AlternateMedian, 1.0);
    // The base reads its alert settings from the same element.
    EXPECT_EQ(odd->AlertSettings.Comment, "watch");
    EXPECT_FALSE(odd->QueryAfterPaint());
}
