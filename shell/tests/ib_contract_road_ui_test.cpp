// The broker's road from the main window's live-data panel, offscreen: the
// "New live chart" command of the broker's feed opens "IB Contract", and
// with no workstation listening at the address of QV.INI [IB] the feed says
// so while the program keeps running.
#include "core/ini_access.h"
#include "core/scripted_prompt.h"
#include "core/tests/recording_log.h"
#include "core/ui/tests/qt_test_support.h"
#include "live/ib_connection.h"
#include "live/live_data_services.h"
#include "live/live_feeds.h"
#include "live/tws_script_server.h"
#include "live/ui/ib_contract_form.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/tests/ib_contract_steps.h"
#include "shell/ui/live_bar_services.h"
#include "shell/ui/live_panel.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ib_contract_road_ui_test {

using I = TCommandId;

class IBContractRoadUi : public TDemoChartFixture {
protected:
    void SetUp() override {
        TDemoChartFixture::SetUp();
        FreeIBConnection();
        SetTwsClientMaker(nullptr);   // the shipped client: the workstation's socket interface
        port_ = ClosedTcpPort();
        WriteIniInteger("QV.INI", "IB", "Port", port_);
        WriteIniInteger("QV.INI", "Livedata", "DataFeed", kDataFeedIB);
        main_ = std::make_unique<TQuovaneMainForm>();
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        InstallLiveBarServices(*main_);
        InstallInteractiveBrokers();
        main_->HandleAppIdle();
    }
    void TearDown() override {
        LiveDataServices() = {};
        MainFormServices() = {};
        SetIBConnection(nullptr);
        FreeIBConnection();
        main_.reset();
        TDemoChartFixture::TearDown();
    }
    // Fills the dialog once it is up and presses "Ok"; records that it was seen.
    void FillContractWhenShown(bool& seen) {
        FillIbContractWhenShown(seen, {"EUR", nullptr, "1 Day", TIBcontractForm::kCash, false});
    }
    std::unique_ptr<TQuovaneMainForm> main_;
    int port_ = 0;
};

TEST_F(IBContractRoadUi, NewLiveChartOpensTheContractDialog) {
    QAction* action = main_->CommandAction(I::NewLiveChartAction);
    ASSERT_TRUE(action->isEnabled());
    bool seen = false;
    FillContractWhenShown(seen);
    action->trigger();
    EXPECT_TRUE(seen);
    // The symbol went into the history the panel's box reads.
    EXPECT_EQ(ReadIniList("Symbols").items, (std::vector<std::string>{"EUR"}));
}

TEST_F(IBContractRoadUi, WithNothingListeningTheFeedSaysSo) {
    TScriptedPrompt prompt;
    prompt.Answer(kMrYes);
    TRecordingLog log;
    // The start-up connection of the selected feed: asked, and not made.
    EXPECT_FALSE(MainFormServices().confirm_feed_connection());
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].text, "Connect to Interactive Brokers?\n\r(Trader Workstation must be running)");
    bool told = false;
    for (const auto& [level, text] : log.lines)
        told = told || (level == kLogError && text == "Trader Workstation or IB Gateway is not running at 127.0.0.1:" +
                                                          std::to_string(port_));
    EXPECT_TRUE(told);
    ASSERT_TRUE(IBConnection());
    EXPECT_FALSE(IBConnection()->IsConnected());

    // The new live chart's road: the contract, and no chart.
    bool seen = false;
    FillContractWhenShown(seen);
    main_->CommandAction(I::NewLiveChartAction)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(main_->ScreenManager()->HasWindows());
    // The program keeps running: the window is there and its commands answer.
    EXPECT_TRUE(main_->isVisible());
    EXPECT_TRUE(main_->CommandAction(I::NewLiveChartAction)->isEnabled());
}

}  // namespace ib_contract_road_ui_test
