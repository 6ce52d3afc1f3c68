// The symbol manager with the data-manager client behind it: the capture
// poll takes the connections' records to the builders, the last request of a
// symbol drops it from the data manager, and the two timers run as the
// windows' timers would.
#include "core/global_options.h"
#include "platform/tests/test_wait.h"
#include "core/repeat_timer.h"
#include "core/text_utils.h"
#include "live/es_symbol_manager.h"
#include "live/esignal/dbc.h"
#include "live/esignal/dbc_payload_writer.h"
#include "live/esignal/fake_dbc_api.h"
#include "live/tests/es_trade_message.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace es_symbol_manager_test {

namespace fs = std::filesystem;

const double kDay = EncodeDate(2026, 12, 14);
// Gives a full date and time on the test day, where a bare EncodeTime, as Add passes for two of
// its arguments, is a time of day alone.
double At(int h, int m, int s = 0) { return kDay + EncodeTime(h, m, s); }

bool EsWaitUntil(const std::function<bool()>& done) { return WaitUntil(done); }

// A timer that runs only when the test fires it.
class ScriptedTimer : public TRepeatTimer {
public:
    explicit ScriptedTimer(std::function<void()> tick) : tick_(std::move(tick)) {}
    void Start(int milliseconds) override {
        running = true;
        starts.push_back(milliseconds);
    }
    void Stop() override { running = false; }
    // Works as a one-shot timer: running is cleared before the tick, so it reads true afterwards
    // only if the tick itself called Start again. Clearing it after the tick would wipe out that
    // restart.
    void Fire() {
        running = false;
        tick_();
    }
    bool running = false;
    std::vector<int> starts;

private:
    std::function<void()> tick_;
};

class EsSymbolManager : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qv_es_symbols_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        std::ofstream(dir_ / "WinRos.Ini") << "[winros]\nStartPath=/opt/winros\nInternetAddress=D1.2.3.4\n"
                                           << "InternetUserName=u\nInternetPassword=p\n";
        saved_options_ = GlobalOptions();
    }
    // The manager was built on the plain pointer from dbc_.get(), so it goes before the client.
    // The options are program-wide and are put back for the next test.
    void TearDown() override {
        manager_.reset();
        dbc_.reset();
        GlobalOptions() = saved_options_;
        fs::remove_all(dir_);
    }
    // Made on first use, with a launch that starts no process, a sleep that returns at once and
    // the ini file SetUp wrote. A test that wants a client behind the manager must call this
    // before Manager() or Add().
    TDBC& Client() {
        if (!dbc_) {
            TDbcHooks hooks;
            hooks.launch = [](const fs::path&) { return 42; };
            hooks.sleep = [](int) {};
            hooks.winros_ini = dir_ / "WinRos.Ini";
            dbc_ = std::make_unique<TDBC>(api_, hooks);
            dbc_->Context().SetLogSink([](int, const std::string&) {});
        }
        return *dbc_;
    }
    // The first call fixes both the client and the timer maker; later calls return the same
    // manager and ignore their argument. Without an earlier Client() call the manager gets a null
    // client.
    TSymbolManager& Manager(const TESignalTimerMaker& maker = {}) {
        if (!manager_) manager_ = std::make_unique<TSymbolManager>(dbc_.get(), maker);
        return *manager_;
    }
    TBuildBar* Add(int minutes, int handle) {
        return Manager().AddSymbol("ES", minutes, handle, kBuildIntraday, 0, 0, false, At(9, 30), EncodeTime(16, 0),
                                   EncodeTime(9, 30), At(9, 41, 10));
    }

    fs::path dir_;
    FakeDbcApi api_;
    std::unique_ptr<TDBC> dbc_;
    std::unique_ptr<TSymbolManager> manager_;
    TGlobalOptions saved_options_;
};

TEST_F(EsSymbolManager, TheCapturePollTakesTradesAndTickAnswersToTheBuilders) {
    ASSERT_TRUE(Client().Initialize(0));
    TBuildBar* one = Add(1, 1);
    TBuildBar* five = Add(5, 2);
    std::vector<double> sent;
    five->SetOnForming([&](TBuildBar& b, int) { sent.push_back(b.Bar().close); });

    ASSERT_TRUE(api_.Post(kDbcDataManager, EsTradeMessage("ES", 9, 41, 20, 10025, 3)));
    // A tick answer of the five-minute request, on the tick server.
    ASSERT_TRUE(api_.Post(kDbcTickServer, {kDbcMsgTicks, 0, "ES",
                                           MakeDbcTicks({.request_id = 2}, {{true, 1797241350, 10050, 4}})}));
    // The poll must not run before both connections have queued their message, or a builder would
    // miss one and the values below would be short.
    ASSERT_TRUE(EsWaitUntil([&] {
        return Client().DataManager()->Handler()->EnqueuedTotal() == 1 &&
               Client().TickServer()->Handler()->EnqueuedTotal() == 1;
    }));
    Manager().PollTicks();
    EXPECT_DOUBLE_EQ(one->Bar().close, 100.25) << "a trade goes down the whole chain";
    EXPECT_EQ(one->Bar().volume, 3);
    EXPECT_DOUBLE_EQ(five->Bar().close, 100.5) << "the tick answer belongs to its request";
    // The trade of 3 reached both builders and the answer of 4 only handle 2, so this bar has 3 +
    // 4 = 7 while the one-minute bar stays at 3.
    EXPECT_EQ(five->Bar().volume, 7);
    // The order matters too: the data manager's trade is handed on before the tick server's
    // answer, each with its own forming call.
    EXPECT_EQ(sent, (std::vector<double>{100.25, 100.5}));
}

TEST_F(EsSymbolManager, TheLastRequestOfASymbolDropsItFromTheDataManager) {
    Client().AddSymbol("ES");
    Add(1, 1);
    Add(5, 2);
    const auto deletes = [&] {
        int n = 0;
        for (const TFakeDbcRequest& r : api_.Requests()) n += r.entry == "DbcDeleteDMSymbol" && r.symbol == "ES";
        return n;
    };
    // Handle 2 still asks for the symbol, so nothing may be deleted yet.
    Manager().RemoveSymbol("ES", 1);
    EXPECT_EQ(deletes(), 0);
    Manager().RemoveSymbol("ES", 2);
    EXPECT_EQ(deletes(), 1);
    EXPECT_EQ(Manager().Count(), 0);
}

TEST_F(EsSymbolManager, PollingWithoutADataManagerDoesNothing) {
    Add(1, 1);
    Manager().PollTicks();   // no client
    EXPECT_EQ(Manager().FindBuilder("ES")->Bar().open, 0);
}

TEST_F(EsSymbolManager, TheTimersRunOnTheMainThreadsTimers) {
    GlobalOptions().CPUSharing = 3;
    GlobalOptions().CPUSleep = 7;
    std::vector<ScriptedTimer*> timers;
    // The manager owns the timers; the list keeps plain pointers, good only while the manager
    // keeps them. Their order in the list is the order in which the manager asks for them.
    const TESignalTimerMaker maker = [&](std::function<void()> tick) {
        auto t = std::make_unique<ScriptedTimer>(std::move(tick));
        timers.push_back(t.get());
        return t;
    };
    TSymbolManager& m = Manager(maker);
    ASSERT_EQ(timers.size(), 2u);
    ScriptedTimer& second = *timers[0];
    ScriptedTimer& capture = *timers[1];
    EXPECT_EQ(second.starts, std::vector<int>{1000});
    EXPECT_FALSE(capture.running) << "the capture poll waits for the connect";

    TBuildBar* b = Add(5, 1);
    second.Fire();
    EXPECT_EQ(b->Countdown(), 309);
    EXPECT_TRUE(second.running) << "started again after each tick";

    m.StartCapture();
    // The capture interval is CPUSleep, 7 here, so the options have to be set before StartCapture.
    EXPECT_EQ(capture.starts, std::vector<int>{7});
    capture.Fire();
    EXPECT_EQ(capture.starts, (std::vector<int>{7, 7}));

    m.Close();
    EXPECT_FALSE(m.CaptureRunning());
    EXPECT_EQ(timers.size(), 2u);
}

}  // namespace es_symbol_manager_test
