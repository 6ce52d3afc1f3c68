// demo_chart_fixture.h — the base of the shell's tests that open real chart
// windows: a base folder of its own with the demo portfolio's charts, and
// the chart window kind registered as the program's start-up does.
#pragma once
#include "chart/tests/ui/demo_charts.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_kind.h"
#include "chart/ui/histogram_makers.h"
#include "chart/ui/indicator_option_forms.h"
#include "chart/ui/open_chart_dialog.h"
#include "chart/ui/time_study_pane_manager.h"
#include "common/civil_date.h"
#include "core/bar.h"
#include "core/chart_rec.h"
#include "core/folders.h"
#include "shell/base/window_kinds.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/tests/shell_test_app.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "studies/ui/studies_plugin.h"
#include "tools/ui/report_manager_form.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

// Runs `press` and lets `answer` work the modal dialog it opens, whose
// caption must be `title`.
inline void AnswerDialogOpenedBy(const std::function<void()>& press, const QString& title,
                                 std::function<void(QDialog&)> answer) {
    bool answered = false;
    WhenShown<QDialog>([&](QDialog* dialog) {
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), title);
        answer(*dialog);
        answered = true;
    });
    press();
    EXPECT_TRUE(answered) << title.toStdString();
}

// Right-presses `w` and answers the dialog it opens (see AnswerDialogOpenedBy).
inline void RightClickDialog(QWidget* w, const QString& title, std::function<void(QDialog&)> answer) {
    AnswerDialogOpenedBy([w] { QTest::mouseClick(w, Qt::RightButton); }, title, std::move(answer));
}

// A right press and release at `at` on a chart pane (a drawn object there
// answers with its popup); the popup that shows, if any.
inline QMenu* RightClickOnPane(TQvChartBox* box, QPoint at) {
    QTest::mousePress(box, Qt::RightButton, {}, at);
    QTest::mouseRelease(box, Qt::RightButton, {}, at);
    QApplication::processEvents();
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The pane's own popup, as a right click on an empty spot at its top asks
// for it (the press, the request for a popup, the release); the popup that
// shows, if any.
inline QMenu* RightClickOnEmptyPane(TQvChartBox* box) {
    const QPoint at(box->width() / 2, 10);
    QTest::mousePress(box, Qt::RightButton, {}, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
    QApplication::sendEvent(box, &request);
    QTest::mouseRelease(box, Qt::RightButton, {}, at);
    QApplication::processEvents();
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

class TDemoChartFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ShellTestApp();
        qv_test_detail::TFailureCloser::Get();
        base_ = std::filesystem::temp_directory_path() / ("qv_shell_charts_" + std::to_string(::getpid()));
        std::filesystem::remove_all(base_);
        std::filesystem::create_directories(base_ / "bin");
        UseExeFolder((base_ / "bin").string() + "/");
        charts_ = std::make_unique<TDemoCharts>(base_);
        RegisterChartWindowKind();
    }
    void TearDown() override {
        WindowKinds().new_chart = nullptr;
        WindowKinds().create_chart_window = nullptr;
        SetOpenChartDialogMaker(nullptr);
        charts_.reset();
        UseExeFolder("");
        std::filesystem::remove_all(base_);
    }
    // Writes the open windows to the workspace file `path`, closes them and
    // reads the file again, as a user's save, close and open would.
    static void SaveCloseAndReopen(TScreenManager& manager, const std::string& path) {
        ASSERT_TRUE(manager.WriteWorkspaceFile(path));
        ASSERT_TRUE(manager.CloseWorkspace(false));
        QApplication::processEvents();
        manager.ReadWorkspaceFile(path, false);
        QApplication::processEvents();
    }

    // A daily chart of the demo portfolio whose closes run straight between
    // turning points (bar, close), one bar a weekday from 2 January 2023, in
    // a price folder of its own; its chart number.
    int32_t AddTurningChart(const std::string& name, const std::vector<std::pair<int, float>>& turns) {
        std::vector<TBar> bars;
        double day = fixtures::Day(2023, 1, 2);
        for (size_t t = 1; t < turns.size(); ++t) {
            const auto [from_bar, from] = turns[t - 1];
            const auto [to_bar, to] = turns[t];
            for (int b = t == 1 ? from_bar : from_bar + 1; b <= to_bar; ++b, day += 1) {
                while (civil::DayOfWeek(day) == 1 || civil::DayOfWeek(day) == 7) day += 1;
                const float c =
                    from + (to - from) * static_cast<float>(b - from_bar) / static_cast<float>(to_bar - from_bar);
                bars.push_back(fixtures::Bar(day, c, c + 0.5f, c - 0.5f, c, 1000, 0));
            }
        }
        const std::string file = UpperCase(name) + " CO";
        std::string lower = name;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const std::filesystem::path folder = base_ / lower;
        csi::WriteFolder(folder, {{file, UpperCase(name).substr(0, 4), bars}});
        TChartRec rec;
        rec.SetName(name);
        rec.Type = 'D';
        rec.PortfolioNo = charts_->demo;
        rec.Vendor = "CSI";
        rec.Dir = folder.string();
        rec.File = file;
        rec.Insert(charts_->db);
        return rec.GetKey();
    }

    std::filesystem::path base_;
    std::unique_ptr<TDemoCharts> charts_;
};

// Opens chart `chart_no` in `main` with its tab, as "New Chart..." does, and
// maximized when asked; it becomes the active chart. Null when it cannot open.
inline TChartChildWindow* OpenChartWithTab(TQuovaneMainForm& main, int32_t chart_no, bool maximized = false) {
    TChartOpenRequest request;
    request.chart_no = chart_no;
    TChartChildWindow* window = OpenChartWindow(*main.ScreenManager(), request);
    if (window) {
        main.ScreenManager()->AddWindowTab(window);
        if (maximized) window->showMaximized();
    }
    QApplication::processEvents();
    return window;
}

// The Reports menu's item `action` chosen in `main`: the report manager it
// shows; null, with a failed check, when the item is greyed or no manager shows.
inline TfrmReportManager* OpenReportManager(TQuovaneMainForm& main, TCommandId action) {
    main.UpdateCommandStates();
    QAction* a = main.CommandAction(action);
    EXPECT_TRUE(a && a->isEnabled());
    if (!a) return nullptr;
    a->trigger();
    QApplication::processEvents();
    TfrmReportManager* m = ReportManagerWindow();
    EXPECT_TRUE(m && m->isVisible());
    return m;
}

// An RSI pane added to the chart window through its options dialog, OK
// pressed; the window then has `panes` panes.
inline void AddRsiPane(TChartChildWindow& window, int panes) {
    WhenModalShown([](QWidget* w) {
        auto* form = qobject_cast<QDialog*>(w);
        ASSERT_TRUE(form);
        form->accept();
    });
    window.ShowIndicatorOptions(0, "rsi");
    window.ArrangePanes();
    QApplication::processEvents();
    ASSERT_EQ(window.TimeStudies().PaneCount(), panes);
}

// The real main window shown, without a chart window yet; its workspace
// closed unasked and the window gone when the test ends.
class TMainWindowFixture : public TDemoChartFixture {
protected:
    void SetUp() override {
        TDemoChartFixture::SetUp();
        main_ = std::make_unique<TQuovaneMainForm>();
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    }
    void TearDown() override {
        if (main_) main_->ScreenManager()->CloseWorkspace(false);
        main_.reset();
        TDemoChartFixture::TearDown();
    }

    std::unique_ptr<TQuovaneMainForm> main_;
};

// The real main window shown with Beta (400 daily bars) opened maximized in
// it as the active chart.
class TMainWindowChartFixture : public TMainWindowFixture {
protected:
    void SetUp() override {
        TMainWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        ShowChartMaximized(3);
        ASSERT_EQ(main_->ActiveChartBox(), box_);
    }
    // Opens the chart maximized as the active window, which becomes window_
    // with its box_.
    void ShowChartMaximized(int32_t chart_no) {
        window_ = OpenChartWithTab(*main_, chart_no, true);
        ASSERT_TRUE(window_);
        box_ = window_->ChartBox();
    }
    void AddRsiPane(int panes) { ::AddRsiPane(*window_, panes); }
    // Chooses a main-window menu item; `act` works the modal window it
    // opens, which its "cmdClose" button then closes.
    template <class TForm>
    void FromMenu(TCommandId id, const std::function<void(TForm&)>& act) {
        main_->UpdateCommandStates();
        QAction* item = main_->CommandAction(id);
        ASSERT_TRUE(item && item->isEnabled());
        bool acted = false;
        WhenModalShown([&](QWidget* w) {
            auto* form = qobject_cast<TForm*>(w);
            EXPECT_TRUE(form);
            if (form) act(*form);
            acted = true;
            if (w) w->findChild<QPushButton*>("cmdClose")->click();
        });
        item->trigger();
        EXPECT_TRUE(acted);
    }

    TChartChildWindow* window_ = nullptr;
    TQvChartBox* box_ = nullptr;
};

// The same with the studies registered as the program registers them at
// start-up (indicators, bands, the ATR alert), and unregistered after.
class TStudiesMainWindowFixture : public TMainWindowChartFixture {
protected:
    void SetUp() override {
        TMainWindowChartFixture::SetUp();
        ClearTimeStudyAnalysisMakers();
        RegisterStudies();
    }
    void TearDown() override {
        TMainWindowChartFixture::TearDown();
        ClearTimeStudyAnalysisMakers();
        SetHistogramAnalysisMaker(nullptr);
        ClearIndicatorOptionForms();
        for (const std::string& name : ChartBoxPartNames()) RegisterChartBoxPart(name, {});
    }
};
