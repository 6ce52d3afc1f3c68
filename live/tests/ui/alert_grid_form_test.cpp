// The Alerts window offscreen: groups and their colours, the row colours,
// pasting a copied alert (an oscillator alert with its settings), the delete
// questions and the e-mail switch.
#include "chart/tests/ui/fake_shell_host.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "live/alerts.h"
#include "live/tests/alert_test_charts.h"
#include "live/ui/alert_grid_form.h"
#include "live/ui/setup_alert_form.h"
#include "studies/qv_analysis.h"
#include "studies/study.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace alert_grid_form_test {

// Runs the alerts window offscreen on a real alert list, with a fake shell host and a scripted
// prompt standing in for the application and the user. Tests add alerts to the list, open the
// window on it, select rows and run its menu actions, then check the tree, the list and the saved
// file. Changes in the list reach the window through a callback of the alert host. Open chart
// windows are mimicked by a set of symbol and interval pairs. A small analysis class supplies an
// alert that cannot be pasted once copied.
class AlertGridAnalysis : public TQvAnalysis {
public:
    AlertGridAnalysis() : TQvAnalysis(nullptr) {}
    bool SupportsAlert() const override { return true; }
    std::string GetAlertFormulaText() const override { return "ATR stop crossed"; }
    std::string GetAnalysisTag() const override { return "test"; }
};

class AlertGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_.show();
        // Reads the set at the time of the call, so a test opens or closes a chart by editing
        // open_charts_. The match is exact and case-sensitive: {"ES", "D"} does not stand for
        // "es".
        alert_host_.has_chart_window = [this](const std::string& symbol, const std::string& interval) {
            return open_charts_.count({symbol, interval}) > 0;
        };
        // Alerts are added before Open() in these tests, so the callback has to cope with no
        // window yet.
        alert_host_.notify_alerts_changed = [this] {
            if (window_) window_->AlertsChanged();
        };
        list_ = std::make_unique<TAlertList>(alert_host_, GetAlertsFolder() + "/alerts.qv");
    }
    // The window works on list_ through a raw pointer, so it is closed before the list goes.
    // Clearing window_ in between turns the change callback into a no-op while the list is
    // destroyed.
    void TearDown() override {
        host_.CloseAll();
        window_ = nullptr;
        list_.reset();
    }
    // One string fills the three formula fields, so a test cannot tell from its text which of them
    // a column shows. The interval is "D" unless the caller changes it through the returned
    // pointer.
    TAlert* Add(int kind, const std::string& symbol, const std::string& formula, bool live = false,
                const std::string& comment = "") {
        TAlertRequest r;
        r.kind = kind;
        r.symbol = symbol;
        r.interval = "D";
        r.live = live;
        r.formula = r.user_formula = r.syntax_formula = formula;
        r.comment = comment;
        r.quiet = true;
        return list_->AddAlert(r);
    }
    // The list has to be set before Initialize(), as the tests expect the tree to be filled from
    // it when Open() returns. The window is handed to host_, which closes it in TearDown();
    // nothing here deletes it.
    TAlertGridForm* Open() {
        window_ = new TAlertGridForm;
        host_.AdoptWindow(window_);
        window_->SetAlertList(list_.get());
        window_->Initialize();
        return window_;
    }
    // Fetched anew at each use, because a rebuilt tree replaces its items and a kept pointer would
    // dangle. Qt returns null for an index out of range.
    QTreeWidgetItem* Group(int i) { return window_->Tree()->topLevelItem(i); }
    // The menu is updated by hand, so that the texts and enabled states of the actions match the
    // new row before a test reads them.
    void Select(QTreeWidgetItem* item) {
        window_->Tree()->setCurrentItem(item);
        window_->UpdatePopupMenu();
    }
    // The row of `alert` in the tree.
    QTreeWidgetItem* RowOf(const TAlert* alert) {
        // Rows are matched by selecting them in turn and asking the window which alert is
        // selected. The search therefore moves the selection: the row found stays current, which
        // the popup commands rely on. Without a match the last row tried stays current.
        for (int g = 0; g < window_->Tree()->topLevelItemCount(); ++g)
            for (int r = 0; r < Group(g)->childCount(); ++r) {
                Select(Group(g)->child(r));
                if (window_->SelectedAlert() == alert) return Group(g)->child(r);
            }
        return nullptr;
    }
    // A right click on `row` opens the window's popup, and a click there
    // runs `command`.
    void PopupCommand(QTreeWidgetItem* row, QAction* command) {
        // A failed ASSERT in this helper ends the helper alone and the calling test goes on, so
        // callers check the outcome themselves, for instance by the alert count.
        QTreeWidget* tree = window_->Tree();
        ASSERT_NE(row, nullptr);
        // visualItemRect() is in viewport coordinates, so the event goes to the viewport and not
        // to the tree, with the global position mapped from there.
        const QPoint at = tree->visualItemRect(row).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &event);
        auto* popup = window_->findChild<QMenu*>("AlertPopup");
        ASSERT_TRUE(WaitFor([popup] { return popup->isVisible(); }));
        // A click on a disabled entry would do nothing and leave the popup open, so this names the
        // entry instead of failing later on a timeout.
        ASSERT_TRUE(command->isEnabled()) << command->text().toStdString();
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(command).center());
        ASSERT_TRUE(WaitFor([popup] { return !popup->isVisible(); }));
    }

    // Declared first, so it is set up before the other members and torn down after them.
    TTestBase base_;
    TFakeShellHost host_;
    TAlertHost alert_host_;
    // Symbol and interval of the chart windows that count as open, for example {"ES", "D"}.
    std::set<std::pair<std::string, std::string>> open_charts_;
    std::unique_ptr<TAlertList> list_;
    TAlertGridForm* window_ = nullptr;
    TScriptedPrompt prompt_;
};

TEST_F(AlertGridTest, AlertsAreGroupedBySymbolAndLiveChartAlertsByInterval) {
    // Four alerts give three groups. The two last-bar alerts share "ES", the live whole-chart one
    // goes under "ES:D", and the lower-case "es" does not merge with "ES".
    Add(kAlertLastBar, "ES", "CL > 100");
    Add(kAlertLastBar, "ES", "CL < 90");
    Add(kAlertFullChart, "ES", "CL > 95", true);
    Add(kAlertFullChart, "es", "CL > 96", false);
    open_charts_.insert({"ES", "D"});
    // Any non-null address will do as the active chart box. It really points to an int, so it must
    // not be dereferenced; the test wants to see it cleared once the window is open.
    int box = 0;
    host_.SetActiveChartBox(reinterpret_cast<TQvChartBox*>(&box));
    Open();
    EXPECT_EQ(window_->windowTitle(), "Alerts");
    EXPECT_EQ(host_.ActiveChartBox(), nullptr);
    ASSERT_EQ(window_->Tree()->topLevelItemCount(), 3);
    EXPECT_EQ(Group(0)->text(0), "ES");
    EXPECT_EQ(Group(0)->childCount(), 2);
    EXPECT_EQ(Group(1)->text(0), "ES:D");
    // A non-live whole-chart alert: a group of its own under the symbol alone.
    EXPECT_EQ(Group(2)->text(0), "es");
    EXPECT_EQ(Group(0)->background(0).color(), QColor(0, 0, 128));
    EXPECT_EQ(Group(1)->background(0).color(), QColor(0, 128, 0));
    EXPECT_EQ(Group(1)->foreground(0).color(), QColor(255, 255, 255));
    EXPECT_TRUE(Group(1)->isExpanded());
    EXPECT_EQ(Group(1)->child(0)->text(2), "CL > 95");
    EXPECT_EQ(Group(1)->child(0)->text(4), "CL > 95");
    EXPECT_TRUE(window_->Tree()->font().bold());
    // The daily ES chart window closed: red and collapsed.
    open_charts_.clear();
    // Nothing reports the change of open_charts_ to the window, so the states are refreshed
    // explicitly.
    window_->RefreshAlertStates();
    EXPECT_EQ(window_->GroupState(1), 2);
    EXPECT_EQ(Group(1)->background(0).color(), QColor(255, 0, 0));
    EXPECT_FALSE(Group(1)->isExpanded());
    // The plain symbol group holds no live chart alert, so the closed chart leaves its state at 0
    // while the "ES:D" group goes to 2.
    EXPECT_EQ(window_->GroupState(0), 0);
    // A live alert without live data is silver; a fired one red.
    EXPECT_EQ(Group(1)->child(0)->foreground(1).color(), QColor(192, 192, 192));
    // The fields are written directly, past the list's notification, so AlertsChanged() has to be
    // called by hand before the row shows them.
    list_->Item(0)->Status = 1;
    list_->Item(0)->TriggerTime = 46000;
    window_->AlertsChanged();
    EXPECT_FALSE(Group(0)->child(0)->text(3).isEmpty());
    EXPECT_EQ(Group(0)->child(0)->foreground(1).color(), QColor(255, 0, 0));
    // A group row selects no alert.
    Select(Group(0));
    EXPECT_EQ(window_->SelectedAlert(), nullptr);
    EXPECT_FALSE(window_->EditAction->isEnabled());
    EXPECT_EQ(window_->EditAction->text(), "Edit...");
}

TEST_F(AlertGridTest, PastingAFormulaAlertOnAnotherSymbolTakesThatSymbolsSettings) {
    // The two comments differ, and the option below is set on NQ alone, so the pasted alert shows
    // which of the two each value came from.
    TAlert* es = Add(kAlertLastBar, "ES", "CL > 100", false, "es note");
    TAlert* nq = Add(kAlertLastBar, "NQ", "CL < 5", false, "nq note");
    nq->HasBhlOption = true;
    Open();
    Select(Group(0)->child(0));
    EXPECT_EQ(window_->SelectedAlert(), es);
    EXPECT_EQ(window_->EditAction->text(), "Edit \"CL > 100\"");
    EXPECT_FALSE(window_->PasteAction->isEnabled());
    window_->CopyAction->trigger();
    Select(Group(1)->child(0));
    ASSERT_TRUE(window_->PasteAction->isEnabled());
    EXPECT_EQ(window_->PasteAction->text(), "Paste \"CL > 100\"");
    window_->PasteAction->trigger();
    ASSERT_EQ(list_->Count(), 3);
    // A new alert goes to the end of the list: two were there, so the pasted one is at index 2.
    // Formula and user formula come from the copied ES alert, the symbol, comment and option from
    // the NQ row it was pasted on.
    const TAlert* pasted = list_->Item(2);
    EXPECT_EQ(pasted->Symbol, "NQ");
    EXPECT_EQ(pasted->Formula, "CL > 100");
    EXPECT_EQ(pasted->UserFormula, "CL > 100");
    EXPECT_EQ(pasted->Comment, "nq note");
    EXPECT_TRUE(pasted->HasBhlOption);
    EXPECT_EQ(pasted->GetKind(), kAlertLastBar);
    EXPECT_TRUE(prompt_.questions.empty());   // no dialog, no question
    // The tree was rebuilt: NQ now holds two alerts; a group row pastes on its first.
    ASSERT_EQ(Group(1)->childCount(), 2);
    Select(Group(1));
    window_->PasteAction->trigger();
    EXPECT_EQ(list_->Count(), 4);

    // A copied analysis alert cannot be pasted.
    IIndicatorAlertList* previous = IndicatorAlertList();
    // CreateAlert() works on the globally registered list, so the test's own list is registered
    // for it and the previous one put back at the end. Otherwise the global pointer would outlive
    // list_.
    SetIndicatorAlertList(list_.get());
    auto analysis = std::make_unique<AlertGridAnalysis>();
    analysis->CreateAlert();
    ASSERT_EQ(list_->Count(), 5);
    const int last = window_->Tree()->topLevelItemCount() - 1;
    Select(Group(last)->child(0));
    window_->CopyAction->trigger();
    // The same row accepted a paste before, so it is the copied alert, not the row, that disables
    // the action.
    Select(Group(0)->child(0));
    EXPECT_FALSE(window_->PasteAction->isEnabled());
    // Destroyed while list_ is still registered, so the analysis spends its whole life with the
    // same list.
    analysis.reset();
    SetIndicatorAlertList(previous);
}

// A dual-time-frame or QV oscillator alert is its settings. Copied and
// pasted on another symbol's row from the window's popup, the new alert is
// stored, shown in its alert window and tested with the copied numbers; its
// slow interval is the copied one where its own chart offers it (else its
// chart's own); a number the copied alert holds as 0 (an earlier build
// stored a paste so) is the QV.INI one its window shows.
TEST_F(AlertGridTest, PastedOscillatorAlertsAreStoredShownAndTestedWithTheCopiedSettings) {
    // Set before the list is built again, so that the new list gets a host that can create setup
    // windows. The path is read from the old list before the assignment destroys it.
    alert_host_.create_setup_form = CreateAlertSetupForm;
    list_ = std::make_unique<TAlertList>(alert_host_, list_->Path());
    const TIniFile ini(GetMainIniPath());
    // These two defaults stand in for the numbers left at 0 below: the slow RSI length becomes 12
    // and the oscillator's second average length 4.
    ini.WriteInteger(kDualTimeFrameAlertSection, "RSILength", 12);
    ini.WriteInteger(kQVOscillatorAlertSection, "MA2Length", 4);
    // Iterating yields pointers into the alert, so the values are copied out. The vectors can then
    // be compared between two alerts or with literals.
    const auto numbers = [](TOscillatorNumbers n) {
        std::vector<int32_t> v;
        for (const int32_t* x : n) v.push_back(*x);
        return v;
    };
    // The field names must stay in the order numbers() gives. The prefix picks the set: "Slow"
    // finds "SlowRSIEdit", while an empty one finds "RSIEdit".
    const auto shown = [](QWidget& form, const char* prefix) {
        std::vector<int32_t> v;
        for (const char* f : {"RSIEdit", "StochEdit", "MA1Edit", "MA2Edit", "UpperEdit", "LowerEdit"})
            v.push_back(form.findChild<QLineEdit*>(QString(prefix) + f)->text().toInt());
        return v;
    };

    auto* dual = static_cast<TQVDualTimeFrameMomentumAlert*>(Add(kAlertDualTimeFrame, "ES", "QV Dual Time Frame Momentum Alert"));
    ASSERT_NE(dual, nullptr);
    // The lower limit is passed before the upper one here, but numbers() lists upper first: 20, 80
    // comes back as 80, 20. The fast set differs from the slow one, so a mix-up of the two would
    // show.
    dual->SetSlowLengths(0, 8, 5, 5, 20, 80);
    dual->SetFastLengths(13, 8, 5, 5, 25, 75);
    dual->RequireBarHighLow = false;
    dual->SlowChartType = 'W';
    auto* obos = static_cast<TQVOscOBorOSAlert*>(Add(kAlertQVOscObOs, "ES", "QVOscillator OB or OS"));
    ASSERT_NE(obos, nullptr);
    std::tie(obos->RSILength, obos->StochLength, obos->MA1Length, obos->MA2Length, obos->UpperPct, obos->LowerPct) =
        std::tuple(8, 5, 3, 0, 70, 30);
    obos->OBOSTrigger = 1;
    TAlert* nq = Add(kAlertLastBar, "NQ", "CL < 5");
    nq->Interval = "D";
    TAlert* ym = Add(kAlertLastBar, "YM", "CL < 5");
    ym->Interval = "W";
    Open();

    struct TPaste {
        TAlert* copied;
        TAlert* target;
        char slow;   // the pasted dual-time-frame alert's slow interval
    };
    // The copied slow interval is 'W'. The daily NQ chart offers it and keeps it; the weekly YM
    // chart does not, so that paste gets 'M'. The oscillator alert has no slow interval, and its 0
    // is not read.
    const TPaste pastes[] = {{dual, nq, 'W'}, {dual, ym, 'M'}, {obos, nq, 0}};
    std::vector<uint64_t> pasted_ids;
    for (const TPaste& p : pastes) {
        SCOPED_TRACE(p.copied->UserFormula + " on " + p.target->Symbol);
        // The count before the paste is also the index of the alert the paste appends.
        const int before = list_->Count();
        PopupCommand(RowOf(p.copied), window_->CopyAction);
        PopupCommand(RowOf(p.target), window_->PasteAction);
        ASSERT_EQ(list_->Count(), before + 1);
        TAlert* pasted = list_->Item(before);
        pasted_ids.push_back(pasted->Id());
        EXPECT_EQ(pasted->Symbol, p.target->Symbol);
        EXPECT_TRUE(prompt_.questions.empty());

        // Its alert window, from the popup's "Edit", shows what it holds.
        PopupCommand(RowOf(pasted), window_->EditAction);
        auto* form = dynamic_cast<QDialog*>(pasted->AlertWindow());
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(WaitFor([form] { return form->isVisible(); }));
        if (auto* d = dynamic_cast<TQVDualTimeFrameMomentumAlert*>(pasted)) {
            // The copied 0 has become 12 from the settings file, and the other five numbers are
            // unchanged.
            EXPECT_EQ(numbers(d->SlowNumbers()), (std::vector<int32_t>{12, 8, 5, 5, 80, 20}));
            EXPECT_EQ(numbers(d->FastNumbers()), numbers(dual->FastNumbers()));
            EXPECT_EQ(d->SlowChartType, p.slow);
            EXPECT_EQ(shown(*form, "Slow"), numbers(d->SlowNumbers()));
            EXPECT_EQ(shown(*form, "Fast"), numbers(d->FastNumbers()));
            // The cast relies on the alert's type, tested just above, to tell which form it
            // opened.
            EXPECT_EQ(static_cast<TSetupDualTimeFrameMomentumAlertForm*>(form)->GetSlowIntervalLetter(), p.slow);
        } else {
            auto* o = dynamic_cast<TQVOscOBorOSAlert*>(pasted);
            ASSERT_NE(o, nullptr);
            // The fourth number was copied as 0 and is now 4. Trigger 1 corresponds to the
            // "OSButton" choice checked below.
            EXPECT_EQ(numbers(o->Numbers()), (std::vector<int32_t>{8, 5, 3, 4, 70, 30}));
            EXPECT_EQ(o->OBOSTrigger, 1);
            EXPECT_EQ(shown(*form, ""), numbers(o->Numbers()));
            EXPECT_TRUE(form->findChild<QRadioButton*>("OSButton")->isChecked());
        }
        // Closed by Cancel, so the window is gone before the next round opens the popup again.
        form->findChild<QPushButton*>("CancelButton")->click();
        ASSERT_TRUE(WaitFor([form] { return !form->isVisible(); }));
    }

    // Tested with them: on the same chart the pasted dual-time-frame alert
    // finds the reversals an alert of the same numbers finds.
    const auto chart = AlertTestChart(AlertWaveCloses(900));
    // The first id belongs to the NQ paste, which kept 'W' as its slow interval. The YM paste runs
    // on 'M' and could not be held against the original.
    auto* pasted_dual = static_cast<TQVDualTimeFrameMomentumAlert*>(list_->FindById(pasted_ids[0]));
    ASSERT_NE(pasted_dual, nullptr);
    // The original still holds 0 here, so it is given the 12 its paste received. Both then test
    // with the same numbers.
    dual->SlowRSILength = 12;
    TBacktestHitList by_copied, by_pasted;
    dual->BacktestChart(*chart, by_copied);
    pasted_dual->BacktestChart(*chart, by_pasted);
    // Two empty hit lists would be equal too, so at least one hit is required for the comparison
    // to mean something.
    ASSERT_GT(by_copied.HitCount(), 0);
    ASSERT_EQ(by_pasted.HitCount(), by_copied.HitCount());
    for (int i = 0; i < by_copied.HitCount(); ++i) EXPECT_EQ(by_pasted.GetHit(i)->Bar, by_copied.GetHit(i)->Bar) << i;

    // And stored with them.
    TAlertList again({}, list_->Path());
    // A second list reads the same file, so what follows checks the stored values and not the
    // objects in memory.
    ASSERT_TRUE(again.LoadFromFile(false));
    ASSERT_EQ(again.Count(), list_->Count());
    for (int i = 0; i < again.Count(); ++i) {
        // Alerts are paired by position in the two lists. The copied originals are left out
        // because their fields were set directly on the objects, the last of them after the final
        // paste.
        if (auto* d = dynamic_cast<TQVDualTimeFrameMomentumAlert*>(list_->Item(i)); d && d != dual) {
            auto* back = dynamic_cast<TQVDualTimeFrameMomentumAlert*>(again.Item(i));
            ASSERT_NE(back, nullptr) << i;
            EXPECT_EQ(numbers(back->SlowNumbers()), numbers(d->SlowNumbers())) << i;
            EXPECT_EQ(numbers(back->FastNumbers()), numbers(d->FastNumbers())) << i;
            EXPECT_EQ(back->SlowChartType, d->SlowChartType) << i;
        }
        if (auto* o = dynamic_cast<TQVOscOBorOSAlert*>(list_->Item(i)); o && o != obos) {
            auto* back = dynamic_cast<TQVOscOBorOSAlert*>(again.Item(i));
            ASSERT_NE(back, nullptr) << i;
            EXPECT_EQ(numbers(back->Numbers()), numbers(o->Numbers())) << i;
            EXPECT_EQ(back->OBOSTrigger, o->OBOSTrigger) << i;
        }
    }
}

TEST_F(AlertGridTest, DeleteQuestionsAndTheEmailSwitch) {
    Add(kAlertLastBar, "ES", "CL > 100");
    Add(kAlertLastBar, "NQ", "CL < 5");
    Open();
    EXPECT_FALSE(window_->EmailCheck->isChecked());
    EXPECT_TRUE(window_->EmailCheck->isVisible());
    Select(Group(0)->child(0));
    EXPECT_EQ(window_->DeleteAction->text(), "Delete \"CL > 100\"");
    EXPECT_FALSE(window_->DeleteTriggeredAction->isEnabled());
    EXPECT_EQ(window_->DeleteAllAction->toolTip(), "Delete all alerts");
    // The answer is queued first, because the question is asked and answered inside trigger().
    prompt_.Answer(kMrNo);
    window_->DeleteAction->trigger();
    EXPECT_EQ(prompt_.questions.back().text, "Are you sure you want to\n\rdelete \"CL > 100\"?");
    EXPECT_EQ(list_->Count(), 2);
    prompt_.Answer(kMrYes);
    window_->DeleteAction->trigger();
    EXPECT_EQ(list_->Count(), 1);
    // The ES group went with its last alert, so NQ has moved up to index 0.
    EXPECT_EQ(Group(0)->text(0), "NQ");

    list_->Item(0)->Status = 1;
    // Selecting the row again updates the menu, which now finds a triggered alert and enables the
    // action.
    Select(Group(0)->child(0));
    ASSERT_TRUE(window_->DeleteTriggeredAction->isEnabled());
    prompt_.Answer(kMrNo);
    window_->DeleteTriggeredAction->trigger();
    EXPECT_EQ(prompt_.questions.back().text, "Are you sure you want to\n\rdelete all triggered alerts?");
    prompt_.Answer(kMrYes);
    window_->DeleteAllAction->trigger();
    EXPECT_EQ(prompt_.questions.back().text, "Are you sure you want to\n\rdelete all alerts?");
    EXPECT_EQ(list_->Count(), 0);
    EXPECT_EQ(window_->Tree()->topLevelItemCount(), 0);

    // "Email Alerts" stores its state in the list, which saves it.
    window_->EmailCheck->click();
    // The test does not save the list itself. The fresh list below reads the file, so it sees the
    // switch only if the click wrote it.
    EXPECT_TRUE(list_->EmailEnabled());
    TAlertList again({}, list_->Path());
    ASSERT_TRUE(again.LoadFromFile(false));
    EXPECT_TRUE(again.EmailEnabled());
}

}  // namespace alert_grid_form_test
