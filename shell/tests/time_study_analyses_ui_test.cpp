// The studies' time-study panes driven from the main window on the offscreen
// platform: a workspace whose chart holds five indicators, a second owner's
// pane and an unknown tag under "timeStudies", opened with "Open Workspace...";
// the panes painted (a level line and histogram colours checked on their
// pixels) and the element saved back as it was read.
#include "chart/chart_catalog.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_kind.h"
#include "chart/ui/histogram_makers.h"
#include "chart/ui/open_chart_dialog.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/chart_rec.h"
#include "core/folders.h"
#include "core/scripted_prompt.h"
#include "core/table_schema.h"
#include "core/tests/csi_fixture.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/base/window_kinds.h"
#include "shell/tests/shell_test_app.h"
#include "shell/tests/workspace_menu_steps.h"
#include "core/ui/file_list_boxes.h"
#include "shell/ui/main_form.h"
#include "shell/ui/manage_workspaces_form.h"
#include "shell/ui/screen_manager.h"
#include "studies/momentum_analyses.h"
#include "studies/oscillator_analyses.h"
#include "studies/tests/series_fixtures.h"
#include "chart/ui/indicator_option_forms.h"
#include "studies/ui/studies_plugin.h"
#include "studies/ui/time_study_adapter.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QListWidget>
#include <QMdiArea>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace time_study_analyses_ui_test {

namespace fs = std::filesystem;

// The panes as this program writes them; "trz" belongs to another owner and
// "laterStudy" to no maker of this build.
const char* const kStudies[] = {
    R"(<rsi windowNumber="1" length="14" emaLength="9" upperBand="70" lowerBand="30" drawRSI="1" drawEMA="1"/>)",
    R"(<cci windowNumber="2" length1="14" drawCCI1="1" cci1Color="0" cci1Width="1" emaLength="9" drawEMA="1" )"
    R"(emaColor="32768" emaWidth="1" length2="20" drawCCI2="1" cci2Color="255" cci2Width="1" length3="50" )"
    R"(drawCCI3="0" cci3Color="16776960" cci3Width="1" line0Color="0" line0Width="1" line100Color="16711680" )"
    R"(line100Width="1" line200Color="65280" line200Width="1" line300Color="12632256" line300Width="1"/>)",
    R"(<macd windowNumber="3" fast="12" slow="26" signal="9" priceType="0" maType="1"/>)",
    R"(<atr windowNumber="4" length="14" drawMA="1" MAlength="5" upperBand="10" lowerBand="10"/>)",
    R"(<qvOscillator windowNumber="5" rsiLength="14" ma1Length="3" ma2Length="5" stochLength="14" )"
    R"(drawStochRSI="1" drawMA1StochRSI="1" drawMA2StochRSI="1" rsiLength2="21" ma1Length2="3" ma2Length2="5" )"
    R"(stochLength2="21" drawStochRSI2="1" drawMA1StochRSI2="1" drawMA2StochRSI2="1" upperBand="80" lowerBand="20"/>)",
    R"(<trz windowNumber="6" swings="2"/>)",
    R"(<laterStudy x="y"/>)",
};

// Builds a workspace holding one chart, tied to the catalog record by its number. The study
// elements are joined with nothing between them, so the element's children are exactly the entries
// of kStudies in order. Without studies the element is still written but stays empty, which opens
// as a chart with no panes. The timeStudySize attribute stays 1 in both cases, though seven
// elements may follow.
std::string WorkspaceText(int32_t chart_no, bool with_studies = true) {
    std::string studies;
    if (with_studies)
        for (const char* s : kStudies) studies += s;
    return std::string(R"(<?xml version="1.0"?><QV6 version="6.01"><Workspace lastBars="1" pdl="0" dpl="0">)") +
           R"(<chart windowType="0" windowStatus="0" left="0" top="0" width="900" height="700" userTitle="" notes="" id="-3">)" +
           R"(<chartbox chartNumber=")" + std::to_string(chart_no) +
           R"(" chartType="D" name="Wavy" vendor="CSI" dir="" file="WAVY CO" barCount="300"/>)" +
           R"(<timeStudies timeStudySize="1" selectedIndex="0">)" + studies + "</timeStudies></chart></Workspace></QV6>";
}

// Raw format adds no indentation or line breaks, so a node read from a saved file can be compared
// with the literals in kStudies character for character. Those literals therefore have to keep the
// form pugixml prints: double quotes, single spaces between attributes and "/>" right after the
// last one.
std::string Raw(const pugi::xml_node& n) {
    std::ostringstream s;
    n.print(s, "", pugi::format_raw);
    return s.str();
}

// The second owner's pane: keeps its element and writes it back.
class TOtherOwnersPane : public TTimeStudyAnalysis {
public:
    // A deep copy into a document of its own, so the element outlives the document it was read
    // from.
    explicit TOtherOwnersPane(const pugi::xml_node& e) { kept_.append_copy(e); }
    std::string Tag() const override { return "trz"; }
    void Recompute() override {}
    // Counted for the class rather than the object, because the maker hands the object over and
    // the test keeps no pointer to it. Nothing sets the count back to 0, so a test can ask only
    // whether it is above 0.
    void Paint(TCanvas&, TQvTimeStudyBox&) override { ++paints; }
    pugi::xml_node WriteXml(pugi::xml_node parent) const override { return parent.append_copy(kept_.first_child()); }
    static inline int paints = 0;

private:
    pugi::xml_document kept_;
};

// Unwraps a pane in two steps: the pane holds an adapter, and the adapter holds the study itself.
// The result is null for a null pane, an empty one, one whose analysis is not an adapter (such as
// the "trz" pane) or a study of another type, so callers check it before use.
template <class T>
T* AnalysisOf(TQvTimeStudyBox* pane) {
    auto* adapter = pane ? dynamic_cast<TTimeStudyAnalysisAdapter*>(pane->Analysis()) : nullptr;
    return adapter ? dynamic_cast<T*>(adapter->Analysis()) : nullptr;
}

// Gives each test its own folder with a database, one 300-bar CSI file and the chart record that
// points at it. The makers and window kinds registered here are shared by the whole process, so
// TearDown has to undo them before another test runs.
class TimeStudyAnalysesUi : public ::testing::Test {
protected:
    void SetUp() override {
        ShellTestApp();
        base_ = fs::temp_directory_path() / ("qv_tsa_" + std::to_string(::getpid()));
        // The process id can come round again, so a folder left by an earlier run is emptied
        // first.
        fs::remove_all(base_);
        fs::create_directories(base_ / "bin");
        // This has to come before the database and groups folders are asked for, so that they are
        // found under the temporary folder.
        UseExeFolder((base_ / "bin").string() + "/");
        const fs::path db = GetDbFolder(), data = base_ / "data";
        CreateInstallationTables(db);
        csi::WriteFolder(data, {{"WAVY CO", "WAVY", series_fixtures::WavyBars(300)}});
        TChartRec rec;
        rec.SetName("Wavy");
        rec.Type = 'D';
        rec.PortfolioNo = AddPortfolio(db, "Demo");
        rec.Vendor = "CSI";
        rec.Dir = data.string();
        rec.File = "WAVY CO";
        rec.Insert(db);
        // The number is looked up after the insert by name, vendor and file. WorkspaceText writes
        // the same three values beside it.
        chart_no_ = FindChart(db, "Wavy", "CSI", "WAVY CO");
        for (const std::string& name : ChartBoxPartNames()) RegisterChartBoxPart(name, {});
        RegisterChartWindowKind();
        // Cleared first, so that the known tags are those RegisterStudies() adds and "trz" below.
        // Clearing after either registration would drop it again.
        ClearTimeStudyAnalysisMakers();
        RegisterStudies();
        RegisterTimeStudyAnalysisMaker("trz", [](const std::string&, const pugi::xml_node& e, TChartView&,
                                                  TQvTimeStudyBox&) { return std::make_unique<TOtherOwnersPane>(e); });
    }
    void TearDown() override {
        ClearTimeStudyAnalysisMakers();
        SetHistogramAnalysisMaker(nullptr);
        ClearIndicatorOptionForms();
        for (const std::string& name : ChartBoxPartNames()) RegisterChartBoxPart(name, {});
        WindowKinds().new_chart = nullptr;
        WindowKinds().create_chart_window = nullptr;
        SetOpenChartDialogMaker(nullptr);
        UseExeFolder("");
        fs::remove_all(base_);
    }
    void OpenThroughTheMenu(TQuovaneMainForm& main, const fs::path& file) { OpenWorkspaceThroughTheMenu(main, file); }
    // Writes a workspace of the chart as `name` and opens it in `main`
    // through its menu; the chart window it opened.
    TChartChildWindow* OpenWorkspaceFile(TQuovaneMainForm& main, const char* name, bool with_studies) {
        // The workspace goes into a group folder named "Studies", which the first test also uses
        // for the file it saves.
        const fs::path path = fs::path(GetGroupsFolder()) / "Studies" / name;
        fs::create_directories(path.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before the menu opens it.
        std::ofstream(path, std::ios::binary) << WorkspaceText(chart_no_, with_studies);
        main.resize(1200, 900);
        main.show();
        OpenThroughTheMenu(main, path);
        auto windows = main.findChildren<TChartChildWindow*>();
        // No window and several windows both give null, which the callers assert on. An ASSERT
        // cannot be used here because the function returns a value.
        return windows.size() == 1 ? windows[0] : nullptr;
    }
    fs::path base_;
    int32_t chart_no_ = 0;
};

TEST_F(TimeStudyAnalysesUi, WorkspacePanesArePaintedAndSavedBackAsRead) {
    // Declared before the main window so that it is destroyed after it.
    TScriptedPrompt prompt;
    TQuovaneMainForm main;
    TChartChildWindow* window = OpenWorkspaceFile(main, "panes.qvw", true);
    ASSERT_NE(window, nullptr);
    TChartChildWindow& w = *window;
    TTimeStudyManager& panes = w.TimeStudies();
    // One pane for each element of kStudies, the one without a maker included.
    ASSERT_EQ(panes.PaneCount(), 7);
    // In the order of kStudies. Panes count from 1, so tags[0] belongs to pane 1.
    const char* tags[] = {"rsi", "cci", "macd", "atr", "qvOscillator", "trz"};
    for (int i = 0; i < 6; ++i) {
        ASSERT_NE(panes.PaneAt(i + 1)->Analysis(), nullptr) << tags[i];
        EXPECT_EQ(panes.PaneAt(i + 1)->Analysis()->Tag(), tags[i]);
    }
    EXPECT_EQ(panes.PaneAt(7)->Analysis(), nullptr);  // no maker: left empty, its element kept

    // Stacked, the panes are laid out together, and the events are processed so that they have
    // their sizes before any pixel is read.
    panes.SetStacked();
    w.ArrangePanes();
    QApplication::processEvents();
    TChartView& view = w.ChartBox()->View();

    // The RSI's upper band is a silver row across the pane.
    TQvTimeStudyBox* rsi_pane = panes.PaneAt(1);
    auto* rsi = AnalysisOf<TTiRSIAnalysis>(rsi_pane);
    ASSERT_NE(rsi, nullptr);
    ASSERT_TRUE(rsi->Valid());
    rsi_pane->RepaintNow();
    const QImage rsi_image = rsi_pane->Image();
    const int band_y = rsi_pane->ValueToY(70);
    int silver = 0;
    for (int x = 0; x < rsi_image.width(); ++x)
        if (rsi_image.pixelColor(x, band_y) == QColor(192, 192, 192)) ++silver;
    // A third of the width is enough, since curves may cross the line and hide part of it: an
    // image 900 pixels wide needs more than 300 silver ones.
    EXPECT_GT(silver, rsi_image.width() / 3) << "row " << band_y;
    EXPECT_EQ(rsi->LastTitle(), "RSI 14,9 (70%-30%)");

    // MACD bars: blue above 0, fuchsia below.
    TQvTimeStudyBox* macd_pane = panes.PaneAt(3);
    auto* macd = AnalysisOf<TTiMACDAnalysis>(macd_pane);
    ASSERT_NE(macd, nullptr);
    macd_pane->RepaintNow();
    const QImage macd_image = macd_pane->Image();
    int up = 0, down = 0, checked = 0;
    for (int bar = view.FirstVisibleBar; bar <= view.LastVisibleBar; ++bar) {
        // Bars before the first valid one have no MACD value to check.
        if (bar < macd->Series1()->FirstValid()) continue;
        const float v = macd->Series1()->GetValue(bar);
        const int x = macd_pane->XToPixel(view.GetBarXValue(bar));
        // Samples the bar halfway between 0 and its end: a value of 2 is looked at where 1 is
        // drawn, clear of the zero line and the tip.
        const int y = macd_pane->ValueToY(v / 2);
        // Bars under 6 pixels tall are passed over, as their middle lies too close to the zero
        // line. Those outside the image have no pixel to read.
        if (std::abs(macd_pane->ValueToY(v) - macd_pane->ValueToY(0)) < 6 || x <= 0 || x >= macd_image.width()) continue;
        ++checked;
        const QColor c = macd_image.pixelColor(x, y);
        if (v >= 0 && c == QColor(0, 0, 255)) ++up;
        if (v < 0 && c == QColor(255, 0, 255)) ++down;
    }
    // Without this a chart with hardly any tall bars would pass on next to no evidence.
    ASSERT_GT(checked, 10);
    // Leaves room for a few samples covered by another line. With 50 bars checked the limit is 45,
    // so at least 46 must have the right colour.
    EXPECT_GT(up + down, checked * 9 / 10);
    EXPECT_GT(up, 0);
    EXPECT_GT(down, 0);

    for (int i = 1; i <= panes.PaneCount(); ++i) panes.PaneAt(i)->RepaintNow();
    EXPECT_GT(TOtherOwnersPane::paints, 0);

    // Saved, the element comes back as it was read.
    const fs::path saved = fs::path(GetGroupsFolder()) / "Studies" / "saved.qvw";
    ASSERT_TRUE(main.ScreenManager()->WriteWorkspaceFile(saved.string()));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(saved.c_str()));
    // A missing child yields a null node in pugixml, so a wrong structure leaves the list empty
    // and fails the comparison below instead of crashing.
    const pugi::xml_node studies = doc.child("QV6").child("Workspace").child("chart").child("timeStudies");
    std::vector<std::string> written;
    for (pugi::xml_node n : studies.children()) written.push_back(Raw(n));
    // Comparing whole lists checks number, order and attributes together, including the "trz"
    // element its owner writes and the one no maker took.
    EXPECT_EQ(written, std::vector<std::string>(std::begin(kStudies), std::end(kStudies)));
    main.ScreenManager()->CloseWorkspace(false);
}

// Works the modal panel that `start` opens, whose caption must be `caption`.
void WithModalPanel(const std::function<void()>& start, const char* caption, const std::function<void(QDialog&)>& act) {
    // The handler is set before start() because start() returns only once the modal panel has
    // closed, so `act` must close it with a button. An ASSERT failing in the handler leaves only
    // the handler, and the flag then shows that the panel was never worked.
    bool acted = false;
    WhenModalShown([&](QWidget* w) {
        auto* d = qobject_cast<QDialog*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle().toStdString(), caption);
        act(*d);
        acted = true;
    });
    start();
    EXPECT_TRUE(acted) << caption;
}

// Follows one length through three openings of the panel: 13 at first, 21 once typed and accepted,
// then 21 again as the start of the next new pane.
TEST_F(TimeStudyAnalysesUi, AnRsiPaneFromTheIndicatorsMenuThroughItsPanel) {
    TScriptedPrompt prompt;
    TQuovaneMainForm main;
    TChartChildWindow* window = OpenWorkspaceFile(main, "plain.qvw", false);
    ASSERT_NE(window, nullptr);
    TChartChildWindow& w = *window;
    TTimeStudyManager& panes = w.TimeStudies();
    ASSERT_EQ(panes.PaneCount(), 0);
    QAction* rsi_item = main.findChild<QAction*>("mnutiRSI");
    ASSERT_NE(rsi_item, nullptr);

    // A new pane, drawn at once; a length given (Tab) repaints it before OK.
    WithModalPanel([&] { rsi_item->trigger(); }, "Relative Strength Index", [&](QDialog& d) {
        ASSERT_EQ(panes.PaneCount(), 1);
        TQvTimeStudyBox* pane = panes.PaneAt(1);
        QApplication::processEvents();
        auto* rsi = AnalysisOf<TTiRSIAnalysis>(pane);
        ASSERT_NE(rsi, nullptr);
        EXPECT_EQ(rsi->GetSettings().length, 13);
        EXPECT_EQ(rsi->LastTitle(), "RSI 13,5 (80%-20%)");
        // A copy of the pixels, kept to compare with the pane after its repaint.
        const QImage before = pane->Image().copy();
        auto* length = d.findChild<QSpinBox*>("RSILengthEdit");
        ASSERT_NE(length, nullptr);
        // Keys are sent to the widget that has the focus, and there is one only while the panel is
        // the active window.
        ASSERT_TRUE(ActivateForKeys(&d));
        length->setFocus();
        // Selected so that the typed 21 replaces the 13 instead of being added to its digits.
        length->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), "21");
        QApplication::processEvents();
        // Typing alone must not rebuild the study; the number counts as given only when Tab leaves
        // the field.
        EXPECT_EQ(AnalysisOf<TTiRSIAnalysis>(pane)->LastTitle(), "RSI 13,5 (80%-20%)") << "built from a number not given";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        // Fetched again, since the new length may have put another analysis in the pane and the
        // earlier pointer may no longer hold.
        rsi = AnalysisOf<TTiRSIAnalysis>(pane);
        ASSERT_NE(rsi, nullptr);
        EXPECT_EQ(rsi->LastTitle(), "RSI 21,5 (80%-20%)") << "painted with the new length";
        EXPECT_NE(pane->Image(), before);
        d.findChild<QPushButton*>("OKButton")->click();
    });
    ASSERT_EQ(panes.PaneCount(), 1);

    // Reopened from the pane's "Properties...", it shows the new length.
    TQvTimeStudyBox* pane = panes.PaneAt(1);
    // Stands in for a right click on the pane. The menu is hidden again before its item is
    // triggered, so it is not left open over the panel.
    emit pane->customContextMenuRequested(QPoint(5, 5));
    w.findChild<QMenu*>("TimeStudyPopUpMenu")->hide();
    WithModalPanel([&] { w.findChild<QAction*>("Properties1")->trigger(); }, "Relative Strength Index",
                   [&](QDialog& d) {
                       EXPECT_EQ(d.findChild<QSpinBox*>("RSILengthEdit")->value(), 21);
                       d.findChild<QPushButton*>("OKButton")->click();
                   });
    ASSERT_EQ(panes.PaneCount(), 1);

    // The next new RSI pane starts from it; Cancel takes that pane away again.
    WithModalPanel([&] { rsi_item->trigger(); }, "Relative Strength Index", [&](QDialog& d) {
        // The pane is added before the panel is answered, so there are two while it is open and
        // one again after Cancel.
        ASSERT_EQ(panes.PaneCount(), 2);
        EXPECT_EQ(d.findChild<QSpinBox*>("RSILengthEdit")->value(), 21);
        auto* rsi = AnalysisOf<TTiRSIAnalysis>(panes.PaneAt(2));
        ASSERT_NE(rsi, nullptr);
        EXPECT_EQ(rsi->GetSettings().length, 21);
        d.findChild<QPushButton*>("CancelButton")->click();
    });
    EXPECT_EQ(panes.PaneCount(), 1);
    // None of these steps may have raised a message to the user.
    EXPECT_TRUE(prompt.messages.empty());
    main.ScreenManager()->CloseWorkspace(false);
}

}  // namespace time_study_analyses_ui_test
