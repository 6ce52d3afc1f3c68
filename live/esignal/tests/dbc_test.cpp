// The client as a whole against the scripted data manager: starting and
// connecting, the message threads' lines, dispatch by type, requests, and
// closing with messages in flight.
#include "core/scripted_prompt.h"
#include "platform/tests/test_wait.h"
#include "live/esignal/dbc.h"
#include "live/esignal/dbc_payload_writer.h"
#include "live/esignal/fake_dbc_api.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace dbc_test {

namespace fs = std::filesystem;

// Drives the whole client against the scripted data manager, which plays the server side and
// records the requests made of it. A test first adjusts the script, the settings file or the
// launch result, then connects, posts messages and reads the outcome back as log lines, price
// records or recorded requests. The posted messages pass through the client's own threads, so
// tests wait for a condition with a time limit instead of expecting results at once. The hooks and
// sinks write into the fixture, which therefore has to outlive the client.
bool DbcWaitUntil(const std::function<bool()>& done) { return WaitUntil(done); }

// The members are public because the setup lambdas of InitializeTable reach them through an
// EsigClient&, which protected access from a derived test class would not allow.
class EsigClient : public ::testing::Test {
public:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qv_esig_dbc_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // The entries are spread over two sections whose names differ in case alone; the client
        // has to find the address and the user name in both.
        WriteIni("winros", "StartPath=C:\\Programs\\WinRos\nInternetAddress=D10.1.2.3\n", "Winros",
                 "InternetUserName=trader\nInternetPassword=secret\n");
        // The offset is a setting of the whole process, and Initialize changes it; TearDown puts
        // it back for the tests that follow.
        saved_offset_ = GetDefaultOffsetHours();
    }
    void TearDown() override {
        // The client goes first, as its sinks write to `lines_`, `levels_` and `lost_`. Those are
        // declared after it and would otherwise be destroyed before it.
        dbc_.reset();
        fs::remove_all(dir_);
        SetDefaultOffsetHours(saved_offset_);
    }
    void WriteIni(const std::string& s1, const std::string& body1, const std::string& s2, const std::string& body2) {
        std::ofstream(dir_ / "winros.ini") << "[" << s1 << "]\n" << body1 << "[" << s2 << "]\n" << body2;
    }
    // Built on first use, so that a test can still change `api_`, the launch result or the
    // settings file before the client sees them.
    TDBC& Client() {
        if (!dbc_) {
            TDbcHooks hooks;
            hooks.launch = [this](const fs::path& program) {
                launched_.push_back(program.generic_string());
                return launch_result_;
            };
            hooks.sleep = [this](int ms) { sleeps_.push_back(ms); };
            hooks.winros_ini = dir_ / "winros.ini";
            dbc_ = std::make_unique<TDBC>(*api_, hooks);
            dbc_->Context().SetLogSink([this](int level, const std::string& text) {
                lines_.push_back(text);
                levels_.push_back(level);
            });
            dbc_->Context().SetConnectionLostSink([this] { ++lost_; });
        }
        return *dbc_;
    }
    // -5 is the time offset in hours; the request test relies on it for its zoned times.
    bool Connect() { return Client().Initialize(-5); }

    fs::path dir_;
    std::unique_ptr<FakeDbcApi> api_ = std::make_unique<FakeDbcApi>();
    std::unique_ptr<TDBC> dbc_;
    // A launch result the client accepts; 2 and 31 are the failing ones in the table.
    int launch_result_ = 42;
    std::vector<std::string> launched_;
    std::vector<int> sleeps_;
    std::vector<std::string> lines_;
    std::vector<int> levels_;
    int lost_ = 0;
    int saved_offset_ = 0;
};

TEST_F(EsigClient, InitializeTable) {
    struct Case {
        const char* name;
        std::function<void(EsigClient&)> setup;
        bool result;
        std::vector<int32_t> opened;
        const char* log_line;   // null: none
        const char* message;    // null: none
        int sleeps;
    };
    // The connections in the order they are opened. Where one isn't offered, it is missing from
    // the row's list and the others keep their order.
    const std::vector<int32_t> all = {kDbcDataManager, kDbcTickServer, kDbcIntlTickServer, kDbcHistoryServer};
    const Case cases[] = {
        {"connects", [](EsigClient&) {}, true, all, nullptr, nullptr, 0},
        {"data manager not found", [](EsigClient& t) { t.launch_result_ = 2; }, false, {},
         "Error: 2 - Could not find WinRos.exe", nullptr, 0},
        {"data manager fails to load", [](EsigClient& t) { t.launch_result_ = 31; }, false, {},
         "Error: 31 - Error loading WinRos.EXE", nullptr, 0},
        {"no user name",
         [](EsigClient& t) { t.WriteIni("winros", "StartPath=C:\\Programs\\WinRos\n", "Winros", "InternetPassword=x\n"); }, false,
         {}, "Missing User Name or Password", nullptr, 0},
        {"library refuses", [](EsigClient& t) { t.api_->SetInitializeResult(-1); }, false, {}, nullptr,
         "DBCAPI.DLL Initialization Failed", 0},
        {"library lacks the initialization", [](EsigClient& t) { t.api_->Unbind(TDbcEntry::InitializeEx); }, false,
         {}, nullptr, nullptr, 0},
        {"no international tick server",
         [](EsigClient& t) { t.api_->SetOpenResult(kDbcIntlTickServer, kDbcServiceNotOffered); }, true,
         {kDbcDataManager, kDbcTickServer, kDbcHistoryServer}, nullptr, nullptr, 0},
        {"history server not offered",
         [](EsigClient& t) { t.api_->SetOpenResult(kDbcHistoryServer, kDbcServiceNotOffered); }, false,
         {kDbcDataManager, kDbcTickServer, kDbcIntlTickServer}, nullptr, nullptr, 0},
        {"history server never connects",
         [](EsigClient& t) { t.api_->SetConnectionState(kDbcHistoryServer, 1); }, false, all, nullptr,
         "Time out waiting for connection to History Server", 1200},
        {"international tick server never connects",
         [](EsigClient& t) { t.api_->SetConnectionState(kDbcIntlTickServer, 2); }, true, all, nullptr,
         "Time out waiting for connection to International Tick Server", 1200},
    };
    for (const Case& c : cases) {
        // Each row gets a fresh folder, settings file and client by running the fixture's own
        // steps by hand.
        TearDown();
        SetUp();
        // A new script as well, since open results and unbound entry points set by one row would
        // otherwise carry over to the next. The old client is already gone at this point.
        api_ = std::make_unique<FakeDbcApi>();
        launch_result_ = 42;
        launched_.clear();
        sleeps_.clear();
        lines_.clear();
        TScriptedPrompt prompt;
        // Has to come before Connect, which builds the client and reads the settings.
        c.setup(*this);
        EXPECT_EQ(Connect(), c.result) << c.name;
        EXPECT_EQ(api_->OpenedTypes(), c.opened) << c.name;
        // Holds for the failing rows too: the launch is tried exactly once even when the user name
        // is missing or the library refuses.
        ASSERT_EQ(launched_.size(), 1u) << c.name;
        EXPECT_EQ(launched_[0], "C:/Programs/WinRos/WinRos.Exe") << c.name;
        // Delivers lines still waiting as notices, so that an unexpected one shows up in the check
        // below.
        Client().PollNotices();
        if (c.log_line) {
            ASSERT_EQ(lines_.size(), 1u) << c.name;
            EXPECT_EQ(lines_[0], c.log_line) << c.name;
            EXPECT_EQ(levels_[0], 0) << c.name;
        } else {
            EXPECT_TRUE(lines_.empty()) << c.name << ": " << (lines_.empty() ? "" : lines_[0]);
        }
        EXPECT_EQ(prompt.messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.name;
        // The time-out rows sleep 1200 times for 50 ms each, a wait of 60 seconds that the hook
        // lets pass at once.
        EXPECT_EQ(static_cast<int>(sleeps_.size()), c.sleeps) << c.name;
        for (int ms : sleeps_) ASSERT_EQ(ms, 50) << c.name;
        if (c.result) {
            EXPECT_EQ(Client().TickServerAddress(), "10.1.2.3") << c.name;
            EXPECT_EQ(GetDefaultOffsetHours(), -5) << c.name;
            EXPECT_EQ(api_->LastVersionTag(), "QV4") << c.name;
        }
        // Ends the client while this row's prompt still exists.
        dbc_.reset();
    }
}

TEST_F(EsigClient, ARefusedConnectionRaisesItsError) {
    // An error such as -7 raises, unlike kDbcServiceNotOffered, which in the table above makes
    // Initialize return true or false depending on the connection.
    api_->SetOpenResult(kDbcTickServer, -7);
    try {
        Connect();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Tick Server Connection failed: error#-7");
    }
    EXPECT_EQ(ConnectionTypeName(16), "Level-2 Server");
    EXPECT_EQ(ConnectionTypeName(8), "News Server");
    EXPECT_EQ(ConnectionTypeName(32), "Intl. Tick Server");
    EXPECT_EQ(ConnectionTypeName(64), "Unknown Server");
}

TEST_F(EsigClient, ConnectAndDisconnectLinesAndTheLostConnection) {
    ASSERT_TRUE(Connect());
    struct Case { int32_t connection; int32_t type; int32_t status; const char* prefix; const char* text; };
    const Case cases[] = {
        {kDbcDataManager, kDbcMsgConnect, 0, "Connect: ", "Connection has been established."},
        {kDbcTickServer, kDbcMsgDisconnect, -10, "Disconnect: ", "Server is not responding, connection was closed."},
        {kDbcDataManager, kDbcMsgDisconnect, -8, "Disconnect: ", "Connection to server closed by administrator."},
        {kDbcHistoryServer, kDbcMsgDisconnect, -113, "Disconnect: ", "Connection to server refused, server is busy."},
        {kDbcTickServer, kDbcMsgConnect, 0, "Connect: ", "Connection has been established."},
        {kDbcTickServer, kDbcMsgDisconnect, -12, "Disconnect: ",
         "User has connected from another terminal, this connection was closed."},
    };
    // All messages are posted at once, so the order between connections is left to the threads.
    for (const Case& c : cases) api_->Post(c.connection, {c.type, c.status, "", {}});
    // Polling belongs inside the condition: the threads' lines reach the sink when the notices are
    // polled, so a plain wait would never see them.
    ASSERT_TRUE(DbcWaitUntil([&] {
        Client().PollNotices();
        return lines_.size() == std::size(cases);
    }));
    // Lines of different connections may interleave; each connection's keep their order.
    for (const Case& c : cases) {
        const std::string expected_end = std::string("-") + c.text;
        bool found = false;
        for (std::size_t i = 0; i < lines_.size() && !found; ++i) {
            const std::string& l = lines_[i];
            // The line must be the prefix, eight characters the test leaves open, then "-" and the
            // status text. Comparing the total length makes sure nothing else stands between them.
            found = l.starts_with(c.prefix) && l.ends_with(expected_end) &&
                    l.size() == std::string(c.prefix).size() + 8 + expected_end.size();
            if (found) {
                EXPECT_EQ(levels_[i], 4) << l;
            }
        }
        EXPECT_TRUE(found) << c.prefix << c.text;
    }
    // The data manager never comes back: however the threads' lines
    // interleave, the tick connection's two drops make at most two losses.
    EXPECT_GE(lost_, 1);
    EXPECT_LE(lost_, 2);
}

// Needs no connection, as the text depends on the number alone. Several numbers share a text, such
// as -1 and -113, while -9 and 5 have none of their own. The texts are compared letter for letter,
// spelling included.
TEST_F(EsigClient, StatusTexts) {
    struct Case { int32_t status; const char* text; };
    const Case cases[] = {
        {0, "Connection has been established."},
        {-1, "Connection to server refused, server is busy."},
        {-113, "Connection to server refused, server is busy."},
        {-2, "Connection to server refused, to many users."},
        {-3, "Connection to server refused, protocol error."},
        {-4, "Connection to server refused, protocol error."},
        {-5, "Client software not compatible with server, please upgrade."},
        {-6, "Connection to server refused, user is already connected."},
        {-7, "Connection to server refused, invalid username or password."},
        {-8, "Connection to server closed by administrator."},
        {-10, "Server is not responding, connection was closed."},
        {-11, "Not entitled for this service."},
        {-12, "User has connected from another terminal, this connection was closed."},
        {-13, "User is only entitled for end of day service, connection closed."},
        {-112, "Invalid host name or IP Address."},
        {-114, "Winsock error, connection could not be established."},
        {-115, "Proxy server error, connection refused."},
        {-9, "Unknown error"},
        {5, "Unknown error"},
    };
    for (const Case& c : cases) EXPECT_EQ(DbcStatusText(c.status), c.text) << c.status;
}

TEST_F(EsigClient, TheLostConnectionIsToldOncePerLoss) {
    ASSERT_TRUE(Connect());
    // Posts one message and waits for its line before the next is sent. Without that, the threads
    // of two connections could report in either order and the count of losses would not be
    // predictable.
    const auto run = [&](int32_t connection, int32_t type) {
        api_->Post(connection, {type, 0, "", {}});
        const std::size_t before = lines_.size();
        ASSERT_TRUE(DbcWaitUntil([&] {
            Client().PollNotices();
            return lines_.size() == before + 1;
        }));
    };
    run(kDbcHistoryServer, kDbcMsgDisconnect);
    EXPECT_EQ(lost_, 0) << "the history server is not a live connection";
    // Two live connections go down one after the other, yet one loss is told.
    run(kDbcDataManager, kDbcMsgDisconnect);
    run(kDbcTickServer, kDbcMsgDisconnect);
    EXPECT_EQ(lost_, 1);
    run(kDbcTickServer, kDbcMsgConnect);
    run(kDbcTickServer, kDbcMsgDisconnect);
    EXPECT_EQ(lost_, 1) << "the data manager is still down: the same loss";
    // Now both connections come back, which ends the first loss; the next drop counts as a second
    // one.
    run(kDbcDataManager, kDbcMsgConnect);
    run(kDbcTickServer, kDbcMsgConnect);
    run(kDbcTickServer, kDbcMsgDisconnect);
    EXPECT_EQ(lost_, 2);
}

TEST_F(EsigClient, RecordsAreDispatchedByType) {
    ASSERT_TRUE(Connect());
    TDbcLiveValues trade;
    trade.has_trade = true;
    trade.last = 1234;
    trade.size = 5;
    const std::vector<uint8_t> live = MakeDbcLiveUpdate({}, trade);
    const std::vector<uint8_t> ticks = MakeDbcTicks({.request_id = 4}, {{true, 1765800000, 1000, 3}});
    api_->Post(kDbcTickServer, {kDbcMsgLiveUpdate, 0, "IBM", live});
    // Type -1 is dropped before the queue. Type 55 is queued, but gives no record when it is read.
    api_->Post(kDbcTickServer, {-1, 0, "SKIPPED", live});
    api_->Post(kDbcTickServer, {55, 0, "UNKNOWN", live});
    api_->Post(kDbcTickServer, {kDbcMsgTicks, 0, "MSFT", ticks});
    // 36 characters: the queue keeps 33 of them and the price record 32, which is why the expected
    // symbol ends in "012345".
    api_->Post(kDbcTickServer, {kDbcMsgLiveUpdateAlt, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", live});
    TMessageHandler* handler = Client().TickServer()->Handler();
    // Five are posted and four arrive. The total is used since it never falls, whatever has been
    // read.
    ASSERT_TRUE(DbcWaitUntil([&] { return handler->EnqueuedTotal() == 4; })) << "type -1 is never queued";
    std::vector<std::pair<int, std::string>> got;
    TPriceRecord r;
    // A single call skips the unknown type and goes on to the next message, so the loop ends at
    // kind 0 with three records.
    for (Client().GetRecord(Client().TickServer(), r); r.kind != kPriceNothingLeft;
         Client().GetRecord(Client().TickServer(), r))
        got.emplace_back(r.kind, r.symbol);
    const std::vector<std::pair<int, std::string>> expected = {
        {kPriceTrade, "IBM"}, {kPriceLiveSuperTick, "MSFT"}, {kPriceTrade, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"}};
    EXPECT_EQ(got, expected);
    // A null connection is allowed and reads like an empty queue.
    Client().GetRecord(nullptr, r);
    EXPECT_EQ(r.kind, kPriceNothingLeft);
}

TEST_F(EsigClient, RequestsGoToTheirConnections) {
    api_->SetInternationalSymbol("VOD-LON");
    ASSERT_TRUE(Connect());
    TDBC& c = Client();
    c.StartConverter().SetUnixTime(1765800000);   // 2025-12-15 12:00 UTC
    // One day after the start, so the history requests span two dates.
    c.EndConverter().SetUnixTime(1765886400);
    const int64_t zs = c.StartConverter().GetZonedUnixTime(), ze = c.EndConverter().GetZonedUnixTime();
    // The requests carry zoned seconds: 1765800000 - 18000 = 1765782000, by the offset of -5 hours
    // that Connect set.
    EXPECT_EQ(zs, 1765800000 - 5 * 3600);
    // The symbols are given in lower case here and expected in upper case in the recorded
    // requests.
    c.RequestBars("ibm", 5, 11);
    c.RequestBars("vod-lon", 1, 12);
    c.RequestTicks("ibm", 13);
    // The two switches become flags: both give 3, the first alone 2, the second alone 1. The
    // periods 2, 3 and 4 are sent as 0, 1 and 2.
    c.RequestHistory("ibm", 2, true, true, 14);
    c.RequestHistory("ibm", 3, true, false, 15);
    c.RequestHistory("ibm", 4, false, true, 16);
    c.AddSymbol("msft");
    c.RemoveSymbol("msft");
    c.TickServer()->RequestSegments(c.StartConverter(), c.EndConverter());
    const int32_t tick = api_->HandleOf(kDbcTickServer), intl = api_->HandleOf(kDbcIntlTickServer);
    const int32_t hist = api_->HandleOf(kDbcHistoryServer), dm = api_->HandleOf(kDbcDataManager);
    const auto r = api_->Requests();
    // Must stop the test on a mismatch, as the loop below indexes the requests by row.
    ASSERT_EQ(r.size(), 9u);
    struct Row { const char* entry; int32_t handle; const char* symbol; int64_t start, end; int32_t size, flags;
                 const char* option; int32_t id; };
    // History requests carry dates as yyyymmdd instead of seconds: 12:00 UTC less five hours is
    // still 15 December, hence 20251215 to 20251216. The bar request for "vod-lon" goes to the
    // international connection and has no option text, while the one for "ibm" sends "FORMT=T".
    const Row rows[] = {
        {"DbcRequestBarData", tick, "IBM", zs, ze, 5, 0, "FORMT=T", 11},
        {"DbcRequestBarData", intl, "VOD-LON", zs, ze, 1, 0, "", 12},
        {"DbcRequestTicDataEx", tick, "IBM", zs, ze, 0, 0, "", 13},
        {"DbcRequestHistDataEx", hist, "IBM", 20251215, 20251216, 0, 3, "", 14},
        {"DbcRequestHistDataEx", hist, "IBM", 20251215, 20251216, 1, 2, "", 15},
        {"DbcRequestHistDataEx", hist, "IBM", 20251215, 20251216, 2, 1, "", 16},
        {"DbcAddDMSymbol", dm, "MSFT", 0, 0, 1, 0, "", 0},
        {"DbcDeleteDMSymbol", dm, "MSFT", 0, 0, 0, 0, "", 0},
        {"DbcRequestTicDataEx", tick, "$TSDAYS", -5 * 3600, 0, 0, 0, "SEGMENT=T", 99},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& w = rows[i];
        EXPECT_EQ(r[i].entry, w.entry) << i;
        EXPECT_EQ(r[i].handle, w.handle) << i;
        EXPECT_EQ(r[i].symbol, w.symbol) << i;
        EXPECT_EQ(r[i].start, w.start) << i;
        // The end of the segment request in the last row is not compared; the 0 in the table
        // merely fills the column.
        if (i < 8) {
            EXPECT_EQ(r[i].end, w.end) << i;
        }
        EXPECT_EQ(r[i].size_or_period, w.size) << i;
        EXPECT_EQ(r[i].flags, w.flags) << i;
        EXPECT_EQ(r[i].option, w.option) << i;
        EXPECT_EQ(r[i].request_id, w.id) << i;
    }
    // An empty option and a null one look alike in the table, so the null is checked separately.
    EXPECT_TRUE(r[2].option_null) << "tick requests pass no option text";
    // The script knows "VOD-LON" alone as international; a hyphen in the symbol doesn't decide it.
    // The lower-case spelling is recognised too.
    EXPECT_FALSE(c.IsInternationalSymbol("VOD-TC"));
    EXPECT_TRUE(c.IsInternationalSymbol("vod-lon"));
    EXPECT_FALSE(c.IsInternationalSymbol("IBM"));
    api_->SetDataManagerStatus(4);
    EXPECT_EQ(c.GetStatus(), 4);
}

TEST_F(EsigClient, WaitTicksEndsWhenTheTickAnswerIsTranslated) {
    ASSERT_TRUE(Connect());
    TDBC& c = Client();
    int calls = 0;
    // True means that the wait ran out. The limit of 3 shows as three calls of the function passed
    // in.
    EXPECT_TRUE(c.WaitTicks(3, [&] { ++calls; })) << "no answer: timed out";
    EXPECT_EQ(calls, 3);
    api_->Post(kDbcTickServer, {kDbcMsgTicks, 0, "IBM", MakeDbcTicks({.request_id = 5}, {{true, 1765800000, 100, 1}})});
    // The answer is translated while the wait processes the program's messages.
    calls = 0;
    // The function plays the program's message loop. Its GetRecord translates the tick answer, and
    // that is what ends the wait with false, well before the 1000 calls are used up.
    EXPECT_FALSE(c.WaitTicks(1000, [&] {
        ++calls;
        TPriceRecord r;
        c.GetRecord(c.TickServer(), r);
    }));
    // No exact count: the message thread may need several rounds before the answer is in the
    // queue.
    EXPECT_GE(calls, 1);
    EXPECT_FALSE(c.Context().Events().tick_ready.IsSet()) << "cleared again after the wait";
}

TEST_F(EsigClient, CloseAllJoinsEveryThreadWithMessagesInFlight) {
    ASSERT_TRUE(Connect());
    TDbcLiveValues trade;
    trade.has_trade = true;
    const std::vector<uint8_t> live = MakeDbcLiveUpdate({}, trade);
    // A live queue of 2 overruns at once: the threads post lines while closing.
    for (int i = 0; i < 2000; ++i)
        for (int32_t type : {kDbcDataManager, kDbcTickServer, kDbcIntlTickServer, kDbcHistoryServer})
            api_->Post(type, {kDbcMsgLiveUpdate, 0, "IBM", live});
    const auto started = std::chrono::steady_clock::now();
    // Called right after 8000 messages were posted, 2000 for each of four connections, so the
    // threads may still be busy with them.
    Client().CloseAll();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(Client().DataManager(), nullptr);
    EXPECT_EQ(Client().HistoryServer(), nullptr);
    // The library is released by a single cleanup call; the connections are not closed one by one
    // before it.
    EXPECT_EQ(api_->CleanupCalls(), 1);
    EXPECT_EQ(api_->CloseConnectionCalls(), 0);
    // Closing again must do nothing, and reading afterwards must still answer with an empty
    // record.
    Client().CloseAll();
    EXPECT_EQ(api_->CleanupCalls(), 1) << "released once";
    TPriceRecord r;
    Client().GetRecord(Client().TickServer(), r);
    EXPECT_EQ(r.kind, kPriceNothingLeft);
}

// The data manager's own launcher says why a start failed, in words and
// with the program's path, as every launch of another program does.
TEST(DataManagerLaunch, AFailedStartSaysWhyAndWhere) {
    const fs::path dir = fs::temp_directory_path() / ("qv_winros_" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, as a stray file would change
    // the results.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string reason;
    // A missing folder gives 3 and a missing file in an existing folder gives 2, each with its own
    // wording.
    EXPECT_EQ(LaunchDataManagerProgram(dir / "none" / "WinRos.Exe", &reason), 3);
    EXPECT_EQ(reason, "Path not found: \"" + (dir / "none" / "WinRos.Exe").string() + "\".");
    EXPECT_EQ(LaunchDataManagerProgram(dir / "WinRos.Exe", &reason), 2);
    EXPECT_EQ(reason, "File not found: \"" + (dir / "WinRos.Exe").string() + "\".");
    // There, but no program anyone may run.
    std::ofstream(dir / "WINROS.EXE") << "text";
    // Leaves the file without any execute permission. It is stored as "WINROS.EXE" but started as
    // "WinRos.Exe", so the result 5 also shows that it is found regardless of case, and the reason
    // names it as it is on disk.
    fs::permissions(dir / "WINROS.EXE", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(LaunchDataManagerProgram(dir / "WinRos.Exe", &reason), 5);
    EXPECT_EQ(reason, "Access denied: the file may not be run: \"" + (dir / "WINROS.EXE").string() + "\".");
    fs::remove_all(dir);
}

}  // namespace dbc_test
