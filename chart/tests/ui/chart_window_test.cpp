// The road a user walks, on the offscreen platform: a base folder with a
// portfolio of three charts over data files, the chart window kind's "New
// Chart..." road, the portfolio and chart picked in the dialog, the chart
// window shown with its axes, scrolled by dragging, zoomed, and given a
// time-study pane. Then the dialog's rules and the window's layout rules as
// tables. The windows live in a fake host, not the main window: what they ask
// of the shell is what the host interface offers. (The main window's own
// "New Chart..." command and the workspace file are the shell's tests.)
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_kind.h"
#include "chart/ui/open_chart_dialog.h"
#include "chart/ui/price_box.h"
#include "chart/ui/time_box.h"
#include "chart/time_axis_planner.h"
#include "chart/ui/time_study_pane_manager.h"
#include "chart/tests/ui/demo_charts.h"
#include "chart/tests/ui/fake_shell_host.h"
#include "chart/tests/fake_swings.h"
#include "chart/tests/writer_process.h"
#include "chart/ui/markee.h"
#include "chart/zoom_tool.h"
#include "core/chart.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/log.h"
#include "core/prompt.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/clipped_texts.h"
#include "core/ui/tests/qt_test_support.h"
#include "core/ui/tests/recording_viewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using fixtures::Day;
using fixtures::Weekdays;

namespace {

// Pixels that differ from the pane's background.
int Ink(const QImage& image) {
    if (image.isNull()) return 0;
    const QRgb bg = image.pixel(image.width() - 1, image.height() / 2);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != bg) ++n;
    return n;
}

class ChartWindow : public ::testing::Test, public TTestBase {
protected:
    ChartWindow() : charts_(root_), data_(charts_.data) { RegisterChartWindowKind(); }
    ~ChartWindow() override {
        WindowKinds().new_chart = nullptr;
        WindowKinds().create_chart_window = nullptr;
        SetOpenChartDialogMaker(nullptr);
    }
    // The host shown with Beta (400 daily bars) opened in it and laid out.
    static TChartChildWindow* OpenBeta(TFakeShellHost& host) {
        host.show();
        TChartOpenRequest request;
        request.chart_no = 3;
        TChartChildWindow* w = OpenChartWindow(host, request);
        QApplication::processEvents();
        return w;
    }
    static TChartChildWindow* ActiveChart(TFakeShellHost& host) {
        return qobject_cast<TChartChildWindow*>(host.MdiArea()->activeSubWindow());
    }
    TDemoCharts charts_;
    fs::path data_;
};

}  // namespace

TEST_F(ChartWindow, OpenedFromTheDialogScrolledZoomedAndGivenATimeStudyPane) {
    TFakeShellHost host;
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    std::string listed;
    WhenModalShown([&](QWidget* w) {
        auto* dialog = qobject_cast<TfrmOpenChart*>(w);
        ASSERT_NE(dialog, nullptr);
        auto* portfolios = dialog->findChild<QTableWidget*>("grdPortfolios");
        auto* charts = dialog->findChild<QTableWidget*>("grdCharts");
        // Portfolios by name: "Another" first, "Demo" second.
        portfolios->selectRow(1);
        for (int r = 0; r < charts->rowCount(); ++r) listed += charts->item(r, 0)->text().toStdString() + " ";
        charts->selectRow(1);
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    // The road the main window's "New Chart..." takes.
    ASSERT_TRUE(WindowKinds().new_chart);
    TQVMDIBaseForm* opened = WindowKinds().new_chart(host, &host);

    EXPECT_EQ(listed, "Alpha Beta Gamma ");
    TChartChildWindow* w = ActiveChart(host);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(opened, w);
    EXPECT_EQ(w->size(), QSize(532, 322)) << "a new chart window opens at the base form's size";
    EXPECT_EQ(w->windowTitle().toStdString(), "Beta-D");
    EXPECT_EQ(host.MdiArea()->subWindowList().size(), 1);
    TChart* chart = w->GetChart();
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->LastBarIndex(), 400);
    EXPECT_EQ(host.ActiveChartBox(), w->ChartBox());
    EXPECT_EQ(ReadIniString("QV.INI", "Open", "DefaultChartNumber", ""), std::to_string(chart->ChartNumber()));

    // The last 263 bars are shown; a wider window keeps their density.
    TQvChartBox* box = w->ChartBox();
    TChartView& view = box->View();
    EXPECT_EQ(view.LastVisibleBar, 400);
    EXPECT_EQ(view.FirstVisibleBar, 400 - 263);
    const double density = view.GetPixelsPerUnit();
    w->resize(w->width() + 200, 500);
    QApplication::processEvents();
    EXPECT_EQ(view.LastVisibleBar, 400);
    EXPECT_NEAR(view.GetPixelsPerUnit(), density, 0.05 * density);
    // The axes beside and under the pane.
    EXPECT_EQ(w->TimeBox()->geometry().top(), box->geometry().bottom() + 1);
    EXPECT_EQ(w->TimeBox()->height(), 18);
    EXPECT_EQ(w->PriceBox()->geometry().left(), box->geometry().right() + 1);
    w->RepaintChart();
    EXPECT_GT(Ink(box->Image()), 500) << "bars";
    EXPECT_GT(Ink(w->PriceBox()->Image()), 50) << "price labels";
    EXPECT_GT(Ink(w->TimeBox()->Image()), 50) << "date ticks and texts";

    // A double click starts a drag; moving left scrolls towards the end.
    const int first = view.FirstVisibleBar, last = view.LastVisibleBar;
    const double ppb = view.GetPixelsPerUnit();
    const QPoint start(box->width() / 2, box->height() / 2);
    QTest::mouseDClick(box, Qt::LeftButton, {}, start);
    ASSERT_TRUE(w->IsDragging());
    QTest::mouseMove(box, start + QPoint(-100, 5));
    const int n = static_cast<int>(std::nearbyint(100 / ppb));
    ASSERT_GT(n, 0);
    EXPECT_EQ(view.FirstVisibleBar, first + n);
    EXPECT_EQ(view.LastVisibleBar, last + n);
    // A move past the first bar is ignored.
    QTest::mouseMove(box, start + QPoint(static_cast<int>(ppb * (first + 5)), 5));
    EXPECT_EQ(view.FirstVisibleBar, first + n);
    QTest::mouseRelease(box, Qt::LeftButton, {}, start);
    EXPECT_FALSE(w->IsDragging());

    // The zoom tool: two clicks zoom the view to the bars between.
    w->StartZoom();
    EXPECT_EQ(w->MouseMode(), kMouseZoom);
    // From the bars now shown: the drag above moved the view.
    const int shown = view.FirstVisibleBar;
    const int x1 = view.BarToX(shown + 50), x2 = view.BarToX(shown + 90);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(x1, 40));
    QTest::mouseMove(box, QPoint(x2, 60));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(x2, 60));
    EXPECT_EQ(w->MouseMode(), kMouseNormal);
    EXPECT_EQ(w->ZoomTool(), nullptr);
    EXPECT_LE(view.LastVisibleBar - view.FirstVisibleBar, 41);
    EXPECT_GE(view.LastVisibleBar - view.FirstVisibleBar, 39);

    // A time-study pane takes its height and the tab set's from the chart pane.
    const int chart_height = box->height();
    TQvTimeStudyBox* pane = w->TimeStudies().AddPane();
    ASSERT_NE(pane, nullptr);
    QApplication::processEvents();
    const int h = w->TimeStudies().PaneHeight();
    EXPECT_EQ(box->height(), chart_height - h - TTimeStudyManager::kTabHeight);
    EXPECT_EQ(w->IndicatorTabControl()->count(), 1);
    EXPECT_EQ(w->IndicatorTabControl()->tabText(0), "No Data");
    EXPECT_TRUE(w->IndicatorTabControl()->isVisible());
    EXPECT_EQ(pane->geometry().top(), w->widget()->height() - h - TTimeStudyManager::kTabHeight);
    EXPECT_EQ(w->TimeBox()->geometry().top(), box->geometry().bottom() + 1);
    host.CloseAll();
}

TEST_F(ChartWindow, DialogRules) {
    TfrmOpenChart dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* portfolios = dialog.findChild<QTableWidget*>("grdPortfolios");
    auto* charts = dialog.findChild<QTableWidget*>("grdCharts");
    auto* ok = dialog.findChild<QPushButton*>("cmdOK");
    auto* no_charts = dialog.findChild<QLabel*>("NoChartLabel");
    auto* conversions = dialog.findChild<QGroupBox*>("grpConversions");
    auto* spread = dialog.findChild<QCheckBox*>("chkMakeSpread");

    // A portfolio without charts.
    portfolios->selectRow(0);
    EXPECT_TRUE(no_charts->isVisible());
    EXPECT_EQ(no_charts->text(), "There are no charts in this portfolio");
    EXPECT_FALSE(ok->isEnabled());

    // Conversions only for daily charts: Alpha is weekly, Beta daily.
    portfolios->selectRow(1);
    EXPECT_FALSE(no_charts->isVisible());
    EXPECT_TRUE(ok->isEnabled());
    charts->selectRow(0);
    EXPECT_FALSE(conversions->isEnabled());
    charts->selectRow(1);
    EXPECT_TRUE(conversions->isEnabled());
    for (QRadioButton* b : conversions->findChildren<QRadioButton*>())
        if (b->text() == "Daily to monthly") b->setChecked(true);
    EXPECT_EQ(dialog.Choice().bar_type, 'M');

    // A spread: conversions back to None and off; OK needs both files.
    QTest::mouseClick(spread, Qt::LeftButton, {}, QPoint(8, spread->height() / 2));
    ASSERT_TRUE(spread->isChecked());
    EXPECT_FALSE(conversions->isEnabled());
    EXPECT_EQ(dialog.Choice().bar_type, 'D');
    EXPECT_FALSE(ok->isEnabled());
    QTest::mouseClick(dialog.findChild<QPushButton*>("cmdSelectDataFile1"), Qt::LeftButton);
    EXPECT_FALSE(ok->isEnabled());
    charts->selectRow(2);
    QTest::mouseClick(dialog.findChild<QPushButton*>("cmdSelectDataFile2"), Qt::LeftButton);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(dialog.findChild<QLabel*>("SpreadFileTwoLabel")->text(), "Gamma");
    const TOpenChartChoice c = dialog.Choice();
    EXPECT_TRUE(c.is_spread);
    EXPECT_EQ(c.operation, '-');
    EXPECT_EQ(c.factors, (std::array<double, 3>{1.0, 1.0, 1.0}));
    EXPECT_EQ(dialog.findChild<QDoubleSpinBox*>("Factor1Edit")->text(), "1.000");
    const TChartOpenRequest r = RequestFromChoice(c);
    EXPECT_EQ(r.name, "Beta");
    EXPECT_EQ(r.spread_name, "Gamma");
    EXPECT_EQ(r.spread_file, "GAMMA CO");
    EXPECT_TRUE(r.template_path.empty());
}

// Names as long as the tables hold (24 characters), a portfolio's among
// them: the dialog grows rather than cut a chart's name or break it over
// two lines.
// Factors that would show every price of a spread, ratio or product as 0, or
// divide every price by 0, are refused on OK: the message names the field,
// which keeps the focus, and the dialog stays until the factor is mended.
TEST_F(ChartWindow, DialogRefusesFactorsThatLeaveNoPrice) {
    TScriptedPrompt prompt;
    TfrmOpenChart dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* charts = dialog.findChild<QTableWidget*>("grdCharts");
    auto* spread = dialog.findChild<QCheckBox*>("chkMakeSpread");
    auto* ok = dialog.findChild<QPushButton*>("cmdOK");
    dialog.findChild<QTableWidget*>("grdPortfolios")->selectRow(1);
    QTest::mouseClick(spread, Qt::LeftButton, {}, QPoint(8, spread->height() / 2));
    ASSERT_TRUE(spread->isChecked());
    charts->selectRow(1);
    QTest::mouseClick(dialog.findChild<QPushButton*>("cmdSelectDataFile1"), Qt::LeftButton);
    charts->selectRow(2);
    QTest::mouseClick(dialog.findChild<QPushButton*>("cmdSelectDataFile2"), Qt::LeftButton);
    ASSERT_TRUE(ok->isEnabled());
    const auto type = [&](const char* field, const char* text) {
        auto* edit = dialog.findChild<QDoubleSpinBox*>(field);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    };
    struct Case { const char* kind; const char* field; const char* message; const char* mended; };
    const Case cases[] = {
        {"SpreadQuotientRadioButton", "Factor3Edit", "\"Factor 3\" is 0: the ratio would divide every price by 0.", "1"},
        {"SpreadProductRadioButton", "Factor2Edit", "\"Factor 2\" is 0: every price of the product would be 0.", "1"},
        {"SpreadDifferenceRadioButton", "Factor1Edit", "\"Factor 1\" is 0: every price of the spread would be 0.", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        auto* kind = dialog.findChild<QRadioButton*>(c.kind);
        QTest::mouseClick(kind, Qt::LeftButton, {}, QPoint(8, kind->height() / 2));
        ASSERT_TRUE(kind->isChecked());
        type(c.field, "0");
        prompt.messages.clear();
        QTest::mouseClick(ok, Qt::LeftButton);
        ASSERT_EQ(prompt.messages.size(), 1u);
        EXPECT_EQ(prompt.messages[0], c.message);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        QWidget* focus = QApplication::focusWidget();
        QWidget* named = dialog.findChild<QDoubleSpinBox*>(c.field);
        EXPECT_TRUE(focus && (focus == named || named->isAncestorOf(focus))) << "the focus is on the field named";
        type(c.field, c.mended);
    }
    // Mended: the ratio of Beta and Gamma with its factors opens.
    QTest::mouseClick(dialog.findChild<QRadioButton*>("SpreadQuotientRadioButton"), Qt::LeftButton, {},
                      QPoint(8, 8));
    prompt.messages.clear();
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(prompt.messages.empty()) << prompt.messages.front();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const TOpenChartChoice c = dialog.Choice();
    EXPECT_EQ(c.operation, '/');
    EXPECT_EQ(c.factors, (std::array<double, 3>{2.0, 1.0, 1.0}));
}

TEST_F(ChartWindow, DialogShowsTheLongestNamesWhole) {
    AddPortfolio(charts_.db, "Precious Metals Futures!");
    for (const char* name : {"Acme Industries Holdings", "Zenith Consolidated Corp"}) charts_.AddChart(name, 'D');
    TfrmOpenChart dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* portfolios = dialog.findChild<QTableWidget*>("grdPortfolios");
    auto* charts = dialog.findChild<QTableWidget*>("grdCharts");
    ASSERT_TRUE(portfolios && charts);
    portfolios->selectRow(1);  // "Demo"
    QApplication::processEvents();
    ASSERT_EQ(charts->rowCount(), 5);
    for (QTableWidget* grid : {portfolios, charts}) {
        EXPECT_EQ(clipped_texts::Find(grid), std::vector<std::string>{});
        EXPECT_FALSE(grid->wordWrap()) << grid->objectName().toStdString() << " breaks a name over two lines";
    }
}

TEST_F(ChartWindow, DialogHelpHandsTheHelpFileToTheDesktop) {
    fs::create_directories(root_ / "Help");
    std::ofstream(root_ / "Help" / "QV Help.hlp") << "help";
    TRecordingViewer viewer{"file"};
    TfrmOpenChart dialog;
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>("cmdHelp"), Qt::LeftButton);
    ASSERT_EQ(viewer.opened.size(), 1u);
    EXPECT_EQ(viewer.opened[0].toLocalFile().toStdString(), (root_ / "Help" / "QV Help.hlp").string());
}

TEST_F(ChartWindow, DialogRemembersTheLastChoice) {
    {
        TfrmOpenChart dialog;
        WhenModalShown([](QWidget* w) {
            w->findChild<QTableWidget*>("grdPortfolios")->selectRow(1);
            w->findChild<QTableWidget*>("grdCharts")->selectRow(2);
            QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        });
        ASSERT_EQ(dialog.ShowModal(), kMrOk);
        EXPECT_EQ(dialog.Choice().name, "Gamma");
    }
    TfrmOpenChart again;
    std::string shown;
    WhenModalShown([&](QWidget* w) {
        shown = static_cast<TfrmOpenChart*>(w)->Choice().name;
        QTest::mouseClick(w->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    });
    EXPECT_EQ(again.ShowModal(), kMrCancel);
    EXPECT_EQ(shown, "Gamma");
}

// A new chart window of prices of eight figures: it opens as wide as its
// last-bar panel needs to show the date, open, high, low, close and change
// whole (no text left out for want of room), inside its work area.
TEST_F(ChartWindow, ANewWindowShowsTheWholeLastBar) {
    const fs::path big = root_ / "big";
    csi::WriteFolder(big, {{"INDEX CO", "INDX", Weekdays(Day(2022, 1, 3), 300, 98765432.0f, 16.0f)}});
    TChartRec rec;
    rec.SetName("Broad Index");
    rec.Type = 'D';
    rec.PortfolioNo = charts_.demo;
    rec.Vendor = "CSI";
    rec.Dir = big.string();
    rec.File = "INDEX CO";
    rec.Insert(charts_.db);
    TFakeShellHost host;
    host.resize(1200, 700);
    host.show();
    TChartOpenRequest request;
    request.chart_no = rec.GetKey();
    TChartChildWindow* w = OpenChartWindow(host, request);
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    for (const char* name : {"lastDate", "lastOpen", "lastHIgh", "lastLow", "lastClose", "lastChange"}) {
        auto* label = w->findChild<QLabel*>(name);
        ASSERT_TRUE(label) << name;
        EXPECT_TRUE(label->isVisible()) << name << " left out at " << w->width() << " px";
    }
    EXPECT_EQ(clipped_texts::Find(w->findChild<QWidget*>("TopPanel")), std::vector<std::string>{});
    EXPECT_TRUE(QRect(QPoint(0, 0), host.MdiArea()->viewport()->size()).contains(w->geometry()));
    host.CloseAll();
}

TEST_F(ChartWindow, PriceColumnsTakeTheirWidthFromTheChartPane) {
    TFakeShellHost host;
    host.show();
    TChartOpenRequest request;
    request.chart_no = 1;   // Gamma, the first chart made
    TChartChildWindow* w = OpenChartWindow(host, request);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), "Gamma-D");
    w->resize(800, 400);
    QApplication::processEvents();
    const int wide = w->ChartBox()->width();
    w->findChild<TQvPriceStudyBox*>("PRZColumn")->show();
    w->findChild<TQvPriceStudyBox*>("CPPColumn")->show();
    w->ArrangePanes();
    EXPECT_EQ(w->ChartBox()->width(), wide - 50);
    EXPECT_EQ(w->TimeBox()->width(), w->ChartBox()->width());

    // Stacked panes: each further pane above the previous one, the chart pane
    // losing all of them; three panes of the set height would leave it a strip,
    // so all four share the height.
    const int chart_height = w->ChartBox()->height();
    w->ToggleTabbedStudies();
    for (int i = 0; i < 3; ++i) w->TimeStudies().AddPane();
    ASSERT_GT(4 * w->TimeStudies().PaneHeight(), chart_height);
    const int h = w->TimeStudies().PaneAt(1)->height();
    EXPECT_LT(h, w->TimeStudies().PaneHeight());
    EXPECT_LE(h, w->ChartBox()->height());
    const int client = w->widget()->height();
    EXPECT_EQ(w->TimeStudies().PaneAt(1)->geometry().top(), client - h);
    EXPECT_EQ(w->TimeStudies().PaneAt(3)->geometry().top(), client - 3 * h);
    EXPECT_EQ(w->ChartBox()->height(), chart_height - 3 * h);
    EXPECT_FALSE(w->IndicatorTabControl()->isVisible());

    // A right click in cross-hair mode leaves it.
    w->ToggleCrossHairMode();
    EXPECT_EQ(w->MouseMode(), kMouseCrossHair);
    QTest::mouseClick(w->ChartBox(), Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_EQ(w->MouseMode(), kMouseNormal);
    EXPECT_FALSE(w->CrossHairOn());
    host.CloseAll();
}

TEST_F(ChartWindow, LiveBarsAppendAndScrollIntoSight) {
    TFakeShellHost host;
    host.show();
    TChartOpenRequest request;
    request.chart_no = 3;   // Beta
    TChartChildWindow* w = OpenChartWindow(host, request);
    ASSERT_NE(w, nullptr);
    TChart* chart = w->GetChart();
    TBar bar = chart->GetLastBar();
    bar.Date += 3;
    bar.Close += 1;
    EXPECT_TRUE(w->MergeLiveBar("BETA", bar, false, false, false));
    EXPECT_EQ(chart->LastBarIndex(), 401);
    EXPECT_EQ(w->ChartBox()->View().LastVisibleBar, 401);
    // While the pane is busy a bar of the chart's own feed waits for the retry event.
    {
        TQvChartBox::TBusyScope busy(*w->ChartBox());
        bar.Date += 1;
        EXPECT_FALSE(w->MergeLiveBar("1", bar, false, true, false));
        EXPECT_TRUE(w->HasParkedBar());
    }
    QApplication::processEvents();
    EXPECT_FALSE(w->HasParkedBar());
    EXPECT_EQ(chart->LastBarIndex(), 402);
    host.CloseAll();
}

namespace {

// An analysis that only knows its tag, for rebuilding panes from XML.
class TTagOnly : public TTimeStudyAnalysis {
public:
    explicit TTagOnly(std::string tag) : tag_(std::move(tag)) {}
    std::string Tag() const override { return tag_; }
    void Recompute() override {}
    void Paint(TCanvas&, TQvTimeStudyBox&) override {}
    pugi::xml_node WriteXml(pugi::xml_node parent) const override { return parent.append_child(tag_.c_str()); }

private:
    std::string tag_;
};

void RegisterTagOnlyMakers(std::initializer_list<const char*> tags) {
    ClearTimeStudyAnalysisMakers();
    for (const char* tag : tags)
        RegisterTimeStudyAnalysisMaker(tag, [](const std::string& t, const pugi::xml_node&, TChartView&,
                                               TQvTimeStudyBox&) { return std::make_unique<TTagOnly>(t); });
}

}  // namespace

TEST_F(ChartWindow, TimeStudyPanesRebuiltFromTheirElement) {
    EXPECT_EQ(TTimeStudyManager::PaneHeightFor(3, 900), 98);   // 97.5 rounds to even
    EXPECT_EQ(TTimeStudyManager::PaneHeightFor(0, 600), 20);

    RegisterTagOnlyMakers({"qvOscillator", "rsi", "macd"});
    EXPECT_FALSE(RegisterTimeStudyAnalysisMaker("rsi", [](const std::string&, const pugi::xml_node&, TChartView&,
                                                          TQvTimeStudyBox&) { return nullptr; }))
        << "a tag keeps its first maker";
    TFakeShellHost host;
    host.show();
    TChartOpenRequest request;
    request.chart_no = 3;
    TChartChildWindow* w = OpenChartWindow(host, request);
    ASSERT_NE(w, nullptr);
    pugi::xml_document doc;
    doc.load_string("<timeStudies selectedIndex='1'><storchRsi/><rsi><timeBand name='x' timeF='45000'/></rsi>"
                    "<unknownThing/></timeStudies>");
    TTimeStudyManager& panes = w->TimeStudies();
    panes.RestoreXml(doc.document_element(), w->ChartBox()->View());
    EXPECT_EQ(panes.SizeCode(), 0) << "no size: tiny panes";
    ASSERT_EQ(panes.PaneCount(), 3);
    EXPECT_EQ(panes.PaneAt(1)->Analysis()->Tag(), "qvOscillator");
    EXPECT_FALSE(panes.PaneAt(2)->TimeBand().shown) << "a chart without swings takes no time band";
    EXPECT_EQ(panes.PaneAt(3)->Analysis(), nullptr) << "an unknown tag leaves its pane empty";
    EXPECT_EQ(w->IndicatorTabControl()->currentIndex(), 1);

    // Saved again: the panes' analyses in pane order, the size and the selected tab.
    pugi::xml_document out;
    panes.WriteXml(out);
    const pugi::xml_node saved = out.child("timeStudies");
    EXPECT_STREQ(saved.attribute("timeStudySize").value(), "0");
    EXPECT_STREQ(saved.attribute("selectedIndex").value(), "1");
    EXPECT_STREQ(saved.first_child().name(), "qvOscillator");
    EXPECT_STREQ(saved.first_child().next_sibling().name(), "rsi");

    // Nine panes at most: a restore into six more stops at the limit.
    pugi::xml_document many;
    many.load_string("<timeStudies><rsi/><rsi/><rsi/><rsi/><rsi/><rsi/><rsi/><rsi/></timeStudies>");
    panes.RestoreXml(many.document_element(), w->ChartBox()->View());
    EXPECT_EQ(panes.PaneCount(), TTimeStudyManager::kMaxPanes);
    EXPECT_EQ(panes.AddPane(), nullptr);
    ClearTimeStudyAnalysisMakers();
    host.CloseAll();
}

TEST_F(ChartWindow, AutomaticUpdatePicksUpAppendedBars) {
    TFakeShellHost host;
    host.show();
    TChartOpenRequest request;
    request.chart_no = 3;   // Beta, 400 bars
    TChartChildWindow* w = OpenChartWindow(host, request);
    ASSERT_NE(w, nullptr);
    w->SetAutoUpdate(true);
    EXPECT_TRUE(w->IsAutoUpdateOn());
    EXPECT_EQ(w->AutoUpdate().TimerMs(), 10000);   // QV.INI defaults: 10 units of a second

    const auto more = Weekdays(Day(2022, 1, 3), 410, 80, 0.05f);
    csi::WriteFolder(data_, {{"ALPHA CO", "ALFA", Weekdays(Day(2022, 1, 3), 400, 50, 0.1f)},
                             {"BETA CO", "BETA", more},
                             {"GAMMA CO", "GAMA", Weekdays(Day(2022, 1, 3), 300, 20, 0.02f)}});
    w->UpdateFromFile();
    ASSERT_EQ(w->GetChart()->LastBarIndex(), 410);
    EXPECT_DOUBLE_EQ(w->GetChart()->GetLastBar().Date, more.back().Date);
    EXPECT_EQ(w->ChartBox()->View().LastVisibleBar, 410) << "the new bars are scrolled into sight";

    // Training mode refuses automatic update.
    w->SetAutoUpdate(false);
    w->MarkSaved();   // nothing to save first
    w->SetTrainingMode(true);
    ASSERT_TRUE(w->IsTrainingMode());
    w->AutoUpdateButton()->setChecked(true);
    w->UpdateTimerAction();
    EXPECT_FALSE(w->AutoUpdateButton()->isChecked());
    EXPECT_FALSE(w->IsAutoUpdateOn());
    // A training step back from the first bar changes nothing.
    w->TrainingCut(1);
    EXPECT_EQ(w->TrainingLastBar(), 1);
    EXPECT_TRUE(w->TrainingStepBack());
    EXPECT_EQ(w->TrainingLastBar(), 1);
    EXPECT_TRUE(w->TrainingStepForward());
    EXPECT_EQ(w->GetChart()->LastBarIndex(), 2);
    host.CloseAll();
}

TEST_F(ChartWindow, TemplatesAddTheirPanesAndStateToAWindow) {
    RegisterTagOnlyMakers({"qvOscillator", "rsi", "macd"});
    TFakeShellHost host;
    host.show();
    TChartOpenRequest request;
    request.chart_no = 3;
    TChartChildWindow* w = OpenChartWindow(host, request);
    ASSERT_NE(w, nullptr);
    pugi::xml_document doc;
    doc.load_string("<timeStudies><rsi/><macd/></timeStudies>");
    w->TimeStudies().RestoreXml(doc.document_element(), w->ChartBox()->View());
    w->ToggleTabbedStudies();   // stacked
    const std::string path = (fs::path(GetTemplatesFolder()) / "two.tpl").string();
    ASSERT_TRUE(w->SaveTemplate(path));

    request.chart_no = 1;
    TChartChildWindow* other = OpenChartWindow(host, request);
    ASSERT_NE(other, nullptr);
    other->LoadTemplate(path);
    other->LoadTemplate(path);
    ASSERT_EQ(other->TimeStudies().PaneCount(), 4) << "loading twice adds the panes twice";
    EXPECT_EQ(other->TimeStudies().PaneAt(4)->Analysis()->Tag(), "macd");
    EXPECT_FALSE(other->TimeStudies().IsTabbed()) << "the template's state says stacked";

    std::ofstream(fs::path(GetTemplatesFolder()) / "bad.tpl") << "<template><timeStudies>";
    other->LoadTemplate((fs::path(GetTemplatesFolder()) / "bad.tpl").string());
    EXPECT_EQ(other->TimeStudies().PaneCount(), 4);
    ClearTimeStudyAnalysisMakers();
    host.CloseAll();
}

TEST_F(ChartWindow, AsksTheShellOnlyThroughItsHost) {
    TScriptedPrompt prompt;
    TFakeShellHost host;
    host.bars_to_show = 100;
    host.last_bar_display = false;
    host.show();
    TChartOpenRequest request;
    request.chart_no = 3;   // Beta, 400 bars
    TChartChildWindow* w = OpenChartWindow(host, request);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Host(), &host);
    // The host's settings shape the new chart; the host's commands follow it.
    EXPECT_EQ(w->ChartBox()->View().FirstVisibleBar, 300);
    EXPECT_EQ(w->ChartBox()->View().LastVisibleBar, 400);
    EXPECT_TRUE(w->findChild<QWidget*>("TopPanel")->isHidden());
    EXPECT_EQ(host.ActiveChartBox(), w->ChartBox());
    EXPECT_GT(host.command_updates, 0);
    EXPECT_GT(host.button_syncs, 0);

    // Writing its element into a workspace or a copy saves nothing: the
    // file it goes into may still fail. Only the file written whole does.
    ASSERT_TRUE(w->IsModified());
    {
        pugi::xml_document doc;
        w->WriteElement(doc.append_child("Workspace"));
        ASSERT_TRUE(doc.child("Workspace").child("chart"));
    }
    ASSERT_TRUE(w->IsModified());

    // Closing a changed window asks to save the workspace; Cancel keeps it,
    // Yes saves through the host (which here leaves it changed: it stays).
    prompt.Answer(kMrCancel);
    prompt.Answer(kMrYes);
    QPointer<TChartChildWindow> alive(w);
    w->close();
    w->close();
    QApplication::processEvents();
    EXPECT_EQ(prompt.questions.size(), 2u);
    EXPECT_EQ(host.saves, 1);
    ASSERT_TRUE(alive);
    EXPECT_EQ(host.tabs_removed, 0);

    // The workspace's own close asks nothing; the closed window leaves its
    // tab and no longer counts as the active chart.
    host.CloseAll();
    EXPECT_FALSE(alive);
    EXPECT_EQ(prompt.questions.size(), 2u);
    EXPECT_EQ(host.tabs_removed, 1);
    EXPECT_EQ(host.ActiveChartBox(), nullptr);
}

namespace {

// The log's error lines while it lives.
class TErrorLines : public TLog {
public:
    TErrorLines() : previous_(SetLog(this)) {}
    ~TErrorLines() override { SetLog(previous_); }
    std::vector<std::string> errors;
    void AddLine(int level, std::string_view text, bool) override {
        if (level == kLogError) errors.emplace_back(text);
    }

private:
    TLog* previous_;
};

// A wider window makes the pane draw a picture of its new width: a pane
// left busy would keep the old one.
void ExpectPaintedAgain(TChartChildWindow& w, const std::string& when) {
    w.resize(w.width() + 40, w.height());
    QApplication::processEvents();
    w.RepaintChart();
    const QImage& image = w.ChartBox()->Image();
    EXPECT_EQ(image.width(), w.ChartBox()->width()) << when;
    EXPECT_GT(Ink(image), 500) << when << ": the bars are painted";
}

}  // namespace

// The data file of an open chart is cut, then removed, under it while
// automatic update runs from its button: each failed reload keeps the bars
// shown with one log line, the pane is not left busy and paints again, and
// the mended file is read at the next tick. A live bar that arrives during a
// reload waits for the retry timer rather than being posted again and again.
TEST_F(ChartWindow, AFailedAutomaticUpdateKeepsTheBarsShown) {
    WriteMainIniInteger("AutoUpdate", "Frequency", 1);   // a tick a second
    TFakeShellHost host;
    host.show();
    TChartOpenRequest request;
    request.chart_no = 3;   // Beta, 400 bars in f002.dta
    TChartChildWindow* w = OpenChartWindow(host, request);
    ASSERT_NE(w, nullptr);
    TQvChartBox* box = w->ChartBox();
    const fs::path file = data_ / "f002.dta";
    TErrorLines log;
    QToolButton* button = w->AutoUpdateButton();
    ASSERT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(w->IsAutoUpdateOn());

    // Each damage is mended afterwards with five more bars, which the next tick reads.
    struct Damage { const char* name; std::function<void()> apply; int bars; };
    const Damage damages[] = {
        {"cut to its header", [&] { fs::resize_file(file, 32); }, 400},
        {"removed", [&] { fs::remove(file); }, 405},
    };
    for (const Damage& d : damages) {
        const double last_date = w->GetChart()->GetLastBar().Date;
        log.errors.clear();
        d.apply();
        ASSERT_TRUE(WaitFor([&] { return !log.errors.empty(); })) << d.name;
        EXPECT_EQ(log.errors[0].rfind("Unable to reload \"Beta\": ", 0), 0u) << d.name << ": " << log.errors[0];
        EXPECT_EQ(log.errors.size(), 1u) << d.name;
        ASSERT_NE(w->GetChart(), nullptr);
        EXPECT_EQ(w->GetChart()->LastBarIndex(), d.bars) << d.name;
        EXPECT_DOUBLE_EQ(w->GetChart()->GetLastBar().Date, last_date) << d.name;
        EXPECT_FALSE(box->IsBusy()) << d.name;
        ExpectPaintedAgain(*w, d.name);

        csi::WriteFolder(data_, {{"ALPHA CO", "ALFA", Weekdays(Day(2022, 1, 3), 400, 50, 0.1f)},
                                 {"BETA CO", "BETA", Weekdays(Day(2022, 1, 3), d.bars + 5, 80, 0.05f)},
                                 {"GAMMA CO", "GAMA", Weekdays(Day(2022, 1, 3), 300, 20, 0.02f)}});
        ASSERT_TRUE(WaitFor([&] { return w->GetChart()->LastBarIndex() == d.bars + 5; })) << d.name;
    }

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_FALSE(w->IsAutoUpdateOn());

    // A live bar of the chart's own feed arriving during a reload is parked;
    // the retry that still finds the pane busy leaves the next look to a timer.
    auto* retry = w->findChild<QTimer*>("ParkedBarRetryTimer");
    ASSERT_NE(retry, nullptr);
    TBar bar = w->GetChart()->GetLastBar();
    bar.Date += 3;
    {
        TQvChartBox::TBusyScope busy(*box);
        EXPECT_FALSE(w->MergeLiveBar("1", bar, false, true, false));
        QApplication::processEvents();   // the posted retry runs and finds the pane busy
        EXPECT_TRUE(w->HasParkedBar());
        EXPECT_TRUE(retry->isActive());
        EXPECT_TRUE(retry->isSingleShot());
        EXPECT_GE(retry->interval(), 50);
    }
    ASSERT_TRUE(WaitFor([&] { return !w->HasParkedBar(); }));
    EXPECT_EQ(w->GetChart()->LastBarIndex(), 411);
    host.CloseAll();
}

// A window read from its workspace element keeps the range stored there
// through every size it passes while the rest of its workspace opens (the
// other windows read, the area's scroll bars coming and going); told it
// stands, it lays the range out at the size it has, and the user's resizes
// from then on scale the bars shown again.
TEST_F(ChartWindow, ARestoredRangeIsKeptUntilTheWindowStands) {
    TFakeShellHost host;
    TChartChildWindow* w = OpenBeta(host);
    ASSERT_NE(w, nullptr);
    w->resize(700, 420);
    QApplication::processEvents();
    w->ChartBox()->View().SetRange(201, 400);
    pugi::xml_document doc;
    w->WriteElement(doc);
    auto* again = static_cast<TChartChildWindow*>(WindowKinds().create_chart_window(host, &host));
    host.AdoptWindow(again);
    std::string reason;
    ASSERT_TRUE(again->LoadChartElement(doc.first_child(), false, reason)) << reason;
    const TChartView& view = again->ChartBox()->View();
    for (const QSize passing : {QSize(500, 300), QSize(686, 420), QSize(900, 500), QSize(700, 420)}) {
        again->resize(passing);
        QApplication::processEvents();
        EXPECT_EQ(view.FirstVisibleBar, 201) << passing.width() << " x " << passing.height();
        EXPECT_EQ(view.LastVisibleBar, 400) << passing.width() << " x " << passing.height();
    }
    again->resize(686, 420);
    QApplication::processEvents();
    again->SettleRestoredRange();
    EXPECT_EQ(view.FirstVisibleBar, 201) << "the range stored, where the window stands";
    EXPECT_EQ(view.LastVisibleBar, 400);
    again->resize(400, 420);
    QApplication::processEvents();
    EXPECT_GT(view.FirstVisibleBar, 201) << "a narrower window shows fewer bars";
    EXPECT_EQ(view.LastVisibleBar, 400);
    again->MarkSaved();
    host.CloseAll();
}

// A workspace's chart element read back into a window: its update period
// held to what the options dialog offers, whatever the file says; an element
// without a state (a built or hand-written workspace) shows the chart as a
// newly opened one, its bars drawn.
TEST_F(ChartWindow, AStoredElementsUpdatePeriodIsHeldAndAMissingStateShowsTheBars) {
    TFakeShellHost host;
    TChartChildWindow* w = OpenBeta(host);
    ASSERT_NE(w, nullptr);
    const TQvState fresh = w->ChartBox()->GetState();
    ASSERT_TRUE(fresh.BarsShown());
    pugi::xml_document doc;
    w->WriteElement(doc);
    pugi::xml_node element = doc.first_child();
    ASSERT_TRUE(element.child("state"));
    element.remove_child("state");
    pugi::xml_node update = element.child("update");
    ASSERT_TRUE(update);
    update.attribute("autoUpdate") = "1";

    struct Case {
        const char* frequency;
        const char* interval;
        int timer_ms;
    };
    const Case cases[] = {
        {"1", "0", 1000},          {"0", "1", 1000},           {"-1", "-1", 1000},
        {"abc", "x", 1000},        {"99999999999", "60", 60000}, {"2147483647", "60", 9999 * 60000},
        {"9999", "1", 9999000},    {"3", "60", 180000},
    };
    for (const Case& c : cases) {
        update.attribute("frequency") = c.frequency;
        update.attribute("interval") = c.interval;
        auto* again = static_cast<TChartChildWindow*>(WindowKinds().create_chart_window(host, &host));
        host.AdoptWindow(again);
        std::string reason;
        ASSERT_TRUE(again->LoadChartElement(element, false, reason)) << reason;
        auto* timer = again->findChild<QTimer*>("AutoUpdateTimer");
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(again->IsAutoUpdateOn()) << c.frequency << " x " << c.interval;
        EXPECT_TRUE(timer->isActive()) << c.frequency << " x " << c.interval;
        EXPECT_EQ(timer->interval(), c.timer_ms) << c.frequency << " x " << c.interval;

        const TQvState& state = again->ChartBox()->GetState();
        EXPECT_EQ(state.DisplaySet(), fresh.DisplaySet()) << "the state of a newly opened chart";
        TQvChartBox* box = again->ChartBox();
        box->RepaintNow();
        const int with_bars = Ink(box->Image());
        box->GetState().SetBarsMode(TQvState::kBarsHidden);
        box->RepaintNow();
        EXPECT_GT(with_bars, Ink(box->Image()) + 500) << "the bars are drawn";
        again->SetAutoUpdate(false);
        again->MarkSaved();
        again->close();
        QApplication::processEvents();
    }
    host.CloseAll();
}

// A price file another program keeps appending to (opening and closing it,
// more often than the update's timer ticks) is followed: the chart's last bar
// moves on while the writer is at work, and no update is refused. A file
// another program holds open for writing is reported in use after five
// refused tests, the bars kept.
TEST_F(ChartWindow, AutomaticUpdateFollowsAFileAnotherProgramKeepsWriting) {
    WriteMainIniInteger("AutoUpdate", "Frequency", 1);   // a tick a second
    const fs::path folder = root_ / "quotes";
    fs::create_directories(folder);
    const fs::path file = folder / "ES.csv";
    std::ofstream(file, std::ios::binary) << "ES,D\nDate,Time,Open,High,Low,Close,Vol\n"
                                             "01/06/2020,,100,110,90,105,1\n01/07/2020,,105,112,101,110.5,1\n";
    TChartRec rec;
    rec.SetName("Minis");
    rec.Type = 'D';
    rec.PortfolioNo = charts_.demo;
    rec.Vendor = "QLK";
    rec.Dir = folder.string();
    rec.File = "ES";
    rec.Insert(charts_.db);
    TFakeShellHost host;
    host.show();
    TChartOpenRequest request;
    request.chart_no = rec.GetKey();
    TChartChildWindow* w = OpenChartWindow(host, request);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->GetChart()->LastBarIndex(), 2);
    TErrorLines log;
    QTest::mouseClick(w->AutoUpdateButton(), Qt::LeftButton);
    ASSERT_TRUE(w->IsAutoUpdateOn());
    ASSERT_EQ(w->AutoUpdate().TimerMs(), 1000);

    // One daily line each 0.2 to 0.6 seconds, for about twenty seconds.
    std::vector<std::string> lines;
    for (int month = 2; month <= 3; ++month)
        for (int day = 1; day <= 28; ++day) {
            const int price = 100 + static_cast<int>(lines.size());
            lines.push_back((month < 10 ? "0" : "") + std::to_string(month) + "/" + (day < 10 ? "0" : "") +
                            std::to_string(day) + "/2020,," + std::to_string(price) + "," +
                            std::to_string(price + 5) + "," + std::to_string(price - 5) + "," +
                            std::to_string(price + 1) + ",1\n");
        }
    TWriterProcess writer;
    writer.Append(file.string(), lines, {200, 600, 300, 450});
    double last = w->GetChart()->GetLastBar().Date;
    int moves = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            const double now = w->GetChart()->GetLastBar().Date;
            if (now > last) ++moves;
            last = now;
            return moves >= 3;
        },
        20000))
        << "moved " << moves << " times";
    EXPECT_TRUE(writer.Running()) << "followed while the writer is still at work";
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
    writer.Stop();
    // Every bar the writer gave is read at the next tick.
    std::ifstream written(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    const int bars = static_cast<int>(std::count(text.begin(), text.end(), '\n')) - 2;
    ASSERT_TRUE(WaitFor([&] { return w->GetChart()->LastBarIndex() == bars; }, 10000));

    // Held open for writing: no reload, and after five refused tests one error line.
    TWriterProcess holder;
    ASSERT_TRUE(holder.Hold(file.string(), TWriterProcess::THold::kWrite));
    std::ofstream(file, std::ios::app) << "04/01/2020,,200,210,190,205,1\n";
    ASSERT_TRUE(WaitFor([&] { return !log.errors.empty(); }, 20000));
    EXPECT_EQ(log.errors, std::vector<std::string>{"Cannot update. File is in use by another application."});
    EXPECT_EQ(w->GetChart()->LastBarIndex(), bars) << "nothing read while the file is held";
    holder.Stop();
    ASSERT_TRUE(WaitFor([&] { return w->GetChart()->LastBarIndex() == bars + 1; }, 10000));
    EXPECT_FLOAT_EQ(w->GetChart()->GetLastBar().Close, 205.0f);
    host.CloseAll();
}

// Training steps and the training cut read a number of bars again: with the
// data file gone they fail, the bars and the cut-off stay, nothing is left
// busy; with the file back the steps go on from where they were.
TEST_F(ChartWindow, AFailedTrainingStepKeepsTheBarsAndTheCutOff) {
    TFakeShellHost host;
    host.show();
    TChartOpenRequest request;
    request.chart_no = 3;
    TChartChildWindow* w = OpenChartWindow(host, request);
    ASSERT_NE(w, nullptr);
    TQvChartBox* box = w->ChartBox();
    w->MarkSaved();
    w->SetTrainingMode(true);
    w->TrainingCut(200);
    ASSERT_EQ(w->GetChart()->LastBarIndex(), 200);
    const double last_date = w->GetChart()->GetLastBar().Date;

    const fs::path file = data_ / "f002.dta", kept = data_ / "f002.kept";
    fs::rename(file, kept);
    TErrorLines log;
    EXPECT_FALSE(w->TrainingStepForward());
    EXPECT_EQ(w->TrainingLastBar(), 200) << "the cut-off stays with the bars";
    w->TrainingCut(150);
    EXPECT_EQ(w->TrainingLastBar(), 200);
    EXPECT_EQ(log.errors.size(), 2u) << "one line per failed reload";
    ASSERT_EQ(w->GetChart()->LastBarIndex(), 200);
    EXPECT_DOUBLE_EQ(w->GetChart()->GetLastBar().Date, last_date);
    EXPECT_FALSE(box->IsBusy());
    ExpectPaintedAgain(*w, "after the failed steps");

    fs::rename(kept, file);
    EXPECT_TRUE(w->TrainingStepForward());
    EXPECT_EQ(w->TrainingLastBar(), 201);
    EXPECT_EQ(w->GetChart()->LastBarIndex(), 201);
    host.CloseAll();
}

// Training mode asks the main window for the cut-off tool; that tool's click
// on a bar cuts the chart there, and the finished tool is freed. The tool is
// the main window's: here its part is played by the mouse services.
TEST_F(ChartWindow, TrainingModeStartsTheCutoffToolWhoseClickCutsTheChart) {
    TFakeShellHost host;
    TChartChildWindow* w = OpenBeta(host);
    ASSERT_NE(w, nullptr);
    TQvChartBox* box = w->ChartBox();
    const TChartMouseServices saved = ChartMouseServices();
    int starts = 0, cancels = 0, picked = 0;
    bool tool = false;
    ChartMouseServices().start_training_cutoff = [&](TQvChartBox&) {
        ++starts;
        tool = true;
        w->SetMouseMode(kMouseLineTool);
    };
    ChartMouseServices().line_tool_click = [&](TQvChartBox& b, int x, int y) {
        picked = b.View().XToBar(x, y, ' ');
        return true;
    };
    ChartMouseServices().line_tool_cutoff_bar = [&] { return tool ? picked : 0; };
    ChartMouseServices().cancel_tool = [&] {
        ++cancels;
        tool = false;
    };

    w->MarkSaved();
    w->SetTrainingMode(true);
    EXPECT_EQ(starts, 1);
    ASSERT_EQ(w->MouseMode(), kMouseLineTool);
    const int bar = box->View().LastVisibleBar - 10;
    const int x = box->View().DateToX(w->GetChart()->GetBar(bar).Date);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(x, box->height() / 2));
    EXPECT_EQ(picked, bar);
    EXPECT_EQ(w->GetChart()->LastBarIndex(), bar);
    EXPECT_EQ(w->TrainingLastBar(), bar);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(w->MouseMode(), kMouseNormal);

    // Any other finished tool leaves the bars alone.
    w->SetMouseMode(kMouseLineTool);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(x / 2, box->height() / 2));
    EXPECT_EQ(w->GetChart()->LastBarIndex(), bar);
    EXPECT_EQ(cancels, 2);
    ChartMouseServices() = saved;
    host.CloseAll();
}


// Training mode cut back to a few bars: the window keeps the width of view
// it had, wider than the bars now are, and the time axis labels each bar's
// own date and nothing past the last bar of all (no place there has a date).
TEST_F(ChartWindow, ATrainingCutOffLeavesTheTimeAxisItsOwnDates) {
    TFakeShellHost host;
    TChartChildWindow* w = OpenBeta(host);
    ASSERT_NE(w, nullptr);
    TQvChartBox* box = w->ChartBox();
    const TChartMouseServices saved = ChartMouseServices();
    ChartMouseServices().start_training_cutoff = [](TQvChartBox&) {};
    w->MarkSaved();
    w->SetTrainingMode(true);
    const TChartView& view = box->View();
    const int cut = view.FirstVisibleBar + 5;
    w->TrainingCut(cut);
    ChartMouseServices() = saved;
    const TChart& chart = *w->GetChart();
    ASSERT_EQ(chart.LastBarIndex(), cut);
    ASSERT_GT(view.LastVisibleBar, chart.TotalBarCount()) << "the view reaches past the bars, as the user sees it";

    TErrorLines log;
    std::vector<std::string> labels;
    {
        TTimeAxisInput in;
        in.chart = &chart;
        in.first_visible = view.FirstVisibleBar;
        in.last_visible = view.LastVisibleBar;
        in.draw_width = w->TimeBox()->GetDrawWidth();
        in.text_width = [&](const std::string& t) {
            return QFontMetrics(w->TimeBox()->PaneFont).horizontalAdvance(QString::fromStdString(t));
        };
        for (const TTimeTick& t : PlanTimeAxis(in)) {
            EXPECT_LT(t.bar, chart.TotalBarCount());
            if (!t.label.empty()) labels.push_back(t.label);
        }
    }
    ASSERT_GE(labels.size(), 2u);
    for (size_t i = 1; i < labels.size(); ++i) EXPECT_NE(labels[i], labels[i - 1]) << i;
    w->TimeBox()->RepaintNow();
    QApplication::processEvents();
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
    host.CloseAll();
}

TEST_F(ChartWindow, MouseAndMarkerShowTheirBarInTheShellsPanels) {
    TFakeShellHost host;
    TChartChildWindow* w = OpenBeta(host);
    ASSERT_NE(w, nullptr);
    TQvChartBox* box = w->ChartBox();
    TChartView& view = box->View();

    // The mouse over a bar: the panels show that bar; over the next bar, it.
    const int bar = view.LastVisibleBar - 20;
    host.bars_shown.clear();
    QTest::mouseMove(box, QPoint(view.BarToX(bar), box->height() / 2));
    ASSERT_FALSE(host.bars_shown.empty());
    EXPECT_EQ(host.bars_shown.back(), bar);
    EXPECT_EQ(host.bars_shown.back(), box->HotBarNumber());
    QTest::mouseMove(box, QPoint(view.BarToX(bar + 1), box->height() / 2));
    EXPECT_EQ(host.bars_shown.back(), bar + 1);

    // The marker's keys: every move of the marker shows its bar.
    box->GetState().ShowSwings();
    box->SetSwingsManager(std::make_unique<TFakeSwings>(std::vector<int>{300, 350, 380}));
    TMarkee& marker = box->Marker();
    marker.HandleKey(kKeyM, {});
    ASSERT_TRUE(marker.IsShown());
    marker.HandleKey(kKeyEnd, {});
    host.bars_shown.clear();
    marker.HandleKey(kKeyLeft, Qt::NoModifier);
    marker.HandleKey(kKeyLeft, Qt::ControlModifier);
    marker.HandleKey(kKeyRight, Qt::ControlModifier);
    marker.HandleKey(kKeyRight, Qt::NoModifier);
    EXPECT_EQ(host.bars_shown, (std::vector<int>{350, 349, 350, 380}));
    host.CloseAll();
}

TEST_F(ChartWindow, ResetViewRestoresTheMarginsAndBringsTheLastBarBack) {
    TFakeShellHost host;
    TChartChildWindow* w = OpenBeta(host);
    ASSERT_NE(w, nullptr);
    TChartView& view = w->ChartBox()->View();
    const int width = view.LastVisibleBar - view.FirstVisibleBar;

    // Margins widened, defaults moved, the view scrolled away from the end.
    view.DefaultTopMargin = 20;
    view.DefaultBottomMargin = 15;
    view.TopMargin = 40;
    view.BottomMargin = 30;
    view.SetRange(50, 50 + width);
    w->ResetView();
    EXPECT_EQ(view.DefaultTopMargin, 6);
    EXPECT_EQ(view.DefaultBottomMargin, 3);
    EXPECT_EQ(view.TopMargin, 6);
    EXPECT_EQ(view.BottomMargin, 3);
    EXPECT_EQ(view.LastVisibleBar, 400);
    EXPECT_EQ(view.LastVisibleBar - view.FirstVisibleBar, width) << "the width kept";

    // A view that already shows the last bar stays where it is.
    view.SetRange(300, 420);
    w->ResetView();
    EXPECT_EQ(view.FirstVisibleBar, 300);
    EXPECT_EQ(view.LastVisibleBar, 420);
    host.CloseAll();
}
