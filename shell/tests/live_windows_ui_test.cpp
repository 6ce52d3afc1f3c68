// The Alerts and Quotes windows as a user reaches them in the program: from
// the main window's commands and the screen manager's toggles, a quote row
// following the broker's ticks, both windows back with the workspace, the
// symbol history editor of the Tools menu and My Alerts from a chart window.
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_services.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/scripted_prompt.h"
#include "core/ui/ini_controls.h"
#include "core/ui/tests/clipped_texts.h"
#include "core/ui/tests/qt_test_support.h"
#include "live/listeners.h"
#include "live/live_data_services.h"
#include "live/quote_list.h"
#include "live/ui/alert_grid_form.h"
#include "live/ui/alert_service.h"
#include "live/ui/edit_list_base_form.h"
#include "live/ui/get_symbol_form.h"
#include "live/ui/live_windows.h"
#include "live/ui/my_alerts_form.h"
#include "live/ui/quote_list_form.h"
#include "live/ui/setup_alert_form.h"
#include "shell/base/command_entries.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/live_services.h"
#include "studies/formula_clauses.h"
#include "studies/formula_list.h"
#include "studies/tests/unreadable_condition.h"
#include "studies/tests/ui/unreadable_condition_label.h"
#include "tools/tests/ui/shots.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace live_windows_ui_test {

class LiveWindowsBroker : public IIBConnection {
public:
    std::map<std::string, TIBTickCallback> ticks;
    bool ConnectionExists() const override { return true; }
    bool IsConnected() const override { return true; }
    bool ConfirmConnection() override { return true; }
    int NextRequestId() override { return 1; }
    void RequestForexQuotes(int, const std::string& pair, TIBTickCallback on_tick) override { ticks[pair] = on_tick; }
    void CancelRequest(int) override {}
};

class LiveWindowsRoad : public TDemoChartFixture {
protected:
    void SetUp() override {
        TDemoChartFixture::SetUp();
        previous_broker_ = SetIBConnection(&broker_);
    }
    void TearDown() override {
        auto& services = MainFormServices();
        services.create_alert_list = nullptr;
        services.create_quote_list = nullptr;
        services.free_lists = nullptr;
        WindowKinds().create_alerts_window = nullptr;
        WindowKinds().create_quotes_window = nullptr;
        InstallCommandEntry("EditSymbolHistoryAction", nullptr);
        LiveDataServices() = {};
        SetupAlertFormServices().SaveToMyAlerts.Clear();
        ChartWindowServices().EditMyAlerts.Clear();
        LiveWindowHost() = {};
        SetIBConnection(previous_broker_);
        TDemoChartFixture::TearDown();
    }
    // The main window with the live services and the test's broker in place
    // of the program's connection, shown.
    bool ShowWithTheTestBroker(TQuovaneMainForm& main) {
        InstallLiveMainServices(main);
        SetIBConnection(&broker_);
        LiveDataServices().confirm_ib_connection = nullptr;
        main.show();
        return QTest::qWaitForWindowExposed(&main);
    }
    // A chart window of the demo's Beta opened in `main`, and its "Edit My Alerts..." item.
    static QAction* ChartsMyAlertsItem(TQuovaneMainForm& main) {
        TChartOpenRequest request;
        request.chart_no = 3;
        TChartChildWindow* chart = OpenChartWindow(*main.ScreenManager(), request);
        return chart ? chart->findChild<QAction*>("EditMyAlertsItem") : nullptr;
    }
    template <class T>
    static T* FindWindow(TQuovaneMainForm& main) {
        for (QMdiSubWindow* w : main.MdiArea()->subWindowList())
            if (auto* found = qobject_cast<T*>(w); found && !found->IsClosed()) return found;
        return nullptr;
    }
    LiveWindowsBroker broker_;

private:
    IIBConnection* previous_broker_ = nullptr;
};

TEST_F(LiveWindowsRoad, BothWindowsOpenFollowTheFeedAndComeBackWithTheWorkspace) {
    WriteMainIniInteger("Livedata", "DataFeed", kDataFeedIB);
    TQuovaneMainForm main;
    ASSERT_TRUE(ShowWithTheTestBroker(main));
    QApplication::processEvents();
    ASSERT_NE(ProgramQuoteList(), nullptr);

    // The main window's "Alert List" command opens the Alerts window.
    main.CommandAction(TCommandId::AlertGridAction)->trigger();
    TAlertGridForm* alerts = FindWindow<TAlertGridForm>(main);
    ASSERT_NE(alerts, nullptr);
    EXPECT_EQ(alerts->windowTitle(), "Alerts");

    // The Quotes window; ES added from its menu follows the broker's ticks.
    main.ScreenManager()->ToggleQuotesWindow();
    TQuoteListForm* quotes = FindWindow<TQuoteListForm>(main);
    ASSERT_NE(quotes, nullptr);
    WhenModalShown([](QWidget* w) {
        auto* prompt = qobject_cast<TGetSymbolForm*>(w);
        ASSERT_NE(prompt, nullptr);
        prompt->SymbolCombo->setEditText("es");
        prompt->OKButton->click();
    });
    quotes->AddSymbolAction->trigger();
    ASSERT_EQ(quotes->Grid()->item(0, 0)->text(), "ES");
    broker_.ticks.at("ES")(4, 46000.5, 4321.5);
    EXPECT_EQ(quotes->Grid()->item(0, 1)->text(), "4321.5");

    // Saved with the workspace, closed and opened again: both come back.
    SaveCloseAndReopen(*main.ScreenManager(), (base_ / "live.qvw").string());
    quotes = FindWindow<TQuoteListForm>(main);
    ASSERT_NE(quotes, nullptr);
    ASSERT_NE(FindWindow<TAlertGridForm>(main), nullptr);
    EXPECT_EQ(quotes->Grid()->item(0, 0)->text(), "ES");
    // The toggle closes an open window.
    main.ScreenManager()->ToggleAlertsWindow();
    QApplication::processEvents();
    EXPECT_EQ(FindWindow<TAlertGridForm>(main), nullptr);

    // The Tools menu's "Edit Symbol History" shows the history the prompt kept.
    bool edited = false;
    WhenModalShown([&](QWidget* w) {
        auto* editor = qobject_cast<TEditListBaseForm*>(w);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->windowTitle(), "Edit Symbol History");
        EXPECT_EQ(editor->ListBox->item(0)->text(), "ES");
        edited = true;
        editor->CancelButton->click();
    });
    main.CommandAction(TCommandId::EditSymbolHistoryAction)->trigger();
    EXPECT_TRUE(edited);

    // A chart window's "Edit My Alerts..." opens My Alerts.
    QAction* my_alerts = ChartsMyAlertsItem(main);
    ASSERT_NE(my_alerts, nullptr);
    bool shown = false;
    WhenModalShown([&](QWidget* w) {
        auto* form = qobject_cast<TMyAlertsForm*>(w);
        ASSERT_NE(form, nullptr);
        shown = true;
        form->CloseButton->click();
    });
    my_alerts->trigger();
    EXPECT_TRUE(shown);
    main.ScreenManager()->CloseWorkspace(false);
}

// The Alerts window shares out the width it has: maximized in a main window
// 1280 pixels wide, its text columns (Symbol, Comment, Description and
// Formula) stretch over it in equal parts, the trigger time keeps its own,
// and no caption is cut.
TEST_F(LiveWindowsRoad, AlertsWindowsTextColumnsShareItsWidth) {
    TQuovaneMainForm main;
    ASSERT_TRUE(ShowWithTheTestBroker(main));
    main.showNormal();
    main.resize(1280, 800);
    QApplication::processEvents();
    main.CommandAction(TCommandId::AlertGridAction)->trigger();
    TAlertGridForm* alerts = FindWindow<TAlertGridForm>(main);
    ASSERT_NE(alerts, nullptr);
    for (const bool maximized : {true, false}) {
        SCOPED_TRACE(maximized ? "maximized" : "restored");
        if (maximized) alerts->showMaximized();
        else alerts->showNormal();
        QApplication::processEvents();
        const QHeaderView* header = alerts->Tree()->header();
        const int room = alerts->Tree()->viewport()->width();
        if (maximized) {
            EXPECT_GT(room, 1000);
        }
        int total = 0;
        for (int c = 0; c < header->count(); ++c) total += header->sectionSize(c);
        EXPECT_NEAR(total, room, 4) << "the columns fill the window's width";
        const int share = (room - header->sectionSize(3)) / 4;
        for (const int c : {0, 1, 2, 4}) EXPECT_NEAR(header->sectionSize(c), share, 4) << "column " << c;
        EXPECT_EQ(clipped_texts::Find(alerts), std::vector<std::string>{});
        SaveShot(&main, maximized ? "alerts-window-maximized" : "alerts-window");
    }
    main.ScreenManager()->CloseWorkspace(false);
}

// Exit with a change of the quote list that quotes.qv refused: the user is
// told why and asked whether to leave without it. No keeps the program open
// with the Quotes window and its list; Yes ends it, the file as it was.
TEST_F(LiveWindowsRoad, ExitWithAQuoteListItsFileRefusedAsksWhetherToLeaveWithoutIt) {
    WriteMainIniInteger("Livedata", "DataFeed", kDataFeedIB);
    TScriptedPrompt prompt;
    TQuovaneMainForm main;
    ASSERT_TRUE(ShowWithTheTestBroker(main));
    QApplication::processEvents();
    main.ScreenManager()->ToggleQuotesWindow();
    TQuoteListForm* quotes = FindWindow<TQuoteListForm>(main);
    ASSERT_NE(quotes, nullptr);
    const auto add = [&](const char* symbol) {
        WhenModalShown([symbol](QWidget* w) {
            auto* symbol_prompt = qobject_cast<TGetSymbolForm*>(w);
            ASSERT_NE(symbol_prompt, nullptr);
            symbol_prompt->SymbolCombo->setEditText(symbol);
            symbol_prompt->OKButton->click();
        });
        quotes->AddSymbolAction->trigger();
    };
    add("ES");
    const std::filesystem::path path = ProgramQuoteList()->Path();
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    add("NQ");
    ASSERT_EQ(prompt.messages.size(), 1u);

    const auto saved = [&] {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string before = saved();

    prompt.Answer(kMrNo);
    main.close();
    EXPECT_TRUE(main.isVisible()) << "the program ended though the user chose to stay";
    ASSERT_EQ(FindWindow<TQuoteListForm>(main), quotes);
    EXPECT_EQ(ProgramQuoteList()->Count(), 2);
    ASSERT_EQ(prompt.questions.size(), 1u);
    const std::string& asked = prompt.questions[0].text;
    EXPECT_EQ(asked.rfind("Unable to save the quote list \"" + path.string() + "\": The file is read-only", 0), 0u)
        << asked;
    EXPECT_TRUE(asked.ends_with("Do you want to close without saving?")) << asked;

    prompt.Answer(kMrYes);
    main.close();
    EXPECT_FALSE(main.isVisible()) << "the user chose to leave";
    EXPECT_EQ(prompt.questions.size(), 2u);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(saved().find("\"NQ\""), std::string::npos);
}

// A formula of My Alerts whose clauses cannot be read (a price clause written
// "41,63" by an earlier build), opened for editing from a chart window's
// "Edit My Alerts...", shows its text and why; saved under another name it is
// stored as it was, and neither that Save nor a Cancel empties the entry.
TEST_F(LiveWindowsRoad, MyAlertsKeepsAFormulaItCannotReadOnSaveAndCancel) {
    const std::string unreadable = unreadable_condition::CommaPriceClauseText();
    {
        std::unique_ptr<TFormulaList> list = TFormulaList::Create(kMyAlertsFile);
        list->Add(TFormulaItem("Old", "", "Kept", unreadable, false, false, ""));
        list->SaveToFile();
    }
    TQuovaneMainForm main;
    ASSERT_TRUE(ShowWithTheTestBroker(main));
    QAction* my_alerts = ChartsMyAlertsItem(main);
    ASSERT_NE(my_alerts, nullptr);
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "Save" : "Cancel");
        bool shown = false;
        WhenModalShown([&](QWidget* w) {
            auto* form = qobject_cast<TMyAlertsForm*>(w);
            ASSERT_NE(form, nullptr);
            shown = true;
            const QList<QListWidgetItem*> kept = form->GroupsList->findItems("Kept", Qt::MatchExactly);
            ASSERT_EQ(kept.size(), 1);
            QTest::mouseClick(form->GroupsList->viewport(), Qt::LeftButton, {},
                              form->GroupsList->visualItemRect(kept.front()).center());
            const QList<QListWidgetItem*> old = form->AlertsList->findItems("Old", Qt::MatchExactly);
            ASSERT_EQ(old.size(), 1);
            QTest::mouseClick(form->AlertsList->viewport(), Qt::LeftButton, {},
                              form->AlertsList->visualItemRect(old.front()).center());
            QTest::mouseClick(form->EditButton, Qt::LeftButton);
            ASSERT_TRUE(form->EditPanel->isVisible());
            EXPECT_TRUE(unreadable_condition::TellsUnreadable(form, unreadable_condition::kCommaPriceShown,
                                                                unreadable_condition::kCommaPriceWhy));
            if (save) {
                form->NameEdit->selectAll();
                QTest::keyClicks(form->NameEdit, "Copy");
            }
            QTest::mouseClick(save ? form->SaveButton : form->CancelEditButton, Qt::LeftButton);
            EXPECT_FALSE(form->EditPanel->isVisible());
            QTest::mouseClick(form->CloseButton, Qt::LeftButton);
        });
        my_alerts->trigger();
        ASSERT_TRUE(shown);
        const std::unique_ptr<TFormulaList> stored = TFormulaList::Create(kMyAlertsFile);
        for (const char* name : {"Old", "Copy"}) {
            const int index = stored->IndexOfFormula("Kept", name);
            ASSERT_GE(index, 0) << name;
            EXPECT_EQ(stored->GetSyntaxFormula(index), unreadable) << name;
        }
    }
    main.ScreenManager()->CloseWorkspace(false);
}

}  // namespace live_windows_ui_test
