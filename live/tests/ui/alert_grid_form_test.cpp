// The Alerts window offscreen: groups and their colours, the row colours,
// pasting a copied alert, the delete questions and the e-mail switch.
#include "chart/tests/ui/fake_shell_host.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "live/alerts.h"
#include "live/ui/alert_grid_form.h"
#include "studies/qv_analysis.h"

#include <QCheckBox>
#include <QMenu>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace alert_grid_form_test {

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
        alert_host_.has_chart_window = [this](const std::string& symbol, const std::string& interval) {
            return open_charts_.count({symbol, interval}) > 0;
        };
        alert_host_.notify_alerts_changed = [this] {
            if (window_) window_->AlertsChanged();
        };
        list_ = std::make_unique<TAlertList>(alert_host_, GetAlertsFolder() + "/alerts.qv");
    }
    void TearDown() override {
        host_.CloseAll();
        window_ = nullptr;
        list_.reset();
    }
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
    TAlertGridForm* Open() {
        window_ = new TAlertGridForm;
        host_.AdoptWindow(window_);
        window_->SetAlertList(list_.get());
        window_->Initialize();
        return window_;
    }
    QTreeWidgetItem* Group(int i) { return window_->Tree()->topLevelItem(i); }
    void Select(QTreeWidgetItem* item) {
        window_->Tree()->setCurrentItem(item);
        window_->UpdatePopupMenu();
    }

    TTestBase base_;
    TFakeShellHost host_;
    TAlertHost alert_host_;
    std::set<std::pair<std::string, std::string>> open_charts_;
    std::unique_ptr<TAlertList> list_;
    TAlertGridForm* window_ = nullptr;
    TScriptedPrompt prompt_;
};

TEST_F(AlertGridTest, AlertsAreGroupedBySymbolAndLiveChartAlertsByInterval) {
    Add(kAlertLastBar, "ES", "CL > 100");
    Add(kAlertLastBar, "ES", "CL < 90");
    Add(kAlertFullChart, "ES", "CL > 95", true);
    Add(kAlertFullChart, "es", "CL > 96", false);
    open_charts_.insert({"ES", "D"});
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
    window_->RefreshAlertStates();
    EXPECT_EQ(window_->GroupState(1), 2);
    EXPECT_EQ(Group(1)->background(0).color(), QColor(255, 0, 0));
    EXPECT_FALSE(Group(1)->isExpanded());
    EXPECT_EQ(window_->GroupState(0), 0);
    // A live alert without live data is silver; a fired one red.
    EXPECT_EQ(Group(1)->child(0)->foreground(1).color(), QColor(192, 192, 192));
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
    SetIndicatorAlertList(list_.get());
    auto analysis = std::make_unique<AlertGridAnalysis>();
    analysis->CreateAlert();
    ASSERT_EQ(list_->Count(), 5);
    const int last = window_->Tree()->topLevelItemCount() - 1;
    Select(Group(last)->child(0));
    window_->CopyAction->trigger();
    Select(Group(0)->child(0));
    EXPECT_FALSE(window_->PasteAction->isEnabled());
    analysis.reset();
    SetIndicatorAlertList(previous);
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
    prompt_.Answer(kMrNo);
    window_->DeleteAction->trigger();
    EXPECT_EQ(prompt_.questions.back().text, "Are you sure you want to\n\rdelete \"CL > 100\"?");
    EXPECT_EQ(list_->Count(), 2);
    prompt_.Answer(kMrYes);
    window_->DeleteAction->trigger();
    EXPECT_EQ(list_->Count(), 1);
    EXPECT_EQ(Group(0)->text(0), "NQ");

    list_->Item(0)->Status = 1;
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
    EXPECT_TRUE(list_->EmailEnabled());
    TAlertList again({}, list_->Path());
    ASSERT_TRUE(again.LoadFromFile(false));
    EXPECT_TRUE(again.EmailEnabled());
}

}  // namespace alert_grid_form_test
