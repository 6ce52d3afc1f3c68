// ib_connection.cpp — see ib_connection.h.
#include "live/ib_connection.h"

#include "common/number_text.h"

#include "common/civil_date.h"
#include "core/ini_access.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/text_utils.h"
#include "core/time_converter.h"
#include "core/zone_time.h"
#include "live/live_data_services.h"
#include "live/tws_socket_client.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <utility>

namespace ib_connection_detail {

// The static is built on first use, so a maker can be installed before this file's other statics
// exist. The reference lets SetTwsClientMaker replace the maker in place.
TTwsClientMaker& ClientMaker() {
    static TTwsClientMaker maker;
    return maker;
}

// Sole owner of the program's connection. GlobalIBConnection gives out the bare pointer, which is
// good until FreeIBConnection resets this.
std::unique_ptr<TInteractiveBrokerConnection>& ProgramConnection() {
    static std::unique_ptr<TInteractiveBrokerConnection> connection;
    return connection;
}

// The last id given out. NextIBRequestId adds before it answers, so 0 is not handed out and can
// mean "not placed" in TRequest.
int request_counter = 0;

// The tick types the listeners read: 4 last, 6 high, 7 low, 8 volume,
// 14 open, 22 open interest.
bool IsListenedTickType(int tick_type) {
    switch (tick_type) {
    case 4: case 6: case 7: case 8: case 14: case 22: return true;
    default: return false;
    }
}

// Copies only what identifies the contract. Bar size, duration, what to show and regular hours go
// to the client as separate arguments of the request calls.
TTwsContract ToTwsContract(const TIBContract& c) {
    TTwsContract t;
    t.contract_id = 0;
    t.symbol = c.symbol;
    t.security_type = c.security_type;
    t.expiry = c.expiry;
    t.strike = c.strike;
    t.right = c.right;
    t.multiplier = c.multiplier;
    t.exchange = c.exchange;
    t.primary_exchange = c.primary_exchange;
    t.currency = c.currency;
    t.local_symbol = c.local_symbol;
    t.include_expired = c.include_expired;
    return t;
}

// A local serial date-time as the workstation reads an end time in UTC:
// "yyyymmdd-hh:mm:ss". A time without its zone is one the workstation warns
// it will stop reading.
std::string EndTimeText(double now) {
    const int64_t unix_seconds = LocalSerialToUnix(now);
    // Division rounds toward zero, so a moment before 1970 needs one day less: for -1 the quotient
    // is 0 and the remainder negative, giving day -1 and second 86399, which is 23:59:59 of 31
    // December 1969.
    const int64_t days = unix_seconds / 86400 - (unix_seconds % 86400 < 0);
    const int64_t seconds = unix_seconds - days * 86400;
    const civil::Ymd date = civil::CivilFromDays(days);
    char text[40];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d:%02d:%02d", date.year, date.month, date.day,
                  static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

// Answers false when the text is too short, so a caller may go straight on to NumberAt for the
// same range. The cast matters because isdigit is undefined for negative char values.
bool DigitsAt(const std::string& text, std::size_t from, std::size_t count) {
    if (text.size() < from + count) return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// The range must have passed DigitsAt first: stoi throws on text that is no number. The callers
// take at most four digits, which fit an int.
int NumberAt(const std::string& text, std::size_t from, std::size_t count) {
    return std::stoi(text.substr(from, count));
}

// A history row's date as a local date-time, in every form the workstation
// writes (see ITwsEvents::historicalData); false for a text of none of them.
bool ReadHistoryDate(const std::string& text, double& date_time) {
    // The forms are told apart by length and shape: 9 to 12 digits alone are seconds, exactly 8
    // digits a day, and 8 digits with more behind them a day and time. date_time is written only
    // when the answer is true.
    const std::string date = Trim(text);
    // Seconds since 1970 (date format 2).
    if (date.size() >= 9 && date.size() <= 12 && DigitsAt(date, 0, date.size())) {
        date_time = UnixToLocalSerial(std::stoll(date));
        return true;
    }
    if (!DigitsAt(date, 0, 8)) return false;
    const int year = NumberAt(date, 0, 4), month = NumberAt(date, 4, 2), day = NumberAt(date, 6, 2);
    if (!civil::IsValidDate(year, month, day)) return false;
    const int64_t serial_day = civil::SerialFromYmd(year, month, day);
    if (date.size() == 8) {
        // A daily bar names a calendar day, so it becomes the whole serial number with no zone
        // conversion that could move it to a neighbouring day.
        date_time = static_cast<double>(serial_day);
        return true;
    }
    // One blank or two, then "hh:mm:ss", then a zone name or nothing.
    std::size_t at = 8;
    while (at < date.size() && at < 10 && date[at] == ' ') ++at;
    // The order of the tests matters. DigitsAt proves the text reaches at + 2, so compare starts
    // at the end of the text at worst, where it finds a difference instead of throwing. With three
    // blanks, `at` stops at 10 on a blank and the digit test refuses the text.
    if (at == 8 || !DigitsAt(date, at, 2) || date.compare(at + 2, 1, ":") != 0 || !DigitsAt(date, at + 3, 2) ||
        date.compare(at + 5, 1, ":") != 0 || !DigitsAt(date, at + 6, 2))
        return false;
    const int hour = NumberAt(date, at, 2), minute = NumberAt(date, at + 3, 2), second = NumberAt(date, at + 6, 2);
    // Second 60 is refused too, so a leap second's row counts as unreadable.
    if (hour > 23 || minute > 59 || second > 59) return false;
    at += 8;
    if (at == date.size()) {
        // With no zone behind it the time is taken as local as it stands.
        date_time = civil::SerialDateTime(serial_day, civil::SerialTime(hour, minute, second));
        return true;
    }
    if (date[at] != ' ') return false;
    const std::string zone = Trim(date.substr(at));
    // The zone's wall clock counted in seconds as if it were UTC: 09:30:00 on 2 January 1970 gives
    // 86400 + 34200 = 120600. ZoneWallTimeToUnix then takes the zone's offset into account.
    const int64_t wall = (serial_day - civil::kSerialEpochOffset) * 86400 + hour * 3600 + minute * 60 + second;
    const std::optional<int64_t> instant = ZoneWallTimeToUnix(zone, wall);
    // A zone that cannot be resolved makes the whole date unreadable; guessing local time would
    // put the bar at the wrong hour.
    if (!instant) return false;
    date_time = UnixToLocalSerial(*instant);
    return true;
}

// Searching backwards from position 0 can match only at the start of the text, which makes this a
// prefix test.
bool IsHistoryEnd(const std::string& date) { return date.rfind("finished", 0) == 0; }

// The workstation's notices and warnings: the state of its data farms (2100
// to 2199) and the offer of delayed data (10167). Neither refuses anything.
bool IsNotice(int code) { return (code >= 2100 && code <= 2199) || code == 10167; }

bool IsCash(const TIBContract& contract) { return UpperCase(Trim(contract.security_type)) == "CASH"; }

}  // namespace ib_connection_detail

// ---- the client maker ----

TTwsClientMaker SetTwsClientMaker(TTwsClientMaker maker) {
    // The old maker is handed back so that a caller can restore it. The change reaches only
    // connections made afterwards, as an existing one keeps its client.
    TTwsClientMaker previous = std::move(ib_connection_detail::ClientMaker());
    ib_connection_detail::ClientMaker() = std::move(maker);
    return previous;
}

// An installed maker that answers null falls through to the socket client, so the result is not
// null in either case.
std::unique_ptr<ITwsClient> MakeTwsClient() {
    if (const auto& maker = ib_connection_detail::ClientMaker()) {
        if (std::unique_ptr<ITwsClient> client = maker()) return client;
    }
    return std::make_unique<TTwsSocketClient>();
}

// ---- TInteractiveBrokerConnection ----

TInteractiveBrokerConnection::TInteractiveBrokerConnection(std::unique_ptr<ITwsClient> client)
    : client_(client ? std::move(client) : std::make_unique<TTwsSocketClient>()) {
    // The client holds a bare pointer to this object, so the destructor has to take it back.
    client_->SetEventSink(this);
}

// Members are destroyed in reverse order, so requests_ is gone before client_. Detaching first
// keeps a client that reports while closing from reaching a half-destroyed connection.
TInteractiveBrokerConnection::~TInteractiveBrokerConnection() { client_->SetEventSink(nullptr); }

// May be called again on the same object after a failure or a close. It reads the settings anew
// each time and leaves the registered requests alone, without placing them again.
bool TInteractiveBrokerConnection::Connect() {
    const std::string host = Trim(ReadIniString(GetMainIniName(), "IB", "Host", ""));
    const int port = ReadMainIniInteger("IB", "Port", kIBPort);
    const int client_id = ReadMainIniInteger("IB", "Client ID", kIBClientId);
    last_result_ = client_->connect(host, port, client_id);
    connected_ = last_result_ == TTwsConnectResult::kConnected;
    if (last_result_ == TTwsConnectResult::kNotAvailable)
        last_refusal_ = "The Interactive Brokers feed is not available: no Trader Workstation client is installed";
    else if (last_result_ == TTwsConnectResult::kRefused)
        last_refusal_ = "Trader Workstation or IB Gateway is not running at " + (host.empty() ? "127.0.0.1" : host) +
                        ":" + std::to_string(port);
    else if (!connected_)
        last_refusal_ = "Trader Workstation did not start its programming interface";
    // A failed handshake was told by the client, with the workstation's words.
    if (last_result_ == TTwsConnectResult::kNotAvailable || last_result_ == TTwsConnectResult::kRefused)
        Log().LogError(last_refusal_);
    return connected_;
}

// Asked on every idle pass through the listeners, so it writes no trace line.
bool TInteractiveBrokerConnection::IsConnected() const { return connected_; }

void TInteractiveBrokerConnection::SetClock(std::function<double()> now) { now_ = std::move(now); }

double TInteractiveBrokerConnection::Now() const { return now_ ? now_() : NowSerial(); }

// Places three things at the workstation for one chart: the history under the caller's id, and
// real-time bars and market data under fresh ids. The caller's id should come from the same
// counter, or it could meet one of those.
void TInteractiveBrokerConnection::RequestHistory(int id, const TIBContract& contract, TIBTickCallback on_tick,
                                                  TIBHistoryEndCallback on_end, TIBHistoryBarCallback on_bar) {
    const TTwsContract tws = ib_connection_detail::ToTwsContract(contract);
    // A request id placed twice would route into two owners: the older one
    // goes, with its subscriptions at the workstation.
    if (FindRequest(id)) CancelRequest(id);
    auto request = std::make_unique<TRequest>();
    request->id = id;
    request->symbol = contract.symbol;
    // Taken left to right: if the chart's id was 1005 and the last one given, real-time bars get
    // 1006 and market data 1007. The locals are needed because the request is moved into the list
    // before the client calls use the ids.
    const int real_time_id = NextIBRequestId(), market_data_id = NextIBRequestId();
    request->real_time_id = real_time_id;
    request->market_data_id = market_data_id;
    request->on_history_bar = std::move(on_bar);
    request->on_history_end = std::move(on_end);
    request->on_tick = std::move(on_tick);
    // Registered before the first client call, so that an event delivered during that call already
    // finds its owner.
    requests_.push_back(std::move(request));
    // The closing 1 is the date format: dates as text instead of seconds. ReadHistoryDate takes
    // both.
    client_->reqHistoricalData(id, tws, ib_connection_detail::EndTimeText(Now()), IntervalToIBDuration(contract.duration),
                               contract.bar_size, contract.what_to_show, contract.regular_hours_only, 1);
    // Currencies trade no volume of their own: the workstation has their
    // real-time bars only as midpoints.
    client_->reqRealTimeBars(real_time_id, tws, 5, ib_connection_detail::IsCash(contract) ? "MIDPOINT" : "TRADES",
                             contract.regular_hours_only);
    // Snapshot 0 asks for a running stream, which lasts until cancelMktData is called with this
    // id.
    client_->reqMktData(market_data_id, tws, "", 0);
}

// One subscription only, so the request's id doubles as its market-data id. The request's symbol
// stays empty, which keeps errMsg from reporting a refused quote as a chart that cannot open.
void TInteractiveBrokerConnection::RequestForexQuotes(int id, const std::string& pair, TIBTickCallback on_tick) {
    TTwsContract tws;
    tws.symbol = pair;
    tws.security_type = "CASH";
    tws.exchange = "IDEALPRO";
    tws.currency = "USD";
    if (FindRequest(id)) CancelRequest(id);
    auto request = std::make_unique<TRequest>();
    request->id = id;
    request->market_data_id = id;
    request->on_tick = std::move(on_tick);
    requests_.push_back(std::move(request));
    client_->reqMktData(id, tws, "", 0);
}

// Looks the request up by its own id; the real-time and market-data ids of a chart are not
// accepted in its place.
void TInteractiveBrokerConnection::CancelRequest(int id) {
    const TRequest* request = FindRequest(id);
    if (!request) {
        client_->cancelMktData(id);
        client_->cancelHistoricalData(id);
        return;
    }
    // Copied out first, so that nothing reads the request once the client has been called, even if
    // that call leads back here and erases it.
    const int market_data_id = request->market_data_id, real_time_id = request->real_time_id;
    client_->cancelMktData(market_data_id);
    // Only a history request placed real-time bars.
    if (real_time_id != 0) {
        client_->cancelHistoricalData(id);
        client_->cancelRealTimeBars(real_time_id);
    }
    // Erased by id and not through the pointer found above. This destroys the callbacks, which is
    // why the event handlers run copies of them.
    std::erase_if(requests_, [id](const auto& r) { return r->id == id; });
}

// The list holds pointers, so a TRequest stays where it is while the list grows. The answer is
// good until CancelRequest removes that request.
TRequest* TInteractiveBrokerConnection::FindRequest(int id) {
    for (const auto& request : requests_)
        if (request->id == id) return request.get();
    return nullptr;
}

// Ticks carry the market-data id, which for a chart differs from the request's id, so FindRequest
// would miss them.
TRequest* TInteractiveBrokerConnection::FindMarketDataRequest(int id) {
    for (const auto& request : requests_)
        if (request->market_data_id == id) return request.get();
    return nullptr;
}

// Price and size ticks meet here. The events carry no time of their own, so the tick is stamped
// with the clock at arrival.
void TInteractiveBrokerConnection::PassTick(int id, int tick_type, double value) {
    if (!ib_connection_detail::IsListenedTickType(tick_type)) return;
    TRequest* request = FindMarketDataRequest(id);
    if (!request || !request->on_tick) return;
    // A copy: the callback may cancel its own request.
    const TIBTickCallback on_tick = request->on_tick;
    // An exception from a listener ends here, so it does not unwind into the client that is
    // delivering events.
    try {
        on_tick(tick_type, Now(), value);
    } catch (const std::exception& e) {
        Log().LogDebug(std::string("exception in tick callback : ") + e.what());
    }
}

void TInteractiveBrokerConnection::errMsg(int id, int error_code, const std::string& message) {
    Log().LogTrace("IB error " + std::to_string(id) + " " + std::to_string(error_code) + " " + message);
    // The workstation's notices (its data farms' state, delayed data) come
    // on every connection and stay in the trace. What it says of the
    // connection itself is kept as the reason a chart cannot come; a request
    // it refuses before any history came is told once, with its words.
    if (ib_connection_detail::IsNotice(error_code)) return;
    // A negative id belongs to no request: the message is about the connection as a whole.
    if (id < 0) {
        last_refusal_ = "Trader Workstation: " + message + " (" + std::to_string(error_code) + ")";
        return;
    }
    TRequest* request = FindRequest(id);
    // Only the history id finds a request here, so an error under a chart's real-time or
    // market-data id stays in the trace. So does one that comes after the history's end row.
    if (!request || request->history_ended || request->refusal_logged || request->symbol.empty()) return;
    request->refusal_logged = true;
    Log().LogError("Unable to open chart: " + request->symbol + ": Trader Workstation: " + message + " (" +
                   std::to_string(error_code) + ")");
}

void TInteractiveBrokerConnection::tickPrice(int id, int tick_type, double price, int) { PassTick(id, tick_type, price); }

// Sizes share the callback's double, which holds whole numbers exactly up to 2^53.
void TInteractiveBrokerConnection::tickSize(int id, int tick_type, long long size) {
    PassTick(id, tick_type, static_cast<double>(size));
}

// Real-time bars are only traced and reach no callback; a chart's live values come through
// PassTick.
void TInteractiveBrokerConnection::realtimeBar(int, long long time, double open, double high, double low, double close,
                                               long long volume, double, int) {
    Log().LogTrace(" ATime " + std::to_string(time) + "  open " + numtext::Fixed(open, 6) + "  high " +
                   numtext::Fixed(high, 5) + "   low  " + numtext::Fixed(low, 5) + "  close " + numtext::Fixed(close, 5) +
                   "  volume " + std::to_string(volume) + " ");
}

// Takes one row per call. Rows for an id no longer registered are dropped, which covers those
// still on their way after a cancel.
void TInteractiveBrokerConnection::historicalData(int id, const std::string& date, double open, double high,
                                                  double low, double close, long long volume, int, double, int) {
    TRequest* request = FindRequest(id);
    if (!request) return;
    double date_time = 0;
    try {
        // Tested before the date is read, since "finished-..." is no date and would be logged as
        // an unreadable bar.
        if (ib_connection_detail::IsHistoryEnd(date)) {
            // Once: the callback may run the chart's whole load again.
            if (request->history_ended) return;
            // Set before the callback runs, so an end row that arrives from inside it is ignored.
            request->history_ended = true;
            // A copy, because the callback may cancel this request and free it; nothing touches
            // `request` after the call.
            const TIBHistoryEndCallback on_end = request->on_history_end;
            if (on_end) on_end();
            return;
        }
        if (!ib_connection_detail::ReadHistoryDate(date, date_time)) {
            // exchange sets the flag and answers its old value, so the first unreadable row is
            // logged and later ones of the same request are skipped in silence.
            if (std::exchange(request->unreadable_date_logged, true)) return;
            Log().LogWarning("Interactive Brokers: a history bar of request " + std::to_string(id) + " dated \"" +
                             date.substr(0, 60) + "\" cannot be read; it is left out, and so is any other such bar");
            return;
        }
        const TIBHistoryBarCallback on_bar = request->on_history_bar;
        if (on_bar) on_bar(static_cast<double>(volume), date_time, open, high, low, close);
    } catch (const std::exception& e) {
        Log().LogDebug(std::string("exception in history callback : ") + e.what());
    }
}

// The interface requires this handler, but ITwsClient has no call that asks for contract details,
// so there is nothing to route.
void TInteractiveBrokerConnection::contractDetails(int) {}

void TInteractiveBrokerConnection::connectionClosed() {
    Log().LogTrace("Connection Closed");
    // If the connection was not up, the reason already stored, such as a refused connect, says
    // more than this text and is kept.
    if (connected_) last_refusal_ = "Trader Workstation closed the connection";
    // Cleared before the notice goes out, so a listener that asks IsConnected in response gets
    // false. The requests stay registered.
    connected_ = false;
    NotifyFeedConnectionLost(kDataFeedIB);
}

// ---- the program's connection ----

TInteractiveBrokerConnection* GlobalIBConnection() { return ib_connection_detail::ProgramConnection().get(); }

// Pointers taken from GlobalIBConnection dangle after this. The next ConnectToIB makes a new
// connection and asks the client maker again.
void FreeIBConnection() { ib_connection_detail::ProgramConnection().reset(); }

// The object is made once and kept even when Connect fails, so a non-null GlobalIBConnection does
// not mean connected; ask IsConnected for that.
bool ConnectToIB() {
    auto& connection = ib_connection_detail::ProgramConnection();
    if (!connection) connection = std::make_unique<TInteractiveBrokerConnection>(MakeTwsClient());
    return connection->Connect();
}

// The question comes before anything is created: after No, a program without a connection still
// has none.
bool ConfirmIBConnectionAsking() {
    if (TInteractiveBrokerConnection* connection = GlobalIBConnection(); connection && connection->IsConnected())
        return true;
    if (!ConfirmYesNo("Connect to Interactive Brokers?\n\r(Trader Workstation must be running)")) return false;
    return ConnectToIB();
}

// ---- request ids ----

int NextIBRequestId() {
    // Starting over at the largest int avoids signed overflow, and the next id is then 1, so ids
    // stay positive.
    if (ib_connection_detail::request_counter == std::numeric_limits<int>::max())
        ib_connection_detail::request_counter = 0;
    return ++ib_connection_detail::request_counter;
}

// Each start moves the base on by 1000, so ids of the previous run are not met again soon: a
// stored 5000 becomes 6000, and the first id given is 6001.
int StartIBRequestIds() {
    const std::int64_t stored = ReadMainIniInteger("IB", "Base Request ID", 0);
    // Added in 64 bits, so a stored value near the int limit cannot overflow. A negative one
    // counts as 0 and gives 1000.
    std::int64_t base = std::max<std::int64_t>(stored, 0) + 1000;
    // The limit lies 10000 below the largest int, which leaves at least that many ids before the
    // counter starts over.
    if (base > 2147473647) base = 0;
    ib_connection_detail::request_counter = static_cast<int>(base);
    WriteMainIniInteger("IB", "Base Request ID", static_cast<int>(base));
    return static_cast<int>(base);
}

// ---- bar sizes and durations ----

std::string IntervalToIBDuration(const std::string& interval) {
    const std::size_t blank = interval.find(' ');
    if (blank == std::string::npos) return "1 D";
    int n = 1;
    try {
        std::size_t used = 0;
        const std::string number = Trim(interval.substr(0, blank));
        const long value = std::stol(number, &used);
        // The whole word must be a number from 1 to 100000; "15x" or "0" leaves n at 1. The upper
        // bound also keeps the products below within an int: 100000 hours are 360000000 seconds.
        if (used == number.size() && value > 0 && value <= 100000) n = static_cast<int>(value);
    } catch (...) {
        n = 1;
    }
    const std::string unit = UpperCase(interval.substr(blank + 1));
    int amount = n;
    const char* letter = nullptr;
    // Searching for the singular in upper case matches "Minutes", "minute" and "1 days" alike.
    // Minutes and hours are turned into seconds, so "15 Minutes" gives "900 S" and "2 hours" gives
    // "7200 S", while "3 months" keeps its number as "3 M".
    if (unit.find("MINUTE") != std::string::npos) {
        amount = n * 60;
        letter = "S";
    } else if (unit.find("HOUR") != std::string::npos) {
        amount = n * 3600;
        letter = "S";
    } else if (unit.find("DAY") != std::string::npos) {
        letter = "D";
    } else if (unit.find("WEEK") != std::string::npos) {
        letter = "W";
    } else if (unit.find("MONTH") != std::string::npos) {
        letter = "M";
    } else if (unit.find("YEAR") != std::string::npos) {
        letter = "Y";
    } else {
        // An unknown unit drops the number as well, so "5 ticks" gives "1 D".
        return "1 D";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d %s", amount, letter);
    return text;
}

TIBBarsizes::TIBBarsizes() {
    // Shared by the three smallest bar sizes. Each duration has to keep the form number, blank,
    // unit that IntervalToIBDuration reads.
    const std::vector<std::string> minutes = {"15 Minutes", "1 hour", "2 hours", "4 hours", "1 day", "2 days"};
    sizes_ = {
        {"1 min", minutes},
        {"2 mins", minutes},
        {"5 mins", minutes},
        {"15 mins", {"2 hours", "4 hours", "1 days", "2 days", "1 week"}},
        {"30 mins", {"4 hours", "1 day", "2 days", "1 week"}},
        {"1 hour", {"1 Day", "2 Days", "1 Week", "1 month"}},
        {"1 day", {"1 Week", "1 month", "3 months", "6 months", "1 year"}},
    };
}

void TIBBarsizes::FillBarSizes(std::vector<std::string>& list) const {
    list.clear();
    for (const TIBBarSize& size : sizes_) list.push_back(size.caption);
}

// The caption must match exactly, upper and lower case included. The list is emptied first, so an
// unknown caption leaves no durations of an earlier choice behind.
void TIBBarsizes::FillDurations(std::vector<std::string>& list, const std::string& bar_size) const {
    list.clear();
    for (const TIBBarSize& size : sizes_)
        if (size.caption == bar_size) list = size.durations;
}

const TIBBarsizes& IBBarsizes() {
    static const TIBBarsizes sizes;
    return sizes;
}

// ---- the listeners' view of the connection ----

namespace ib_connection_detail {

// Keeps no state and looks the program's connection up on each call, so it stays usable after
// FreeIBConnection and a later reconnect. Requests and cancels made while there is no connection
// are dropped without a word.
class TIBConnectionFeed : public IIBConnection {
public:
    // A connection whose connect failed, or that closed since, serves no
    // request: it counts as none, so a listener started without asking stays
    // inactive instead of asking again for every symbol.
    bool ConnectionExists() const override { return IsConnected(); }
    bool IsConnected() const override {
        const TInteractiveBrokerConnection* connection = GlobalIBConnection();
        return connection && connection->IsConnected();
    }
    bool ConfirmConnection() override { return ConfirmIBConnectionAsking(); }
    int NextRequestId() override { return NextIBRequestId(); }
    void RequestForexQuotes(int id, const std::string& pair, TIBTickCallback on_tick) override {
        if (TInteractiveBrokerConnection* connection = GlobalIBConnection())
            connection->RequestForexQuotes(id, pair, std::move(on_tick));
    }
    void CancelRequest(int id) override {
        if (TInteractiveBrokerConnection* connection = GlobalIBConnection()) connection->CancelRequest(id);
    }
};

}  // namespace ib_connection_detail

// Connects nothing by itself; that waits for the confirm question. Every call also moves the
// stored request-id base on, so it belongs once at program start.
void InstallIBConnection() {
    // Static because SetIBConnection is given its bare address, which has to stay good after this
    // function returns.
    static ib_connection_detail::TIBConnectionFeed feed;
    SetIBConnection(&feed);
    StartIBRequestIds();
    TLiveDataServices& services = LiveDataServices();
    services.confirm_ib_connection = [] { return ConfirmIBConnectionAsking(); };
    services.contract_bar_size = [](const TBrokerContract& contract) { return contract.bar_size; };
}
