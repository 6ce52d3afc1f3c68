// A workspace holding everything this build cannot read yet, opened and saved
// again through the main window's Workspaces menu with real chart windows:
// parts of a chart pane whose owners are not here, a time-study pane without
// its analysis, a chart window's child nobody reads, a live chart without its
// feed, a chart whose data file is gone, and windows of kinds this build
// lacks. Each comes back unchanged in its place, and saving twice gives the
// same bytes. Also the tick-bar settings read and written, a tick chart's
// title, a chart window's bars, drawn object and overlay painted where
// they were after the workspace is opened again, and an overlay whose data
// file is away told and kept until it is back.
#include "chart/chart_catalog.h"
#include "chart/chart_overlay.h"
#include "chart/line_set.h"
#include "chart/trend.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_kind.h"
#include "chart/ui/open_chart_dialog.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/chart_rec.h"
#include "core/folders.h"
#include "core/scripted_prompt.h"
#include "core/table_schema.h"
#include "core/tests/recording_log.h"
#include "core/tests/chart_fixtures.h"
#include "core/tests/csi_fixture.h"
#include "core/ui/tests/qt_test_support.h"   // WhenModalShown only: the shell has its own application
#include "shell/tests/shell_test_app.h"
#include "shell/tests/workspace_menu_steps.h"
#include "shell/ui/main_form.h"
#include "shell/ui/manage_workspaces_form.h"
#include "core/ui/file_list_boxes.h"
#include "shell/ui/screen_manager.h"
#include "shell/base/window_kinds.h"

#include <QAction>
#include <QListWidget>
#include <QMdiArea>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using fixtures::Day;
using fixtures::Weekdays;

namespace {

// The workspace as another build wrote it. Only "Beta" opens here.
const char* const kWorkspace = R"(<?xml version="1.0"?>
<QV6 version="6.01">
  <Workspace lastBars="1" pdl="0" dpl="0" selectedIndex="0">
    <scanResults windowType="7" windowStatus="0" left="5" top="5" width="90" height="60" userTitle="Later">
      <column name="Symbol" width="80" />
    </scanResults>
    <chart windowType="0" windowStatus="0" left="10" top="20" width="500" height="400" userTitle="" notes="gap" id="-12">
      <chartbox firstVisibleBar="100" lastVisibleBar="300" topMargin="7" bottomMargin="4" grid="0" freezeScale="0" live="0" chartNumber="@BETA@" chartType="D" name="Beta" vendor="CSI" dir="" file="BETA CO" firstBarF="44564" barCount="400" swings="manual" logScale="0">
        <tamtick isDay="1" isEvening="1" isBarsPerDay="0" bars="5" extendPct="80" />
        <waveBands shown="1">
          <band pivot1="12" pivot2="40" name="W1" />
        </waveBands>
        <swings primaryFile="beta.swg" reference="0">
          <pivot bar="12" high="1" />
          <pivot bar="40" high="0" />
        </swings>
        <lineSet width="1" color="12632256" penStyle="0" extension="0" labelType="0" text="" time1F="0" price1="0" time2F="0" price2="0">
          <trend width="1" color="255" penStyle="0" extension="1" labelType="0" text="Note &amp; text" time1F="44575" price1="81.5" time2F="44687" price2="84.25" />
        </lineSet>
        <MatrixCycles count="1">
          <cycle start="44600" length="34" />
        </MatrixCycles>
        <chartOverlays>
          <chartOverlay priceShift="0.5" timeShift="-2" visible="-1" barType="0" live="0" chartNumber="@BETA@" chartType="D" firstBarF="44564" barCount="400" />
        </chartOverlays>
        <laterPart a="1" />
      </chartbox>
      <timeStudies timeStudySize="2" selectedIndex="0">
        <rsi period="14" overbought="70">
          <timeBand timeF="44700" prevTimeF="44650" isHigh="1" topLeft="1" topRight="2" bottomLeft="3" bottomRight="4" name="tb" />
        </rsi>
        <laterStudy x="y" />
      </timeStudies>
      <indicators>
        <ma len="9" />
      </indicators>
      <annotations>
        <note at="44700">second line&#10;of text</note>
      </annotations>
      <update autoUpdate="0" frequency="5" interval="15" />
      <state barType="0" showBars="1" showSwings="1" showMarker="0" indicatorsTabbed="1" thickBars="0" cd="0" />
    </chart>
    <chart windowType="0" windowStatus="0" left="30" top="30" width="300" height="200" userTitle="Live ES" notes="" id="77">
      <chartbox live="1" symbol="ESZ6" interval="5" allSessions="0" dataFeed="2" chartNumber="0" chartType="I" barCount="500">
        <tamtick isDay="1" isEvening="0" isBarsPerDay="1" bars="10" extendPct="0" />
        <swings primaryFile="es.swg" />
      </chartbox>
      <update autoUpdate="0" frequency="1" interval="1" />
    </chart>
    <alertGrid windowType="3" windowStatus="1" left="0" top="0" width="100" height="50" userTitle="" />
    <chart windowType="0" windowStatus="0" left="40" top="40" width="300" height="200" userTitle="" notes="" id="78">
      <chartbox chartNumber="@DELTA@" chartType="D" name="Delta" vendor="CSI" dir="" file="DELTA CO" barCount="100" />
    </chart>
  </Workspace>
</QV6>
)";

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string Raw(const pugi::xml_node& n) {
    std::ostringstream s;
    n.print(s, "", pugi::format_raw);
    return s.str();
}

// The element children's raw texts, in order.
std::vector<std::string> Children(const pugi::xml_node& parent) {
    std::vector<std::string> out;
    for (pugi::xml_node n : parent.children())
        if (n.type() == pugi::node_element) out.push_back(Raw(n));
    return out;
}

std::vector<std::string> Names(const pugi::xml_node& parent) {
    std::vector<std::string> out;
    for (pugi::xml_node n : parent.children())
        if (n.type() == pugi::node_element) out.emplace_back(n.name());
    return out;
}

std::string Read(const fs::path& p) {
    std::stringstream s;
    s << std::ifstream(p, std::ios::binary).rdbuf();
    return s.str();
}

class WorkspaceRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        ShellTestApp();
        base_ = fs::temp_directory_path() / ("qv_rt_" + std::to_string(::getpid()));
        fs::remove_all(base_);
        fs::create_directories(base_ / "bin");
        UseExeFolder((base_ / "bin").string() + "/");
        const fs::path db = GetDbFolder(), data = base_ / "data";
        CreateInstallationTables(db);
        csi::WriteFolder(data, {{"BETA CO", "BETA", Weekdays(Day(2022, 1, 3), 400, 80, 0.05f)}});
        const int32_t portfolio = AddPortfolio(db, "Demo");
        for (const char* name : {"Beta", "Delta"}) {   // Delta's data file is not there
            TChartRec rec;
            rec.SetName(name);
            rec.Type = 'D';
            rec.PortfolioNo = portfolio;
            rec.Vendor = "CSI";
            rec.Dir = data.string();
            rec.File = std::string(name) == "Beta" ? "BETA CO" : "DELTA CO";
            rec.Insert(db);
        }
        beta_ = FindChart(db, "Beta", "CSI", "BETA CO");
        delta_ = FindChart(db, "Delta", "CSI", "DELTA CO");
        // Only the chart window's own parts read their elements here: the
        // swings and wave bands another test of this program may have
        // registered stay unread, so their children must come back as read.
        for (const std::string& name : ChartBoxPartNames()) RegisterChartBoxPart(name, {});
        RegisterChartWindowKind();
        ClearTimeStudyAnalysisMakers();   // no analyses in this build
    }
    void TearDown() override {
        for (const std::string& name : ChartBoxPartNames()) RegisterChartBoxPart(name, {});
        WindowKinds().new_chart = nullptr;
        WindowKinds().create_chart_window = nullptr;
        SetOpenChartDialogMaker(nullptr);
        UseExeFolder("");
        fs::remove_all(base_);
    }
    // "Open Workspace..." from the menu, the file picked in the dialog.
    void OpenThroughTheMenu(TQuovaneMainForm& main, const fs::path& file) { OpenWorkspaceThroughTheMenu(main, file); }
    // Beta in a chart window with its tab, as "New Chart..." opens it.
    TChartChildWindow* OpenBeta(TQuovaneMainForm& main) const {
        TChartOpenRequest request;
        request.chart_no = beta_;
        TChartChildWindow* w = OpenChartWindow(*main.ScreenManager(), request);
        if (w) main.ScreenManager()->AddWindowTab(w);
        return w;
    }
    fs::path base_;
    int32_t beta_ = 0, delta_ = 0;
};

}  // namespace

TEST_F(WorkspaceRoundTrip, UnreadContentComesBackInItsPlaceAndASecondSaveIsTheSame) {
    TScriptedPrompt prompt;
    const fs::path path = fs::path(GetGroupsFolder()) / "Later" / "all.qvw";
    fs::create_directories(path.parent_path());
    const std::string text = Replace(Replace(kWorkspace, "@BETA@", std::to_string(beta_)), "@DELTA@",
                                     std::to_string(delta_));
    std::ofstream(path, std::ios::binary) << text;
    pugi::xml_document original;
    ASSERT_TRUE(original.load_string(text.c_str()));
    const pugi::xml_node ws = original.child("QV6").child("Workspace");

    TQuovaneMainForm main;
    main.show();
    OpenThroughTheMenu(main, path);
    const auto windows = main.ScreenManager()->WindowsInTabOrder();
    ASSERT_EQ(windows.size(), 1u) << "only Beta opens";
    auto* beta = qobject_cast<TChartChildWindow*>(windows[0]);
    ASSERT_NE(beta, nullptr);
    ASSERT_NE(beta->GetChart(), nullptr);
    // The tick-bar settings are the pane's own and were read.
    const TTickBarSettings& tick = beta->ChartBox()->Request.tick_bars;
    EXPECT_TRUE(tick.day_session);
    EXPECT_TRUE(tick.evening_session);
    EXPECT_FALSE(tick.bars_per_day);
    EXPECT_EQ(tick.bars, 5);
    EXPECT_EQ(tick.extend_percent, 80);
    EXPECT_EQ(beta->TimeStudies().PaneCount(), 2) << "panes without an analysis stay, empty";
    EXPECT_EQ(beta->TimeStudies().PaneAt(1)->Analysis(), nullptr);

    MenuAction(main, "&Save Workspace")->trigger();
    const std::string first = Read(path);
    pugi::xml_document saved;
    ASSERT_TRUE(saved.load_string(first.c_str())) << first;
    const pugi::xml_node sws = saved.child("QV6").child("Workspace");

    // Every window element in its place; those that opened nothing exactly as read.
    ASSERT_EQ(Names(sws), Names(ws));
    const std::vector<std::string> was = Children(ws), now = Children(sws);
    for (size_t i : {0u, 2u, 3u, 4u}) EXPECT_EQ(now[i], was[i]) << "window element " << i;

    // Beta: its own children and the one nobody reads, in their place.
    const pugi::xml_node chart = sws.child("chart"), read_chart = ws.child("chart");
    EXPECT_EQ(Names(chart), (std::vector<std::string>{"chartbox", "timeStudies", "indicators", "annotations",
                                                      "update", "state"}));
    EXPECT_EQ(Raw(chart.child("annotations")), Raw(read_chart.child("annotations")));
    // The chart pane: every child unchanged and in its order (the tick-bar
    // settings, the drawn objects and the overlay written by their owners,
    // the rest kept as read).
    EXPECT_EQ(Children(chart.child("chartbox")), Children(read_chart.child("chartbox")));
    // The time-study panes without their analyses, unchanged with their time band.
    EXPECT_EQ(Children(chart.child("timeStudies")), Children(read_chart.child("timeStudies")));

    // Saved again: the same bytes.
    MenuAction(main, "&Save Workspace")->trigger();
    EXPECT_EQ(Read(path), first);

    // Closed, opened from the saved file and saved once more: still the same.
    MenuAction(main, "&Close Workspace")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(main.ScreenManager()->WindowsInTabOrder().empty());
    OpenThroughTheMenu(main, path);
    ASSERT_EQ(main.ScreenManager()->WindowsInTabOrder().size(), 1u);
    MenuAction(main, "&Save Workspace")->trigger();
    EXPECT_EQ(Read(path), first);
    main.ScreenManager()->CloseWorkspace(false);
    QApplication::processEvents();
}

TEST_F(WorkspaceRoundTrip, ARegisteredPartIsHandedItsElementInsteadOfKeepingIt) {
    std::string got;
    RegisterChartBoxPart("lineSet", {[&](TQvChartBox&, const pugi::xml_node& e) { got = Raw(e); },
                                     [](TQvChartBox&, pugi::xml_node box) {
                                         box.append_child("lineSet").append_attribute("mine") = "1";
                                     }});
    TScriptedPrompt prompt;
    const fs::path path = fs::path(GetGroupsFolder()) / "Later" / "parts.qvw";
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << Replace(Replace(kWorkspace, "@BETA@", std::to_string(beta_)), "@DELTA@",
                                                     std::to_string(delta_));
    TQuovaneMainForm main;
    main.show();
    OpenThroughTheMenu(main, path);
    ASSERT_EQ(main.ScreenManager()->WindowsInTabOrder().size(), 1u);
    EXPECT_NE(got.find("Note &amp; text"), std::string::npos) << got;
    MenuAction(main, "&Save Workspace")->trigger();
    pugi::xml_document saved;
    ASSERT_TRUE(saved.load_file(path.c_str()));
    const pugi::xml_node box = saved.child("QV6").child("Workspace").child("chart").child("chartbox");
    EXPECT_EQ(Names(box), (std::vector<std::string>{"tamtick", "waveBands", "swings", "lineSet", "MatrixCycles",
                                                    "chartOverlays", "laterPart"}));
    EXPECT_STREQ(box.child("lineSet").attribute("mine").value(), "1") << "written by its owner, not kept";
    EXPECT_FALSE(box.child("lineSet").child("line"));
    main.ScreenManager()->CloseWorkspace(false);
    QApplication::processEvents();
}

TEST_F(WorkspaceRoundTrip, TickChartsTakeTheirBarsInTheTitle) {
    TQuovaneMainForm main;
    main.show();
    TChartChildWindow* w = OpenBeta(main);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->DefaultTitle(), "Beta-D");
    TChartRequest& r = w->ChartBox()->Request;
    r.tick_chart = true;
    r.tick_bars.bars = 50;
    r.tick_bars.bars_per_day = true;
    EXPECT_EQ(w->DefaultTitle(), "Beta (50 bpd)");
    r.tick_bars.bars = 15;
    r.tick_bars.bars_per_day = false;
    EXPECT_EQ(w->DefaultTitle(), "Beta (15 min)");

    // The settings as the pane writes them, and the defaults of what is missing.
    pugi::xml_document doc;
    w->ChartBox()->WriteTamtick(doc);
    EXPECT_EQ(Raw(doc.first_child()), "<tamtick isDay=\"1\" isEvening=\"0\" isBarsPerDay=\"0\" bars=\"15\" "
                                      "extendPct=\"0\"/>");
    pugi::xml_document empty;
    w->ChartBox()->ReadTamtick(empty.append_child("tamtick"));
    EXPECT_TRUE(r.tick_bars.day_session);
    EXPECT_FALSE(r.tick_bars.evening_session);
    EXPECT_FALSE(r.tick_bars.bars_per_day);
    EXPECT_EQ(r.tick_bars.bars, 1);
    EXPECT_EQ(r.tick_bars.extend_percent, 90);
    main.ScreenManager()->CloseWorkspace(false);
    QApplication::processEvents();
}

namespace {

// The first row of the column, from the top, in the colour; -1 when none.
int RowOf(const QImage& image, int x, QColor color) {
    for (int y = 0; y < image.height(); ++y)
        if (QColor(image.pixel(x, y)) == color) return y;
    return -1;
}

}  // namespace

// A chart window with a drawn trend and an overlay, saved, closed and opened
// again through the workspace dialog: the same chart, view, drawn object and
// overlay, painted where they were.
TEST_F(WorkspaceRoundTrip, AChartWindowComesBackWithItsBarsObjectsAndOverlay) {
    TScriptedPrompt prompt;
    TQuovaneMainForm main;
    main.show();
    TChartChildWindow* w = OpenBeta(main);
    ASSERT_NE(w, nullptr);
    TQvChartBox* box = w->ChartBox();
    box->View().SetRange(300, 400);
    const TChart& chart = *box->GetChart();
    float high = 0, low = 0;
    chart.GetHighLowBetween(300, 400, high, low);
    box->FreezeAt(low - 5, high + 10);   // room for the trend above the bars
    auto trend = std::make_unique<TTrend>(box->View(), TChartPoint{chart.GetBar(310).Date, chart.GetHigh(310) + 3});
    trend->Point2 = {chart.GetBar(390).Date, chart.GetHigh(390) + 3};
    trend->Color = 0x0000FF;   // red
    box->Lines().Add(std::move(trend));
    // The chart over itself, 20 bars later and in its own scale.
    box->Overlays().SetBaseChart(&chart);
    TChartOverlay* overlay = box->Overlays().Add(beta_, 'D');
    ASSERT_NE(overlay, nullptr);
    overlay->ShiftTime(20);
    w->RepaintChart();
    QApplication::processEvents();
    const int x = box->BarToX(350);
    const QImage before = box->Image().copy();
    const int trend_row = RowOf(before, x, Qt::red), high_row = box->PriceToPixel(chart.GetHigh(350));
    const int overlay_row = overlay->Scale().PriceToPixel(overlay->Chart()->GetHigh(330));
    ASSERT_GE(trend_row, 0) << "the trend is painted";

    const fs::path path = fs::path(GetGroupsFolder()) / "Later" / "objects.qvw";
    fs::create_directories(path.parent_path());
    main.ScreenManager()->SetWorkspaceFile(path.string());
    MenuAction(main, "&Save Workspace")->trigger();
    MenuAction(main, "&Close Workspace")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(main.ScreenManager()->WindowsInTabOrder().empty());
    OpenThroughTheMenu(main, path);
    const auto windows = main.ScreenManager()->WindowsInTabOrder();
    ASSERT_EQ(windows.size(), 1u);
    auto* again = qobject_cast<TChartChildWindow*>(windows[0]);
    ASSERT_NE(again, nullptr);
    TQvChartBox* box2 = again->ChartBox();
    ASSERT_NE(box2->GetChart(), nullptr);
    EXPECT_EQ(box2->GetChart()->LastBarIndex(), 400);
    EXPECT_EQ(box2->View().FirstVisibleBar, 300);
    EXPECT_EQ(box2->View().LastVisibleBar, 400);
    ASSERT_EQ(box2->Lines().Count(), 1);
    ASSERT_EQ(box2->Overlays().Count(), 1);
    EXPECT_EQ(box2->Overlays().Item(0)->TimeShift(), 20);
    again->RepaintChart();
    QApplication::processEvents();
    const QImage after = box2->Image();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(RowOf(after, x, Qt::red), trend_row) << "the trend where it was";
    EXPECT_EQ(after.pixel(x, high_row), before.pixel(x, high_row)) << "bar 350's high";
    EXPECT_NE(QColor(after.pixel(x, high_row)), QColor(after.pixel(x, 2))) << "and it is ink";
    EXPECT_EQ(after.pixel(x, overlay_row), before.pixel(x, overlay_row)) << "the overlay's bar 330 at bar 350";
    EXPECT_NE(QColor(after.pixel(x, overlay_row)), QColor(after.pixel(x, 2)));
    main.ScreenManager()->CloseWorkspace(false);
    QApplication::processEvents();
}

// A chart window with an overlay of Gamma, saved; Gamma's data file moved
// away, the workspace opened through the menu: the window opens, the log
// tells once, naming Gamma and the chart it lies over, and Save Workspace
// keeps the overlay's element as stored. The file put back, the workspace
// opened again: the overlay is there with its settings.
TEST_F(WorkspaceRoundTrip, AnOverlayWhoseDataFileIsAwayIsToldAndKeptUntilItIsBack) {
    const fs::path gdata = base_ / "gdata";
    csi::WriteFolder(gdata, {{"GAMMA CO", "GAMA", Weekdays(Day(2022, 1, 3), 300, 20, 0.02f)}});
    TChartRec gamma;
    gamma.SetName("Gamma");
    gamma.Type = 'D';
    gamma.Vendor = "CSI";
    gamma.Dir = gdata.string();
    gamma.File = "GAMMA CO";
    gamma.Insert(GetDbFolder());
    TScriptedPrompt prompt;
    TQuovaneMainForm main;
    main.show();
    TChartChildWindow* w = OpenBeta(main);
    ASSERT_NE(w, nullptr);
    w->ChartBox()->Overlays().SetBaseChart(w->GetChart());
    TChartOverlay* overlay = w->ChartBox()->Overlays().Add(gamma.GetKey(), 'D');
    ASSERT_NE(overlay, nullptr);
    overlay->ShiftTime(5);
    overlay->SetBarType(0);
    const fs::path path = fs::path(GetGroupsFolder()) / "Later" / "away.qvw";
    fs::create_directories(path.parent_path());
    main.ScreenManager()->SetWorkspaceFile(path.string());
    MenuAction(main, "&Save Workspace")->trigger();
    auto saved_overlays = [&path] {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_file(path.c_str()));
        return Raw(doc.child("QV6").child("Workspace").child("chart").child("chartbox").child("chartOverlays"));
    };
    const std::string stored = saved_overlays();
    ASSERT_NE(stored.find("chartNumber=\"" + std::to_string(gamma.GetKey()) + "\""), std::string::npos) << stored;
    MenuAction(main, "&Close Workspace")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(main.ScreenManager()->WindowsInTabOrder().empty());

    // Gamma is the folder's one item.
    const fs::path file = gdata / "f001.dta", away = base_ / "f001.dta.away";
    fs::rename(file, away);
    {
        TRecordingLog log;
        OpenThroughTheMenu(main, path);
        const auto windows = main.ScreenManager()->WindowsInTabOrder();
        ASSERT_EQ(windows.size(), 1u) << "Beta opens";
        auto* beta = qobject_cast<TChartChildWindow*>(windows[0]);
        ASSERT_NE(beta, nullptr);
        EXPECT_EQ(beta->ChartBox()->Overlays().Count(), 0);
        EXPECT_EQ(beta->ChartBox()->Overlays().KeptCount(), 1);
        std::vector<std::pair<int, std::string>> told;
        for (const auto& line : log.lines)
            if (line.second.find("Gamma") != std::string::npos || line.second.find("f001") != std::string::npos)
                told.push_back(line);
        EXPECT_EQ(told, (std::vector<std::pair<int, std::string>>{
                            {kLogError, "Unable to open overlay chart: Gamma (over Beta): Unable to open file. It may "
                                        "be missing or corrupted: " + file.string() +
                                            "; the overlay is kept for when its chart opens"}}));
    }
    MenuAction(main, "&Save Workspace")->trigger();
    EXPECT_EQ(saved_overlays(), stored) << "kept as stored";
    MenuAction(main, "&Close Workspace")->trigger();
    QApplication::processEvents();

    fs::rename(away, file);
    OpenThroughTheMenu(main, path);
    const auto windows = main.ScreenManager()->WindowsInTabOrder();
    ASSERT_EQ(windows.size(), 1u);
    auto* beta = qobject_cast<TChartChildWindow*>(windows[0]);
    ASSERT_NE(beta, nullptr);
    ASSERT_EQ(beta->ChartBox()->Overlays().Count(), 1) << "back with its file";
    EXPECT_EQ(beta->ChartBox()->Overlays().KeptCount(), 0);
    const TChartOverlay& back = *beta->ChartBox()->Overlays().Item(0);
    EXPECT_EQ(back.Chart()->GetName(), "Gamma");
    EXPECT_EQ(back.TimeShift(), 5);
    EXPECT_EQ(back.BarType(), 0);
    main.ScreenManager()->CloseWorkspace(false);
    QApplication::processEvents();
}
