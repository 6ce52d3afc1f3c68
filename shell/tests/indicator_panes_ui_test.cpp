// The time-study indicators' dialogs opened from the main window's
// Indicators menu on a real chart window, on the offscreen platform: each
// opens in a new pane, and a dialog closed through its title bar's close box
// takes its pane away as Cancel does, so closing many leaves no panes behind
// and the next indicator still finds room. A field's range line comes and
// goes without moving the buttons under the user's mouse.
#include "chart/ui/chart_child_window.h"
#include "chart/ui/indicator_option_forms.h"
#include "chart/ui/time_study_pane.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/tests/demo_chart_fixture.h"
#include "studies/ui/indicator_panel_table.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace indicator_panes_ui_test {

class IndicatorPanesUi : public TMainWindowChartFixture {
protected:
    void SetUp() override {
        ClearIndicatorOptionForms();
        InstallIndicatorPanels();
        TMainWindowChartFixture::SetUp();
    }
    void TearDown() override {
        TMainWindowChartFixture::TearDown();
        ClearIndicatorOptionForms();
    }
    // The Indicators menu's item opens its dialog; `act` works it.
    void WithDialog(const char* item, const std::function<void(QDialog&)>& act) {
        QAction* a = main_->CommandMenu(TCommandId::Indicators1)->findChild<QAction*>(item);
        ASSERT_TRUE(a) << item;
        bool acted = false;
        WhenModalShown([&](QWidget* w) {
            auto* d = qobject_cast<QDialog*>(w);
            ASSERT_TRUE(d) << item;
            EXPECT_EQ(window_->TimeStudies().PaneCount(), 1) << "the pane is made as the dialog opens";
            act(*d);
            acted = true;
        });
        a->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(acted) << item;
    }
};

TEST_F(IndicatorPanesUi, CloseBoxActsAsCancelTenTimesAndTheEleventhOpens) {
    TScriptedPrompt prompt;
    TTimeStudyManager& panes = window_->TimeStudies();
    for (int i = 0; i < 10; ++i) {
        WithDialog(i % 2 ? "mnutiRSI" : "mnutiCCI", [](QDialog& d) { d.close(); });
        ASSERT_EQ(panes.PaneCount(), 0) << "close " << i + 1 << " left its pane";
    }
    EXPECT_TRUE(prompt.messages.empty()) << prompt.messages.front();
    // The eleventh opens, and OK keeps it.
    WithDialog("mnutiRSI", [](QDialog& d) {
        auto* ok = d.findChild<QPushButton*>("OKButton");
        ASSERT_TRUE(ok);
        ok->click();
    });
    ASSERT_EQ(panes.PaneCount(), 1);
    ASSERT_TRUE(panes.PaneAt(1)->Analysis());
    EXPECT_EQ(panes.PaneAt(1)->Analysis()->Tag(), "rsi");
    EXPECT_TRUE(prompt.messages.empty());
}

TEST_F(IndicatorPanesUi, OkStaysWhereItWasWhileTheRangeLineComesAndGoes) {
    WithDialog("mnutiMACD", [](QDialog& d) {
        auto* ok = d.findChild<QPushButton*>("OKButton");
        auto* fast = d.findChild<QSpinBox*>("FastEdit");
        auto* report = d.findChild<QLabel*>("RangeReportLabel");
        ASSERT_TRUE(ok && fast && report);
        const QPoint at = ok->mapToGlobal(QPoint(0, 0));
        const QSize size = d.size();
        // "1" is below the field's range: the line names it.
        d.activateWindow();
        (void)QTest::qWaitForWindowActive(&d);
        fast->setFocus();
        fast->selectAll();
        // The field the user clicked into takes the keys.
        QWidget* typing = QApplication::focusWidget();
        if (typing != fast && !fast->isAncestorOf(typing)) typing = fast;
        QTest::keyClicks(typing, "1");
        QApplication::processEvents();
        ASSERT_TRUE(report->isVisible());
        EXPECT_FALSE(report->text().isEmpty());
        EXPECT_EQ(ok->mapToGlobal(QPoint(0, 0)), at) << "the line came";
        // "12" is in range: the line goes, and OK is where the user aims.
        QTest::keyClicks(typing, "2");
        QApplication::processEvents();
        EXPECT_FALSE(report->isVisible());
        EXPECT_EQ(ok->mapToGlobal(QPoint(0, 0)), at) << "the line went";
        EXPECT_EQ(d.size(), size);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
}

}  // namespace indicator_panes_ui_test
