// A recorded trading morning played through the whole client: the message
// threads queue it, the main thread translates it, and what comes out is the
// recording's expected list of price records; the server's disconnect
// reaches the listener list once.
#include "core/scripted_prompt.h"
#include "platform/tests/test_wait.h"
#include "live/esignal/dbc.h"
#include "live/esignal/dbc_payloads.h"
#include "live/esignal/fake_dbc_session.h"
#include "live/listeners.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace session_replay_test {

namespace fs = std::filesystem;

// Stands in for the feed by agreeing to everything and handing out the handles 1, 2, 3 and so on.
// It delivers no data: the prices in this test come through the client's own connections.
class ReplayFeed : public IESignalFeed {
public:
    bool FeedExists() const override { return true; }
    bool ConfirmConnection() override { return true; }
    TESignalRequestResult RequestData(const TESignalRequest&) override {
        TESignalRequestResult r;
        r.handle = ++requests;
        return r;
    }
    void CancelRequest(int) override {}
    int requests = 0;
};

class ReplayResponder : public TResponder {
public:
    void Notify() override {}
    std::string GetSymbol() const override { return "IBM"; }
};

class EsigMorningSession : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side from sharing a directory, which
        // TearDown deletes whole.
        dir_ = fs::temp_directory_path() / ("qv_esig_replay_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before a client reads it.
        std::ofstream(dir_ / "WinRos.Ini") << "[winros]\nStartPath=/opt/winros\nInternetAddress=D1.2.3.4\n"
                                           << "InternetUserName=u\nInternetPassword=p\n";
        previous_feed_ = SetESignalFeed(&feed_);
        SetGlobalListenerList(&listeners_);
    }
    void TearDown() override {
        // The global pointer is cleared before the listeners_ member is destroyed, and the earlier
        // feed is put back so that later tests do not reach feed_.
        SetGlobalListenerList(nullptr);
        SetESignalFeed(previous_feed_);
        fs::remove_all(dir_);
    }

    fs::path dir_;
    ReplayFeed feed_;
    IESignalFeed* previous_feed_ = nullptr;
    TListenerList listeners_{[] { return kDataFeedESignal; }};
};

TEST_F(EsigMorningSession, ReplaysIntoTheRecordedPriceRecords) {
    const TFakeDbcSession session = LoadFakeDbcSession(fs::path(QV_ESIGNAL_TEST_DIR) / "sessions/morning.session");
    // Guards against a session that loads empty or cut short, with which the comparisons below
    // would pass without checking much.
    ASSERT_GT(session.expected.size(), 1500u);

    ReplayResponder responder;
    TListener* listener = listeners_.Subscribe(responder, false);
    ASSERT_NE(listener, nullptr);
    ASSERT_TRUE(listener->Active());

    FakeDbcApi api;
    TDbcHooks hooks;
    // No program is started and no time is spent sleeping: launch just answers 42, and the
    // settings come from the file written in SetUp.
    hooks.launch = [](const fs::path&) { return 42; };
    hooks.sleep = [](int) {};
    hooks.winros_ini = dir_ / "WinRos.Ini";
    TScriptedPrompt prompt;
    TDBC client(api, hooks);
    std::vector<std::string> lines;
    // Both sinks are installed before Initialize, so the very first connect lines are counted too.
    client.Context().SetLogSink([&](int, const std::string& text) { lines.push_back(text); });
    int lost = 0;
    client.Context().SetConnectionLostSink([&] {
        ++lost;
        NotifyFeedConnectionLost(kDataFeedESignal);
    });
    ASSERT_TRUE(client.Initialize(0));

    const std::map<int32_t, TConnection*> connections = {{kDbcDataManager, client.DataManager()},
                                                         {kDbcTickServer, client.TickServer()},
                                                         {kDbcIntlTickServer, client.IntlTickServer()},
                                                         {kDbcHistoryServer, client.HistoryServer()}};
    std::map<int32_t, uint64_t> queued;   // messages that reach a queue
    std::map<int32_t, std::vector<TPriceRecord>> got;
    // Waits until the threads have queued everything posted, then reads every queue.
    const auto drain = [&] {
        for (const auto& [type, connection] : connections) {
            // EnqueuedTotal keeps counting after messages are read, so it is compared with the
            // running total in queued and not with what is waiting now. A failed ASSERT leaves
            // only this lambda; the replay itself goes on.
            ASSERT_TRUE(WaitUntil([&] { return connection->Handler()->EnqueuedTotal() >= queued[type]; }))
                << "connection " << type;
            TPriceRecord r;
            for (client.GetRecord(connection, r); r.kind != kPriceNothingLeft; client.GetRecord(connection, r))
                got[type].push_back(r);
        }
    };
    // Connects and disconnects are told by different threads; one recorded
    // later than another is posted only once the earlier ones were told, as
    // the time between them would have allowed.
    int state_posted = 0;
    int64_t state_ms = 0;
    const auto state_lines = [&] {
        int n = 0;
        for (const std::string& l : lines) n += l.starts_with("Connect: ") || l.starts_with("Disconnect: ");
        return n;
    };
    // Polls the notices on this thread between checks, as waiting alone would not bring them to
    // the log. The final equality also catches a line too many, which the wait's >= lets through.
    const auto wait_for_state_lines = [&] {
        WaitUntil([&] { return state_lines() >= state_posted; }, [&] {
            client.PollNotices();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        ASSERT_EQ(state_lines(), state_posted);
    };
    int batch = 0;
    for (const TFakeDbcSessionEvent& ev : session.events) {
        const bool state = !ev.await && (ev.message.type == kDbcMsgConnect || ev.message.type == kDbcMsgDisconnect);
        // Events with the same time are posted together without a wait. With state events at 100,
        // 100 and 250 ms, the third waits until two lines are logged. state_posted grows only
        // afterwards, so the wait never includes the event about to be posted.
        if (state && ev.ms > state_ms) {
            wait_for_state_lines();
            state_ms = ev.ms;
        }
        state_posted += state;
        if (ev.await) {
            // Messages are translated when they are read, so those posted earlier have to be read
            // under the old awaited_id before it changes.
            drain();
            client.Context().Events().awaited_id = ev.await_id;
            continue;
        }
        ASSERT_TRUE(api.Post(ev.connection, ev.message));
        // Connects and disconnects never reach a queue. Counting them here would make drain wait
        // for messages that do not come.
        if (ev.message.type != kDbcMsgConnect && ev.message.type != kDbcMsgDisconnect) ++queued[ev.connection];
        // A live queue drops its oldest message when full, so the queues are emptied every 200
        // posts and not just at the end.
        if (++batch == 200) {
            batch = 0;
            drain();
        }
    }
    drain();
    wait_for_state_lines();

    // The threads may interleave the connections differently in each run, but within one
    // connection the order holds, so the lists are compared per connection.
    std::map<int32_t, std::vector<TFakeDbcExpected>> expected;
    for (const TFakeDbcExpected& e : session.expected) expected[e.connection].push_back(e);
    for (const auto& [type, list] : expected) {
        const std::vector<TPriceRecord>& records = got[type];
        ASSERT_EQ(records.size(), list.size()) << "connection " << type;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const TFakeDbcExpected& e = list[i];
            const TPriceRecord& r = records[i];
            const std::string row = "connection " + std::to_string(type) + " record " + std::to_string(i);
            ASSERT_EQ(r.kind, e.kind) << row;
            EXPECT_EQ(std::string(r.symbol), e.symbol) << row;
            // An expected time of 0 means that the row makes no claim about the time.
            if (e.time != 0) {
                EXPECT_NEAR(r.time, e.time, 1e-8) << row;
            }
            EXPECT_NEAR(r.last, e.last, 1e-3) << row;
            EXPECT_FLOAT_EQ(r.size, static_cast<float>(e.size)) << row;
        }
    }
    for (const auto& [name, count] : session.expected_streams) {
        TSymbolStream* stream = client.Context().Streams().FindStream(name);
        ASSERT_NE(stream, nullptr) << name;
        int bars = 0;
        // The bars of one stream may be spread over several packets, so the sum is compared and
        // not how they were split.
        for (TPacketStream* p = stream->First(); p; p = stream->Next()) bars += static_cast<int>(p->records.size());
        EXPECT_EQ(bars, count) << name;
    }
    EXPECT_TRUE(client.Context().Events().file_ready.IsSet());

    int connects = 0, disconnects = 0;
    for (const std::string& l : lines) {
        connects += l.starts_with("Connect: ");
        disconnects += l.starts_with("Disconnect: ");
    }
    // These counts belong to the recording: a changed morning.session needs them counted anew.
    EXPECT_EQ(connects, 6);
    EXPECT_EQ(disconnects, 2);
    EXPECT_EQ(lost, 1) << "the data-manager and tick connections dropped together: one loss";
    // Shows that the loss went all the way from the client's sink through NotifyFeedConnectionLost
    // to the listener, which was active at the start.
    EXPECT_FALSE(listener->Active());
    client.CloseAll();
}

}  // namespace session_replay_test
