// The broker's connection over the test workstation: durations, the request
// ids, the calls a history request makes, reading history rows, tick routing,
// cancelling, and what connect and a closed connection do to the listeners.
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/log.h"
#include "core/scripted_prompt.h"
#include "core/tests/scoped_time_zone.h"
#include "core/text_utils.h"
#include "live/ib_connection.h"
#include "live/ib_fake_tws.h"
#include "live/listeners.h"
#include "live/tws_script_server.h"
#include "live/live_data_services.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ib_connection_test {

namespace fs = std::filesystem;

// Keeps the text of each line whatever its level, so that a test can check both what was traced
// and, through shown, what the user would be bothered with.
class IBRecordingLog : public TLog {
public:
    std::vector<std::string> lines;
    std::vector<std::string> shown;   // the lines of the levels that bring the log window up
    void AddLine(int level, std::string_view text, bool) override {
        lines.emplace_back(text);
        if (level <= kLogInfo) shown.emplace_back(text);
    }
};

class IBConnectionTest : public ::testing::Test {
protected:
    // History dates and end times are read and written against New York.
    const TScopedTimeZone zone_{"America/New_York"};
    // The folder is emptied first, so that nothing is left from an earlier run with the same
    // process id. Folder and log are in place before the connection is made, since connecting
    // already happens here: the fake's first recorded call is its connect. The fixed clock gives
    // history requests a known end time.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qv_ib_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "bin");
        UseExeFolder((dir_ / "bin").string() + "/");
        log_.SetDebugMode(true);
        previous_log_ = SetLog(&log_);
        fake_ = InstallFakeTwsConnection();
        ASSERT_TRUE(fake_);
        connection_ = GlobalIBConnection();
        connection_->SetClock([] { return EncodeDate(2024, 1, 5) + EncodeTime(9, 30, 15); });
    }
    // The connection is freed while the recording log is still installed, and the former log comes
    // back before log_ is destroyed with the fixture. connection_ must not be used after the free.
    void TearDown() override {
        FreeIBConnection();
        SetLog(previous_log_);
        UseExeFolder("");
        fs::remove_all(dir_);
    }
    // A complete stock request that tests alter for other cases. Its 2 hours go out as 7200 S, and
    // its MIDPOINT applies to the history alone: the real-time bars of a stock are asked for as
    // TRADES.
    TIBContract StockContract() const {
        TIBContract c;
        c.bar_size = "5 mins";
        c.duration = "2 hours";
        c.symbol = "MSFT";
        c.security_type = "STK";
        c.exchange = "SMART";
        c.primary_exchange = "ISLAND";
        c.currency = "USD";
        c.what_to_show = "MIDPOINT";
        c.regular_hours_only = 1;
        return c;
    }

    fs::path dir_;
    IBRecordingLog log_;
    TLog* previous_log_ = nullptr;
    FakeTws* fake_ = nullptr;
    TInteractiveBrokerConnection* connection_ = nullptr;
};

// Minutes and hours become seconds, 15 * 60 = 900, while days, weeks, months and years keep their
// count and get a letter. The blank between count and unit may be missing. A count that cannot be
// read is taken as 1, so "x hours" gives 3600 S, and an unknown unit or an empty text gives one
// day.
TEST(IBDurationTest, IntervalTextsAsWorkstationDurations) {
    struct Case {
        const char* interval;
        const char* duration;
    };
    for (const Case& c : {Case{"15 Minutes", "900 S"}, Case{"2 hours", "7200 S"}, Case{"1 Week", "1 W"},
                          Case{"3 months", "3 M"}, Case{"1 year", "1 Y"}, Case{"2 Days", "2 D"}, Case{"1day", "1 D"},
                          Case{"5 fortnights", "1 D"}, Case{"x hours", "3600 S"}, Case{"", "1 D"}})
        EXPECT_EQ(IntervalToIBDuration(c.interval), c.duration) << c.interval;
}

TEST(IBBarsizesTest, BarSizesAndTheirDurations) {
    // The entry put in beforehand shows that filling replaces the list and does not append to it.
    // For the same reason an unknown bar size leaves the list empty, not with the durations of the
    // size before.
    std::vector<std::string> list = {"left over"};
    IBBarsizes().FillBarSizes(list);
    EXPECT_EQ(list, (std::vector<std::string>{"1 min", "2 mins", "5 mins", "15 mins", "30 mins", "1 hour", "1 day"}));
    IBBarsizes().FillDurations(list, "1 hour");
    EXPECT_EQ(list, (std::vector<std::string>{"1 Day", "2 Days", "1 Week", "1 month"}));
    IBBarsizes().FillDurations(list, "3 hours");
    EXPECT_TRUE(list.empty());
}

// Each start moves the base up by a thousand and writes it back, so a later start hands out ids
// above it: 500 becomes 1500 and the first id is 1501. A negative value counts as 0, giving 1000.
// 2147473000 is only 10647 below the largest int, and there the base begins again at 0.
TEST_F(IBConnectionTest, RequestIdsStartAThousandAboveTheStoredBase) {
    struct Case {
        int stored;
        int base;
    };
    for (const Case& c : {Case{500, 1500}, Case{2147473000, 0}, Case{-70, 1000}}) {
        WriteMainIniInteger("IB", "Base Request ID", c.stored);
        EXPECT_EQ(StartIBRequestIds(), c.base) << c.stored;
        EXPECT_EQ(ReadMainIniInteger("IB", "Base Request ID", -1), c.base);
        EXPECT_EQ(NextIBRequestId(), c.base + 1);
        EXPECT_EQ(NextIBRequestId(), c.base + 2);
    }
}

TEST_F(IBConnectionTest, HistoryRequestPlacesItsCallsInOrder) {
    ASSERT_EQ(fake_->CallTexts(), (std::vector<std::string>{"connect 1 |7496"}));
    // Takes one id to learn where the counter stands; the ids the connection draws for itself are
    // then the next ones.
    const int counter = NextIBRequestId();
    connection_->RequestHistory(1501, StockContract(), nullptr, nullptr, nullptr);
    // The end time in UTC (09:30:15 in New York); real-time bars and market
    // data each under an id of their own.
    const std::string real_time = std::to_string(counter + 1), market = std::to_string(counter + 2);
    // The history goes out under the caller's id, 1501, and the real-time bars and market data
    // take counter + 1 and counter + 2. The clock's 09:30:15 is five hours behind UTC in January,
    // hence 14:30:15.
    EXPECT_EQ(fake_->CallTexts(), (std::vector<std::string>{
                                      "connect 1 |7496",
                                      "reqHistoricalData 1501 20240105-14:30:15|7200 S|5 mins|MIDPOINT|1|1",
                                      "reqRealTimeBars " + real_time + " 5|TRADES|1",
                                      "reqMktData " + market + " |0",
                                  }));
    TTwsContract expected;
    expected.symbol = "MSFT";
    expected.security_type = "STK";
    expected.exchange = "SMART";
    expected.primary_exchange = "ISLAND";
    expected.currency = "USD";
    // Starts at 1 because call 0 is the connect, which carries no contract.
    for (std::size_t i = 1; i < fake_->calls.size(); ++i) EXPECT_EQ(fake_->calls[i].contract, expected) << i;
    ASSERT_TRUE(connection_->FindRequest(1501));
    EXPECT_EQ(connection_->FindRequest(1501)->real_time_id, counter + 1);
    EXPECT_EQ(connection_->FindRequest(1501)->market_data_id, counter + 2);
    EXPECT_FALSE(connection_->FindRequest(1502));

    // Quotes need a single subscription, which runs under the caller's own id and draws nothing
    // from the counter. That is why the next history's real-time bars below get counter + 3.
    connection_->RequestForexQuotes(1502, "EUR", nullptr);
    TTwsContract forex;
    forex.symbol = "EUR";
    forex.security_type = "CASH";
    forex.exchange = "IDEALPRO";
    forex.currency = "USD";
    EXPECT_EQ(fake_->calls.back().Text(), "reqMktData 1502 |0");
    EXPECT_EQ(fake_->calls.back().contract, forex);

    // A currency's real-time bars are its midpoints.
    TIBContract cash = StockContract();
    cash.security_type = "CASH";
    cash.symbol = "EUR";
    cash.exchange = "IDEALPRO";
    connection_->RequestHistory(1503, cash, nullptr, nullptr, nullptr);
    ASSERT_EQ(fake_->CallTexts("reqRealTimeBars").size(), 2u);
    EXPECT_EQ(fake_->CallTexts("reqRealTimeBars")[1], "reqRealTimeBars " + std::to_string(counter + 3) + " 5|MIDPOINT|1");
}

// The row callback gets volume and time before the four prices, while the fake is fired with the
// prices first and the volume last. The expected vectors follow the callback's order.
TEST_F(IBConnectionTest, HistoryRowsInEveryDateFormAndOneEnd) {
    std::vector<std::vector<double>> bars;
    int ends = 0;
    connection_->RequestHistory(
        7, StockContract(), nullptr, [&] { ++ends; },
        [&](double volume, double time, double open, double high, double low, double close) {
            bars.push_back({volume, time, open, high, low, close});
        });
    // The same bar, 14:30 in New York (this test's zone), in each form a
    // workstation writes.
    const double at = EncodeDate(2024, 1, 5) + EncodeTime(14, 30);
    struct Case {
        const char* date;
        double time;
    };
    const Case kCases[] = {
        {"20240105  14:30:00", at},                  // two blanks: the workstation's zone
        {"20240105 14:30:00", at},
        {"20240105 14:30:00 US/Eastern", at},
        {"20240105 19:30:00 UTC", at},
        {"20240105 20:30:00 Europe/Paris", at},
        {"20240706 03:30:00 Asia/Tokyo", EncodeDate(2024, 7, 5) + EncodeTime(14, 30)},   // summer time in New York
        {"1704483000", at},                          // seconds since 1970 (date format 2)
        {"20240105", EncodeDate(2024, 1, 5)},        // a daily bar
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.date);
        bars.clear();
        fake_->FireHistoricalData(7, c.date, 10, 12, 9, 11, 300);
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_EQ(bars[0], (std::vector<double>{300, c.time, 10, 12, 9, 11}));
    }
    // Rows that are no date of any form are left out, with one log line; no
    // row but the workstation's end message ends the history, and that once.
    bars.clear();
    // Counted here because the request and the good rows may have logged lines of their own; only
    // what the bad rows add is of interest.
    const std::size_t logged = log_.lines.size();
    // In turn: a letter in the hour, an unknown zone, no blank between date and time, month 13,
    // hour 24, plain words and an empty text. Seven rows give a single log line, which quotes the
    // first of them.
    for (const char* bad : {"20240105  1x:35:00", "20240105 14:30:00 Nowhere/Land", "2024010514:30:00",
                            "20241305  14:30:00", "20240105 24:00:00", "no date", ""})
        fake_->FireHistoricalData(7, bad, 1, 1, 1, 1);
    fake_->FireHistoricalData(8, "20240105  14:35:00", 1, 1, 1, 1);   // no such request
    EXPECT_TRUE(bars.empty());
    EXPECT_EQ(ends, 0);
    ASSERT_EQ(log_.lines.size(), logged + 1);
    EXPECT_EQ(log_.lines.back(), "Interactive Brokers: a history bar of request 7 dated \"20240105  1x:35:00\" cannot "
                                 "be read; it is left out, and so is any other such bar");
    fake_->FireHistoricalData(7, "finished-20240105  09:30:15-20240105  11:30:15", -1, -1, -1, -1);
    // A repeated end message must not call the end listener again.
    fake_->FireHistoricalData(7, "finished-20240105  09:30:15-20240105  11:30:15", -1, -1, -1, -1);
    EXPECT_EQ(ends, 1);
}

TEST_F(IBConnectionTest, TicksOfTheListenedTypesReachTheirRequest) {
    std::vector<std::string> a, b;
    // The returned callback keeps a reference to the vector, so a and b have to outlive the
    // requests' use of it. std::to_string writes six decimals, which is why 10.5 is expected as
    // 10.500000, and a tick without a time would show up as "no time".
    auto recorder = [](std::vector<std::string>& into) {
        return [&into](int type, double time, double price) {
            into.push_back(std::to_string(type) + "@" + std::to_string(price) + (time > 0 ? "" : " no time"));
        };
    };
    // Request ids come from the one counter the connection's own ids come
    // from, as the program's do, so no two requests share one.
    const int history = NextIBRequestId(), forex = NextIBRequestId();
    connection_->RequestHistory(history, StockContract(), recorder(a), nullptr, nullptr);
    connection_->RequestForexQuotes(forex, "GBP", recorder(b));
    // The market-data id is drawn inside RequestHistory, so it can only be read from the stored
    // request afterwards. The stock's ticks arrive under this id and not under the history's.
    const int market = connection_->FindRequest(history)->market_data_id;
    fake_->FireTickPrice(market, 4, 10.5);
    fake_->FireTickPrice(market, 1, 10.4);    // bid: not listened to
    fake_->FireTickPrice(history, 4, 10.6);   // the history's id carries no ticks
    fake_->FireTickPrice(forex, 6, 1.3);
    fake_->FireTickPrice(forex, 7, 1.2);
    fake_->FireTickPrice(forex, 14, 1.25);
    // Sizes reach the same callback as prices, with the size as the price argument: 900 arrives as
    // 900.0 with type 8.
    fake_->FireTickSize(forex, 8, 900);
    fake_->FireTickSize(forex, 22, 12);
    fake_->FireTickSize(forex, 0, 5);             // bid size: not listened to
    fake_->FireTickPrice(NextIBRequestId(), 4, 99);  // no such request
    EXPECT_EQ(a, (std::vector<std::string>{"4@10.500000"}));
    EXPECT_EQ(b, (std::vector<std::string>{"6@1.300000", "7@1.200000", "14@1.250000", "8@900.000000",
                                           "22@12.000000"}));
}

TEST_F(IBConnectionTest, CancelFreesTheRequestAndNothingReachesItAfter) {
    int ticks = 0;
    connection_->RequestHistory(9, StockContract(), [&](int, double, double) { ++ticks; }, nullptr, nullptr);
    connection_->RequestForexQuotes(10, "GBP", [&](int, double, double) { ++ticks; });
    // A copy, because CancelRequest frees the stored request and its ids are still needed for the
    // expected calls and the late ticks.
    const TRequest placed = *connection_->FindRequest(9);
    fake_->calls.clear();
    // Each of the history's requests is cancelled under its own id; the
    // quotes' market data alone.
    connection_->CancelRequest(9);
    connection_->CancelRequest(10);
    // The real-time id is kept in the request, so for an unknown id there is none to cancel, and
    // only the two calls that use the id itself go out.
    connection_->CancelRequest(11);   // no request: market data and history of the id
    EXPECT_EQ(fake_->CallTexts(), (std::vector<std::string>{
                                      "cancelMktData " + std::to_string(placed.market_data_id),
                                      "cancelHistoricalData 9",
                                      "cancelRealTimeBars " + std::to_string(placed.real_time_id),
                                      "cancelMktData 10",
                                      "cancelMktData 11",
                                      "cancelHistoricalData 11",
                                  }));
    EXPECT_FALSE(connection_->FindRequest(9));
    EXPECT_FALSE(connection_->FindRequest(10));
    // Ticks already on their way may arrive after a cancel; they must find no request and call no
    // callback.
    fake_->FireTickPrice(placed.market_data_id, 4, 1);
    fake_->FireTickPrice(10, 4, 1);
    EXPECT_EQ(ticks, 0);
}

TEST_F(IBConnectionTest, ARequestPlacedAgainUnderItsIdCancelsTheOlderOnesSubscriptions) {
    const int history = NextIBRequestId(), forex = NextIBRequestId();
    connection_->RequestHistory(history, StockContract(), nullptr, nullptr, nullptr);
    connection_->RequestForexQuotes(forex, "GBP", nullptr);
    // Copied before the second request replaces this one, since the older real-time and
    // market-data ids are what the cancels must name.
    const TRequest older = *connection_->FindRequest(history);
    fake_->calls.clear();
    connection_->RequestHistory(history, StockContract(), nullptr, nullptr, nullptr);
    connection_->RequestForexQuotes(forex, "GBP", nullptr);
    std::vector<std::string> cancels;
    // Keeps only the cancels, in the order they were placed; the new requests are recorded among
    // them.
    for (const std::string& call : fake_->CallTexts())
        if (call.rfind("cancel", 0) == 0) cancels.push_back(call);
    EXPECT_EQ(cancels, (std::vector<std::string>{"cancelMktData " + std::to_string(older.market_data_id),
                                                 "cancelHistoricalData " + std::to_string(history),
                                                 "cancelRealTimeBars " + std::to_string(older.real_time_id),
                                                 "cancelMktData " + std::to_string(forex)}));
    // The new request draws fresh ids from the counter, so a late tick of the older subscription
    // cannot be taken for one of the new.
    EXPECT_NE(connection_->FindRequest(history)->market_data_id, older.market_data_id);
}

// No request 3 was placed here: events are traced whether or not their id is known. The error
// comes before the bar, hence second from last, and the text is compared to the blank, with six
// decimals for the open and five for the other prices.
TEST_F(IBConnectionTest, EventsGoToTheTraceLog) {
    fake_->FireErrMsg(3, 200, "No security definition has been found");
    fake_->FireRealtimeBar(3, 1704465000, 1.5, 2, 1, 1.75, 30);
    EXPECT_EQ(log_.lines[log_.lines.size() - 2], "IB error 3 200 No security definition has been found");
    EXPECT_EQ(log_.lines.back(),
              " ATime 1704465000  open 1.500000  high 2.00000   low  1.00000  close 1.75000  volume 30 ");
}

// The workstation's notices of every connection stay in the trace; a
// request it refuses before any history came is told once as an error, in
// its own words and naming the symbol; what it says of the connection is
// the reason a broker chart cannot come while it is away.
TEST_F(IBConnectionTest, ARefusedRequestIsToldOnceInTheWorkstationsWords) {
    connection_->RequestHistory(1601, StockContract(), nullptr, nullptr, nullptr);
    // Such a notice may come with no request, id -1, or under the request's own id, as the next
    // two do. In neither case is it a refusal, and none may use up the one message the request is
    // allowed.
    fake_->FireErrMsg(-1, 2104, "Market data farm connection is OK:usfarm");
    fake_->FireErrMsg(1601, 2106, "HMDS data farm connection is OK:ushmds");
    fake_->FireErrMsg(1601, 10167, "Requested market data is not subscribed. Displaying delayed market data.");
    // front() is evaluated only when the expectation fails, which is when the list has an entry,
    // so the empty list is not read.
    EXPECT_TRUE(log_.shown.empty()) << log_.shown.front();
    fake_->FireErrMsg(1601, 200, "No security definition has been found for the request");
    // A second error for the same request stays in the trace only; the user has already been told.
    fake_->FireErrMsg(1601, 162, "Historical Market Data Service error message");
    EXPECT_EQ(log_.shown, std::vector<std::string>{
                              "Unable to open chart: MSFT: Trader Workstation: No security definition has been found "
                              "for the request (200)"});
    // A refused request says nothing about the connection, so the reason stays empty until the
    // connection itself goes.
    EXPECT_EQ(connection_->LastRefusal(), "");
    fake_->FireErrMsg(-1, 1100, "Connectivity between IB and Trader Workstation has been lost.");
    fake_->FireConnectionClosed();
    EXPECT_EQ(connection_->LastRefusal(), "Trader Workstation closed the connection");
    // Neither the lost connectivity nor the closing adds a line at a level that brings the log
    // window up.
    EXPECT_EQ(log_.shown.size(), 1u);
}

// Listeners over the program's connection as the main window installs it.
class IBListenerTest : public IBConnectionTest {
protected:
    // The base comes first because it makes the fake connection that is then installed. TearDown
    // goes the other way: the list and the installed connection are withdrawn before the base
    // frees the connection they work with.
    void SetUp() override {
        IBConnectionTest::SetUp();
        InstallIBConnection();
        previous_list_ = SetGlobalListenerList(&list_);
    }
    void TearDown() override {
        SetGlobalListenerList(previous_list_);
        SetIBConnection(nullptr);
        IBConnectionTest::TearDown();
    }
    // Stands for a chart that wants quotes of one symbol, and counts how often it is told of news.
    class Responder : public TResponder {
    public:
        explicit Responder(std::string symbol) : symbol_(std::move(symbol)) {}
        std::string GetSymbol() const override { return symbol_; }
        void Notify() override { ++notified; }
        int notified = 0;

    private:
        std::string symbol_;
    };
    TListenerList list_{[] { return kDataFeedIB; }};
    TScriptedPrompt prompt_;
    TListenerList* previous_list_ = nullptr;
};

TEST_F(IBListenerTest, ARefusedConnectLeavesTheListenerInactive) {
    // Replaces the connection of SetUp by one that refuses. connection_ still holds the pointer
    // taken in SetUp, so this test asks GlobalIBConnection() each time.
    fake_ = InstallFakeTwsConnection(TTwsConnectResult::kRefused);
    EXPECT_FALSE(GlobalIBConnection()->IsConnected());
    EXPECT_EQ(GlobalIBConnection()->LastRefusal(), "Trader Workstation or IB Gateway is not running at 127.0.0.1:7496");
    EXPECT_FALSE(ConnectToIB());
    Responder r("EUR");
    TListener* listener = list_.Subscribe(r, false);
    ASSERT_TRUE(listener);
    EXPECT_FALSE(listener->Active());
    EXPECT_TRUE(prompt_.questions.empty());   // started without asking: no question
    // An inactive listener must not have placed a subscription on a connection that never came up.
    EXPECT_TRUE(fake_->CallTexts("reqMktData").empty());
}

TEST_F(IBListenerTest, ConnectionClosedTurnsTheConnectionAndItsListenersOff) {
    Responder r("EUR");
    TListener* listener = list_.Subscribe(r, false);
    ASSERT_TRUE(listener && listener->Active());
    ASSERT_EQ(fake_->CallTexts("reqMktData").size(), 1u);
    // The subscription was the last call placed, so its id is the one the listener's ticks come
    // under. One tick gives one notification.
    fake_->FireTickPrice(fake_->calls.back().id, 4, 1.1);
    EXPECT_EQ(r.notified, 1);
    fake_->FireConnectionClosed();
    EXPECT_FALSE(connection_->IsConnected());
    EXPECT_FALSE(listener->Active());
    EXPECT_EQ(log_.lines.back(), "Connection Closed");
    EXPECT_TRUE(ConfirmIBConnection() == false);   // asked again, and declined
}

TEST_F(IBListenerTest, ConfirmAsksOnlyWhileNotConnected) {
    EXPECT_TRUE(ConfirmIBConnection());
    EXPECT_TRUE(prompt_.questions.empty());
    // Drops the fake, so that the next question leads to a real connect attempt. The port is
    // written before that attempt and is one nobody listens on; even with a yes the answer is
    // therefore false, which shows that the result is the state of the connection and not the
    // user's choice.
    FreeIBConnection();
    WriteMainIniInteger("IB", "Port", ClosedTcpPort());
    prompt_.Answer(kMrYes);
    EXPECT_TRUE(ConfirmIBConnection() == false);   // the shipped client: nothing listens there
    ASSERT_EQ(prompt_.questions.size(), 1u);
    EXPECT_EQ(prompt_.questions[0].text, "Connect to Interactive Brokers?\n\r(Trader Workstation must be running)");
    EXPECT_EQ(ContractBarSize(StockContract()), "5 mins");
}

}  // namespace ib_connection_test
