// The main window's live-data panel and its links to outside programs on the
// offscreen platform, driven as a user drives them: typing into the boxes,
// the new-live-chart button, the symbol box's popup, the alert button's
// flash, the portfolio manager's menu items, and the bridge's bars arriving
// from another process.
#include "core/chart.h"
#include "chart/live_chart_factory.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "core/global_options.h"
#include "core/ini_access.h"
#include "core/repeat_timer.h"
#include "core/scripted_prompt.h"
#include "core/tests/recording_log.h"
#include "platform/tests/test_wait.h"
#include "core/ui/tests/qt_test_support.h"
#include "core/ui/ini_controls.h"
#include "live/alert_host.h"
#include "live/alerts.h"
#include "live/ui/alert_service.h"
#include "live/live_data_services.h"
#include "live/live_feeds.h"
#include "platform/local_channel.h"
#include "platform/process_launch.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/live_bar_services.h"
#include "shell/ui/live_panel.h"
#include "shell/ui/main_form.h"
#include "shell/ui/outside_links_ui.h"
#include "shell/ui/screen_manager.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <sys/mman.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace live_panel_ui_test {

// The screen manager's side of the panel, recorded.
struct TRecordingRoads : ILivePanelRoads {
    // The symbol and interval are copies of the panel's text at the moment of the request, so what
    // a test types afterwards does not change an entry already recorded.
    struct Request { int feed; bool by_days; int count; std::string symbol, interval; };
    // Must be set before the first request, because OpenLiveChartFromEntry reads both boxes
    // through it.
    TLivePanel* panel = nullptr;
    std::vector<Request> requests;
    // Addresses only. The tests compare them with the contract they handed out and never read
    // through them.
    std::vector<const TBrokerContract*> contracts;
    int quote_toggles = 0;
    void OpenLiveChartFromEntry(int feed, bool by_days, int count) override {
        requests.push_back({feed, by_days, count, panel->GetSymbolText(), panel->GetIntervalText()});
    }
    void OpenIBChart(const TBrokerContract& contract) override { contracts.push_back(&contract); }
    void ToggleQuotesWindow() override { ++quote_toggles; }
};

// A timer that never fires by itself. Start and Stop only keep count, and the test plays the clock
// by calling FlashTick, using `running` to see whether the panel asked for another tick.
struct TScriptedFlashTimer : TRepeatTimer {
    int starts = 0, stops = 0;
    bool running = false;
    void Start(int) override {
        ++starts;
        running = true;
    }
    void Stop() override {
        ++stops;
        running = false;
    }
};

// Each test opens one main window on a chosen feed, works its widgets, and reads the outcome from
// the recorded requests, the INI files or the widgets themselves. The service tables are shared by
// the whole program, so a test may fill them freely but they are emptied at the end.
class LivePanelUi : public TDemoChartFixture {
protected:
    void SetUp() override {
        TDemoChartFixture::SetUp();
        // The options are shared by the whole program, so they are read again once the base
        // fixture is set up and not carried over from the test before.
        ReadGlobalOptions();
    }
    void TearDown() override {
        // Callbacks put in by a test capture its local variables by reference. Those are gone by
        // now, so the tables are emptied before the window is destroyed, when closing code might
        // still call them.
        LiveDataServices() = {};
        MainFormServices() = {};
        main_.reset();
        TDemoChartFixture::TearDown();
    }
    // The main window with the feed selected in QV.INI, its panel's requests recorded.
    TLivePanel& Open(int feed) {
        // Written before the window is built, so that the panel comes up already laid out for this
        // feed.
        WriteIniInteger("QV.INI", "Livedata", "DataFeed", feed);
        main_ = std::make_unique<TQuovaneMainForm>();
        main_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        TLivePanel& panel = *main_->LivePanel();
        // Set before the roads are handed over, since a request arriving through them reads the
        // panel at once.
        roads_.panel = &panel;
        panel.SetRoads(&roads_);
        return panel;
    }
    // The feed selected in QV.INI and the panel laid out for it, as the idle update would.
    static void Select(TLivePanel& panel, TLiveFeed feed) {
        WriteIniInteger("QV.INI", "Livedata", "DataFeed", static_cast<int>(feed));
        panel.RefreshFeed();
    }
    QToolButton* Button(const char* name) const { return main_->findChild<QToolButton*>(name); }
    static void Type(QComboBox* box, const QString& text) {
        // The old text is cleared directly but the new text is sent key by key, because the boxes'
        // rules apply to typed characters.
        box->lineEdit()->clear();
        QTest::keyClicks(box->lineEdit(), text);
    }
    // As Type, with the keys sent to the box as the focus widget.
    static void TypeFocused(QComboBox* box, const QString& text) {
        box->setFocus(Qt::MouseFocusReason);
        // A failed ASSERT here leaves only this helper. The calling test goes on, and its own
        // checks then fail on the text that was not typed.
        ASSERT_TRUE(WaitFor([box] { return box->hasFocus(); }));
        box->lineEdit()->clear();
        QTest::keyClicks(QApplication::focusWidget(), text);
    }

    std::unique_ptr<TQuovaneMainForm> main_;
    TRecordingRoads roads_;
};

}  // namespace live_panel_ui_test

using live_panel_ui_test::LivePanelUi;
using live_panel_ui_test::TScriptedFlashTimer;
using I = TCommandId;

TEST_F(LivePanelUi, BoxRules) {
    TLivePanel& panel = Open(kDataFeedESignal);
    struct Row { QComboBox* box; const char* typed; const char* shown; };
    // The rows run in order on the same two boxes, and later steps use what they leave: "ES-1" and
    // "15". Symbols are put in capitals. The interval box drops each character that is not a
    // digit, so "d" leaves nothing and "1x5 " leaves "15".
    const Row rows[] = {{panel.SymbolBox(), "es", "ES"},
                        {panel.SymbolBox(), "Es-1", "ES-1"},
                        {panel.IntervalBox(), "d", ""},
                        {panel.IntervalBox(), "15", "15"},
                        {panel.IntervalBox(), "1x5 ", "15"}};
    for (const Row& row : rows) {
        Type(row.box, row.typed);
        EXPECT_EQ(row.box->currentText().toStdString(), row.shown) << row.typed;
    }
    // Backspace still works in the interval box.
    QTest::keyClick(panel.IntervalBox()->lineEdit(), Qt::Key_Backspace);
    // The last row left "15", and Backspace takes the 5. The "1" that remains is the interval
    // expected in the request below.
    EXPECT_EQ(panel.IntervalBox()->currentText(), "1");
    // Enter in the symbol box and in the bar box requests the chart.
    panel.BarsBox()->setText("30");
    QTest::keyClick(panel.SymbolBox()->lineEdit(), Qt::Key_Return);
    // Qt reports the main Return key and the keypad's Enter as different keys. One is sent to each
    // box, and two requests in all show that both are understood.
    QTest::keyClick(panel.BarsBox(), Qt::Key_Enter);
    ASSERT_EQ(roads_.requests.size(), 2u);
    EXPECT_EQ(roads_.requests[0].symbol, "ES-1");
    EXPECT_EQ(roads_.requests[0].interval, "1");
    // The same keys into the widget that has the focus: an editable box keeps
    // the focus itself and hands the keys to its line edit.
    main_->activateWindow();
    // A widget can have the keyboard focus only in the active window, so the focus waits below
    // would run out without this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    // "d30" loses its letter and keeps "30", while "Daily" loses every character: an interval in
    // words cannot be typed even with the focus on the box.
    const Row focused[] = {{panel.SymbolBox(), "nq", "NQ"}, {panel.IntervalBox(), "d30", "30"},
                           {panel.IntervalBox(), "Daily", ""}};
    for (const Row& row : focused) {
        row.box->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(WaitFor([&] { return row.box->hasFocus(); })) << row.typed;
        row.box->lineEdit()->clear();
        QTest::keyClicks(QApplication::focusWidget(), row.typed);
        EXPECT_EQ(row.box->currentText().toStdString(), row.shown) << row.typed;
    }
    // The "Daily" row left the interval box empty, so an interval is typed again for the request
    // that follows.
    TypeFocused(panel.IntervalBox(), "15");
    panel.SymbolBox()->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(WaitFor([&] { return panel.SymbolBox()->hasFocus(); }));
    // The bar box still holds the "30" set earlier. With an empty one the request would be
    // disabled, as RequestsPerFeed shows.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(roads_.requests.size(), 3u);
    EXPECT_EQ(roads_.requests[2].symbol, "NQ");
    EXPECT_EQ(roads_.requests[2].interval, "15");
}

TEST_F(LivePanelUi, LayoutPerFeed) {
    TLivePanel& panel = Open(7);  // an unknown feed reads as none
    EXPECT_EQ(panel.Feed(), TLiveFeed::kNone);
    struct Row {
        TLiveFeed feed;
        // `status` stands for four things that appear together: the status button, the
        // all-sessions box, its label and the menu item for the Quote.com symbol list.
        // `symbol_and_interval` likewise covers both of those boxes.
        bool panel_shown, status, bars_box, days_box, bars_label, symbol_and_interval;
        int symbol_width;
        const char* bars_hint;
    };
    // isHidden() tells whether a widget itself was hidden, not whether its parent was. That is why
    // the first row can expect a bar box and label that are not hidden inside a panel that is.
    const Row rows[] = {
        {TLiveFeed::kNone, false, false, true, false, true, true, 91, "Number of Bars"},
        {TLiveFeed::kQuoteCom, true, true, true, false, true, true, 91, "Number of Bars"},
        {TLiveFeed::kESignal, true, false, true, true, false, true, 105, "Number of Bars or Days"},
        {TLiveFeed::kInteractiveBrokers, true, false, false, false, false, false, 91, "Number of Bars"},
    };
    QWidget* live = main_->CommandWidget(I::LiveDataPanel);
    // One panel goes through all the rows, so each row also checks that the settings of the one
    // before are undone: the symbol box widens to 105 for eSignal and must be back at 91 for the
    // broker.
    for (const Row& r : rows) {
        Select(panel, r.feed);
        const int feed = static_cast<int>(r.feed);
        EXPECT_EQ(!live->isHidden(), r.panel_shown) << feed;
        EXPECT_EQ(!Button("QuoteGridMenuButton")->isHidden(), r.panel_shown) << feed;
        EXPECT_EQ(main_->CommandAction(I::DefaultTemplateItem)->isVisible(), r.panel_shown) << feed;
        EXPECT_EQ(!Button("statusButton")->isHidden(), r.status) << feed;
        EXPECT_EQ(!panel.AllSessionsBox()->isHidden(), r.status) << feed;
        EXPECT_EQ(!main_->findChild<QLabel*>("AllSessionsLabel")->isHidden(), r.status) << feed;
        EXPECT_EQ(main_->CommandAction(I::GroupofWorkspacesfromQuoteComSymbolListItem)->isVisible(), r.status) << feed;
        EXPECT_EQ(!panel.BarsBox()->isHidden(), r.bars_box) << feed;
        EXPECT_EQ(!panel.DaysOrBarsBox()->isHidden(), r.days_box) << feed;
        EXPECT_EQ(!main_->findChild<QLabel*>("BarsLabel")->isHidden(), r.bars_label) << feed;
        EXPECT_EQ(!panel.SymbolBox()->isHidden(), r.symbol_and_interval) << feed;
        EXPECT_EQ(!panel.IntervalBox()->isHidden(), r.symbol_and_interval) << feed;
        EXPECT_EQ(panel.SymbolBox()->width(), r.symbol_width) << feed;
        EXPECT_EQ(panel.BarsBox()->toolTip().toStdString(), r.bars_hint) << feed;
    }
    // The feed's submenu follows the selection at the next idle update.
    WriteIniInteger("QV.INI", "Livedata", "DataFeed", kDataFeedESignal);
    // RefreshFeed is deliberately not called here. The idle handler has to notice the changed INI
    // entry by itself.
    main_->HandleAppIdle();
    EXPECT_EQ(panel.Feed(), TLiveFeed::kESignal);
    EXPECT_TRUE(main_->CommandAction(I::ESignalSettingsMenu)->isVisible());
    EXPECT_FALSE(main_->CommandAction(I::QuoteComSettingsMenu)->isVisible());
}

// One window is taken through three feeds, and the list of requests grows throughout. Each size
// check therefore also proves that the steps since the last one added no request of their own.
TEST_F(LivePanelUi, RequestsPerFeed) {
    TLivePanel& panel = Open(kDataFeedESignal);
    QAction* action = main_->CommandAction(I::NewLiveChartAction);
    QToolButton* go = Button("NewLiveChartButton");
    // eSignal by days: the day choice and the bar box's number; the choice is stored.
    Type(panel.SymbolBox(), "es");
    Type(panel.IntervalBox(), "5");
    // Entry 1 asks for days and entry 0 for bars, as the by_days values of the two eSignal
    // requests show.
    panel.DaysOrBarsBox()->setCurrentIndex(1);
    panel.BarsBox()->setText("20");
    QTest::mouseClick(go, Qt::LeftButton);
    ASSERT_EQ(roads_.requests.size(), 1u);
    EXPECT_EQ(roads_.requests[0].feed, 2);
    EXPECT_TRUE(roads_.requests[0].by_days);
    EXPECT_EQ(roads_.requests[0].count, 20);
    EXPECT_EQ(roads_.requests[0].symbol, "ES");
    // The default given is the opposite of the expected value, so a missing entry cannot pass for
    // a stored one. The check for false further down passes true for the same reason.
    EXPECT_TRUE(ReadMainIniBool("options", "RequestByDays", false));
    EXPECT_EQ(ReadMainIniInteger("Livedata", "BarCount", 0), 20);
    EXPECT_EQ(GlobalOptions().BarCount, 20);
    EXPECT_EQ(ReadIniString("QV.INI", "intervals", "last", ""), "5");
    // A bar box that is no count of bars is refused naming the box: nothing
    // is asked for and the stored count and choice stay.
    {
        TScriptedPrompt prompt;
        // The choice is switched to bars before the refused entries. The stored value must still
        // say days after each of them, which shows that a refusal stores neither of the two
        // settings.
        panel.DaysOrBarsBox()->setCurrentIndex(0);
        // Not a number, below one twice, a number with a comma, and one beyond the 2147483647 that
        // a 32-bit int can hold.
        for (const char* typed : {"abc", "-3", "0", "1,5", "99999999999"}) {
            panel.BarsBox()->setText(typed);
            action->trigger();
            ASSERT_EQ(roads_.requests.size(), 1u) << typed;
            ASSERT_FALSE(prompt.messages.empty()) << typed;
            // The message calls the box by its tool tip, which for eSignal is "Number of Bars or
            // Days".
            EXPECT_NE(prompt.messages.back().find("\"Number of Bars or Days\""), std::string::npos)
                << prompt.messages.back();
            // The refused text stays in the box, so the user can correct it.
            EXPECT_EQ(panel.BarsBox()->text(), typed);
            EXPECT_EQ(ReadMainIniInteger("Livedata", "BarCount", 0), 20) << typed;
            EXPECT_EQ(GlobalOptions().BarCount, 20) << typed;
            EXPECT_TRUE(ReadMainIniBool("options", "RequestByDays", false)) << typed;
        }
        // Five entries and five messages: each refusal is told once.
        EXPECT_EQ(prompt.messages.size(), 5u);
    }
    panel.BarsBox()->setText("7");
    action->trigger();
    ASSERT_EQ(roads_.requests.size(), 2u);
    // The choice still stands at bars from the loop above. With a valid count it is now accepted,
    // and both settings are stored.
    EXPECT_FALSE(roads_.requests[1].by_days);
    EXPECT_EQ(roads_.requests[1].count, 7);
    EXPECT_EQ(ReadMainIniInteger("Livedata", "BarCount", 0), 7);
    EXPECT_FALSE(ReadMainIniBool("options", "RequestByDays", true));
    // An empty bar box disables the action.
    panel.BarsBox()->clear();
    EXPECT_FALSE(action->isEnabled());
    EXPECT_FALSE(go->isEnabled());
    QTest::keyClick(panel.SymbolBox()->lineEdit(), Qt::Key_Return);
    // Return in the symbol box obeys the disabled state as well, so the keyboard is no way round
    // an empty bar box.
    EXPECT_EQ(roads_.requests.size(), 2u);
    // The quote collector: kind 1 without a count.
    Select(panel, TLiveFeed::kQuoteCom);
    panel.BarsBox()->setText("40");
    EXPECT_TRUE(action->isEnabled());
    action->trigger();
    ASSERT_EQ(roads_.requests.size(), 3u);
    EXPECT_EQ(roads_.requests[2].feed, 1);
    // The collector is asked without a count, yet the 40 in the box is still stored as the new bar
    // count.
    EXPECT_EQ(roads_.requests[2].count, 0);
    EXPECT_EQ(ReadMainIniInteger("Livedata", "BarCount", 0), 40);
    // The broker: always enabled, through the contract dialog; Cancel opens nothing.
    Select(panel, TLiveFeed::kInteractiveBrokers);
    panel.BarsBox()->clear();
    EXPECT_TRUE(action->isEnabled());
    int dialogs = 0;
    auto owner = std::make_shared<int>(0);
    // This shares ownership of the int but carries its address as a contract pointer. The test
    // needs only a unique address that is not null to compare, so no real contract is built.
    const auto contract = std::shared_ptr<TBrokerContract>(owner, reinterpret_cast<TBrokerContract*>(owner.get()));
    // The first call answers with the contract, as OK would, and the second with null, as Cancel
    // would.
    LiveDataServices().edit_ib_contract = [&]() -> std::shared_ptr<TBrokerContract> {
        return ++dialogs == 1 ? contract : nullptr;
    };
    QTest::mouseClick(go, Qt::LeftButton);
    action->trigger();
    EXPECT_EQ(dialogs, 2);
    // Two dialogs but one contract: the null answer was not passed on.
    ASSERT_EQ(roads_.contracts.size(), 1u);
    EXPECT_EQ(roads_.contracts[0], contract.get());
    // The broker's charts go through OpenIBChart, so the list of entry requests has not grown.
    EXPECT_EQ(roads_.requests.size(), 3u);
    // The quote-list button.
    QTest::mouseClick(Button("QuoteGridMenuButton"), Qt::LeftButton);
    EXPECT_EQ(roads_.quote_toggles, 1);
}

TEST_F(LivePanelUi, WithoutALiveChartFactoryNothingOpens) {
    // Another test of this program may have installed the live charts.
    struct TNoFactory {
        // The member is initialized before the constructor's body runs, so it holds the factory
        // that was installed and not the null set next. The destructor puts it back even if an
        // ASSERT ends the test early.
        TLiveChartFactory* previous = LiveChartFactory();
        TNoFactory() { SetLiveChartFactory(nullptr); }
        ~TNoFactory() { SetLiveChartFactory(previous); }
    } no_factory;
    TLivePanel& panel = Open(kDataFeedESignal);
    panel.SetRoads(nullptr);  // the screen manager's own roads
    Type(panel.SymbolBox(), "es");
    Type(panel.IntervalBox(), "15");
    panel.BarsBox()->setText("100");
    TRecordingLog log;
    main_->CommandAction(I::NewLiveChartAction)->trigger();
    // Work queued by the command runs now. Otherwise a window that opens late would be missed by
    // the check below.
    QApplication::processEvents();
    EXPECT_FALSE(main_->ScreenManager()->HasWindows());
    bool told = false;
    // Other lines may be logged too, so the message is looked for among them all. It names the
    // feed by number and the symbol in the capitals the box gave it.
    for (const auto& [level, text] : log.lines)
        told = told || text == "Live charts of data feed 2 are not available: ES was not opened";
    EXPECT_TRUE(told);
    EXPECT_TRUE(ReadIniList("Symbols").items.empty()) << "a chart that did not open is not remembered";
}

TEST_F(LivePanelUi, SortingStoresTheFlagAndRereadsTheBox) {
    // Both lists are stored before the window is opened, since the panel fills its boxes from them
    // as it is built. The false leaves the symbols in the order given, with ZB first.
    WriteIniList("Symbols", {"ZB", "ES", "AA"}, false);
    WriteIniList("Intervals", {"Daily", "3", "15"}, false);
    TLivePanel& panel = Open(kDataFeedESignal);
    QComboBox* box = panel.SymbolBox();
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), "ZB");
    // The stored intervals joined the list, cleaned and in interval order.
    QStringList intervals;
    for (int i = 0; i < panel.IntervalBox()->count(); ++i) intervals << panel.IntervalBox()->itemText(i);
    // Of the stored three, "3", "15" and "Daily" each appear once among the standard intervals.
    // The order is by length of time and not by text, which would put "10" before "3".
    EXPECT_EQ(intervals.join(","), "1,3,5,10,15,30,60,Daily,Weekly,Monthly");
    // "Sorted" of the symbol box's popup.
    QAction* sorted = main_->CommandAction(I::SortSymbolsAction);
    ASSERT_TRUE(box->lineEdit()->actions().contains(sorted));
    sorted->trigger();
    EXPECT_TRUE(ReadIniList("Symbols").sorted);
    EXPECT_EQ(box->itemText(0), "AA");
    EXPECT_EQ(box->itemText(2), "ZB");
    EXPECT_TRUE(sorted->isChecked());
    // The history edited elsewhere is read again.
    bool edited = false;
    // Takes the place of the history editor. It stores the list with the sorted flag off, which is
    // what clears the check mark below.
    LiveDataServices().edit_symbol_history = [&] {
        edited = true;
        WriteIniList("Symbols", {"NQ"}, false);
    };
    main_->CommandAction(I::EditSymbolHistoryAction)->trigger();
    EXPECT_TRUE(edited);
    // The box shows the single new symbol at once, so the panel reads the list again when the
    // editor returns.
    EXPECT_EQ(box->count(), 1);
    main_->UpdateCommandStates();
    EXPECT_FALSE(sorted->isChecked());
    // "CL" is not in the stored list: the screen manager can set the box to a symbol the history
    // does not hold.
    main_->ScreenManager()->SetSymbolEntry("CL");
    EXPECT_EQ(panel.GetSymbolText(), "CL");
}

TEST_F(LivePanelUi, FlashEndsRedAndTurnsBlackWhenTheAlertListOpens) {
    TLivePanel& panel = Open(kDataFeedESignal);
    TScriptedFlashTimer timer;
    panel.SetFlashTimer(&timer);
    QToolButton* button = Button("AlistListButton");
    ASSERT_EQ(button->text(), "A");
    // As a fired alert that does not pop up asks for it.
    TAlertHost host;
    // Fills in the callbacks an alert uses to reach the program, so the flash is started by way of
    // the screen manager and not by a direct call to the panel.
    FillLiveBarAlertHost(host, *main_->ScreenManager());
    host.flash_alert_button();
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(Qt::red));
    EXPECT_EQ(timer.starts, 1);
    std::string shown;
    int ticks = 0;
    // Each pass clears `running` first, so the loop goes on only if FlashTick started the timer
    // again. The limit of 1000 ends the loop should the flash never finish.
    while (timer.running && ticks < 1000) {
        timer.running = false;
        panel.FlashTick();
        if (ticks < 4) shown += button->text().toStdString() + " ";
        ++ticks;
    }
    EXPECT_EQ(shown, "A A! A A! ");
    // Odd ticks show "A" and even ones "A!". Tick 200 would be an "A!", so the plain "A" checked
    // below shows that the end of the flash resets the text.
    EXPECT_EQ(ticks, 200);
    EXPECT_FALSE(panel.Flashing());
    EXPECT_EQ(button->text(), "A");
    // Red outlasts the flash, as a sign that an alert fired which the user has not yet looked at.
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(Qt::red));
    // A second alert flashes again; opening the alert list ends it at once.
    host.flash_alert_button();
    // One tick puts the flash under way, so the click has something to interrupt.
    panel.FlashTick();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(panel.Flashing());
    EXPECT_EQ(button->text(), "A");
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(Qt::black));
}

TEST_F(LivePanelUi, AlertButtonAsksWhileAnAlertHasNoDataRequest) {
    Open(kDataFeedESignal);
    StartAlertService(TAlertHost{}, false);
    QToolButton* button = Button("AlistListButton");
    // The state to compare with: with the service running and no alert waiting for data, the idle
    // update leaves the caption alone.
    main_->HandleAppIdle();
    EXPECT_EQ(button->text(), "A");
    // A live alert while no feed is connected cannot request its data.
    TAlertRequest request;
    request.kind = kAlertLastBar;
    request.symbol = "ES";
    request.interval = "D";
    request.formula = request.user_formula = "CL > 100";
    request.quiet = true;
    TAlert* alert = ProgramAlertList()->AddAlert(request);
    ASSERT_TRUE(alert);
    alert->Live = true;
    alert->RequestData();
    // The caption is worked out in the idle update, so it changes here and not when the data
    // request fails.
    main_->HandleAppIdle();
    EXPECT_EQ(button->text(), "A?");
    EXPECT_EQ(main_->CommandAction(I::AlertGridAction)->text(), "A?");
    // The fixture's TearDown does not stop the alert service, so the test does so itself while the
    // window still exists.
    StopAlertService();
    MainFormServices() = {};
}

TEST_F(LivePanelUi, FeedConnectionAndToolsItems) {
    Open(kDataFeedIB);
    // Puts in the confirm_feed_connection used below. The test's own callbacks are set after it,
    // so they are the ones that get called.
    InstallLiveBarServices(*main_);
    std::vector<std::string> calls;
    TLiveDataServices& s = LiveDataServices();
    s.confirm_ib_connection = [&] { calls.push_back("ib"); return true; };
    s.confirm_esignal_connection = [&] { calls.push_back("esignal"); return false; };
    s.show_esignal_settings = [&] { calls.push_back("settings"); return true; };
    s.edit_symbol_settings = [&] { calls.push_back("symbols"); };
    s.show_symbol_data = [&](const std::string& symbol) { calls.push_back("data " + symbol); };
    s.quote_com_settings = [&] { calls.push_back("quote.com"); };
    EXPECT_TRUE(MainFormServices().confirm_feed_connection());
    // Only the INI entry changes and the panel is not refreshed: the confirmation looks up the
    // selected feed each time it is called.
    WriteIniInteger("QV.INI", "Livedata", "DataFeed", kDataFeedESignal);
    EXPECT_FALSE(MainFormServices().confirm_feed_connection());
    WriteIniInteger("QV.INI", "Livedata", "DataFeed", 0);
    // With no feed selected the answer is no and neither feed's callback is asked, so the recorded
    // calls hold just one "ib" and one "esignal".
    EXPECT_FALSE(MainFormServices().confirm_feed_connection());
    // (Symbol Details stays disabled: the feed's symbol-information service is never made.)
    for (I id : {I::GetESignalSettingsAction, I::SymbolDefaultsAction, I::QuoteComSettingsItem})
        main_->CommandAction(id)->trigger();
    EXPECT_EQ(calls, (std::vector<std::string>{"ib", "esignal", "settings", "symbols", "quote.com"}));
}

// ---- the portfolio manager ----

TEST_F(LivePanelUi, PortfolioManagerItemsStartItsRoles) {
    Open(0);
    // The process number in the channel name keeps two runs of the tests on one machine from
    // receiving each other's messages.
    auto* links = new TOutsideLinks(*main_, nullptr, "QV_BAR_UPDATE_items_" + std::to_string(::getpid()));
    std::vector<std::vector<std::string>> started;
    int error = 0;
    // Records the arguments in place of starting a program. It captures `error` by reference, so
    // setting that variable later decides how the next launch ends.
    links->SetLauncher([&](const std::filesystem::path& program, const std::vector<std::string>& args) {
        EXPECT_EQ(program.filename(), "Folimar5");
        started.push_back(args);
        platform::TLaunchResult r;
        if (error) r.error = error;
        else r.pid = 99;
        return r;
    });
    TScriptedPrompt prompt;
    for (I id : {I::mnuGoToPortfolioManager, I::QVSetupScannerItem, I::QVAlertScannerItem})
        main_->CommandAction(id)->trigger();
    const std::string channel = MainProgramChannelName();
    // The manager gets just the channel name to talk back on. The scanners are the same program
    // with a role word added.
    EXPECT_EQ(started, (std::vector<std::vector<std::string>>{{channel}, {channel, "SCAN"}, {channel, "ALERTSCAN"}}));
    EXPECT_TRUE(prompt.messages.empty());
    error = ENOENT;
    main_->CommandAction(I::QVSetupScannerItem)->trigger();
    // The reason is told in words and names the program that was looked for.
    ASSERT_EQ(prompt.messages.size(), 1u);
    // rfind with position 0 matches only at the start of the text, so the message must begin with
    // these words and may go on after them.
    EXPECT_EQ(prompt.messages[0].rfind("Error loading  Setup Scanner. File not found", 0), 0u) << prompt.messages[0];
    EXPECT_NE(prompt.messages[0].find("Folimar5"), std::string::npos) << prompt.messages[0];
    // The chart window's own item starts the manager.
    error = 0;
    ChartWindowServices().PortfolioManager();
    // The failed launch was recorded as well, so the last entry is checked and not the number of
    // them. It carries no role word.
    EXPECT_EQ(started.back(), std::vector<std::string>{channel});
}

TEST_F(LivePanelUi, PortfolioManagerStartsForReal) {
    Open(0);
    // A small program of the test tree in the program's folder writes its arguments to a file.
    const fs::path program = fs::path(GetExeFolder()) / "Folimar5";
    // The copy has to stand in the program's folder under this very name, because that is where
    // the links look for the manager.
    fs::copy_file(QV_TEST_FOLIMAR5, program);
    const fs::path out = base_ / "folimar5-args.txt";
    ::setenv("QV_FOLIMAR5_PROBE_OUT", out.c_str(), 1);
    // No launcher is set this time, so the menu item starts a real process, which inherits the
    // environment variable set above.
    auto* links = new TOutsideLinks(*main_, nullptr, "QV_BAR_UPDATE_real_" + std::to_string(::getpid()));
    (void)links;
    TScriptedPrompt prompt;
    main_->CommandAction(I::QVAlertScannerItem)->trigger();
    std::string args;
    // The file is read again on each try. Until it exists the text is simply empty, and waiting
    // for the line's end avoids comparing a half-written line.
    WaitUntil([&] {
        std::ifstream in(out);
        args.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return args.find('\n') != std::string::npos;
    });
    ::unsetenv("QV_FOLIMAR5_PROBE_OUT");
    EXPECT_EQ(args, MainProgramChannelName() + " ALERTSCAN\n");
    EXPECT_TRUE(prompt.messages.empty());
}

// ---- the bridge with a real library and another process ----

TEST_F(LivePanelUi, BridgeBarFromAnotherProcessReachesTheChart) {
    TLivePanel& panel = Open(0);
    (void)panel;
    TChartOpenRequest request;
    request.chart_no = 3;  // Beta, daily
    TChartChildWindow* window = OpenChartWindow(*main_->ScreenManager(), request);
    ASSERT_TRUE(window);
    main_->ScreenManager()->AddWindowTab(window);
    TChart* chart = window->ChartBox()->GetChart();
    ASSERT_TRUE(chart);
    const int bars = chart->LastBarIndex();
    // Three days past the chart's last bar, so the incoming bar is a new one to append and not an
    // update of the last.
    const civil::Ymd last = civil::YmdFromSerial(chart->GetLastBar().Date + 3);
    // The date as a number with the years counted from 1900: 15 March 2024 gives 124 * 10000 + 3 *
    // 100 + 15 = 1240315.
    const int date = (last.year - 1900) * 10000 + last.month * 100 + last.day;

    // The library in the program's folder, its table in shared memory named for this test.
    fs::copy_file(QV_TEST_RELAYBOX, fs::path(GetExeFolder()) / "libRelaybox.so");
    // Named for this process, so that test runs side by side do not share a table. The name goes
    // into the environment before the links are made, and the writer gets it as an argument.
    const std::string shm = "/qv_relaybox_test_" + std::to_string(::getpid());
    ::setenv("QV_RELAYBOX_SHM", shm.c_str(), 1);
    const std::string channel = "QV_BAR_UPDATE_bridge_" + std::to_string(::getpid());
    auto* links = new TOutsideLinks(*main_, nullptr, channel);
    // The channel must be listening before the writer starts, or its message would find no
    // receiver.
    ASSERT_TRUE(links->ChannelOpen());

    // The other process takes QV_TS, fills slot 12 with a completed bar for "beta" and tells the channel.
    const platform::TLaunchResult writer = platform::LaunchProgram(
        QV_TEST_RELAYBOX_WRITER, {shm, "QV_TS", channel, "12", "2", "beta", std::to_string(date), "1600"});
    ASSERT_TRUE(writer.Ok()) << writer.error;
    // Exit code 0 means the writer has finished its part. The bar still has to come in through
    // this process's event loop, hence the wait that follows.
    EXPECT_EQ(platform::WaitForProgram(writer.pid), 0);
    WaitFor([&] { return chart->LastBarIndex() != bars; });
    ::unsetenv("QV_RELAYBOX_SHM");
    ::shm_unlink(shm.c_str());
    // The wait's own result is not checked. This line tells a bar that never came from one that
    // was appended.
    ASSERT_EQ(chart->LastBarIndex(), bars + 1);
    // Both prices are multiples of a quarter and so exact in a float; they are set by the writer
    // and not passed to it here.
    EXPECT_FLOAT_EQ(chart->GetLastBar().Open, 55.25f);
    EXPECT_FLOAT_EQ(chart->GetLastBar().Close, 56.5f);
    // Garbage on the channel is logged and ignored.
    TRecordingLog log;
    // Two messages that are no bar updates: a single character and nine zero bytes. The length is
    // given for the second, as a literal would end at its first zero.
    for (const std::string& m : {std::string("x"), std::string(9, '\0')}) platform::SendToLocalChannel(channel, m);
    auto ignored = [&log] {
        int n = 0;
        for (const auto& [level, text] : log.lines) n += text.find("Bar update message") == 0;
        return n;
    };
    // Waits for at least two lines, and the next check then asks for exactly two, so a message
    // logged twice would show.
    WaitFor([&] { return ignored() >= 2; });
    EXPECT_EQ(ignored(), 2);
    EXPECT_EQ(chart->LastBarIndex(), bars + 1);
    main_->ScreenManager()->CloseWorkspace(false);
}
