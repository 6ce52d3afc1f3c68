// Charts that cannot open, on every road that makes a chart window, in the
// real main window on the offscreen platform: New Chart (a price file or a
// price-database folder missing, a security another program holds, a folder
// the data-file library refuses, daily to weekly, with a template), an
// element of a workspace opened or flipped to, a pasted chart and an
// overlay's chart. Each time the log tells what failed, no window is left,
// no question comes then or at the next road out, and the next chart opens
// with its commands offered. An element that did not open is kept for the
// next save.
#include "chart/chart_overlay.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_overlays_dialog.h"
#include "core/chart_rec.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/scripted_prompt.h"
#include "core/tests/recording_log.h"
#include "core/ui/tests/qt_test_support.h"
#include "libs/datafile/kxdb91.h"
#include "libs/datafile/tests/fixture.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/tests/run_command.h"
#include "shell/tests/workspace_menu_steps.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "shell/workspace_folders.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

class FailedChartOpens : public TMainWindowFixture {
protected:
    TScreenManager& Manager() const { return *main_->ScreenManager(); }

    // A chart of the demo portfolio; its number.
    int32_t AddChart(const std::string& name, const std::string& vendor, const fs::path& dir,
                     const std::string& file) const {
        TChartRec rec;
        rec.SetName(name);
        rec.Type = 'D';
        rec.PortfolioNo = charts_->demo;
        rec.Vendor = vendor;
        rec.Dir = dir.string();
        rec.File = file;
        rec.Insert(charts_->db);
        return rec.GetKey();
    }

    // "New Chart..." from the main window, the chart `name` of the demo
    // portfolio picked in its dialog, `also` setting the dialog's other
    // choices, then OK.
    void NewChart(const std::string& name, std::function<void(QWidget&)> also = {}) {
        bool picked = false;
        const TModalWaitHandle wait = WhenModalShown([&](QWidget* w) {
            ASSERT_TRUE(w);
            w->findChild<QTableWidget*>("grdPortfolios")->selectRow(1);   // "Demo"
            auto* charts = w->findChild<QTableWidget*>("grdCharts");
            const QList<QTableWidgetItem*> found = charts->findItems(QString::fromStdString(name), Qt::MatchExactly);
            ASSERT_FALSE(found.isEmpty()) << name;
            charts->selectRow(found.front()->row());
            if (also) also(*w);
            QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
            picked = true;
        });
        RunMainCommand(*main_, TCommandId::NewChart1);
        QApplication::processEvents();
        StopWaiting(wait);
        ASSERT_TRUE(picked);
    }

    // Every window of the main window's area not yet closed.
    int OpenWindows() const {
        int n = 0;
        for (QMdiSubWindow* w : main_->MdiArea()->subWindowList())
            if (auto* form = qobject_cast<TQVMDIBaseForm*>(w); form && !form->IsClosed()) ++n;
        return n;
    }

    // What a failed open leaves: an error line in the log naming `told`, no
    // question, `windows` windows and tabs, no chart pane for the commands
    // when none is left, nothing changed; and Close Workspace asks nothing.
    void ExpectNothingLeft(const TRecordingLog& log, const TScriptedPrompt& prompt, const std::string& told,
                           int windows = 0) {
        const auto error = std::find_if(log.lines.begin(), log.lines.end(), [&](const auto& line) {
            return line.first == kLogError && line.second.find(told) != std::string::npos;
        });
        EXPECT_NE(error, log.lines.end()) << "the log does not tell " << told << ": "
                                          << ::testing::PrintToString(log.lines);
        EXPECT_TRUE(prompt.questions.empty()) << "asked: " << prompt.questions.front().text;
        EXPECT_EQ(OpenWindows(), windows) << "a window was left";
        EXPECT_EQ(main_->ChartTabBar()->count(), windows);
        EXPECT_FALSE(Manager().HasModifiedCharts());
        if (windows == 0) {
            EXPECT_EQ(main_->ActiveChartBox(), nullptr);
            // Close Workspace is offered only for a workspace file then, and asks nothing.
            main_->UpdateCommandStates();
            QAction* close = main_->CommandAction(TCommandId::CloseWorkspaceMenuItem);
            EXPECT_EQ(close->isEnabled(), Manager().HasWorkspaceFile());
            if (close->isEnabled()) {
                close->trigger();
                QApplication::processEvents();
                EXPECT_TRUE(prompt.questions.empty()) << "Close Workspace asked: " << prompt.questions.front().text;
            }
        }
    }

    // The next New Chart opens the one chart, whose commands are offered.
    void ExpectTheNextChartOpens() {
        TScriptedPrompt prompt;
        const int before = OpenWindows();
        NewChart("Gamma");
        ASSERT_EQ(OpenWindows(), before + 1);
        ASSERT_NE(main_->ActiveChartBox(), nullptr);
        ASSERT_NE(main_->ActiveChartBox()->GetChart(), nullptr);
        main_->UpdateCommandStates();
        EXPECT_TRUE(main_->CommandAction(TCommandId::StudiesMenuItem)->isEnabled()) << "Chart > Setups greyed";
        EXPECT_TRUE(main_->CommandAction(TCommandId::Chart1)->isEnabled()) << "the Chart menu greyed";
        EXPECT_TRUE(prompt.questions.empty());
    }

    // A workspace file of the charts opened now, saved under `name`; the
    // windows closed afterwards.
    fs::path SavedWorkspace(const std::string& name, std::initializer_list<int32_t> chart_nos) {
        for (int32_t no : chart_nos) EXPECT_TRUE(OpenChartWithTab(*main_, no));
        const fs::path path = fs::path(GetGroupsFolder()) / "Failing" / name;
        fs::create_directories(path.parent_path());
        EXPECT_TRUE(Manager().WriteWorkspaceFile(path.string()));
        EXPECT_TRUE(Manager().CloseWorkspace(false));
        QApplication::processEvents();
        return path;
    }
    static int ChartElements(const fs::path& path) {
        pugi::xml_document doc;
        if (!doc.load_file(path.c_str())) return -1;
        int n = 0;
        for (pugi::xpath_node chart : doc.select_nodes("//chart")) {
            (void)chart;
            ++n;
        }
        return n;
    }
};

}  // namespace

// New Chart on a chart that cannot open, by every cause a chart's load
// fails for, and with the dialog's conversion and template: the log tells
// it, no window is left and nothing asks; the next chart opens whole.
TEST_F(FailedChartOpens, NewChartLeavesNothing) {
    const fs::path beta_file = charts_->data / "f002.dta";   // Beta's prices, the second item
    fs::remove(beta_file);
    const fs::path gone = base_ / "gone";
    AddChart("Lost Folder", "KXDB", gone, "FALC D");
    const fs::path held_folder = base_ / "held";
    kxtest::CompositeFolder().Write(held_folder);
    AddChart("Held", "KXDB", held_folder, "FALC D");
    const fs::path refused_folder = base_ / "refused";
    kxtest::WriteNewerFormatFolder(refused_folder);
    AddChart("Refused", "KXDB", refused_folder, "AAA D");
    fs::create_directories(GetTemplatesFolder());
    std::ofstream(fs::path(GetTemplatesFolder()) / "plain.tpl") << "<template/>";

    const auto choose = [](const char* name, bool on) {
        return [name, on](QWidget& dialog) {
            auto* box = dialog.findChild<QAbstractButton*>(name);
            ASSERT_TRUE(box) << name;
            ASSERT_TRUE(box->isEnabled()) << name;
            box->setChecked(on);
        };
    };
    const auto weekly = [](QWidget& dialog) {
        QRadioButton* to_weekly = nullptr;
        for (QRadioButton* b : dialog.findChild<QWidget*>("grpConversions")->findChildren<QRadioButton*>())
            if (b->text() == "Daily to weekly") to_weekly = b;
        ASSERT_TRUE(to_weekly && to_weekly->isEnabled());
        to_weekly->setChecked(true);
    };
    const struct {
        const char* what;
        std::string chart;
        std::string told;
        std::function<void(QWidget&)> also;
    } cases[] = {
        {"a price file missing", "Beta", beta_file.string(), {}},
        {"a price-database folder missing", "Lost Folder", gone.string(), {}},
        {"daily to weekly of a missing price file", "Beta", beta_file.string(), weekly},
        {"with a template, a missing price file", "Beta", beta_file.string(), choose("useTemplateCheckBox", true)},
        {"a folder the data-file library refuses", "Refused", kxtest::kNewerFormatEntry, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TScriptedPrompt prompt;
        TRecordingLog log;
        NewChart(c.chart, c.also);
        ExpectNothingLeft(log, prompt, c.told);
    }
    {
        SCOPED_TRACE("a security another program holds");
        kxtest::THolder holder(held_folder, 1, KXDB_LOCK_WRITE);
        ASSERT_TRUE(holder.Held());
        TScriptedPrompt prompt;
        TRecordingLog log;
        NewChart("Held");
        ExpectNothingLeft(log, prompt, "locked by another user");
    }
    ExpectTheNextChartOpens();
}

// A chart opened beside one that cannot: the good window stays as it was,
// unchanged and active, and its close asks nothing more than before.
TEST_F(FailedChartOpens, AFailedOpenBesideAChartLeavesThatChartAsItWas) {
    fs::remove(charts_->data / "f002.dta");
    const fs::path path = SavedWorkspace("one.qvw", {1});
    OpenWorkspaceThroughTheMenu(*main_, path);
    ASSERT_EQ(OpenWindows(), 1);
    TChartChildWindow* gamma = main_->GetActiveChartWindow();
    ASSERT_TRUE(gamma);
    TScriptedPrompt prompt;
    TRecordingLog log;
    NewChart("Beta");
    ExpectNothingLeft(log, prompt, "f002.dta", 1);
    EXPECT_EQ(main_->GetActiveChartWindow(), gamma);
    EXPECT_EQ(main_->ActiveChartBox(), gamma->ChartBox());
    main_->UpdateCommandStates();
    EXPECT_TRUE(main_->CommandAction(TCommandId::StudiesMenuItem)->isEnabled());
    gamma->close();
    QApplication::processEvents();
    EXPECT_TRUE(prompt.questions.empty()) << prompt.questions.front().text;
    EXPECT_EQ(OpenWindows(), 0);
}

// A workspace opened and one flipped to, each with an element whose chart
// cannot open: the log tells it, the other windows open, nothing asks at
// the next close or flip, and the element is kept for the next save.
TEST_F(FailedChartOpens, AWorkspaceElementThatCannotOpenIsKeptAndAsksNothing) {
    const fs::path both = SavedWorkspace("a both.qvw", {1, 3});
    const fs::path beta = SavedWorkspace("b beta.qvw", {3});
    fs::remove(charts_->data / "f002.dta");
    {
        SCOPED_TRACE("Open Workspace...");
        TScriptedPrompt prompt;
        TRecordingLog log;
        OpenWorkspaceThroughTheMenu(*main_, both);
        ExpectNothingLeft(log, prompt, "Unable to open chart: Beta", 1);
        // Saved again: the element that did not open goes back into the file.
        RunMainCommand(*main_, TCommandId::SaveWorkspaceMenuItem);
        EXPECT_EQ(ChartElements(both), 2);
        EXPECT_TRUE(prompt.questions.empty());
    }
    {
        SCOPED_TRACE("Flip Next");
        RunMainCommand(*main_, TCommandId::EnableFlippingMenuItem);
        TScriptedPrompt prompt;
        TRecordingLog log;
        RunMainCommand(*main_, TCommandId::NextWorkspaceMenuItem);
        EXPECT_EQ(Manager().WorkspaceFile(), beta.string());
        ExpectNothingLeft(log, prompt, "Unable to open chart: Beta");
    }
    {
        SCOPED_TRACE("Auto Flip");
        OpenWorkspaceThroughTheMenu(*main_, both);
        ASSERT_EQ(OpenWindows(), 1);
        TScriptedPrompt prompt;
        TRecordingLog log;
        Manager().SetAutoFlipInterval(1);
        RunMainCommand(*main_, TCommandId::AutoFlipAction);
        ASSERT_TRUE(Manager().AutoFlipRunning());
        // To the workspace whose chart cannot open, and on back to the first.
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(Manager().WorkspaceFile()),
                                  QString::fromStdString(beta.string()), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(Manager().WorkspaceFile()),
                                  QString::fromStdString(both.string()), 10000);
        main_->StopAutoFlipAction()->trigger();
        QApplication::processEvents();
        EXPECT_FALSE(Manager().AutoFlipRunning());
        EXPECT_TRUE(prompt.questions.empty()) << prompt.questions.front().text;
        EXPECT_EQ(OpenWindows(), 1);
        EXPECT_EQ(ChartElements(both), 2) << "a flip wrote the workspace";
    }
    ExpectTheNextChartOpens();
}

// Paste Chart of a copied chart that cannot open: a spread whose factor
// leaves no price to show, and a chart whose prices have gone since it was
// copied. The log tells it, no window is left and nothing asks.
TEST_F(FailedChartOpens, APastedChartThatCannotOpenLeavesNothing) {
    ASSERT_TRUE(OpenChartWithTab(*main_, 3));
    main_->UpdateCommandStates();
    RunMainCommand(*main_, TCommandId::CopyChartAction);
    ASSERT_TRUE(Manager().CloseWorkspace(false));
    QApplication::processEvents();
    const std::string copy = CopyChartFilePath();
    pugi::xml_document copied;
    ASSERT_TRUE(copied.load_file(copy.c_str()));
    const struct {
        const char* what;
        std::function<void()> spoil;
        std::string told;
    } cases[] = {
        {"a product whose first factor is 0",
         [&] {
             pugi::xml_document spread;
             spread.reset(copied);
             pugi::xml_node box = spread.select_node("//chartbox").node();
             ASSERT_TRUE(box);
             box.attribute("isSpread").set_value("1");
             box.attribute("spreadDir").set_value(charts_->data.string().c_str());
             box.attribute("spreadFile").set_value("GAMMA CO");
             box.attribute("spreadChartName").set_value("Gamma");
             box.attribute("spreadVendor").set_value("CSI");
             box.attribute("spreadOperation").set_value("*");
             box.attribute("spreadFactor1").set_value("0");
             ASSERT_TRUE(spread.save_file(copy.c_str()));
         },
         "\"Factor 1\" is 0"},
        {"its prices gone since",
         [&] {
             ASSERT_TRUE(copied.save_file(copy.c_str()));
             fs::remove(charts_->data / "f002.dta");
         },
         "Unable to open chart: Beta"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        TScriptedPrompt prompt;
        TRecordingLog log;
        main_->UpdateCommandStates();
        RunMainCommand(*main_, TCommandId::PasteChartAction);
        ExpectNothingLeft(log, prompt, c.told);
    }
    ExpectTheNextChartOpens();
}

// An overlay's chart that cannot open: the log tells it, the overlays
// dialog adds no row, and the chart it was to go over is unchanged: its
// close asks nothing.
TEST_F(FailedChartOpens, AnOverlaysChartThatCannotOpenChangesNothing) {
    const fs::path path = SavedWorkspace("overlay.qvw", {1});
    OpenWorkspaceThroughTheMenu(*main_, path);
    TChartChildWindow* gamma = main_->GetActiveChartWindow();
    ASSERT_TRUE(gamma);
    fs::remove(charts_->data / "f002.dta");
    TScriptedPrompt prompt;
    TRecordingLog log;
    bool tried = false;
    WhenShown<TEditChartOverlays>([&](TEditChartOverlays* overlays) {
        ASSERT_TRUE(overlays);
        WhenModalShown([&](QWidget* w) {
            ASSERT_TRUE(w);
            w->findChild<QTableWidget*>("grdPortfolios")->selectRow(1);   // "Demo"
            auto* charts = w->findChild<QTableWidget*>("grdCharts");
            charts->selectRow(charts->findItems("Beta", Qt::MatchExactly).front()->row());
            QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
            tried = true;
        });
        QPushButton* open = nullptr;
        for (QPushButton* b : overlays->findChildren<QPushButton*>())
            if (b->text() == "Open Chart") open = b;
        ASSERT_TRUE(open);
        QTest::mouseClick(open, Qt::LeftButton);
        QApplication::processEvents();
        overlays->reject();
    });
    gamma->findChild<QAction*>("ChartOverlayAction")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(tried);
    EXPECT_EQ(gamma->ChartBox()->Overlays().Count(), 0);
    ExpectNothingLeft(log, prompt, "f002.dta", 1);
    gamma->close();
    QApplication::processEvents();
    EXPECT_TRUE(prompt.questions.empty()) << prompt.questions.front().text;
    EXPECT_EQ(OpenWindows(), 0);
}
