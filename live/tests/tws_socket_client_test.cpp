// The workstation's socket client against the scripted workstation on
// 127.0.0.1: the handshake and start of the API, the requests' bytes,
// history, ticks and errors coming back through the reader thread, a closed
// connection, nothing listening, messages the client does not use that are
// skipped, and malformed messages that each end in a logged error and a
// closed connection.
#include "core/folders.h"
#include "platform/tests/test_wait.h"
#include "core/ini_access.h"
#include "core/tests/recording_log.h"
#include "live/ib_connection.h"
#include "live/tws_script_server.h"
#include "live/tws_socket_client.h"
#include "live/tws_wire.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tws_socket_client_test {

namespace fs = std::filesystem;

// What the client hands to the program's thread, as texts.
class TRecordingEvents : public ITwsEvents {
public:
    // Each event becomes one line in order of arrival, so a test can compare content and order
    // together. Only the values that the tests check are written.
    std::vector<std::string> lines;
    // Counted rather than flagged, so that a connection reported closed twice would be noticed.
    int closed = 0;
    void errMsg(int id, int code, const std::string& message) override {
        lines.push_back("errMsg " + std::to_string(id) + " " + std::to_string(code) + " " + message);
    }
    void tickPrice(int id, int tick_type, double price, int) override {
        lines.push_back("tickPrice " + std::to_string(id) + " " + std::to_string(tick_type) + " " + Num(price));
    }
    void tickSize(int id, int tick_type, long long size) override {
        lines.push_back("tickSize " + std::to_string(id) + " " + std::to_string(tick_type) + " " + std::to_string(size));
    }
    void realtimeBar(int id, long long time, double, double, double, double close, long long, double, int) override {
        lines.push_back("realtimeBar " + std::to_string(id) + " " + std::to_string(time) + " " + Num(close));
    }
    void historicalData(int id, const std::string& date, double open, double, double, double close,
                        long long volume, int, double, int) override {
        lines.push_back("historicalData " + std::to_string(id) + " " + date + " " + Num(open) + " " + Num(close) + " " +
                        std::to_string(volume));
    }
    void contractDetails(int) override {}
    void connectionClosed() override { ++closed; }
    // %g drops trailing zeros, so 100.0 reads "100" and 101.25 stays as it is; it keeps six
    // significant digits, enough for the prices used here.
    static std::string Num(double v) {
        char text[40];
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }
};

// The client receives on a thread of its own and hands each delivery to the poster, which queues
// it here. Pump runs the queue on the test's thread, so the recorded events can be read between
// pumps without a lock.
class TwsSocketClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs at the same time apart, and the removal clears what an
        // earlier process with the same id may have left.
        dir_ = fs::temp_directory_path() / ("qv_tws_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "bin");
        // Set before a test writes to QV.INI, so that the settings go to the temporary folder. The
        // path is passed with its closing slash.
        UseExeFolder((dir_ / "bin").string() + "/");
        // The test of skipped messages looks for lines of debug level.
        log_.SetDebugMode(true);
        // The program's thread is this test's: posted deliveries queue here.
        SetTwsMainThreadPoster([this](std::function<void()> run) {
            // Called on the client's reader thread while Pump may be emptying the queue.
            std::lock_guard<std::mutex> guard(posted_lock_);
            posted_.push_back(std::move(run));
        });
        // The scripted answer to a history request: two five-minute bars, each with time, open,
        // high, low, close and volume.
        server_.SetHistory({{"20240105  09:30:00", 100, 101, 99.5, 100.5, 1200},
                            {"20240105  09:35:00", 100.5, 102, 100, 101.75, 800}});
        client_.SetEventSink(&events_);
    }
    void TearDown() override {
        // The client is disconnected while the poster is still in place, because its deliveries go
        // through it. The poster holds a pointer to this fixture and so has to be removed before
        // the fixture is destroyed.
        client_.Disconnect();
        SetTwsMainThreadPoster(nullptr);
        UseExeFolder("");
        fs::remove_all(dir_);
    }
    // Runs what was posted until `done` holds, bounded by time.
    bool Pump(const std::function<bool()>& done) {
        // The second function is the step repeated while waiting, so the condition is checked
        // again after each batch of deliveries.
        return WaitUntil(done, [this] {
            std::vector<std::function<void()>> run;
            {
                std::lock_guard<std::mutex> guard(posted_lock_);
                // The queue is taken out under the lock and run after it is released. A delivery
                // that posts another one would otherwise wait for a lock its own thread holds.
                run.swap(posted_);
            }
            for (auto& f : run) f();
            // Sleeps only when there was nothing to run, so a busy queue is emptied without delay.
            if (run.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
    }
    bool HasLine(const std::string& line) const {
        for (const std::string& l : events_.lines)
            if (l == line) return true;
        return false;
    }
    // Looks for a part of the text, and at error level only; the same words in a debug line do not
    // count.
    bool LoggedError(const std::string& part) const {
        for (const auto& [level, text] : log_.lines)
            if (level == kLogError && text.find(part) != std::string::npos) return true;
        return false;
    }
    // Only five fields are filled in. The others keep their defaults and still take their places
    // in the requests, as the empty and "0" entries in the expected bytes show.
    static TTwsContract Stock() {
        TTwsContract c;
        c.symbol = "MSFT";
        c.security_type = "STK";
        c.exchange = "SMART";
        c.primary_exchange = "ISLAND";
        c.currency = "USD";
        return c;
    }

    fs::path dir_;
    TRecordingLog log_;
    TTwsScriptServer server_;
    TRecordingEvents events_;
    // Declared after events_ and server_, and so destroyed before them; it keeps a pointer to
    // events_.
    TTwsSocketClient client_;
    // Guards posted_, which the reader thread fills and the test's thread empties.
    std::mutex posted_lock_;
    std::vector<std::function<void()>> posted_;
};

TEST_F(TwsSocketClientTest, HandshakeRequestsAndTheirAnswers) {
    ASSERT_EQ(client_.connect("", server_.Port(), 1), TTwsConnectResult::kConnected);
    EXPECT_EQ(client_.ServerVersion(), 151);
    const std::vector<std::string> start = server_.WaitForRequest(kTwsStartApi);
    // The message id 71, its version 2, the client id given to connect, and an empty last field.
    EXPECT_EQ(start, (std::vector<std::string>{"71", "2", "1", ""}));
    // The handshake comes before all other messages and offers the range of server versions the
    // client can speak. The scripted server picks 151, the top of it.
    EXPECT_EQ(server_.Requests().front(), (std::vector<std::string>{"API", "v124..151"}));
    // The first valid id is sent by the workstation after the start, so it has to be waited for.
    ASSERT_TRUE(Pump([&] { return client_.NextValidId() == 1; }));

    // The requests' fields as the workstation reads them.
    client_.reqHistoricalData(7, Stock(), "20240105 9:40:00", "7200 S", "5 mins", "MIDPOINT", 1, 1);
    client_.reqRealTimeBars(7, Stock(), 5, "TRADES", 1);
    client_.reqMktData(7, Stock(), "", 0);
    // The contract as all three requests carry it: twelve fields in a fixed order, with the unset
    // ones sent as "0" or empty and not left out.
    const std::vector<std::string> contract{"0", "MSFT", "STK", "", "0", "", "", "SMART", "ISLAND", "USD", "", ""};
    // The history request has its request id straight after the message id, while the other two
    // put a version, 3 or 11, in between.
    std::vector<std::string> history{"20", "7"};
    history.insert(history.end(), contract.begin(), contract.end());
    // The order differs from the call's: the bar size comes before the duration, and a flag before
    // "MIDPOINT".
    history.insert(history.end(), {"0", "20240105 9:40:00", "5 mins", "7200 S", "1", "MIDPOINT", "1", "0", ""});
    EXPECT_EQ(server_.WaitForRequest(kTwsReqHistoricalData), history);
    std::vector<std::string> bars{"50", "3", "7"};
    bars.insert(bars.end(), contract.begin(), contract.end());
    bars.insert(bars.end(), {"5", "TRADES", "1", ""});
    EXPECT_EQ(server_.WaitForRequest(kTwsReqRealTimeBars), bars);
    std::vector<std::string> market{"1", "11", "7"};
    market.insert(market.end(), contract.begin(), contract.end());
    market.insert(market.end(), {"0", "", "0", "0", ""});
    EXPECT_EQ(server_.WaitForRequest(kTwsReqMktData), market);

    // The history's bars, then its end; a tick; an error with its code.
    ASSERT_TRUE(Pump([&] { return events_.lines.size() >= 3; }));
    EXPECT_EQ(events_.lines[0], "historicalData 7 20240105  09:30:00 100 100.5 1200");
    EXPECT_EQ(events_.lines[1], "historicalData 7 20240105  09:35:00 100.5 101.75 800");
    // The end of the history comes through the same event as the bars. It is told apart by the
    // date text, "finished-" with the first and last time, and by -1 in place of prices and
    // volume.
    EXPECT_EQ(events_.lines[2], "historicalData 7 finished-20240105  09:30:00-20240105  09:35:00 -1 -1 -1");
    ASSERT_TRUE(server_.SendTickPrice(7, 4, 101.25));
    ASSERT_TRUE(server_.SendError(7, 162, "Historical Market Data Service error message"));
    // The three history lines are still in the list, so the tick and the error make five.
    ASSERT_TRUE(Pump([&] { return events_.lines.size() >= 5; }));
    EXPECT_EQ(events_.lines[3], "tickPrice 7 4 101.25");
    EXPECT_EQ(events_.lines[4], "errMsg 7 162 Historical Market Data Service error message");

    client_.cancelMktData(7);
    client_.cancelHistoricalData(7);
    client_.cancelRealTimeBars(7);
    // Each cancel carries its own message id and version, then the id of the request it ends.
    EXPECT_EQ(server_.WaitForRequest(kTwsCancelMktData), (std::vector<std::string>{"2", "2", "7"}));
    EXPECT_EQ(server_.WaitForRequest(kTwsCancelHistoricalData), (std::vector<std::string>{"25", "1", "7"}));
    EXPECT_EQ(server_.WaitForRequest(kTwsCancelRealTimeBars), (std::vector<std::string>{"51", "1", "7"}));

    // The workstation goes: one connectionClosed, and requests go nowhere.
    server_.DropConnection();
    ASSERT_TRUE(Pump([&] { return events_.closed == 1; }));
    EXPECT_FALSE(client_.Connected());
    client_.reqMktData(8, Stock(), "", 0);
    // The refusal is given within the call itself, so it can be read without a pump.
    EXPECT_EQ(events_.lines.back(), "errMsg 8 504 Not connected");

    // And it can be reached again.
    ASSERT_EQ(client_.connect("127.0.0.1", server_.Port(), 1), TTwsConnectResult::kConnected);
    // The 2 asks for the second start message, as the first connection has already left one in the
    // server's record.
    EXPECT_FALSE(server_.WaitForRequest(kTwsStartApi, 2).empty());
}

TEST_F(TwsSocketClientTest, NothingListeningIsSaidWithTheAddress) {
    const int port = ClosedTcpPort();
    EXPECT_EQ(client_.connect("", port, 1), TTwsConnectResult::kRefused);
    // Guards the access to the first line. The refusal is reported before connect returns, so no
    // pump is needed.
    ASSERT_FALSE(events_.lines.empty());
    // The id -1 says that the error belongs to no request. Only the beginning is compared, not the
    // wording behind it.
    EXPECT_EQ(events_.lines[0].rfind("errMsg -1 502 ", 0), 0u) << events_.lines[0];

    // Through the program's connection, with the address of QV.INI [IB].
    WriteMainIniInteger("IB", "Port", port);
    // Drops a connection object left from before, so that ConnectToIB starts afresh with the port
    // just written.
    FreeIBConnection();
    EXPECT_FALSE(ConnectToIB());
    // Only the port was written to the settings, so the address in the text is the default one.
    EXPECT_TRUE(LoggedError("Trader Workstation or IB Gateway is not running at 127.0.0.1:" + std::to_string(port)));
    // Leaves no connection behind that was made with this test's port.
    FreeIBConnection();
}

TEST_F(TwsSocketClientTest, AServerVersionOutsideTheRangeIsRefused) {
    // 99 lies below 124, the lowest version the client offers.
    server_.SetServerVersion(99);
    // The failure is told apart from a refused connection: something did answer, but no common
    // version was found.
    EXPECT_EQ(client_.connect("", server_.Port(), 1), TTwsConnectResult::kHandshakeFailed);
    EXPECT_TRUE(LoggedError("did not start the API: the workstation speaks server version 99"));
    EXPECT_FALSE(client_.Connected());
}

// Puts the length in front of a message as four bytes, highest first. The length counts the body
// only: 32 bytes of body give 00 00 00 20.
std::string Frame(const std::string& body) {
    const auto n = static_cast<uint32_t>(body.size());
    return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16 & 0xFF), static_cast<char>(n >> 8 & 0xFF),
                       static_cast<char>(n & 0xFF)} +
           body;
}

struct MalformedCase {
    const char* name;
    // A std::string and not a char pointer, because the messages contain zero bytes.
    std::string bytes;
    const char* logged;
};

TEST_F(TwsSocketClientTest, MalformedMessagesAreLoggedAndCloseTheConnection) {
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes that a plain literal would end at. The literals are split
    // field by field because a digit right after \0 would be read as part of the escape. "short"
    // stops after its id 5, where a tick type should follow; "history count lies" announces 3 bars
    // with one field left; "cut off" promises 32 bytes and sends two.
    const MalformedCase cases[] = {
        {"short", Frame("1\0"s "6\0"s "5\0"s), "message ends before its tick type"},
        {"over-long length prefix", "\x7f\xff\xff\xff"s "x", "over the limit"},
        {"zero length", "\0\0\0\0"s, "a message of length 0"},
        {"non-numeric field", Frame("1\0"s "6\0"s "abc\0"s "4\0"s "1.5\0"s "1\0"s "0\0"s), "is not a whole number: 'abc'"},
        {"non-numeric price", Frame("1\0"s "6\0"s "3\0"s "4\0"s "1,5\0"s "1\0"s "0\0"s), "is not a number: '1,5'"},
        {"message id 0", Frame("0\0"s "1\0"s), "a message id of 0"},
        {"NUL-free garbage", Frame("\x01garbage-without-an-end\xff"s), "whose last field has no end"},
        {"history count lies", Frame("17\0"s "7\0"s "a\0"s "b\0"s "3\0"s "20240105\0"s), "claims 3 bars in 1 fields"},
        {"fields too many", Frame("9\0"s "1\0"s "5\0"s "6\0"s), "nextValidId message has 1 fields too many"},
        {"cut off", "\0\0\0\x20" "4\0"s, "closed the connection in the middle of a message"},
    };
    int closed = 0;
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        log_.lines.clear();
        // The same client and server are used for all cases, so each one also shows that the
        // client can connect again after a failure.
        ASSERT_EQ(client_.connect("", server_.Port(), 1), TTwsConnectResult::kConnected);
        // The server sends the next bytes straight down its connection, so both sides have to be
        // ready first.
        ASSERT_TRUE(Pump([&] { return server_.ClientConnected() && client_.NextValidId() == 1; }));
        // A good message first: what came before the bad one still counts.
        ASSERT_TRUE(server_.SendTickPrice(3, 4, 12.5));
        ASSERT_TRUE(server_.SendRaw(c.bytes));
        // Here the bytes are only incomplete and the client would go on waiting, so the server has
        // to hang up. In the other cases the client closes the connection itself.
        if (std::string(c.name) == "cut off") server_.DropConnection();
        // The count runs on from case to case, so each connection has to add exactly one.
        ASSERT_TRUE(Pump([&] { return events_.closed == closed + 1; }));
        ++closed;
        // The tick is still the last event, so the bad message delivered nothing to the program;
        // its error goes to the log alone.
        EXPECT_EQ(events_.lines.back(), "tickPrice 3 4 12.5");
        EXPECT_TRUE(LoggedError(c.logged)) << (log_.lines.empty() ? "" : log_.lines.back().second);
        EXPECT_FALSE(client_.Connected());
        // Cleared so that the tick of this case cannot satisfy the check of the next one.
        events_.lines.clear();
    }
}

// The decoder alone, as a fuzz target drives it: partial frames wait,
// whole ones decode in order.
TEST(TwsWire, DecodeTakesWholeFramesAndLeavesAPartialOne) {
    using namespace std::string_literals;
    // Sixteen bytes of body and four of length make a frame of 20 bytes.
    const std::string tick = Frame("1\0"s "6\0"s "3\0"s "4\0"s "1.5\0"s "2\0"s "1\0"s);
    const std::string err = Frame("4\0"s "2\0"s "-1\0"s "2104\0"s "Market data farm connection is OK\0"s);
    const std::string skipped = Frame("15\0"s "1\0"s "DU1\0"s);
    // The last six bytes are the start of another tick: its length prefix and its first field.
    const std::string all = tick + skipped + err + tick.substr(0, 6);
    std::vector<TTwsEvent> events;
    const auto* data = reinterpret_cast<const uint8_t*>(all.data());
    // The result is the number of bytes used up. The caller keeps the remaining six and puts the
    // next bytes received behind them.
    EXPECT_EQ(DecodeTwsMessages(data, all.size(), 151, events), all.size() - 6);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, TTwsEvent::TKind::kTickPrice);
    EXPECT_EQ(events[0].price, 1.5);
    EXPECT_EQ(events[0].size, 2);
    EXPECT_EQ(events[0].can_auto_execute, 1);
    // A message of no use still gives an event, with the message id as its code; the client's log
    // line for skipped messages needs that id.
    EXPECT_EQ(events[1].kind, TTwsEvent::TKind::kSkipped);
    EXPECT_EQ(events[1].code, 15);
    EXPECT_EQ(events[2].kind, TTwsEvent::TKind::kErrMsg);
    EXPECT_EQ(events[2].code, 2104);
    events.clear();
    // Three bytes do not even hold a length prefix, so nothing is used up and no event is made.
    EXPECT_EQ(DecodeTwsMessages(data, 3, 151, events), 0u);
    // 200 is above 151, the highest version offered. The layout of the messages is then not known,
    // and the decoder throws before it reads them wrongly.
    EXPECT_THROW(DecodeTwsMessages(data, all.size(), 200, events), ETwsProtocolError);
}

// Volumes as decimals and prices that are no number, in every message that
// carries them: the event as decoded, or none.
TEST(TwsWire, DecimalVolumesAndPricesThatAreNoNumber) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::vector<std::string> fields;
        std::string events;   // kind:id:price-or-close:size, each followed by ";"
    };
    // One history message with a single bar: request id 7, "a" and "b" as start and end, the count
    // 1, then the bar with fixed open, high and low.
    const auto bar = [](const char* close, const char* volume, const char* wap) {
        return std::vector<std::string>{"17", "7", "a", "b", "1", "20240105  09:30:00", "1", "2", "0.5", close, volume,
                                        wap, "3"};
    };
    // Sizes are rounded to whole numbers, 0.6 to 1 and 30.5 to 31, and an infinite size becomes
    // -1. A price that is infinite, NaN, too large for a double or the largest double drops its
    // event. In a history only the bar is dropped and the end event "4:7:-1:-1;" still comes,
    // while an infinite average leaves the bar in place.
    const Case cases[] = {
        {"decimal size", {"2", "6", "3", "8", "1520.0"}, "2:3:0:1520;"},
        {"decimal size rounds", {"2", "6", "3", "8", "0.6"}, "2:3:0:1;"},
        {"size Infinity", {"2", "6", "3", "8", "Infinity"}, "2:3:0:-1;"},
        {"tick price Infinity", {"1", "6", "3", "4", "Infinity", "1520.0", "0"}, ""},
        {"tick price -Infinity", {"1", "6", "3", "4", "-Infinity", "1", "0"}, ""},
        {"tick price NaN", {"1", "6", "3", "4", "NaN", "1", "0"}, ""},
        {"tick price beyond a double", {"1", "6", "3", "4", "1e999", "1", "0"}, ""},
        {"tick price the largest double, the workstation's no price",
         {"1", "6", "3", "4", "1.7976931348623157E308", "1", "0"}, ""},
        {"tick price and decimal size", {"1", "6", "3", "4", "12.5", "1520.0", "0"}, "1:3:12.5:1520;"},
        {"history decimal volume", bar("1.5", "1520.0", "1.2"), "4:7:1.5:1520;4:7:-1:-1;"},
        {"history no volume", bar("1.5", "-1", "1.2"), "4:7:1.5:-1;4:7:-1:-1;"},
        {"history close Infinity", bar("Infinity", "10", "1.2"), "4:7:-1:-1;"},
        {"history average Infinity", bar("1.5", "10", "Infinity"), "4:7:1.5:10;4:7:-1:-1;"},
        {"real-time bar", {"50", "3", "9", "1704465000", "1", "2", "0.5", "1.5", "30.5", "1.2", "4"}, "3:9:1.5:31;"},
        {"real-time bar no price", {"50", "3", "9", "1704465000", "1", "NaN", "0.5", "1.5", "3", "1.2", "4"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TTwsEvent> events;
        // A price of this kind is regular content and must not throw; an exception would end the
        // connection, as the malformed messages above do.
        ASSERT_NO_THROW(DecodeTwsMessage(c.fields, 151, events));
        std::string seen;
        for (const TTwsEvent& e : events) {
            char text[80];
            // Only a tick price uses the price field. The other kinds show their close, which is
            // why a tick size prints 0.
            const double price = e.kind == TTwsEvent::TKind::kTickPrice ? e.price : e.close;
            std::snprintf(text, sizeof text, "%d:%d:%g:%lld;", static_cast<int>(e.kind), e.id, price, e.size);
            seen += text;
        }
        EXPECT_EQ(seen, c.events);
    }
    // A volume that is no number at all is a malformed message.
    std::vector<TTwsEvent> events;
    // The comma makes this a text that cannot be read as a number, unlike "Infinity", which can.
    EXPECT_THROW(DecodeTwsMessage({"2", "6", "3", "8", "1,520"}, 151, events), ETwsProtocolError);
}

// Messages the client does not use (option computations, a re-routed market
// data request, an id it has never heard of) are skipped with one log line
// per id; the connection and the ticks after them go on.
TEST_F(TwsSocketClientTest, MessagesItDoesNotUseAreSkipped) {
    ASSERT_EQ(client_.connect("", server_.Port(), 1), TTwsConnectResult::kConnected);
    ASSERT_TRUE(Pump([&] { return client_.NextValidId() == 1; }));
    const std::vector<std::string> option{"21", "6", "3", "13", "0", "0.25", "0.5", "1.2", "0.1", "0.01", "0.2",
                                          "0.3", "100"};
    // Each id arrives twice while the log below has it once, which shows that the line is written
    // for the first one only.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(server_.SendMessage(option));
        ASSERT_TRUE(server_.SendMessage({"91", "3", "5", "ISLAND"}));
        ASSERT_TRUE(server_.SendMessage({"999", "1", "anything", ""}));
    }
    // Messages are handled in the order sent, so once this tick has arrived all the skipped ones
    // have been dealt with.
    ASSERT_TRUE(server_.SendTickPrice(3, 4, 12.5));
    ASSERT_TRUE(Pump([&] { return HasLine("tickPrice 3 4 12.5"); }));
    EXPECT_TRUE(client_.Connected());
    EXPECT_EQ(events_.closed, 0);
    // The whole list is compared, so an event made from one of the skipped messages would show.
    EXPECT_EQ(events_.lines, (std::vector<std::string>{"tickPrice 3 4 12.5"}));
    std::vector<std::string> skipped;
    for (const auto& [level, text] : log_.lines)
        if (text.find("are not used here") != std::string::npos) {
            // Collected in the order logged, which is the order of first arrival: 15 comes with
            // the start of the connection, then 21, 91 and 999 from the loop.
            skipped.push_back(text);
            // Every connection brings some: they never bring the log window up.
            EXPECT_EQ(level, kLogDebug) << text;
        }
    // The accounts list the workstation sends at the start is one of them.
    EXPECT_EQ(skipped, (std::vector<std::string>{
                           "Interactive Brokers: messages of id 15 from the workstation are not used here; they are skipped",
                           "Interactive Brokers: messages of id 21 from the workstation are not used here; they are skipped",
                           "Interactive Brokers: messages of id 91 from the workstation are not used here; they are skipped",
                           "Interactive Brokers: messages of id 999 from the workstation are not used here; they are "
                           "skipped"}));
}

}  // namespace tws_socket_client_test
