// The data-manager feed's requests end to end on the scripted data manager:
// the facade connects over the test double, a request's waits run a pump
// that answers each request the client placed (ticks, bars, history) and
// lets the capture poll translate them, and what comes out is the caller's
// bar list and the builder's callbacks. Also the failures, the days-back
// estimate on the recorded request window, and the facade's small tables.
#include "common/civil_date.h"
#include "core/bar_list.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/qv_table.h"
#include "core/scripted_prompt.h"
#include "core/table_schema.h"
#include "core/tests/recording_log.h"
#include "platform/tests/test_wait.h"
#include "live/es_facade.h"
#include "live/es_utilities.h"
#include "live/esignal/dbc_payload_writer.h"
#include "live/esignal/dbc_payloads.h"
#include "live/esignal/fake_dbc_api.h"
#include "live/tests/es_trade_message.h"
#include "live/live_data_services.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace es_series_test {

namespace fs = std::filesystem;

// Gives a date as a whole number of days. At gives the time of day alone, so in these tests a
// moment is the sum of a Day and an At.
double Day(int y, int m, int d) { return static_cast<double>(civil::SerialFromYmd(y, m, d)); }
double At(int h, int m, int s = 0) { return civil::SerialTime(h, m, s); }
// The vendor's trades and timed bars carry Unix seconds, so times go through this conversion
// before they are posted or compared with a recorded request.
int64_t Unix(double t) { return TTimeConverter::ToUnixSeconds(t); }

// Monday 14 December 2026, 15:02:30 feed time (UTC): 10:02:30 in New York.
const double kNow = Day(2026, 12, 14) + At(15, 2, 30);

// The data manager's side, scripted: each request the client placed is
// answered once by the handler of its kind; then the capture poll
// translates what arrived, as the program's event loop would.
class TScriptedServer final : public IESignalPump {
public:
    // Set by the library maker in SetUp when the feed loads its library. The feed owns the object,
    // so the pointer is null before a connection and must not be used after the feed is freed.
    FakeDbcApi* api = nullptr;
    // An empty handler leaves its kind of request without an answer, which is how a test brings
    // about a timeout. The request still counts as answered and is not offered again.
    std::function<void(const TFakeDbcRequest&)> on_ticks, on_bars, on_history;
    // Runs at each pump, after the answers, in the middle of the request's wait. Tests use it to
    // throw from there or to place a second request.
    std::function<void()> during_wait;
    // Index of the first request not yet looked at. It lasts from one pump to the next, so each
    // request reaches its handler once however often the wait pumps.
    std::size_t answered = 0;
    int pumps = 0;

    void ProcessMessages() override {
        ++pumps;
        // A copy, so the loop walks a fixed list even if the client places further requests
        // meanwhile. Those get their turn at the next pump.
        const std::vector<TFakeDbcRequest> requests = api->Requests();
        for (; answered < requests.size(); ++answered) {
            const TFakeDbcRequest& r = requests[answered];
            // The entry name picks the handler. Requests with other names, such as adding or
            // deleting a symbol, are passed over.
            if (r.entry == "DbcRequestTicDataEx" && on_ticks) on_ticks(r);
            else if (r.entry == "DbcRequestBarData" && on_bars) on_bars(r);
            else if (r.entry == "DbcRequestHistDataEx" && on_history) on_history(r);
        }
        // Coming after the answers, a hook that an on_bars handler has just installed already runs
        // in the same pump.
        if (during_wait) during_wait();
        // Polling comes last, so answers that have arrived are translated before the waiting
        // request looks again. ESignalObject is asked each time because there may be no feed.
        if (TESignal* feed = ESignalObject()) feed->Series().Symbols().PollTicks();
    }
};

// Prices are integers with the decimals implied: for ES, 700000 stands for 7000.00. Open, high and
// low are derived from the close, so close 700000 gives open 699990, high 700020 and low 699970.
TDbcTimedBar TimedBar(double start, int32_t close, int64_t volume) {
    return {Unix(start), close - 10, close + 20, close - 30, close, volume};
}

// Sets up an installation in a temporary folder, with tables, ini file and a fake vendor library,
// and runs requests through the public facade. Library maker, pump, hooks and services are global,
// so SetUp replaces them and TearDown has to put them back, or the next test would run on this
// one's leftovers.
class EsSeries : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep test processes that run side by side out of each other's
        // folders.
        base_ = fs::temp_directory_path() / ("qv_es_series_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An interrupted run with the same name may have left files behind, and old tables would
        // get in the way of new ones.
        fs::remove_all(base_);
        fs::create_directories(base_ / "bin");
        // Has to come before the tables are created, because the database folder is asked for
        // right after it and must lie in the temporary installation.
        UseExeFolder((base_ / "bin").string() + "/");
        CreateInstallationTables(GetDbFolder());
        // The base code "C" makes prices hundredths, the price_format of 100 that the tests expect
        // for ES. The FOREX group differs in being all day, which replaces its session times.
        AddGroup(1, "CME", "C", false);
        AddGroup(2, "FOREX", "N", true);
        AddSymbol("ES", 1);
        AddSymbol("EUR A0-FX", 2);
        std::ofstream(base_ / "WinRos.Ini") << "[winros]\nStartPath=" << base_.string()
                                            << "\nInternetAddress=D1.2.3.4\nInternetUserName=u\nInternetPassword=p\n";
        // The wait is counted in hundredths of a second, so this is 60 seconds. It is set for each
        // test because some lower it and it is a global value.
        ESignalWaitCount() = 6000;
        TDbcHooks hooks;
        // No process is started; the caller just gets a process number. The sleep hook below
        // returns at once, so a wait runs through its count without taking the real time.
        hooks.launch = [](const fs::path&) { return 42; };
        hooks.sleep = [](int) {};
        hooks.winros_ini = base_ / "WinRos.Ini";
        ESignalDbcHooks() = hooks;
        previous_maker_ = ESignalLibraryMaker();
        // The feed gets ownership of the fake, and the raw pointers kept here and in the server
        // serve to post answers and read the recorded requests. They are good until FreeESignal in
        // TearDown.
        ESignalLibraryMaker() = [this](std::string*) -> std::unique_ptr<IDbcApi> {
            auto api = std::make_unique<FakeDbcApi>();
            api_ = api.get();
            server_.api = api_;
            return api;
        };
        // The former pump is kept so that TearDown can put it back. The server is a member of the
        // fixture, and leaving it installed would leave a dangling pointer.
        previous_pump_ = SetESignalPump(&server_);
        // Unless a test says otherwise: no trades this minute, no bars.
        server_.on_ticks = [this](const TFakeDbcRequest& r) { AnswerTicks(r, {}); };
        server_.on_bars = [this](const TFakeDbcRequest& r) { PostBars(r, {}, false, kDbcStatusNoData); };
        InstallESignalFeed();
    }
    void TearDown() override {
        // The feed goes first, while pump and hooks are still in place, so its shutdown does not
        // run against the real ones.
        FreeESignal();
        SetESignalFeed(nullptr);
        SetESignalPump(previous_pump_);
        ESignalLibraryMaker() = previous_maker_;
        ESignalDbcHooks() = {};
        LiveDataServices() = {};
        UseExeFolder("");
        fs::remove_all(base_);
    }

    // Session times are given in exchange time with an offset of -5 hours and no daylight saving,
    // so 09:30 to 16:00 becomes 14:30 to 21:00 in feed time. The bars and request windows below
    // use those hours.
    void AddGroup(int code, const std::string& name, const std::string& base, bool all_day) {
        TTableDb db(GetDbFolder(), {"SymbolGroups"});
        db.InsertRow(db.Table("SymbolGroups"), TFieldList()
                                                   .Add("Exchange_Code", int64_t{code})
                                                   .Add("Name", name)
                                                   .Add("Base_Code", base)
                                                   .Add("OpenTime", At(9, 30))
                                                   .Add("CloseTime", At(16, 0))
                                                   .Add("TimeZoneOffset", int64_t{-5})
                                                   .Add("ObserveDST", int64_t{0})
                                                   .Add("DSTOffset", int64_t{0})
                                                   .Add("DaylightSavings_Number", int64_t{1})
                                                   .Add("ALL_DAY", int64_t{all_day}));
    }
    // The symbol gets its session, base code and all-day mark through the group with the same
    // Exchange_Code.
    void AddSymbol(const std::string& symbol, int code) {
        TTableDb db(GetDbFolder(), {"Symbols"});
        db.InsertRow(db.Table("Symbols"), TFieldList().Add("Symbol", symbol).Add("Exchange_Code", int64_t{code}));
    }

    // Connects the feed (the user says Yes) at kNow; the segments request of
    // the connect stays unanswered.
    TESignal& Connect() {
        prompt_.Answer(kMrYes);
        EXPECT_TRUE(ConfirmESignalConnection());
        TESignal* feed = ESignalObject();
        EXPECT_NE(feed, nullptr);
        // The clock stands still at kNow, so request windows and the current minute come out the
        // same on each run.
        feed->Series().SetClock([] { return kNow; });
        // Marks the requests of the connect as dealt with, so the handlers begin with the first
        // request of the test.
        server_.answered = api_->Requests().size();
        return *feed;
    }

    // A tick answer: the trades of the current minute, newest first.
    void AnswerTicks(const TFakeDbcRequest& r, const std::vector<TDbcTradeValues>& trades) {
        TDbcPacketInfo info;
        // Answers are matched to their request by this id; the same goes for bars and history
        // below.
        info.request_id = r.request_id;
        api_->Post(kDbcTickServer, {kDbcMsgTicks, 0, r.symbol, MakeDbcTicks(info, trades)});
    }
    // A packet with last set to false announces more, so a request with several packets must end
    // with one that has it set. The period is sent back as it was asked for.
    void PostBars(const TFakeDbcRequest& r, const std::vector<TDbcTimedBar>& bars, bool last, int32_t status = 0) {
        TDbcPacketInfo info;
        info.request_id = r.request_id;
        info.last_packet = last;
        info.status = status;
        api_->Post(kDbcTickServer, {kDbcMsgBarData, 0, r.symbol, MakeDbcBarData(info, r.size_or_period, bars)});
    }
    void PostHistory(const TFakeDbcRequest& r, const std::vector<TDbcDatedBar>& bars) {
        TDbcPacketInfo info;
        info.request_id = r.request_id;
        // Daily history comes through the history server's queue, while ticks and timed bars come
        // through the tick server's.
        api_->Post(kDbcHistoryServer, {kDbcMsgHistoryByDate, 0, r.symbol, MakeDbcHistoryByDate(info, bars)});
    }
    // Polls until `done`, bounded by time (the message threads queue on their own time).
    void PollUntil(const std::function<bool()>& done) {
        WaitUntil(done, [] {
            ESignalObject()->Series().Symbols().PollTicks();
            usleep(1000);
        });
    }

    // The target is a shared object that points to the caller's list without owning it. Whoever
    // holds the entry can set target->bars to null while a request is running, and the request
    // sees it.
    static TESignalEntry Entry(const std::string& symbol, char letter, const std::string& interval, int bars,
                               TBarList* list) {
        TESignalEntry e;
        e.symbol = symbol;
        e.interval_letter = letter;
        e.interval_text = interval;
        e.bar_count = bars;
        e.target = std::make_shared<TESignalBarTarget>();
        e.target->bars = list;
        return e;
    }
    // Returns the handle, or -1 when the request failed. The session bounds and price format also
    // reported are dropped, as the tests that use this helper do not need them.
    int Request(const TESignalEntry& e) {
        double start = 0, end = 0;
        int format = 0;
        return RequestESignalData(e, start, end, format);
    }
    bool Logged(const std::string& text) const {
        return std::any_of(log_.lines.begin(), log_.lines.end(), [&](const auto& l) { return l.second == text; });
    }

    fs::path base_;
    TScriptedPrompt prompt_;
    TRecordingLog log_;
    TScriptedServer server_;
    FakeDbcApi* api_ = nullptr;
    TDbcApiMaker previous_maker_;
    IESignalPump* previous_pump_ = nullptr;
};

// The 5-minute bars of a session day from 09:30 New York (14:30 feed time), `count` of them.
std::vector<TDbcTimedBar> SessionBars(double day, int count, int32_t first_close) {
    std::vector<TDbcTimedBar> bars;
    // Bar i starts 5 * i minutes after 14:30, with close first_close + i and volume 100 + i, so a
    // bar can be recognised by its close. 78 bars fill the session up to 21:00.
    for (int i = 0; i < count; ++i)
        bars.push_back(TimedBar(day + At(14, 30) + i * 5 * kOneMinute, first_close + i, 100 + i));
    return bars;
}

TEST_F(EsSeries, IntradayHistoryEndToEnd) {
    Connect();
    // History out of order: today's packet (with a bar of Friday again)
    // comes before Thursday's and Friday's.
    server_.on_ticks = [&](const TFakeDbcRequest& r) {
        // Trades at 15:02:20 and 15:02:10, both in the current minute and together 5 in volume.
        // The newer one comes first in the list, and its 6001.00 must end up as the close.
        AnswerTicks(r, {{true, Unix(kNow - 10 * kOneSecond), 600100, 3}, {true, Unix(kNow - 20 * kOneSecond), 600050, 2}});
    };
    server_.on_bars = [&](const TFakeDbcRequest& r) {
        std::vector<TDbcTimedBar> today = SessionBars(Day(2026, 12, 14), 6, 700000);
        // 20:55 is also the start of Friday's last bar. The close of 999999 fits no other bar, so
        // it would be noticed if this copy were the one kept.
        today.push_back(TimedBar(Day(2026, 12, 11) + At(20, 55), 999999, 1));   // a time Friday's packet has too
        PostBars(r, today, false);
        std::vector<TDbcTimedBar> older = SessionBars(Day(2026, 12, 10), 78, 500000);
        const std::vector<TDbcTimedBar> friday = SessionBars(Day(2026, 12, 11), 78, 600000);
        older.insert(older.end(), friday.begin(), friday.end());
        // The last-packet mark is set on this one alone; the request has to keep the earlier
        // packet and sort both by time.
        PostBars(r, older, true);
    };
    TBarList bars;
    std::vector<TESignalQuoteView> forming, completed;
    TESignalRequest request;
    request.symbol = "ES";
    request.interval_text = "5";
    request.interval_letter = 'I';
    request.bar_count = 100;
    request.bars = &bars;
    request.on_forming_bar = [&](const TESignalQuoteView& v) { forming.push_back(v); };
    request.on_bar = [&](const TESignalQuoteView& v) { completed.push_back(v); };
    const TESignalRequestResult result = ESignalFeed()->RequestData(request);
    ASSERT_GT(result.handle, 0);
    // Follows from the base code "C" of the symbol's group.
    EXPECT_EQ(result.price_format, 100);
    EXPECT_DOUBLE_EQ(result.session_start, At(9, 30));

    // The request window: 4.11 days back, rounded to 4, from the session start.
    const std::vector<TFakeDbcRequest> requests = api_->Requests();
    const auto window = std::find_if(requests.begin(), requests.end(),
                                     [](const TFakeDbcRequest& r) { return r.entry == "DbcRequestBarData"; });
    ASSERT_NE(window, requests.end());
    EXPECT_EQ(window->start, Unix(Day(2026, 12, 10) + At(14, 30)));
    EXPECT_EQ(window->end, Unix(kNow));
    EXPECT_EQ(window->size_or_period, 5);

    // The newest 100 bars of the session, one per time, numbered, in New York time.
    ASSERT_EQ(bars.EntryCount(), 100);
    // The dates must rise strictly, by more than 1e-9 of a day, which is below a tenth of a
    // millisecond. Two entries for the same bar would fail here.
    for (int i = 1; i <= bars.EntryCount(); ++i) {
        EXPECT_EQ(bars.Entry(i).Number, i);
        if (i > 1) {
            EXPECT_GT(bars.Entry(i).Date, bars.Entry(i - 1).Date + 1e-9) << i;
        }
    }
    // A bar is stamped with its end: today's last history bar 09:55 to 10:00.
    EXPECT_NEAR(bars.Entry(100).Date, Day(2026, 12, 14) + At(10, 0), 1e-7);
    // Today's sixth bar has close 700000 + 5, and divided by 100 that is 7000.05.
    EXPECT_FLOAT_EQ(bars.Entry(100).Close, 7000.05f);
    EXPECT_NEAR(bars.Entry(95).Date, Day(2026, 12, 14) + At(9, 35), 1e-7);
    // Friday's 15:55 bar came twice and is there once, with the values of
    // the packet read first (packets are read in key order).
    EXPECT_NEAR(bars.Entry(94).Date, Day(2026, 12, 11) + At(16, 0), 1e-7);
    // Friday's 78th bar has close 600000 + 77. The copy in today's packet would have given
    // 9999.99.
    EXPECT_FLOAT_EQ(bars.Entry(94).Close, 6000.77f);
    // The count adds up as 6 bars of today, 78 of Friday and 16 of Thursday. Thursday's last
    // sixteen end between 14:45 and 16:00 New York time.
    EXPECT_NEAR(bars.Entry(1).Date, Day(2026, 12, 10) + At(14, 45), 1e-7);   // 16 of Thursday's bars

    // The current minute's ticks made the forming bar: it is sent once at the end.
    ASSERT_EQ(forming.size(), 1u);
    EXPECT_DOUBLE_EQ(forming[0].close, 6001.0);
    // The view carries the end of the bar in New York time, 10:05, and not the time of the last
    // trade.
    EXPECT_NEAR(forming[0].time, Day(2026, 12, 14) + At(10, 5), 1e-7);

    // Later trades: the forming bar moves, and 15:05:00 completes 10:00 to 10:05.
    api_->Post(kDbcDataManager, EsTradeMessage("ES", 15, 3, 0, 600200, 5));
    // Messages are queued by other threads, so the test polls until the call arrives instead of
    // expecting it straight after Post.
    PollUntil([&] { return forming.size() >= 2; });
    ASSERT_EQ(forming.size(), 2u);
    EXPECT_DOUBLE_EQ(forming[1].close, 6002.0);
    api_->Post(kDbcDataManager, EsTradeMessage("ES", 15, 5, 0, 600300, 5));
    PollUntil([&] { return !completed.empty(); });
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_NEAR(completed[0].time, Day(2026, 12, 14) + At(10, 5), 1e-7);
    EXPECT_DOUBLE_EQ(completed[0].close, 6002.0);
    // The two trades of the tick answer give 3 + 2 and the 15:03 trade adds 5. The trade at
    // 15:05:00 completes the bar but counts for the next one.
    EXPECT_DOUBLE_EQ(completed[0].volume, 10.0);
    ESignalFeed()->CancelRequest(result.handle);
    EXPECT_EQ(ESignalObject()->Series().Count(), 0);
}

// In these rows a daily bar takes 1.4 calendar days, a weekly one 7 and a monthly one 32.2, and
// the sum grows by 10 days per 365. For 100 daily bars that is 140 + 3.84 = 143.84. A request by
// days gets no such addition: 3 days give 7.
TEST(EsSeriesDaysBack, Estimate) {
    struct Row { uint8_t kind; int interval; int bars; bool by_days; int days; double expected; };
    const Row rows[] = {
        {kBuildDaily, 1440, 100, false, 0, 140 + 140 / 365.0 * 10},   // about 143.84
        {kBuildIntraday, 5, 100, false, 0, 4 + 4 / 365.0 * 10},       // about 4.11
        {kBuildIntraday, 5, 0, true, 3, 7},
        {kBuildWeekly, 1440, 10, false, 0, 70 + 70 / 365.0 * 10},
        {kBuildMonthly, 1440, 1, false, 0, 32.2 + 32.2 / 365.0 * 10},
    };
    for (const Row& row : rows) {
        TESignalRequestRecord r;
        r.kind = row.kind;
        r.interval = row.interval;
        r.bar_count = row.bars;
        r.by_days = row.by_days;
        r.days = row.days;
        // The function is static and takes the session bounds as arguments, so the estimate needs
        // neither a connection nor tables. For intraday bars they matter, as they set how many
        // bars a day can hold.
        EXPECT_NEAR(esig::TSeriesManager::DaysBack(r, At(14, 30), At(21, 0)), row.expected, 1e-9)
            << "kind " << int(row.kind) << " bars " << row.bars;
    }
}

TEST_F(EsSeries, DailyHistoryWindowAndBars) {
    Connect();
    server_.on_history = [&](const TFakeDbcRequest& r) {
        std::vector<TDbcDatedBar> bars;
        // Dates are numbers of the form yyyymmdd. Adding i is fine within one month and gives 7 to
        // 11 December, Monday to Friday.
        for (int i = 0; i < 5; ++i) bars.push_back({20261207 + i, 600000, 610000, 590000, 605000 + i, 1000});
        PostHistory(r, bars);
    };
    // The minutes since Friday's close fold into today's forming bar.
    server_.on_bars = [&](const TFakeDbcRequest& r) { PostBars(r, SessionBars(Day(2026, 12, 14), 6, 700000), true); };
    TBarList bars;
    const int handle = Request(Entry("ES", 'D', "", 100, &bars));
    ASSERT_GT(handle, 0);
    // 143.84 days back, rounded to 144: 23 July.
    const std::vector<TFakeDbcRequest> requests = api_->Requests();
    const auto window = std::find_if(requests.begin(), requests.end(),
                                     [](const TFakeDbcRequest& r) { return r.entry == "DbcRequestHistDataEx"; });
    ASSERT_NE(window, requests.end());
    EXPECT_EQ(window->start, 20260723);
    EXPECT_EQ(window->end, 20261214);
    // The gap since Friday's close: one-minute bars from today's midnight.
    const auto gap = std::find_if(requests.begin(), requests.end(),
                                  [](const TFakeDbcRequest& r) { return r.entry == "DbcRequestBarData"; });
    ASSERT_NE(gap, requests.end());
    EXPECT_EQ(gap->size_or_period, 1);
    EXPECT_EQ(gap->start, Unix(Day(2026, 12, 14)));
    // The five days of history are the whole list. Today's six bars go into the forming bar and
    // add no entry.
    ASSERT_EQ(bars.EntryCount(), 5);
    EXPECT_NEAR(bars.Entry(5).Date, Day(2026, 12, 11) + At(16, 0), 1e-7);   // the session's end, New York time
    EXPECT_FLOAT_EQ(bars.Entry(5).Close, 6050.04f);

    // Asked again for 3 bars into another list: a new handle, the old one gone.
    TBarList again;
    const int renewed = ESignalFeed()->ReRequest(handle, &again, 3);
    // Asking again makes a new series with a higher handle, so the caller has to give up the old
    // one, which no longer finds anything.
    ASSERT_GT(renewed, handle);
    EXPECT_EQ(ESignalObject()->Series().FindSeries(handle), nullptr);
    // Of the five days the newest three are kept, and they are numbered from 1 again.
    ASSERT_EQ(again.EntryCount(), 3);
    EXPECT_FLOAT_EQ(again.Entry(3).Close, 6050.04f);
    EXPECT_EQ(again.Entry(1).Number, 1);

    // The menu's caption reads the data manager's status.
    api_->SetDataManagerStatus(4);
    std::string status;
    ASSERT_TRUE(LiveDataServices().esignal_status_text(status));
    EXPECT_EQ(status, "No Heartbeat");
}

TEST_F(EsSeries, NoDataFailsOnce) {
    Connect();
    // Connecting may already have logged something, so errors are counted from this point on.
    const std::size_t before = log_.lines.size();
    TBarList bars;
    // The handlers of SetUp are in force: an empty tick answer, then a bar answer with the no-data
    // status.
    EXPECT_EQ(Request(Entry("ES", 'I', "5", 100, &bars)), -1);
    EXPECT_TRUE(Logged("ES : Invalid Symbol or No Data Available"));
    EXPECT_EQ(std::count_if(log_.lines.begin() + static_cast<std::ptrdiff_t>(before), log_.lines.end(),
                            [](const auto& l) { return l.first == kLogError; }),
              1);
    EXPECT_EQ(bars.EntryCount(), 0);
    // A failed request must leave neither a series nor a builder behind, or later trades would go
    // on feeding something nobody can cancel.
    EXPECT_EQ(ESignalObject()->Series().Count(), 0);
    EXPECT_EQ(ESignalObject()->Series().Symbols().FindBuilder("ES"), nullptr) << "no builder stays behind";
}

TEST_F(EsSeries, AFailureWhileFetchingTheHistoryFailsTheRequestOnce) {
    Connect();
    const std::size_t before = log_.lines.size();
    server_.on_bars = [&](const TFakeDbcRequest& r) {
        PostBars(r, SessionBars(Day(2026, 12, 14), 6, 700000), true);
        // Installed after the answer is posted and run in the same pump, so the exception comes
        // out of ProcessMessages while the request is waiting for its bars.
        server_.during_wait = [] { throw std::runtime_error("history server went away"); };
    };
    TBarList bars;
    EXPECT_EQ(Request(Entry("ES", 'I', "5", 100, &bars)), -1);
    std::vector<std::string> errors;
    for (std::size_t i = before; i < log_.lines.size(); ++i)
        if (log_.lines[i].first == kLogError) errors.push_back(log_.lines[i].second);
    // Exactly one error with the exception's own text: the failure is not reported a second time
    // as missing data.
    EXPECT_EQ(errors, std::vector<std::string>{"history server went away"});
    EXPECT_TRUE(prompt_.messages.empty()) << "logged, not shown";
    EXPECT_EQ(bars.EntryCount(), 0);
    EXPECT_EQ(ESignalObject()->Series().Count(), 0);
}

TEST_F(EsSeries, TickWaitTimesOut) {
    Connect();
    // Three rounds instead of 6000, as this test wants the wait to run out.
    ESignalWaitCount() = 3;
    server_.on_ticks = nullptr;
    TBarList bars;
    EXPECT_EQ(Request(Entry("ES", 'I', "5", 100, &bars)), -1);
    EXPECT_TRUE(Logged("Tick Server Time Out."));
}

TEST_F(EsSeries, DeletingAnUnknownHandle) {
    TESignal& feed = Connect();
    // An unknown handle is reported to the user in a message and is not thrown back at the caller.
    feed.CancelRequest(99);
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_EQ(prompt_.messages[0], "Invalid Handle (99). Can't delete symbol");
}

TEST_F(EsSeries, CallerGoneDuringTheWaitIsNeverWritten) {
    Connect();
    auto bars = std::make_unique<TBarList>();
    // The request works on the same target object as this entry, so clearing the pointer here
    // reaches it during the wait.
    TESignalEntry entry = Entry("ES", 'I', "5", 100, bars.get());
    server_.on_bars = [&](const TFakeDbcRequest& r) {
        PostBars(r, SessionBars(Day(2026, 12, 14), 6, 700000), true);
        // The chart window closes while its history is on the way.
        entry.target->bars = nullptr;
        // The list is really destroyed, and only after the pointer was cleared. A request that had
        // kept the address from its start would now write into freed memory, so it must read
        // target->bars again after each wait.
        bars.reset();
    };
    EXPECT_EQ(Request(entry), -1);
    EXPECT_EQ(ESignalObject()->Series().Count(), 0);
    EXPECT_EQ(ESignalObject()->Series().Symbols().FindBuilder("ES"), nullptr);
    EXPECT_EQ(api_->Requests().back().entry, "DbcDeleteDMSymbol") << "the request is cancelled";
}

TEST_F(EsSeries, SecondRequestWhileOneWaits) {
    Connect();
    int nested = 0;
    server_.during_wait = [&] {
        // The hook runs at each pump. Once the inner request has returned -1, nested is no longer
        // 0 and no further request is placed.
        if (nested != 0) return;
        TBarList other;
        nested = Request(Entry("ES", 'I', "1", 0, &other));
    };
    ESignalWaitCount() = 3;
    TBarList bars;
    // The outcome of the outer request is left open; what is tested is that the inner one is
    // refused while this one waits.
    Request(Entry("ES", 'I', "5", 100, &bars));
    EXPECT_EQ(nested, -1);
}

TEST_F(EsSeries, BarsAskedForButNoneCame) {
    Connect();
    // Today's daily record without a close gives no bar, and the request
    // that asked for bars is cancelled.
    server_.on_history = [&](const TFakeDbcRequest& r) { PostHistory(r, {{20261214, 600000, 610000, 590000, 0, 5}}); };
    TBarList bars;
    EXPECT_EQ(Request(Entry("ES", 'D', "", 10, &bars)), -1);
    EXPECT_EQ(ESignalObject()->Series().Count(), 0);
}

TEST_F(EsSeries, AllDaySymbolsTakeIntervalsThatDivideTheDay) {
    Connect();
    TBarList bars;
    // 1440 minutes are not a multiple of 7, so the bars of an all-day symbol would not meet the
    // day boundary, and the interval is refused with a message.
    EXPECT_EQ(Request(Entry("EUR A0-FX", 'I', "7", 0, &bars)), -1);
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_EQ(prompt_.messages[0], kESignalDivideEvenlyMessage);
    // Live values only: the builder is placed, the symbol watched.
    const int handle = Request(Entry("EUR A0-FX", 'I', "5", 0, &bars));
    EXPECT_GT(handle, 0);
    // Still the one message from the 7-minute request, since 5 divides 1440 evenly.
    EXPECT_EQ(prompt_.messages.size(), 1u);
    const esig::TSeries* series = ESignalObject()->Series().FindSeries(handle);
    ASSERT_NE(series, nullptr);
    EXPECT_DOUBLE_EQ(series->record.session_start, 0);
    // An all-day session runs from 0:00:00 to 23:59:59, whatever the group's OpenTime and
    // CloseTime say.
    EXPECT_DOUBLE_EQ(series->record.session_end, 1 - kOneSecond);
    // With a bar count of 0 the request ends by having the symbol watched.
    EXPECT_EQ(api_->Requests().back().entry, "DbcAddDMSymbol");
}

TEST_F(EsSeries, NoVendorLibraryTellsTheUserAndGoesOn) {
    // Stands in for a library that cannot be loaded, with a null result and an error text.
    // TearDown restores the maker from before SetUp, so nothing needs undoing here.
    ESignalLibraryMaker() = [](std::string* error) -> std::unique_ptr<IDbcApi> {
        if (error) *error = "libDBCApi.so: cannot open shared object file";
        return nullptr;
    };
    prompt_.Answer(kMrYes);
    EXPECT_FALSE(ConfirmESignalConnection());
    ASSERT_EQ(prompt_.questions.size(), 1u);
    EXPECT_EQ(prompt_.questions[0].text, "Connect to eSignal?");
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_EQ(prompt_.messages[0], kESignalNoLibraryMessage);
    // A failed connection leaves no feed object, while the facade itself stays usable and can be
    // asked.
    EXPECT_EQ(ESignalObject(), nullptr);
    EXPECT_FALSE(ESignalFeed()->FeedExists());
    // Answering No asks and does nothing else.
    prompt_.Answer(kMrNo);
    EXPECT_FALSE(ConfirmESignalConnection());
    // The count is still 1, so declining brings up no message of its own.
    EXPECT_EQ(prompt_.messages.size(), 1u);
}

TEST_F(EsSeries, RecordFromTheEntry) {
    struct Row { char letter; const char* text; int kind; int interval; };
    // An upper-case 'I' is the one letter that makes an intraday record and the one for which the
    // interval text is read; an empty or unreadable text gives 1. The lower-case 'i' ends up as
    // kind 2 like 'D', whereas 'M' and 'W' work in both cases.
    const Row rows[] = {{'I', "5", 1, 5},  {'I', "", 1, 1},  {'I', "x", 1, 1}, {'i', "5", 2, 1},
                        {'M', "5", 4, 1},  {'m', "", 4, 1},  {'W', "", 3, 1},  {'w', "", 3, 1},
                        {'D', "", 2, 1}};
    for (const Row& row : rows) {
        // No bar list is needed, because making the record does not touch the target's list.
        TESignalEntry e = Entry("ES", row.letter, row.text, 10, nullptr);
        const TESignalRequestRecord r = MakeESignalRecord(e);
        EXPECT_EQ(r.kind, row.kind) << row.letter << row.text;
        EXPECT_EQ(r.interval, row.interval) << row.letter << row.text;
        EXPECT_TRUE(r.history);
    }
}

TEST_F(EsSeries, WaitSecondsFromTheIni) {
    TESignal::ReadWaitSeconds();
    // The default of -1 does not come back, so reading the setting has also written it to the ini
    // file when it was missing.
    EXPECT_EQ(ReadIniInteger("QV.INI", "eSignal", "WaitSeconds", -1), 60);
    EXPECT_EQ(ESignalWaitCount(), 6000);
    WriteIniInteger("QV.INI", "eSignal", "WaitSeconds", 40);
    TESignal::ReadWaitSeconds();
    // One second makes 100 counts, so 40 seconds give 4000.
    EXPECT_EQ(ESignalWaitCount(), 4000);
    // Held to what the settings dialog takes: 1 to 9999 seconds.
    const std::pair<const char*, int> held[] = {{"-1", 100}, {"99999", 999900}, {"9999", 999900}, {"1", 100}};
    for (const auto& [stored, count] : held) {
        WriteIniString("QV.INI", "eSignal", "WaitSeconds", stored);
        TESignal::ReadWaitSeconds();
        EXPECT_EQ(ESignalWaitCount(), count) << stored;
    }
    // No number: the count in use is written back.
    WriteIniString("QV.INI", "eSignal", "WaitSeconds", "abc");
    TESignal::ReadWaitSeconds();
    // The last row of the loop left the count at 100. An unreadable entry does not change it, and
    // 100 / 100 = 1 second is what goes into the file.
    EXPECT_EQ(ESignalWaitCount(), 100);
    EXPECT_EQ(ReadIniInteger("QV.INI", "eSignal", "WaitSeconds", -1), 1);
    // The count is global and outlives the test, so it is put back.
    ESignalWaitCount() = 6000;
}

TEST(EsUtilities, BaseCodesAsPriceFormats) {
    const std::pair<char, int> rows[] = {
        {'A', 10000}, {'B', 1000}, {'C', 100}, {'D', 10},  {'E', 0},   {'F', -1}, {'G', -2}, {'H', -3},
        {'I', 1},     {'J', -4},   {'K', -5},  {'L', -6},  {'M', 2},   {'N', 3},  {'P', 5},  {'Q', -7},
        {'R', -8},    {'a', 10000}, {'r', -8}, {'S', 44},  {'T', 45},  {'U', 33}, {'V', 46}, {'W', 32},
        {'s', 4},     {'w', 4},    {'O', 4},   {'Z', 4},   {'\0', 4}};
    // Letters without a format of their own get 4, and so does the null character. Case matters
    // for some: 'a' equals 'A' and 'r' equals 'R', but 's' and 'w' fall to 4 while 'S' is 44 and
    // 'W' is 32.
    for (const auto& [letter, format] : rows) EXPECT_EQ(BaseCodeToPriceFormat(letter), format) << letter;
    // Indexes 0 to 18 are the letters A to S in order, but 19 is W and not T, so the index cannot
    // be had by plain arithmetic on the letter.
    EXPECT_EQ(BaseCodeFromIndex(19), 'W');
    EXPECT_EQ(BaseCodeFromIndex(0), 'A');
    EXPECT_EQ(BaseCodeFromIndex(18), 'S');
    EXPECT_EQ(IndexFromBaseCode('W'), 19);
    EXPECT_EQ(IndexFromBaseCode('A'), 0);
    EXPECT_EQ(IndexFromBaseCode('S'), 18);
    // Both functions have the same exception for W, and the round trip over all 20 indexes notices
    // when just one of them is changed.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(IndexFromBaseCode(BaseCodeFromIndex(i)), i);
}

TEST(EsUtilities, OutsideTheTradingWeek) {
    const double friday = Day(2026, 12, 11), saturday = Day(2026, 12, 12), sunday = Day(2026, 12, 13);
    struct Row { const char* symbol; double time; bool outside; };
    // The rows bracket the limits. For ES the week is still open on Friday at 15:00 and over by
    // 15:30, and it opens on Sunday between 16:30 and 17:30. Forex goes on longer on Friday, past
    // 15:30, and is already open on Sunday at 16:30.
    const Row rows[] = {
        {"ES", friday + At(15, 30), true},       {"ES", friday + At(15, 0), false},
        {"ES", saturday + At(12, 0), true},      {"ES", sunday + At(16, 30), true},
        {"ES", sunday + At(17, 30), false},      {"ES", Day(2026, 12, 14) + At(3, 0), false},
        {"EUR A0-FX", friday + At(15, 30), false}, {"EUR A0-FX", friday + At(20, 30), true},
        {"eur a0-fx", sunday + At(16, 30), false}, {"EUR A0-FX", sunday + At(15, 30), true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsOutsideWeekSession(row.symbol, row.time), row.outside) << row.symbol << " " << row.time;
    EXPECT_TRUE(IsForexSymbol("eur a0-fx"));
    // The letters FX alone do not make a forex symbol, while the full form is recognised in lower
    // case too.
    EXPECT_FALSE(IsForexSymbol("FX"));
}

TEST(EsUtilities, StatusTextsAndLocalOffset) {
    // The position in this array is the status number, so the order matters: 4 is "No Heartbeat".
    const char* texts[] = {"OK", "Adjust", "No Data", "No Data Manager", "No Heartbeat", "Wait"};
    for (int s = 0; s < 6; ++s) {
        std::string text = "before";
        EXPECT_TRUE(TESignal::StatusText(s, text));
        EXPECT_EQ(text, texts[s]);
    }
    std::string kept = "before";
    // For a number outside the table the function returns false and leaves the caller's text as it
    // was.
    EXPECT_FALSE(TESignal::StatusText(6, kept));
    EXPECT_EQ(kept, "before");
    // New York in summer: bias 300, daylight bias -60; India: -330 truncated.
    EXPECT_EQ(LocalOffsetHoursFrom(300, -60, true), 4);
    // The bias is in minutes and the daylight part counts only when the flag is set: 300 / 60 = 5
    // here, against (300 - 60) / 60 = 4 in summer.
    EXPECT_EQ(LocalOffsetHoursFrom(300, -60, false), 5);
    // -330 / 60 is -5.5, and whole-number division cuts it towards zero to -5, so the half hour is
    // lost.
    EXPECT_EQ(LocalOffsetHoursFrom(-330, 0, false), -5);
}

}  // namespace es_series_test
