// A workspace holding a chart of a price-database composite, in a folder
// where a plain security's symbol spells the composite's two symbols around
// its operator ("AAA/BBB"), both listed as "AAA/BBB D": saved, closed and
// opened again through the Workspaces menu, the window holds the composite,
// also when its chart was taken out and added again under another number. A
// workspace written before composites were named apart names the composite
// "AAA/BBB D"; it opens the composite, or the plain security once a chart
// of it bears that very name. What the user reads never holds the
// composite's mark.
#include "chart/chart_catalog.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_kind.h"
#include "chart/ui/time_study_pane_manager.h"
#include "common/item_name.h"
#include "core/chart.h"
#include "core/chart_rec.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/scripted_prompt.h"
#include "core/table_schema.h"
#include "core/tests/recording_log.h"
#include "libs/datafile/tests/fixture.h"
#include "shell/base/window_kinds.h"
#include "shell/tests/shell_test_app.h"
#include "shell/tests/workspace_menu_steps.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kShown = "AAA/BBB D";  // how both securities are listed

class WorkspaceComposite : public ::testing::Test {
protected:
    void SetUp() override {
        ShellTestApp();
        base_ = fs::temp_directory_path() / ("qv_wc_" + std::to_string(::getpid()));
        fs::remove_all(base_);
        fs::create_directories(base_ / "bin");
        UseExeFolder((base_ / "bin").string() + "/");
        db_ = GetDbFolder();
        CreateInstallationTables(db_);
        portfolio_ = AddPortfolio(db_, "Ratios");
        layout_.first = "AAA";
        layout_.second = "BBB";
        layout_.name = "AAA over BBB";
        layout_.plain = "AAA/BBB";
        folder_ = base_ / "kx";
        layout_.Write(folder_);
        for (const std::string& name : ChartBoxPartNames()) RegisterChartBoxPart(name, {});
        RegisterChartWindowKind();
        ClearTimeStudyAnalysisMakers();
        workspace_ = fs::path(GetGroupsFolder()) / "Ratios" / "ratio.qvw";
        fs::create_directories(workspace_.parent_path());
    }
    void TearDown() override {
        for (const std::string& name : ChartBoxPartNames()) RegisterChartBoxPart(name, {});
        WindowKinds().new_chart = nullptr;
        WindowKinds().create_chart_window = nullptr;
        UseExeFolder("");
        fs::remove_all(base_);
    }
    // A chart of the folder as the portfolio manager stores one listed by symbol.
    int32_t AddChart(const std::string& file) const {
        TChartRec rec;
        rec.SetName(kShown);
        rec.Type = 'D';
        rec.PortfolioNo = portfolio_;
        rec.Vendor = "KXDBS";
        rec.Dir = folder_.string();
        rec.File = file;
        rec.Insert(db_);
        return rec.GetKey();
    }
    static void RemoveChart(int32_t chart_no) {
        TChartRec rec = TChartRec::CreateByKey(GetDbFolder(), chart_no);
        rec.Delete(GetDbFolder());
    }
    // The one chart window of the open workspace.
    static TChartChildWindow* OnlyChart(TQuovaneMainForm& main) {
        const auto windows = main.ScreenManager()->WindowsInTabOrder();
        if (windows.size() != 1) return nullptr;
        return qobject_cast<TChartChildWindow*>(windows[0]);
    }
    // The window shows the composite's closes, first over second.
    void ExpectComposite(TChartChildWindow* w) const {
        ASSERT_NE(w, nullptr);
        const TChart* chart = w->GetChart();
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->ChartRecord()->File, marked_);
        ASSERT_EQ(chart->LastBarIndex(), static_cast<int>(layout_.composite_closes.size()));
        EXPECT_FLOAT_EQ(chart->GetBar(1).Close, layout_.composite_closes[0]);
    }
    void ExpectPlain(TChartChildWindow* w) const {
        ASSERT_NE(w, nullptr);
        const TChart* chart = w->GetChart();
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->ChartRecord()->File, kShown);
        ASSERT_EQ(chart->LastBarIndex(), static_cast<int>(layout_.plain_closes.size()));
        EXPECT_FLOAT_EQ(chart->GetBar(1).Close, layout_.plain_closes[0].second);
    }
    static void CloseWorkspace(TQuovaneMainForm& main) {
        MenuAction(main, "&Close Workspace")->trigger();
        QApplication::processEvents();
    }

    fs::path base_, db_, folder_, workspace_;
    int32_t portfolio_ = 0;
    kxtest::CompositeFolder layout_;
    const std::string marked_ = CompositeItemName("AAA", "BBB", '/', "D");
};

bool HoldsMark(const std::string& text) {
    return text.find(item_name::kCompositeMark) != std::string::npos ||
           text.find(item_name::kCompositeSeparator) != std::string::npos;
}

}  // namespace

TEST_F(WorkspaceComposite, AWorkspaceOfACompositeChartOpensAgainToTheComposite) {
    TScriptedPrompt prompt;
    TRecordingLog log;
    const int32_t composite = AddChart(marked_);
    AddChart(kShown);  // the plain AAA/BBB, listed under the same name
    TQuovaneMainForm main;
    main.show();
    {
        TChartOpenRequest request;
        request.chart_no = composite;
        TChartChildWindow* w = OpenChartWindow(*main.ScreenManager(), request);
        ASSERT_NE(w, nullptr);
        main.ScreenManager()->AddWindowTab(w);
        ExpectComposite(w);
        EXPECT_EQ(w->DefaultTitle(), kShown + "-D");
    }
    main.ScreenManager()->SetWorkspaceFile(workspace_.string());
    MenuAction(main, "&Save Workspace")->trigger();
    {
        pugi::xml_document saved;
        ASSERT_TRUE(saved.load_file(workspace_.c_str()));
        const pugi::xml_node box = saved.child("QV6").child("Workspace").child("chart").child("chartbox");
        EXPECT_EQ(std::string(box.attribute("file").value()), marked_) << "kept as listed";
        EXPECT_EQ(box.attribute("chartNumber").as_int(), composite);
    }
    CloseWorkspace(main);
    ASSERT_TRUE(main.ScreenManager()->WindowsInTabOrder().empty());

    OpenWorkspaceThroughTheMenu(main, workspace_);
    ExpectComposite(OnlyChart(main));
    CloseWorkspace(main);

    // The composite's chart taken out and added again: another number, found
    // by its name, data type and item name, not the plain chart of that name.
    RemoveChart(composite);
    const int32_t again = AddChart(marked_);
    ASSERT_NE(again, composite);
    log.lines.clear();
    OpenWorkspaceThroughTheMenu(main, workspace_);
    TChartChildWindow* w = OnlyChart(main);
    ExpectComposite(w);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetChart()->ChartRecord()->GetKey(), again);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines[0].second.find("Original chart for \"" + kShown + "\" was probably removed"), 0u)
        << log.lines[0].second;
    CloseWorkspace(main);

    // No chart of the composite at all: the message names it as the user reads it.
    RemoveChart(again);
    prompt.messages.clear();
    OpenWorkspaceThroughTheMenu(main, workspace_);
    ASSERT_FALSE(prompt.messages.empty());
    EXPECT_NE(prompt.messages[0].find("The original chart was \"" + kShown + "\" in folder"), std::string::npos)
        << prompt.messages[0];
    for (const std::string& m : prompt.messages) EXPECT_FALSE(HoldsMark(m)) << m;
    main.ScreenManager()->CloseWorkspace(false);
    QApplication::processEvents();

    // A chart saved without a name is told by its item, as the user reads it.
    {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(workspace_.c_str()));
        doc.child("QV6").child("Workspace").child("chart").child("chartbox").attribute("name") = "";
        ASSERT_TRUE(doc.save_file(workspace_.c_str()));
    }
    OpenWorkspaceThroughTheMenu(main, workspace_);
    bool told = false;
    for (const auto& [level, line] : log.lines) {
        EXPECT_FALSE(HoldsMark(line)) << line;
        told = told || line.find("Unable to open chart: " + kShown) == 0;
    }
    EXPECT_TRUE(told) << "the window that did not open is named";
    main.ScreenManager()->CloseWorkspace(false);
    QApplication::processEvents();
}

// A workspace written before composites were named apart from plain
// symbols: its chart of the composite, whose number is no chart's now,
// names the file "AAA/BBB D". It opens the composite; once a chart of the
// plain AAA/BBB bears that very name, the plain security, which is the name's
// own meaning today.
TEST_F(WorkspaceComposite, AWorkspaceWrittenBeforeFindsTheCompositeUnlessAPlainChartHasItsName) {
    TScriptedPrompt prompt;
    TRecordingLog log;
    const int32_t composite = AddChart(marked_);
    std::ofstream(workspace_, std::ios::binary)
        << "<?xml version=\"1.0\"?>\n<QV6 version=\"6.01\">\n"
           "  <Workspace lastBars=\"1\" pdl=\"0\" dpl=\"0\" selectedIndex=\"0\">\n"
           "    <chart windowType=\"0\" windowStatus=\"0\" left=\"10\" top=\"20\" width=\"500\" height=\"400\" "
           "userTitle=\"\" notes=\"\" id=\"1\">\n"
           "      <chartbox chartNumber=\"" + std::to_string(composite + 50) + "\" chartType=\"D\" name=\"" +
               kShown + "\" vendor=\"KXDBS\" dir=\"" + folder_.string() + "\" file=\"" + kShown +
               "\" barCount=\"100\" />\n"
           "    </chart>\n  </Workspace>\n</QV6>\n";
    TQuovaneMainForm main;
    main.show();
    OpenWorkspaceThroughTheMenu(main, workspace_);
    ExpectComposite(OnlyChart(main));
    EXPECT_TRUE(prompt.messages.empty()) << prompt.messages.front();
    CloseWorkspace(main);

    const int32_t plain = AddChart(kShown);
    OpenWorkspaceThroughTheMenu(main, workspace_);
    TChartChildWindow* w = OnlyChart(main);
    ExpectPlain(w);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetChart()->ChartRecord()->GetKey(), plain);
    main.ScreenManager()->CloseWorkspace(false);
    QApplication::processEvents();
}
