// The rhythm-zone windows reached from the running main window on the
// offscreen platform: the Reports menu's PRZ command shows "Price Rhythm
// Zones" with a report in the chart window's PRZ column, the TRZ command
// opens a "TRZ" pane with its report; the chart window's PRZ column popup
// opens the price detail.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/markee.h"
#include "chart/ui/price_box.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/ui/tests/clipped_texts.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/tests/demo_swings.h"
#include "shell/tests/run_command.h"
#include "shell/tests/window_place_checks.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "swings/tests/swing_fixtures.h"
#include "swings/ui/rhythm_zone_detail.h"
#include "swings/ui/rhythm_zone_reports.h"
#include "swings/ui/rhythm_zone_windows.h"
#include "swings/ui/swings_plugin.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace rz_shell_test {

class RhythmZonesFromMainWindow : public TMainWindowChartFixture {
protected:
    void SetUp() override {
        ClearTimeStudyAnalysisMakers();
        TMainWindowChartFixture::SetUp();
        RegisterSwings();
        InstallDemoSwings(*box_);
        box_->Marker().ShowMarker();
        main_->ScreenManager()->UpdateMainCommands();
        QApplication::processEvents();
    }
    void TearDown() override {
        TMainWindowChartFixture::TearDown();
        ResetChartWindowServices();
        ClearTimeStudyAnalysisMakers();
    }
    // A key as the window system sends it: to the focused widget. The user
    // gives the chart the keys back with a click in its pane, which the
    // window system answers by activating the main window.
    void PressChartKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        if (QApplication::focusWidget() != box_) {
            ASSERT_TRUE(ActivateForKeys(main_.get()));
            QTest::mouseClick(box_, Qt::LeftButton, {}, QPoint(box_->width() / 2, 5));
        }
        QWidget* focus = QApplication::focusWidget();
        ASSERT_EQ(focus, box_) << (focus ? focus->metaObject()->className() : "none") << " "
                               << (focus ? focus->objectName().toStdString() : "");
        QTest::keyClick(focus, key, modifiers);
        QApplication::processEvents();
    }
    // The detail window shows its texts and its whole grid, maximized as it
    // opens and restored by the user, when it stands beside the main window.
    void ExpectWholeMaximizedAndRestored(QDialog* detail) {
        const std::string title = detail->windowTitle().toStdString();
        QApplication::processEvents();
        EXPECT_TRUE(detail->isMaximized()) << title;
        ExpectWhole(detail, title + " maximized");
        detail->showNormal();
        QApplication::processEvents();
        EXPECT_FALSE(detail->isMaximized()) << title;
        ExpectWhole(detail, title + " restored");
        ExpectBesideTheMainWindow(*main_, detail, title + " restored");
    }
    // The swing grid that `button` of the detail window opens shows its
    // texts and every cell whole, centred on the screen.
    static void ExpectWholeSwingGrid(QDialog* detail, const char* button, const QString& title) {
        auto* more = detail->findChild<QPushButton*>(button);
        ASSERT_TRUE(more);
        AnswerDialogOpenedBy([more] { more->click(); }, title, [&](QDialog& grid) {
            QApplication::processEvents();
            ExpectWhole(&grid, title.toStdString());
            const QRect screen = grid.screen()->availableGeometry();
            EXPECT_LE(std::abs(grid.frameGeometry().center().x() - screen.center().x()), 1) << title.toStdString();
            EXPECT_LE(std::abs(grid.frameGeometry().center().y() - screen.center().y()), 1) << title.toStdString();
            grid.accept();
        });
    }
    // No text of the window cut, every cell of its grid inside the grid's
    // view, and the window's frame on the screen's free area.
    static void ExpectWhole(QWidget* w, const std::string& what) {
        EXPECT_EQ(clipped_texts::Find(w), std::vector<std::string>{}) << what;
        auto* grid = w->findChild<QTableWidget*>();
        ASSERT_TRUE(grid) << what;
        ASSERT_GT(grid->rowCount(), 0) << what;
        // Cells inside the grid's view and the view inside the window.
        const QRect view = grid->viewport()->rect();
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c) {
                const QRect cell = grid->visualRect(grid->model()->index(r, c));
                const QRect in_window(grid->viewport()->mapTo(w, cell.topLeft()), cell.size());
                EXPECT_TRUE(view.contains(cell) && w->rect().contains(in_window))
                    << what << ": row " << r << " column " << c << " at " << in_window.x() << "," << in_window.y()
                    << " " << cell.width() << "x" << cell.height() << " in a window of " << w->width() << "x"
                    << w->height();
            }
        // Labels and buttons inside the window.
        for (const QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isVisible()) continue;
            EXPECT_TRUE(w->rect().contains(child->geometry()))
                << what << ": " << clipped_texts::Name(child) << " at " << child->x() << "," << child->y() << " "
                << child->width() << "x" << child->height() << " in a window of " << w->width() << "x" << w->height();
        }
        const QRect screen = w->screen()->availableGeometry();
        const QRect frame = w->frameGeometry();
        EXPECT_TRUE(screen.contains(frame)) << what << ": frame at " << frame.x() << "," << frame.y() << " "
                                            << frame.width() << "x" << frame.height();
    }
    void Run(TCommandId id) { RunMainCommand(*main_, id); }
    // Once a modal window of class TDetail shows, the user's Esc closes it;
    // `closed` tells whether it did. Any other modal window is closed.
    template <class TDetail>
    static void CloseWithEscWhenShown(bool& closed) {
        closed = false;
        QTimer::singleShot(0, [&closed] {
            QWidget* detail = QApplication::activeModalWidget();
            if (!qobject_cast<TDetail*>(detail)) {
                if (detail) detail->close();
                return;
            }
            if (ActivateForKeys(detail)) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            closed = !detail->isVisible();
            if (!closed) detail->close();
        });
    }
};

}  // namespace rz_shell_test

using rz_shell_test::RhythmZonesFromMainWindow;

TEST_F(RhythmZonesFromMainWindow, PrzCommandShowsTheWindowAndTheColumnsDetail) {
    Run(TCommandId::PRZAction);
    auto* form = window_->findChild<TfrmPriceRhythmZones*>();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    auto* column = window_->findChild<TQvPriceStudyBox*>("PRZColumn");
    ASSERT_TRUE(column->isVisible());
    auto* report = dynamic_cast<TPRZReport*>(column->Analysis());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->ProjectFromIndex, 10) << "the marker went to the last pivot";
    // The window follows the marker as the user moves it with the chart's keys.
    box_->GetState().ShowSwings();
    PressChartKey(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(box_->MarkerBarNumber(), 380);
    report = dynamic_cast<TPRZReport*>(column->Analysis());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->ProjectFromIndex, 9) << "the marker went back one pivot";
    EXPECT_TRUE(form->isVisible());
    form->findChild<QPushButton*>("cmdOk")->click();
    EXPECT_FALSE(form->isVisible());

    // The PRZ column's popup offers the detail, which opens modal.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* detail = qobject_cast<TfrmZoneDetail*>(QApplication::activeModalWidget());
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->windowTitle(), "Price Rhythm Zone Detail");
        ExpectWholeMaximizedAndRestored(detail);
        ExpectWholeSwingGrid(detail, "cmdRetDetail", "PRZ Swings");
        ExpectWholeSwingGrid(detail, "cmdAltDetail", "PRZ Swings");
        seen = true;
        detail->accept();
    });
    QAction* item = window_->findChild<QMenu*>("PRZManagementMenu")->findChild<QAction*>("ShowPRZDetailItem");
    ASSERT_TRUE(item);
    item->trigger();
    EXPECT_TRUE(seen);
}

TEST_F(RhythmZonesFromMainWindow, TrzCommandOpensAPaneWithTheReport) {
    // The marker, on the last pivot, goes one pivot back by key.
    box_->GetState().ShowSwings();
    PressChartKey(Qt::Key_End);
    PressChartKey(Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_EQ(box_->MarkerBarNumber(), 380);
    box_->View().SetRange(280, 400);   // End scrolled the view; the zone's pivots back in sight
    Run(TCommandId::TRZAction);
    auto* form = window_->findChild<TfrmTimeRhythmZones*>();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(window_->TimeStudies().PaneCount(), 1);
    auto* report = dynamic_cast<TTRZReport*>(window_->TimeStudies().PaneAt(1)->Analysis());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->ProjectFromIndex, 9);
    EXPECT_EQ(report->GetProjectFromType(), 'H');

    // Its "Details..." button opens the time detail.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* detail = qobject_cast<TTimeRhythmZoneDetailForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->windowTitle(), "Time Rhythm Zone Detail");
        ExpectWholeMaximizedAndRestored(detail);
        ExpectWholeSwingGrid(detail, "cmdRetDetail", "TRZ Swings");
        ExpectWholeSwingGrid(detail, "cmdAltDetail", "TRZ Swings");
        seen = true;
        detail->accept();
    });
    QPushButton* details = nullptr;
    for (QPushButton* b : form->findChildren<QPushButton*>())
        if (b->text() == "Details...") details = b;
    ASSERT_TRUE(details);
    details->click();
    EXPECT_TRUE(seen);
}

// A detail window gives the keyboard back to the window it was opened from
// as it closes: Esc then closes the time rhythm-zone window, and after the
// price detail the chart's keys work again.
TEST_F(RhythmZonesFromMainWindow, ClosedDetailsGiveTheKeyboardBackToTheirOpener) {
    box_->GetState().ShowSwings();
    PressChartKey(Qt::Key_End);
    PressChartKey(Qt::Key_Left, Qt::ShiftModifier);
    box_->View().SetRange(280, 400);
    Run(TCommandId::TRZAction);
    auto* form = window_->findChild<TfrmTimeRhythmZones*>();
    ASSERT_TRUE(form && form->isVisible());
    ASSERT_TRUE(ActivateForKeys(form));
    auto* details = form->findChild<QPushButton*>("cmdDetails");
    ASSERT_TRUE(details);
    details->setFocus();
    bool closed = false;
    CloseWithEscWhenShown<TTimeRhythmZoneDetailForm>(closed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);  // "Details..."
    ASSERT_TRUE(closed) << "Esc closed the time detail";
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form; }, 2000))
        << "the keyboard went to " << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
    ASSERT_TRUE(QApplication::focusWidget() && form->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible()) << "Esc reached the time rhythm-zone window";

    // The price detail from the PRZ column's popup: back to the chart.
    Run(TCommandId::PRZAction);
    auto* prz = window_->findChild<TfrmPriceRhythmZones*>();
    ASSERT_TRUE(prz);
    prz->hide();
    PressChartKey(Qt::Key_Left, Qt::ShiftModifier);
    CloseWithEscWhenShown<TfrmZoneDetail>(closed);
    QAction* item = window_->findChild<QMenu*>("PRZManagementMenu")->findChild<QAction*>("ShowPRZDetailItem");
    ASSERT_TRUE(item);
    item->trigger();
    ASSERT_TRUE(closed) << "Esc closed the price detail";
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == main_.get(); }, 2000));
    EXPECT_EQ(QApplication::focusWidget(), box_) << "the chart has the keys again";
}

// In a small window the time-study pane shares the height with the price
// pane instead of keeping its own while the price pane shrinks to a strip;
// in a large one it has its set height.
TEST_F(RhythmZonesFromMainWindow, TimeStudyPaneSharesASmallWindowsHeight) {
    box_->GetState().ShowSwings();
    PressChartKey(Qt::Key_End);
    PressChartKey(Qt::Key_Left, Qt::ShiftModifier);
    Run(TCommandId::TRZAction);
    ASSERT_EQ(window_->TimeStudies().PaneCount(), 1);
    TQvTimeStudyBox* pane = window_->TimeStudies().PaneAt(1);
    const int set_height = window_->TimeStudies().PaneHeight();
    ASSERT_TRUE(pane && pane->isVisible());
    struct Case {
        QSize size;
        bool small;
    };
    window_->showNormal();
    for (const Case& c : {Case{{380, 200}, true}, Case{{380, 260}, true}, Case{{800, 700}, false}}) {
        window_->resize(c.size);  // as tiling or the user's drag leaves it
        QApplication::processEvents();
        const std::string what = std::to_string(c.size.width()) + "x" + std::to_string(c.size.height());
        EXPECT_GT(pane->height(), 0) << what;
        if (c.small) {
            ASSERT_LT(window_->widget()->height(), 3 * set_height) << what;
            EXPECT_LE(pane->height(), box_->height()) << what << ": no taller than the price pane";
        } else {
            EXPECT_EQ(pane->height(), set_height) << what;
        }
        EXPECT_LE(pane->geometry().bottom(), window_->widget()->height() - 1) << what;
    }
}
