// The main program's windows at their default size over the demo charts,
// opened from the running main window as a user opens them: no label,
// field, button, list row or table column shows less than its text
// (measured from the widgets' font metrics against their widths). With
// QV_LAYOUT_SHOTS set to a folder, each window is also saved there as a
// picture to look at.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/chart.h"
#include "core/global_options.h"
#include "core/ui/tests/clipped_texts.h"
#include "core/ui/tests/qt_test_support.h"
#include "live/ui/qv_osc_scan_form.h"
#include "live/ui/roc_scan_form.h"
#include "live/ui/scan_forms.h"
#include "live/ui/scan_host.h"
#include "shell/base/pending_forms.h"
#include "shell/base/startup_forms.h"
#include "shell/tests/capture_test_support.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/capture_email_form.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "shell/ui/shell_start.h"
#include "shell/base/study_services.h"
#include "studies/study.h"
#include "studies/ui/pane_studies.h"
#include "studies/ui/setup_studies_plugin.h"
#include "swings/ui/swings_plugin.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/ui/matrix_cycles_forms.h"
#include "tools/ui/tools_windows.h"

#include <QAction>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QMdiArea>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace clipped_texts_ui_test {

// Saves the window's picture when asked to, for a person to look at.
void Shoot(QWidget* w, const char* name) {
    const char* folder = std::getenv("QV_LAYOUT_SHOTS");
    if (!folder || !*folder) return;
    w->grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

// The first few cut-off texts, one a line, and how many more there are.
std::string Listed(const std::vector<std::string>& lines) {
    std::string all;
    for (size_t i = 0; i < lines.size() && i < 8; ++i) all += "\n  " + lines[i];
    if (lines.size() > 8) all += "\n  and " + std::to_string(lines.size() - 8) + " more";
    return all;
}

class ClippedTexts : public TDemoChartFixture {
protected:
    void SetUp() override {
        TDemoChartFixture::SetUp();
        ReadGlobalOptions();
        // The charts the program's demo base lays out, by their names.
        for (const char* name : {"Acme Industries", "Bolt Motors", "Cobalt Mining", "Delta Foods", "Eagle Air",
                                 "Falcon Energy", "Harbor Bank"})
            AddTurningChart(name, {{1, 40}, {60, 55}, {120, 45}});
        ClearStartupFormMakers();
        RegisterToolsWindows();
        RegisterSwings();
        RegisterScanForms();
        InstallPaneStudies();
        RegisterSetupStudies();
        main_ = std::make_unique<TQuovaneMainForm>();
        InstallScanHost(*main_);
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        CreateStartupForms(*main_);
        // Beta, the demo's 400 daily bars, in a chart window of the size a new one has.
        TChartOpenRequest request;
        request.chart_no = 3;
        window_ = OpenChartWindow(*main_->ScreenManager(), request);
        ASSERT_TRUE(window_);
        main_->ScreenManager()->AddWindowTab(window_);
        main_->MdiArea()->setActiveSubWindow(window_);
        QApplication::processEvents();
    }
    void TearDown() override {
        LineToolSlot().CancelCurrentTool();
        main_->ScreenManager()->CloseWorkspace(false);
        main_.reset();
        SetScanHost(nullptr);
        StudyServices() = TStudyServices{};
        SetOptionFormRunner(nullptr);
        PendingForms() = {};
        ClearStartupFormMakers();
        TDemoChartFixture::TearDown();
    }
    // Checks the modal dialog `trigger` opens, then closes it.
    void CheckModal(const char* name, const std::function<void()>& trigger,
                    const std::function<void(QDialog&)>& prepare = {}) {
        bool seen = false;
        WhenModalShown([&](QWidget* w) {
            auto* dialog = qobject_cast<QDialog*>(w);
            ASSERT_NE(dialog, nullptr) << name;
            if (prepare) prepare(*dialog);
            QApplication::processEvents();
            Shoot(dialog, name);
            EXPECT_EQ(Listed(clipped_texts::Find(dialog)), "") << name;
            seen = true;
            dialog->reject();
        });
        trigger();
        EXPECT_TRUE(seen) << name;
    }
    // Opens a scan window from its menu item with the demo portfolio chosen.
    QWidget* OpenScan(TCommandId item, TScanWindow kind) {
        main_->CommandAction(item)->trigger();
        QApplication::processEvents();
        QWidget* form = main_->ScanWindow(kind);
        EXPECT_NE(form, nullptr);
        if (!form) return nullptr;
        for (auto* list : form->findChildren<QListWidget*>())
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->data(Qt::UserRole).toInt() == charts_->demo) list->setCurrentRow(i);
        QApplication::processEvents();
        return form;
    }

    std::unique_ptr<TQuovaneMainForm> main_;
    TChartChildWindow* window_ = nullptr;
};

TEST_F(ClippedTexts, ChartWindowAndItsLastBarStrip) {
    ASSERT_EQ(window_->size(), QSize(532, 322));
    ASSERT_TRUE(window_->findChild<QWidget*>("TopPanel")->isVisible());
    Shoot(window_, "chart_window");
    EXPECT_EQ(Listed(clipped_texts::Find(window_)), "");
    // Two indicator panes leave the price pane short: its axis shows fewer labels.
    window_->TimeStudies().AddPane();
    window_->TimeStudies().AddPane();
    QApplication::processEvents();
    window_->RepaintChart();
    Shoot(window_, "chart_window_short_price_pane");
    EXPECT_EQ(Listed(clipped_texts::Find(window_)), "");
}

TEST_F(ClippedTexts, EmailChart) {
    bool seen = false;
    WhenCaptureFormShown<TSetupEmailForm>([&](TSetupEmailForm* form) {
        ASSERT_TRUE(form);
        Shoot(form, "email_chart");
        EXPECT_EQ(Listed(clipped_texts::Find(form)), "");
        seen = true;
        form->reject();
    });
    main_->CommandAction(TCommandId::EmailChartAction)->trigger();
    EXPECT_TRUE(seen);
}

TEST_F(ClippedTexts, ScanWindowsWithTheDemoPortfolio) {
    const struct {
        const char* name;
        TCommandId item;
        TScanWindow kind;
    } scans[] = {
        {"roc_scan", TCommandId::RocAndQVOscillatorScanner1, TScanWindow::kRocAndOscillator},
        {"dual_time_frame_scan", TCommandId::QVOscillatorWeeklytoDailyScanItem, TScanWindow::kDualTimeFrame},
    };
    for (const auto& s : scans) {
        QWidget* form = OpenScan(s.item, s.kind);
        ASSERT_NE(form, nullptr) << s.name;
        Shoot(form, s.name);
        EXPECT_EQ(Listed(clipped_texts::Find(form)), "") << s.name;
        form->close();
    }
}

TEST_F(ClippedTexts, IntervalHighLow) {
    CheckModal("interval_high_low", [&] { main_->CommandAction(TCommandId::IntervalHighLowAction)->trigger(); });
}

TEST_F(ClippedTexts, EditMatrixCycles) {
    CheckModal(
        "edit_matrix_cycles", [&] { main_->CommandAction(TCommandId::EditMatrixCyclesAction)->trigger(); },
        [](QDialog& d) {
            // A market's cycles as the demo's: day counts in every column.
            auto* grid = d.findChild<QTableWidget*>("mcGrid");
            ASSERT_NE(grid, nullptr);
            for (int c = 0; c < grid->columnCount(); ++c)
                for (int r = 0; r < 5; ++r) grid->item(r, c)->setText(QString::number((c + 1) * 100 + r * 15));
        });
}

TEST_F(ClippedTexts, AutoSwingDialogOfTheSetupsItems) {
    QAction* item = main_->CommandMenu(TCommandId::StudiesMenuItem)->findChild<QAction*>("RDStudy");
    ASSERT_NE(item, nullptr);
    CheckModal("auto_swing", [&] { item->trigger(); },
               [](QDialog& d) { EXPECT_EQ(d.windowTitle().toStdString(), "RD - Reversal Day"); });
}

}  // namespace clipped_texts_ui_test
