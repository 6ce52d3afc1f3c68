// Offscreen tests of the rhythm-zone windows on the demo chart Beta in a
// chart window: the three binding errors as a table of conditions, the PRZ
// run from the PRZ column's popup following the keyboard marker, the TRZ
// opened in a pane, and the swing grid's order and struck rows.
#include "chart/ui/chart_window_services.h"
#include "chart/ui/markee.h"
#include "chart/ui/price_box.h"
#include "chart/ui/time_study_pane_manager.h"
#include "swings/tests/swing_fixtures.h"
#include "swings/tests/ui/swings_chart_fixture.h"
#include "swings/ui/rhythm_zone_detail.h"
#include "swings/ui/rhythm_zone_reports.h"
#include "swings/ui/rhythm_zone_windows.h"
#include "core/date_locale.h"
#include "core/ui/system_date_locale.h"
#include "core/tests/chart_fixtures.h"

#include <QAction>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QRadioButton>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QTableWidget>

namespace rz_windows_test {

// Primary pivots every 10 bars from 300 (a high) to 390 (a low); reference
// pivots on 300, 350 and 380 unless told otherwise; bars 280..400 shown.
class RzWindowsTest : public TSwingsChartTest {
protected:
    void SetUp() override {
        TSwingsChartTest::SetUp();
        ClearTimeStudyAnalysisMakers();
        RegisterRhythmZoneReports();
        InstallRhythmZoneWindows();
    }
    void TearDown() override {
        ResetChartWindowServices();
        ClearTimeStudyAnalysisMakers();
        TSwingsChartTest::TearDown();
    }
    void Install(const std::vector<int>& reference) {
        auto m = std::make_unique<swing_fixtures::TListManager>(MakeSwingsPane(*box_), &box_->GetState());
        m->lists[1] = swing_fixtures::PivotsAt(*box_->GetChart(), {300, 310, 320, 330, 340, 350, 360, 370, 380, 390},
                                               true);
        if (!reference.empty())
            m->lists[2] = swing_fixtures::PivotsAt(*box_->GetChart(), reference, true);
        InstallSwingsManager(*box_, std::move(m));
        box_->View().SetRange(280, 400);
        box_->Marker().ShowMarker();
    }
    void MarkerTo(int bar) { box_->Marker().MoveTo(&box_->GetChart()->GetBar(bar)); }
    TQvPriceStudyBox* Column() { return window_->findChild<TQvPriceStudyBox*>("PRZColumn"); }
    TPRZReport* Prz() { return dynamic_cast<TPRZReport*>(Column()->Analysis()); }
};

}  // namespace rz_windows_test

using rz_windows_test::RzWindowsTest;

TEST_F(RzWindowsTest, BindingErrorsAsATableOfConditions) {
    struct Row {
        const char* name;
        std::vector<int> reference;
        int marker;
        const char* error;
    };
    const Row rows[] = {
        {"no reference swings", {}, 390, "Reference Pivots are not loaded"},
        {"reference off the primary pivots", {305, 350, 380}, 390,
         "First Reference Pivot does not coincide with a Primary Pivot"},
        {"marker between pivots", {300, 350, 380}, 385, "Markee is not positioned on a Primary Pivot"},
        {"bound", {300, 350, 380}, 390, ""},
    };
    for (const Row& r : rows) {
        Install(r.reference);
        MarkerTo(r.marker);
        for (int kind = 0; kind < 2; ++kind) {
            std::string error;
            try {
                if (kind == 0) {
                    TfrmPriceRhythmZones form(window_);
                    form.SetChartWindow(*window_);
                    EXPECT_EQ(form.FirstIndex, 1) << r.name;
                    EXPECT_EQ(form.ProjectFromIndex, 10) << r.name;
                } else {
                    TfrmTimeRhythmZones form(window_);
                    TQvTimeStudyBox pane;
                    form.SetChartWindow(*window_, pane);
                }
            } catch (const ECreateError& e) {
                error = e.what();
            }
            EXPECT_EQ(error, r.error) << r.name << (kind ? " (time)" : " (price)");
        }
    }
}

TEST_F(RzWindowsTest, PriceZonesFollowTheMarkerFromThePopup) {
    Install({300, 350});   // one bear reference swing, no bull one
    QMenu* prz = window_->findChild<QMenu*>("PRZManagementMenu");
    ASSERT_NE(prz, nullptr);
    prz->findChild<QAction*>("RunPRZItem")->trigger();
    auto* form = window_->findChild<TfrmPriceRhythmZones*>();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(Column()->isVisible());
    ASSERT_NE(Prz(), nullptr);
    EXPECT_EQ(Prz()->ProjectFromIndex, 10);
    EXPECT_EQ(Prz()->GetProjectFromType(), 'L');

    MarkerTo(375);   // not a pivot: unchanged
    ASSERT_NE(Prz(), nullptr);
    EXPECT_EQ(Prz()->ProjectFromIndex, 10);
    MarkerTo(300);   // the first pivot: ignored
    EXPECT_EQ(Prz()->ProjectFromIndex, 10);
    MarkerTo(280);   // before it: ignored
    EXPECT_EQ(Prz()->ProjectFromIndex, 10);
    MarkerTo(360);
    ASSERT_NE(Prz(), nullptr);
    EXPECT_EQ(Prz()->ProjectFromIndex, 7);
    EXPECT_EQ(Prz()->GetProjectFromType(), 'H');
    MarkerTo(320);   // exactly two pivots after the first: no report
    EXPECT_EQ(Prz(), nullptr);
    EXPECT_EQ(form->ProjectFromIndex, 3);

    // "Bull" without a bull reference swing in range: no report, no message.
    MarkerTo(390);
    form->findChild<QRadioButton*>("optBull")->setChecked(true);
    EXPECT_EQ(Prz(), nullptr);
    form->findChild<QRadioButton*>("optAll")->setChecked(true);
    ASSERT_NE(Prz(), nullptr);

    // The hide slot hides the window; the column keeps its report.
    ChartWindowServices().HideRhythmZoneWindows(false);
    EXPECT_FALSE(form->isVisible());
    EXPECT_NE(Prz(), nullptr);
}

TEST_F(RzWindowsTest, TimeZoneOpensInAPaneAndCancelClosesIt) {
    Install({300, 350, 380});
    // Without the marker on a primary pivot the pane it opened goes again.
    MarkerTo(385);
    window_->ShowTimeRhythmZones(0);
    EXPECT_EQ(window_->TimeStudies().PaneCount(), 0);
    MarkerTo(390);
    window_->ShowTimeRhythmZones(0);
    auto* form = window_->findChild<TfrmTimeRhythmZones*>();
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->Pane, nullptr);
    auto* report = dynamic_cast<TTRZReport*>(form->Pane->Analysis());
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->Computed);
    EXPECT_EQ(report->ProjectFromIndex, 10);
    EXPECT_EQ(window_->TimeStudies().PaneCount(), 1);
    form->findChild<QPushButton*>("cmdCancelTRZ")->click();
    EXPECT_EQ(window_->TimeStudies().PaneCount(), 0);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(RzWindowsTest, SwingGridFromAHighListsTheHighestFirstAndStrikesTheCutRows) {
    Install({300, 350, 380});
    MarkerTo(360);
    TPRZReport report(box_->View(), Column(), 1, 7, 10, false, 2, 4);
    ASSERT_EQ(report.GetProjectFromType(), 'H');
    // Ten retracement candidates with targets 100..109.
    auto list = std::make_unique<TRZStatList>(box_->View(), 10);
    TPivotInfo h, p;
    p.PivotType = 'L';
    h.Index = 3;
    for (int i = 0; i < 10; ++i) {
        h.Change = 100.0f + static_cast<float>(i);
        list->Add(TPRZSwingStat::CreateFromSwing(box_->View(), h, p));
    }
    list->SortByKey();
    list->Compute();
    report.Retracements = std::move(list);

    TfrmZoneGrid grid(window_);
    grid.ShowRetracements(report, "Mon 1-Jan-2024 H");
    grid.resize(600, 800);
    grid.show();
    QApplication::processEvents();
    auto* table = grid.findChild<QTableWidget*>("grdZoneStats");
    ASSERT_EQ(table->rowCount(), 10);
    EXPECT_EQ(table->item(0, 2)->text().toStdString(), box_->GetChart()->FormatPrice(false, false, 109));
    EXPECT_EQ(table->item(9, 2)->text().toStdString(), box_->GetChart()->FormatPrice(false, false, 100));
    EXPECT_EQ(grid.windowTitle(), "PRZ Swings");
    EXPECT_FALSE(grid.findChild<QPushButton*>("cmdSortDate")->isVisible());

    // The first and last rows carry the dotted silver strike-through.
    const QImage shot = table->viewport()->grab().toImage();
    auto silver_in_row = [&](int row) {
        const QRect r = table->visualRect(table->model()->index(row, 0));
        int n = 0;
        for (int x = r.left(); x <= r.right(); ++x)
            if (QColor(shot.pixel(x, r.center().y())) == QColor(192, 192, 192)) ++n;
        return n;
    };
    EXPECT_GT(silver_in_row(0), 0);
    EXPECT_GT(silver_in_row(9), 0);
    EXPECT_EQ(silver_in_row(1), 0);

    // An empty alternate list shows no rows and empty detail cells.
    TfrmZoneDetail detail(window_);
    detail.ShowReport(report);
    auto* cells = detail.findChild<QTableWidget*>("grdZoneDet");
    report.Alternates = std::make_unique<TRZStatList>(box_->View(), 10);
    detail.ShowReport(report);
    EXPECT_EQ(cells->item(3, 1)->text(), "0");
    EXPECT_EQ(cells->item(3, 4)->text(), "");
    EXPECT_EQ(cells->item(1, 2)->text().toStdString(), box_->GetChart()->FormatPrice(false, false, 100));
}

TEST_F(RzWindowsTest, TimeDetailWithoutOverlapShowsNoneAndBothDayCounts) {
    Install({300, 350, 380});
    MarkerTo(390);
    // Every swing is 10 bars: retracements project 10 bars from the low at
    // 390, alternates 20 bars from the high before it, to the same bar.
    TQvTimeStudyBox pane;
    TTRZReport report(box_->View(), &pane, 1, 10, 10, 4);
    ASSERT_TRUE(report.Computed);
    TTimeRhythmZoneDetailForm detail(window_);
    detail.SetReport(report, false);
    detail.show();
    EXPECT_EQ(detail.findChild<QLabel*>("lblOverlap")->text(), "none");
    EXPECT_EQ(detail.findChild<QLabel*>("DaysFromLabel")->text(), "Days from L:");
    EXPECT_EQ(detail.findChild<QLabel*>("DaysFromHLLabel")->text(), "     10            10");
    auto* cells = detail.findChild<QTableWidget*>("grdZoneDet");
    EXPECT_EQ(cells->item(1, 0)->text(), "L- H");
    EXPECT_EQ(cells->item(3, 0)->text(), "H- H");
    EXPECT_EQ(cells->item(1, 3)->text(), "10");
    EXPECT_EQ(cells->item(3, 3)->text(), "20");
    EXPECT_EQ(cells->item(2, 3)->text().toStdString(), box_->GetChart()->FormatLongDate(report.ProjectedDate(10)));
    detail.accept();

    // The swing grid of the time candidates re-sorts and prints.
    TfrmZoneGrid grid(window_);
    grid.ShowTimeSwings(report, true, "390 L");
    EXPECT_EQ(grid.windowTitle(), "TRZ Swings");
    EXPECT_EQ(grid.findChild<QLabel*>("lblSwingType")->text(), "L - H");
    grid.findChild<QPushButton*>("cmdSortDate")->click();
    auto* rows = grid.findChild<QTableWidget*>("grdZoneStats");
    ASSERT_GT(rows->rowCount(), 1);
    EXPECT_LT(box_->GetChart()->FindBarIndex(report.Retracements->Item(0).FromDate),
              box_->GetChart()->FindBarIndex(report.Retracements->Item(1).FromDate));
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("grid.pdf"));
    EXPECT_GE(grid.PrintTo(printer), 1);
    EXPECT_GT(QFileInfo(dir.filePath("grid.pdf")).size(), 0);
}

// The swing grid's printout: five header lines, bold labels ending at
// 1.5 in, an empty line, the rows with the title row bold, cells at 0.5, 2
// and 3.5 in; a row past the page's foot starts the next page at the top.
TEST(RzSwingGridPrint, LayoutOfHeaderLinesAndRows) {
    const std::vector<std::pair<std::string, std::string>> header = {
        {"Chart: ", "SPX"}, {"Swing file: ", "Main"}, {"Project from: ", "390 H"}, {"Swings used: ", "All"},
        {"Type: ", "Ret%"}};
    TStringTable table(3, 3, 0);
    table.SetCell(0, 0, "1st Pivot Date");
    table.SetCell(0, 1, "a");
    table.SetCell(2, 2, "z");
    // 600 dots per inch: lines 100 apart from 300; a page 1000 high.
    const auto texts = LayoutZoneGridPrint(header, table, 600, 600, 1000);
    ASSERT_EQ(texts.size(), 10u + 9u);
    for (int i = 0; i < 5; ++i) {
        const TZoneGridPrintText& label = texts[static_cast<size_t>(2 * i)];
        const TZoneGridPrintText& value = texts[static_cast<size_t>(2 * i + 1)];
        EXPECT_EQ(label.text, header[static_cast<size_t>(i)].first);
        EXPECT_TRUE(label.bold && label.right_aligned);
        EXPECT_EQ(label.x, 900);
        EXPECT_EQ(value.text, header[static_cast<size_t>(i)].second);
        EXPECT_FALSE(value.bold || value.right_aligned);
        EXPECT_EQ(value.x, 900);
        EXPECT_EQ(label.y, 300 + 100 * i);
        EXPECT_EQ(value.y, label.y);
    }
    struct RowCase {
        size_t at;
        int page, x, y;
        const char* text;
        bool bold;
    };
    const RowCase rows[] = {
        {10, 0, 300, 900, "1st Pivot Date", true},  // after an empty line
        {11, 0, 1200, 900, "", true},
        {12, 0, 2100, 900, "", true},
        {13, 1, 300, 300, "a", false},  // 1000 + 100 would pass the foot
        {18, 1, 2100, 400, "z", false},
    };
    for (const RowCase& r : rows) {
        const TZoneGridPrintText& t = texts[r.at];
        EXPECT_EQ(t.page, r.page) << r.at;
        EXPECT_EQ(t.x, r.x) << r.at;
        EXPECT_EQ(t.y, r.y) << r.at;
        EXPECT_EQ(t.text, r.text) << r.at;
        EXPECT_EQ(t.bold, r.bold) << r.at;
    }
}

// An intraday chart under the user's German and French names: the report's
// dates ("23-Sept.-26 Mi. 17:25" is a character longer than a date text
// holds) keep their minutes; the names give way.
TEST_F(RzWindowsTest, TimeReportDatesOfAnIntradayChartKeepTheirMinutes) {
    std::vector<TBar> bars;
    for (int i = 1; i <= box_->GetChart()->LastBarIndex(); ++i) {
        TBar b = box_->GetChart()->GetBar(i);
        b.Date = fixtures::At(2026, 9, 22, 9, 0) + (i - 1) * 5.0 / 1440.0;
        bars.push_back(b);
    }
    box_->SetChart(TChart::CreateFromBars('I', 2, bars));
    Install({300, 350, 380});
    MarkerTo(390);
    const TDateLocale saved = CurrentDateLocale();
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::French, QLocale::France)}) {
        SetDateLocale(DateLocaleFrom(locale));
        const std::string name = locale.name().toStdString();
        TQvTimeStudyBox pane;
        TTRZReport report(box_->View(), &pane, 1, 10, 10, 4);
        ASSERT_TRUE(report.Computed) << name;
        const TChart& chart = *box_->GetChart();
        auto time_of = [&](double date) { return " " + FormatDatePattern("h:nn", date); };
        const std::string from = report.ProjectFromDateText();
        EXPECT_TRUE(from.ends_with(time_of(chart.GetBar(report.ProjectFromBar).Date))) << name << ": " << from;
        const std::string before = report.PreviousPivotDateText();
        EXPECT_TRUE(before.ends_with(time_of(chart.GetBar(report.PreviousPivotBar).Date))) << name << ": " << before;
        const double projected = report.ProjectedDate(10);
        const std::string to = report.DateText(projected);
        EXPECT_TRUE(to.ends_with(time_of(projected))) << name << ": " << to;
        for (const std::string& text : {from, before, to})
            EXPECT_LE(QString::fromStdString(text).size(), 20) << name << ": " << text;
        // The detail window shows them so.
        TTimeRhythmZoneDetailForm detail(window_);
        detail.SetReport(report, false);
        detail.show();
        auto* cells = detail.findChild<QTableWidget*>("grdZoneDet");
        ASSERT_TRUE(cells);
        ASSERT_TRUE(cells->item(2, 3)) << name;
        EXPECT_EQ(cells->item(2, 3)->text().toStdString(), to) << name;
        detail.accept();
    }
    SetDateLocale(saved);
}
