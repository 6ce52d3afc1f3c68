// The time-study indicators' dialogs opened from the main window's
// Indicators menu on a real chart window, on the offscreen platform: each
// opens in a new pane, and a dialog closed through its title bar's close box
// takes a pane made for it away, so closing many leaves no panes behind and
// the next indicator still finds room; a pane that was there before stays
// with what the dialog last built, and Cancel or Esc give it back the
// indicator it held when the dialog opened. A field's
// range line comes and goes without moving the buttons under the user's mouse.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/indicator_option_forms.h"
#include "chart/ui/time_study_pane.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/chart.h"
#include "core/prompt.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/tests/demo_chart_fixture.h"
#include "studies/oscillator_analyses.h"
#include "studies/ui/indicator_panel_table.h"
#include "studies/ui/time_study_adapter.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QWindow>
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
    // `a` (the item `item`) opens a dialog; `act` works it once it is the
    // active window, where the user's keys go.
    void TriggerForDialog(QAction* a, const char* item, const std::function<void(QDialog&)>& act) {
        ASSERT_TRUE(a) << item;
        bool acted = false;
        WhenModalShown([&](QWidget* w) {
            auto* d = qobject_cast<QDialog*>(w);
            ASSERT_TRUE(d) << item;
            d->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(d)) << item;
            act(*d);
            acted = true;
        });
        a->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(acted) << item;
    }
    // The Indicators menu's item opens its dialog; `act` works it.
    void WithDialog(const char* item, const std::function<void(QDialog&)>& act) {
        TriggerForDialog(main_->CommandMenu(TCommandId::Indicators1)->findChild<QAction*>(item), item,
                         [&](QDialog& d) {
                             EXPECT_EQ(window_->TimeStudies().PaneCount(), 1) << "the pane is made as the dialog opens";
                             act(d);
                         });
    }
    // An item of the first pane's popup ("Properties1", or an indicator of
    // its "Technical Indicators") opens its dialog; `act` works it.
    void WithPaneDialog(const char* item, const std::function<void(QDialog&)>& act) {
        TQvTimeStudyBox* pane = window_->TimeStudies().PaneAt(1);
        ASSERT_TRUE(pane);
        emit pane->customContextMenuRequested(QPoint(5, 5));
        window_->findChild<QMenu*>("TimeStudyPopUpMenu")->hide();
        TriggerForDialog(window_->findChild<QAction*>(item), item, act);
    }
    // Types a length into the RSI dialog's field, as a user does.
    static void TypeRsiLength(QDialog& d, const char* length) {
        auto* field = d.findChild<QSpinBox*>("RSILengthEdit");
        ASSERT_TRUE(field);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, length);
    }
    int RsiLength() const {
        TQvTimeStudyBox* pane = window_->TimeStudies().PaneAt(1);
        auto* adapter = pane ? dynamic_cast<TTimeStudyAnalysisAdapter*>(pane->Analysis()) : nullptr;
        auto* rsi = adapter ? dynamic_cast<TTiRSIAnalysis*>(adapter->Analysis()) : nullptr;
        return rsi ? rsi->GetSettings().length : -1;
    }
};

TEST_F(IndicatorPanesUi, AnExistingPaneKeepsItsIndicatorThroughCancelOrEscapeAndTheCloseBoxKeepsTheLastBuilt) {
    TScriptedPrompt prompt;
    TTimeStudyManager& panes = window_->TimeStudies();
    auto ok = [](QDialog& d) { d.findChild<QPushButton*>("OKButton")->click(); };
    WithDialog("mnutiRSI", [&](QDialog& d) {
        TypeRsiLength(d, "21");
        ok(d);
    });
    ASSERT_EQ(panes.PaneCount(), 1);
    ASSERT_EQ(RsiLength(), 21);
    window_->MarkSaved();  // as a save of the workspace leaves it

    // Cancel and Esc on the pane's dialogs, after a new length or with another
    // indicator shown in its place: the RSI of length 21 is back, and the
    // chart holds nothing to save.
    struct End {
        const char* how;
        std::function<void(QDialog&)> act;
    };
    const End kEnds[] = {
        {"Cancel", [](QDialog& d) { d.findChild<QPushButton*>("CancelButton")->click(); }},
        {"Escape", [](QDialog& d) { QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Escape); }},
    };
    for (const End& end : kEnds) {
        WithPaneDialog("Properties1", [&](QDialog& d) {
            // The length raised with the arrow key: the pane rebuilds at once.
            auto* field = d.findChild<QSpinBox*>("RSILengthEdit");
            ASSERT_TRUE(field);
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Up);
            ASSERT_EQ(RsiLength(), 22) << "the dialog rebuilt the RSI";
            end.act(d);
        });
        ASSERT_EQ(panes.PaneCount(), 1) << end.how << " after a new length";
        EXPECT_EQ(RsiLength(), 21) << end.how << " after a new length";
        WithPaneDialog("ADX2", [&](QDialog& d) {
            ASSERT_EQ(panes.PaneAt(1)->Analysis()->Tag(), "adx");
            end.act(d);
        });
        ASSERT_EQ(panes.PaneCount(), 1) << end.how << " after another indicator";
        EXPECT_EQ(RsiLength(), 21) << end.how << " after another indicator";
        EXPECT_FALSE(window_->IsModified()) << end.how;
    }

    // Properties, a new length typed, the close box: the pane keeps the RSI as last built.
    WithPaneDialog("Properties1", [&](QDialog& d) {
        TypeRsiLength(d, "30");
        d.close();
    });
    ASSERT_EQ(panes.PaneCount(), 1) << "the close box left the existing pane";
    EXPECT_EQ(RsiLength(), 30);

    // Another indicator chosen for the pane, then the close box: the pane shows it.
    WithPaneDialog("ADX2", [](QDialog& d) { d.close(); });
    ASSERT_EQ(panes.PaneCount(), 1) << "the close box left the pane after the swap";
    ASSERT_TRUE(panes.PaneAt(1)->Analysis());
    EXPECT_EQ(panes.PaneAt(1)->Analysis()->Tag(), "adx");

    // A pane made for a dialog goes with Cancel and with Esc.
    for (const End& end : kEnds) {
        TriggerForDialog(main_->CommandMenu(TCommandId::Indicators1)->findChild<QAction*>("mnutiCCI"), "mnutiCCI",
                         [&](QDialog& d) {
                             EXPECT_EQ(panes.PaneCount(), 2);
                             end.act(d);
                         });
        EXPECT_EQ(panes.PaneCount(), 1) << end.how;
    }
    EXPECT_TRUE(prompt.messages.empty()) << prompt.messages.front();
}

// Notes, with each message, whether the modal panel under it is up and its size.
class TPanelAtMessagePrompt final : public TPrompt {
public:
    TPanelAtMessagePrompt() : previous_(SetPrompt(this)) {}
    ~TPanelAtMessagePrompt() override { SetPrompt(previous_); }
    void ShowMessage(const std::string& text, const std::string&) override {
        messages.push_back(text);
        QWidget* panel = QApplication::activeModalWidget();
        // Its window is up on the screen, not still being shown.
        panel_shown = panel && panel->windowHandle() && panel->windowHandle()->isVisible();
        if (panel) panel_size = panel->size();
    }
    int AskButtons(const std::string&, uint16_t) override { return kMrCancel; }
    std::vector<std::string> messages;
    bool panel_shown = false;
    QSize panel_size;

private:
    TPrompt* previous_;
};

TEST_F(IndicatorPanesUi, APanelOnAShortChartIsWholeWhenItsSettingsDoNotFit) {
    // 30 bars: fewer than the MACD's default lengths need (5 + 34 + 5).
    ShowChartMaximized(AddTurningChart("Short", {{1, 10}, {20, 20}, {30, 15}}));
    ASSERT_EQ(box_->GetChart()->LastBarIndex(), 30);
    TPanelAtMessagePrompt prompt;
    WithDialog("mnutiMACD", [&](QDialog& d) {
        ASSERT_FALSE(prompt.messages.empty());
        EXPECT_EQ(prompt.messages[0], "Settings exceeds number of bars.");
        EXPECT_TRUE(prompt.panel_shown) << "the message stands over the panel already shown";
        EXPECT_EQ(prompt.panel_size, d.sizeHint()) << "the panel has its whole size when the message shows";
        EXPECT_EQ(d.size(), d.sizeHint());
        d.findChild<QPushButton*>("CancelButton")->click();
    });
    EXPECT_EQ(window_->TimeStudies().PaneCount(), 0);
}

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
