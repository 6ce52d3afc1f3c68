// The feed's timers on the event loop: the capture poll takes a trade from
// the data-manager client to its builder while the program runs its
// messages, and the one-second timer counts the forming bar down.
#include "core/global_options.h"
#include "core/text_utils.h"
#include "core/ui/tests/qt_test_support.h"
#include "live/es_symbol_manager.h"
#include "live/esignal/dbc.h"
#include "live/esignal/dbc_payload_writer.h"
#include "live/esignal/fake_dbc_api.h"
#include "live/tests/es_trade_message.h"
#include "live/ui/es_timers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace es_timers_test {

namespace fs = std::filesystem;

// Runs the event loop until `done` holds, for at most `ms` milliseconds: long
// enough for the client's threads on a loaded machine, and spent only then.
bool EsRunUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

class EsTimers : public ::testing::Test, public TTestBase {
protected:
    void SetUp() override {
        saved_maker_ = ESignalTimerMaker();
        InstallESignalTimers();
        std::ofstream(root_ / "WinRos.Ini") << "[winros]\nStartPath=/opt/winros\nInternetAddress=D1.2.3.4\n"
                                            << "InternetUserName=u\nInternetPassword=p\n";
    }
    void TearDown() override { ESignalTimerMaker() = saved_maker_; }
    TESignalTimerMaker saved_maker_;
};

TEST_F(EsTimers, TheCapturePollAndTheSecondTimerRunOnTheEventLoop) {
    FakeDbcApi api;
    TDbcHooks hooks;
    hooks.launch = [](const fs::path&) { return 42; };
    hooks.sleep = [](int) {};
    hooks.winros_ini = root_ / "WinRos.Ini";
    TDBC client(api, hooks);
    client.Context().SetLogSink([](int, const std::string&) {});
    ASSERT_TRUE(client.Initialize(0));

    TSymbolManager manager(&client);
    const double day = EncodeDate(2026, 12, 14);
    TBuildBar* b = manager.AddSymbol("ES", 5, 1, kBuildIntraday, 0, 0, true, day, 1 - EncodeTime(0, 0, 1), 0,
                                     day + EncodeTime(9, 41, 10));
    ASSERT_NE(b, nullptr);
    manager.StartCapture();

    ASSERT_TRUE(api.Post(kDbcDataManager, EsTradeMessage("ES", 9, 41, 20, 10025, 2)));
    EXPECT_TRUE(EsRunUntil([&] { return b->Bar().close != 0; }, 30000));
    EXPECT_DOUBLE_EQ(b->Bar().close, 100.25);

    const int countdown = b->Countdown();
    EXPECT_TRUE(EsRunUntil([&] { return b->Countdown() < countdown; }, 30000));
    manager.Close();
    EXPECT_FALSE(manager.CaptureRunning());
}

}  // namespace es_timers_test
