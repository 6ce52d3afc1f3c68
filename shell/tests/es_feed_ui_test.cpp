// The data-manager feed in the running program without the vendor's client
// library, as on any machine without the eSignal charting program: the
// start-up's connection question and a live chart asked for from the
// main window's live-data panel (through the program's own live-chart
// factory) both tell the user what is missing, no chart opens, and the
// program goes on working.
#include "chart/live_chart_factory.h"
#include "chart/ui/chart_child_window.h"
#include "core/global_options.h"
#include "core/ini_access.h"
#include "core/scripted_prompt.h"
#include "core/tests/recording_log.h"
#include "live/es_facade.h"
#include "live/live_data_services.h"
#include "live/live_feeds.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/live_panel.h"
#include "shell/ui/live_services.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace es_feed_ui_test {

class EsFeedUi : public TDemoChartFixture {
protected:
    void SetUp() override {
        TDemoChartFixture::SetUp();
        WriteIniInteger("QV.INI", "Livedata", "DataFeed", kDataFeedESignal);
        ReadGlobalOptions();
    }
    void TearDown() override {
        SetLiveChartFactory(nullptr);
        FreeESignal();
        SetESignalFeed(nullptr);
        LiveDataServices() = {};
        MainFormServices() = {};
        TDemoChartFixture::TearDown();
    }
    int Count(const std::string& text) const {
        return static_cast<int>(std::count(prompt_.messages.begin(), prompt_.messages.end(), text));
    }

    TScriptedPrompt prompt_;
    TRecordingLog log_;
};

TEST_F(EsFeedUi, WithoutTheVendorLibraryTheProgramGoesOn) {
    TQuovaneMainForm main;
    InstallLiveMainServices(main);
    // Start-up asks to connect the selected feed; the user says Yes.
    prompt_.Answer(kMrYes);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QTRY_VERIFY(main.DeferredStartDone());
    ASSERT_EQ(prompt_.questions.size(), 1u);
    EXPECT_EQ(prompt_.questions[0].text, "Connect to eSignal?");
    EXPECT_EQ(Count(kESignalNoLibraryMessage), 1);
    EXPECT_FALSE(ESignalFeed()->FeedExists());
    // The menu's caption says so.
    main.UpdateCommandStates();
    EXPECT_EQ(main.CommandAction(TCommandId::ConnectToeSignalAction)->text(), "eSignal Not connected");

    // A live chart from the panel: symbol, interval, the button.
    TLivePanel& panel = *main.LivePanel();
    panel.SymbolBox()->lineEdit()->clear();
    QTest::keyClicks(panel.SymbolBox()->lineEdit(), "es");
    panel.IntervalBox()->lineEdit()->clear();
    QTest::keyClicks(panel.IntervalBox()->lineEdit(), "5");
    panel.BarsBox()->setText("100");
    auto* button = main.findChild<QToolButton*>("NewLiveChartButton");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    prompt_.Answer(kMrYes);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(prompt_.questions.size(), 2u);
    EXPECT_EQ(prompt_.questions[1].text, "Connect to eSignal?");
    EXPECT_EQ(Count(kESignalNoLibraryMessage), 2);
    EXPECT_FALSE(main.ScreenManager()->HasWindows()) << "no chart window stays";
    EXPECT_EQ(ESignalObject(), nullptr);

    // The program goes on: the user says No the next time, nothing more is shown.
    prompt_.Answer(kMrNo);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(Count(kESignalNoLibraryMessage), 2);
    EXPECT_TRUE(main.isVisible());
    main.CommandAction(TCommandId::ConnectToeSignalAction)->trigger();   // connects without asking
    EXPECT_EQ(Count(kESignalNoLibraryMessage), 3);
    EXPECT_EQ(prompt_.questions.size(), 3u);
    main.ScreenManager()->CloseWorkspace(false);
}

}  // namespace es_feed_ui_test
