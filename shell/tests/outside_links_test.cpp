// The links to outside programs without windows: the launcher's error texts
// and the portfolio manager's arguments, the quote collector's registration,
// and the bridge's slots built byte by byte from their layout.
#include "common/civil_date.h"
#include "core/tests/recording_log.h"
#include "shell/outside_links.h"
#include "shell/outside_links_bridge.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace outside_links_test {

// ---- a bridge table of 51 slots, written as the library lays it out ----

struct TSlotTable {
    // 51 slots of 104 bytes make 5304 bytes, all zero at first, so a field nobody wrote reads as
    // an empty text or the number 0.
    std::vector<unsigned char> bytes = std::vector<unsigned char>(51 * 104, 0);

    // Slot 50, the last, starts at byte 5200. Nothing is checked here: callers keep the slot
    // within 0 to 50 and the offset below 104.
    unsigned char* At(int slot, int offset) { return bytes.data() + slot * 104 + offset; }
    // Copies the characters without an ending zero. A short text ends at a zero already in the
    // table, so writing a shorter text over a longer one would leave the old tail behind it.
    void Text(int slot, int offset, const std::string& text) { std::memcpy(At(slot, offset), text.data(), text.size()); }
    void U32(int slot, int offset, uint32_t v) {
        // The lowest byte goes first whatever the machine's own order: 930 is 0x3A2 and is stored
        // as A2 03 00 00.
        for (int i = 0; i < 4; ++i) At(slot, offset)[i] = static_cast<unsigned char>(v >> (8 * i));
    }
    void F32(int slot, int offset, float f) {
        uint32_t v;
        // Takes over the bit pattern of the float. A plain conversion to an integer would turn
        // 101.5 into 101 and lose the layout.
        std::memcpy(&v, &f, 4);
        U32(slot, offset, v);
    }
    void F64(int slot, int offset, double d) {
        uint64_t v;
        std::memcpy(&v, &d, 8);
        // Low half first, high half four bytes on, so that all eight bytes run from lowest to
        // highest like the 32-bit fields.
        U32(slot, offset, static_cast<uint32_t>(v));
        U32(slot, offset + 4, static_cast<uint32_t>(v >> 32));
    }
    // A bar of the given open in `slot`: symbol, interval, key, prices, date and time.
    void Bar(int slot, float open, int32_t date = 1090312, int32_t time = 930, double date_time = 40000.25) {
        // The symbol field runs from byte 4 to byte 29. The blanks and small letters are there on
        // purpose, as the reader has to trim them and turn them into "ES".
        Text(slot, 4, "  es  ");
        Text(slot, 30, "5");
        Text(slot, 36, "beta");
        // The four prices all differ, so a mixed-up offset shows: an open of 10 gives high 12, low
        // 9 and close 11.
        F32(slot, 64, open);
        F32(slot, 68, open + 2);
        F32(slot, 72, open - 1);
        F32(slot, 76, open + 1);
        F32(slot, 80, 1500);
        F32(slot, 84, 7);
        // The date is packed as years since 1900, month and day: 1090312 is 109, 03, 12, or 12
        // March 2009. The time 930 is 9:30.
        U32(slot, 88, static_cast<uint32_t>(date));
        U32(slot, 92, static_cast<uint32_t>(time));
        // This number does not follow the date and time fields above. The default 40000.25 is
        // another moment than theirs, which lets a test tell which of the two sources a bar's date
        // came from.
        F64(slot, 96, date_time);
    }
};

// A scripted bridge: the table, the mutex's answer and what reached the charts and alerts.
struct TBridgeScript {
    TSlotTable table;
    bool library = true;
    // The answer every wait for the mutex gets; change it before the update that should see it.
    TBridgeWait wait = TBridgeWait::kTaken;
    // Only waits that took the mutex count as locks, so locks and releases must be equal after any
    // update.
    int locks = 0, releases = 0;
    std::vector<std::string> messages;
    bool chart_takes = false;
    std::vector<std::pair<std::string, TBar>> to_charts;
    struct Alert { bool forming; std::string symbol, interval; TBar bar; };
    std::vector<Alert> to_alerts;

    // The callbacks hold a pointer to this script, so it must outlive the receiver built on them
    // and stay where it is. The tests declare the script first for that reason.
    TBridgeHost Host() {
        TBridgeHost h;
        // Looks at the flag on each call, so a test can make the library appear between two
        // updates.
        h.table = [this]() -> const unsigned char* { return library ? table.bytes.data() : nullptr; };
        h.wait_mutex = [this](int ms) {
            // Checks on each wait that the receiver asks for no more and no less than 3 ms.
            EXPECT_EQ(ms, 3);
            if (wait == TBridgeWait::kTaken) ++locks;
            return wait;
        };
        h.release_mutex = [this] { ++releases; };
        h.show_message = [this](const std::string& text) { messages.push_back(text); };
        h.distribute_bar = [this](const std::string& key, const TBar& bar) {
            to_charts.push_back({key, bar});
            // True means that a chart took the bar, and then the alerts must not be told of it.
            return chart_takes;
        };
        h.check_bar_update = [this](bool forming, const std::string& s, const std::string& i, const TBar& bar) {
            to_alerts.push_back({forming, s, i, bar});
        };
        return h;
    }
};

// Level and whole text must match exactly; a line that merely contains the text does not count.
bool HasLine(const TRecordingLog& log, int level, const std::string& text) {
    for (const auto& [l, t] : log.lines)
        if (l == level && t == text) return true;
    return false;
}

}  // namespace outside_links_test

using outside_links_test::TBridgeScript;
using outside_links_test::TSlotTable;

TEST(OutsideLinksLaunch, ErrorTextsAndReasons) {
    // Codes 5 and 31 stand for those without words of their own, which fall back to "Error #" and
    // the number.
    const std::pair<int, const char*> codes[] = {{0, "Out of memory, or file corrupt."},
                                                 {2, "File not found."},
                                                 {3, "Path not found."},
                                                 {8, "Insufficient memory"},
                                                 {5, "Error #5"},
                                                 {31, "Error #31"}};
    for (const auto& [code, text] : codes) EXPECT_EQ(WinExecErrorText(code), text) << code;
    // A failed start says why in words, with the program's path: never a bare number.
    const std::pair<int, const char*> errors[] = {
        {ENOENT, "File not found: \"/opt/qv/bin/Folimar5\"."},
        {ENOTDIR, "Path not found: \"/opt/qv/bin/Folimar5\"."},
        {ENOMEM, "Insufficient memory: \"/opt/qv/bin/Folimar5\"."},
        {EACCES, "Access denied: the file may not be run: \"/opt/qv/bin/Folimar5\"."},
        {ENOEXEC, "The file is not a program this system can run: \"/opt/qv/bin/Folimar5\"."}};
    for (const auto& [error, text] : errors)
        EXPECT_EQ(platform::LaunchFailureText("/opt/qv/bin/Folimar5", error), text) << error;
    // EDOM has no sentence of its own in the list above. The wording is left open; only the bare
    // number is ruled out and the quoted path required.
    const std::string other = platform::LaunchFailureText("/opt/qv/bin/Folimar5", EDOM);
    EXPECT_EQ(other.find("Error #"), std::string::npos) << other;
    EXPECT_NE(other.find("\"/opt/qv/bin/Folimar5\""), std::string::npos) << other;
    // With a folder as third argument the text also says where the program was looked for, which a
    // bare name alone would not tell.
    EXPECT_EQ(platform::LaunchFailureText("Folimar5", ENOENT, "/opt/qv/bin"),
              "File not found: \"Folimar5\" (looked for in \"/opt/qv/bin\" and on the system's search path).");
}

TEST(OutsideLinksLaunch, EachRoleStartsTheProgramWithItsArguments) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("qv_outside_links_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::vector<std::pair<fs::path, std::vector<std::string>>> started;
    int error = 0;
    // Stands in for the real start, so no program runs. It reads `error` by reference, so setting
    // that later changes the answer of the starts that follow.
    const TProgramLauncher launch = [&](const fs::path& program, const std::vector<std::string>& args) {
        started.push_back({program, args});
        platform::TLaunchResult r;
        if (error) r.error = error;
        else r.pid = 4242;
        return r;
    };
    // Not in the program's folder: by the system's search.
    EXPECT_EQ(StartPortfolioManager(TPortfolioRole::kManager, "QV6-1", folder, launch), "");
    // Stops the test here if nothing was started, as the next lines read the first entry.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, fs::path("Folimar5"));
    EXPECT_EQ(started[0].second, std::vector<std::string>{"QV6-1"});
    // In the program's folder under another case: that file.
    std::ofstream(folder / "FOLIMAR5") << "x";
    EXPECT_EQ(StartPortfolioManager(TPortfolioRole::kSetupScanner, "QV6-1", folder, launch), "");
    EXPECT_EQ(started[1].first, folder / "FOLIMAR5");
    // The second argument tells the program its role; the plain manager above gets only the first.
    EXPECT_EQ(started[1].second, (std::vector<std::string>{"QV6-1", "SCAN"}));
    EXPECT_EQ(StartPortfolioManager(TPortfolioRole::kAlertScanner, "QV6-1", folder, launch), "");
    EXPECT_EQ(started[2].second, (std::vector<std::string>{"QV6-1", "ALERTSCAN"}));
    error = ENOENT;
    // The two blanks after "loading" belong to the expected text. The file was found in the
    // folder, so the message names its full path and has no search hint.
    EXPECT_EQ(StartPortfolioManager(TPortfolioRole::kSetupScanner, "QV6-1", folder, launch),
              "Error loading  Setup Scanner. File not found: \"" + (folder / "FOLIMAR5").string() + "\".");
    error = EACCES;
    EXPECT_EQ(StartPortfolioManager(TPortfolioRole::kManager, "QV6-1", folder, launch),
              "Error loading  Portfolio Manager. Access denied: the file may not be run: \"" +
                  (folder / "FOLIMAR5").string() + "\".");
    // With the file gone the program is again started by its bare name, and the failure text gains
    // the places searched.
    fs::remove(folder / "FOLIMAR5");
    error = ENOENT;
    EXPECT_EQ(StartPortfolioManager(TPortfolioRole::kAlertScanner, "QV6-1", folder, launch),
              "Error loading  Alert Scanner. File not found: \"Folimar5\" (looked for in \"" + folder.string() +
                  "\" and on the system's search path).");
    fs::remove_all(folder);
}

TEST(OutsideLinksCollector, RegistersOnlyWithARunningCollector) {
    struct TRunningCollector : IQuoteCollector {
        bool running = true;
        // The answer 1 makes file updates count as offered and the 0 makes record updates count as
        // not offered; the link is registered all the same.
        int file_answer = 1, record_answer = 0;
        std::vector<std::string> calls;
        bool FindCollector() override { return running; }
        int RegisterForFileUpdates(const std::string& c) override {
            calls.push_back("file " + c);
            return file_answer;
        }
        int RegisterForRecordUpdates(const std::string& c) override {
            calls.push_back("record " + c);
            return record_answer;
        }
        void UnregisterForFileUpdates(const std::string& c) override { calls.push_back("unregister " + c); }
    } collector;
    {
        // The inner block ends the link's life before the calls are compared, so a second
        // withdrawal from its destructor would show in the list too.
        TQuoteCollectorLink link(collector, "QV6-7");
        link.Register();
        EXPECT_TRUE(link.Registered());
        EXPECT_TRUE(link.FileUpdatesOffered());
        EXPECT_FALSE(link.RecordUpdatesOffered());
        link.Unregister();
        link.Unregister();  // once only
    }
    EXPECT_EQ(collector.calls, (std::vector<std::string>{"file QV6-7", "record QV6-7", "unregister QV6-7"}));
    // Not running: nothing registered, nothing withdrawn.
    collector.calls.clear();
    collector.running = false;
    TQuoteCollectorLink idle(collector, "QV6-7");
    idle.Register();
    idle.Unregister();
    EXPECT_FALSE(idle.Registered());
    EXPECT_TRUE(collector.calls.empty());
    // The shipped collector is never found.
    TNoQuoteCollector none;
    TQuoteCollectorLink shipped(none, "QV6-7");
    shipped.Register();
    EXPECT_FALSE(shipped.Registered());
}

TEST(OutsideLinksBridge, SlotTextsAndNumbersAsLaidOut) {
    TSlotTable t;
    // Slot 50 is the last one, so a wrong slot size or offset would read far from the values
    // written here.
    t.Bar(50, 101.5f);
    // A symbol that fills its whole field without a zero byte, the key after it untouched.
    t.Text(50, 4, std::string(26, 'x'));
    // The interval starts right behind the 26 symbol bytes. A reader that ran on to the next zero
    // byte would take it into the symbol.
    t.Text(50, 30, " 15 ");
    const TBridgeSlot s = ReadBridgeSlot(t.bytes.data(), 50);
    EXPECT_EQ(s.symbol, std::string(26, 'X'));
    EXPECT_EQ(s.interval, "15");
    EXPECT_EQ(s.chart_key, "BETA");
    EXPECT_FLOAT_EQ(s.bar.Open, 101.5f);
    EXPECT_FLOAT_EQ(s.bar.High, 103.5f);
    EXPECT_FLOAT_EQ(s.bar.Low, 100.5f);
    EXPECT_FLOAT_EQ(s.bar.Close, 102.5f);
    EXPECT_FLOAT_EQ(s.bar.Volume, 1500);
    EXPECT_FLOAT_EQ(s.bar.OpenInterest, 7);
    // The packed date and time are handed on as they stand, while the bar's own date comes from
    // the number at byte 96; reading a slot decodes nothing.
    EXPECT_EQ(s.date, 1090312);
    EXPECT_EQ(s.time, 930);
    EXPECT_DOUBLE_EQ(s.bar.Date, 40000.25);
    // Trimming and upper case of a short text ended by its zero byte.
    EXPECT_EQ(ReadBridgeSlot(t.bytes.data(), 0).symbol, "");
    t.Bar(0, 1);
    EXPECT_EQ(ReadBridgeSlot(t.bytes.data(), 0).symbol, "ES");
}

TEST(OutsideLinksBridge, DecodesDatesAndTimes) {
    // The log is passed to no call, so it has to exist before the first decoding that should be
    // recorded.
    TRecordingLog log;
    double d = 0;
    ASSERT_TRUE(DecodeBridgeDateTime(1090312, 930, d));
    // The whole part of the serial is the day and the time is added to it.
    EXPECT_DOUBLE_EQ(d, static_cast<double>(civil::SerialFromYmd(2009, 3, 12)) + civil::SerialTime(9, 30));
    ASSERT_TRUE(DecodeBridgeDateTime(991231, 2359, d));
    // Years before 2000 have only six digits: 991231 is 99, 12, 31, or the last day of 1999.
    EXPECT_DOUBLE_EQ(d, static_cast<double>(civil::SerialFromYmd(1999, 12, 31)) + civil::SerialTime(23, 59));
    // In turn: 30 February, month 13, hour 24, minute 61 and a negative date. Each is refused
    // rather than rolled over into a neighbouring day or hour.
    for (auto [date, time] : {std::pair{1090230, 930}, {1091312, 930}, {1090312, 2400}, {1090312, 961}, {-5, 0}}) {
        EXPECT_FALSE(DecodeBridgeDateTime(date, time, d)) << date << " " << time;
    }
    EXPECT_TRUE(outside_links_test::HasLine(log, kLogError, "Error decoding Tradestation date/time"));
}

TEST(OutsideLinksBridge, KindsDecideTheDateAndHowTheAlertsSeeTheBar) {
    const double decoded = static_cast<double>(civil::SerialFromYmd(2009, 3, 12)) + civil::SerialTime(9, 30);
    struct Row { int kind; double date; bool forming; };
    // Kinds 0, 1 and 2 take the date decoded from the packed fields and kind 3 the slot's own
    // number. Only kind 2 reaches the alerts as a bar no longer forming.
    const Row rows[] = {{0, decoded, true}, {1, decoded, true}, {2, decoded, false}, {3, 40000.25, true}};
    for (const Row& row : rows) {
        // A new script for each row lets the counts below start from zero.
        TBridgeScript script;
        script.table.Bar(7, 10);
        TBridgeReceiver bridge(script.Host());
        bridge.BarUpdate(row.kind, 7);
        ASSERT_EQ(script.to_charts.size(), 1u) << row.kind;
        EXPECT_EQ(script.to_charts[0].first, "BETA");
        EXPECT_DOUBLE_EQ(script.to_charts[0].second.Date, row.date) << row.kind;
        ASSERT_EQ(script.to_alerts.size(), 1u) << row.kind;
        EXPECT_EQ(script.to_alerts[0].forming, row.forming) << row.kind;
        EXPECT_EQ(script.to_alerts[0].symbol, "ES");
        EXPECT_EQ(script.to_alerts[0].interval, "5");
        EXPECT_EQ(script.locks, 1);
        // One release for one lock: the mutex is given back after each update that took it.
        EXPECT_EQ(script.releases, 1);
    }
    // A chart window that takes the bar keeps it from the alerts.
    TBridgeScript taken;
    taken.table.Bar(7, 10);
    taken.chart_takes = true;
    TBridgeReceiver bridge(taken.Host());
    bridge.BarUpdate(2, 7);
    EXPECT_EQ(taken.to_charts.size(), 1u);
    EXPECT_TRUE(taken.to_alerts.empty());
}

TEST(OutsideLinksBridge, DroppedBars) {
    TRecordingLog log;
    // The time-out line looked for at the end is logged at debug level.
    log.SetDebugMode(true);
    // Open 0, and a bad date of kind 0: neither charts nor alerts.
    TBridgeScript script;
    // The open of 0 alone drops this bar, since its date is good.
    script.table.Bar(1, 0);
    // 1091399 would be month 13, day 99. It is sent as kind 0, whose date is decoded.
    script.table.Bar(2, 10, 1091399, 930);
    TBridgeReceiver bridge(script.Host());
    bridge.BarUpdate(2, 1);
    bridge.BarUpdate(0, 2);
    EXPECT_TRUE(script.to_charts.empty());
    EXPECT_TRUE(script.to_alerts.empty());
    EXPECT_TRUE(outside_links_test::HasLine(log, kLogError, "Error decoding Tradestation date/time"));
    // Slots out of range: 50 is read, 51 and -1 are not.
    script.table.Bar(50, 10);
    bridge.BarUpdate(2, 50);
    EXPECT_EQ(script.to_charts.size(), 1u);
    bridge.BarUpdate(2, 51);
    bridge.BarUpdate(2, -1);
    // This slot times 104 does not fit in 32 bits, so the range has to be checked before any
    // address is worked out.
    bridge.BarUpdate(2, 1 << 30);
    EXPECT_EQ(script.to_charts.size(), 1u);
    // The spelling and the blank at the end are part of the text compared.
    EXPECT_TRUE(outside_links_test::HasLine(log, kLogError, "Tradestation index of ouf range. Is 51, Max 50 "));
    EXPECT_TRUE(outside_links_test::HasLine(log, kLogError, "Tradestation index of ouf range. Is -1, Max 50 "));
    // A wait that timed out or failed reads nothing and releases nothing.
    for (TBridgeWait wait : {TBridgeWait::kTimedOut, TBridgeWait::kFailed}) {
        TBridgeScript busy;
        busy.table.Bar(3, 10);
        busy.wait = wait;
        TBridgeReceiver b(busy.Host());
        b.BarUpdate(2, 3);
        EXPECT_TRUE(busy.to_charts.empty());
        // A mutex that was not taken must not be released, as another holder may have it.
        EXPECT_EQ(busy.releases, 0);
    }
    EXPECT_TRUE(outside_links_test::HasLine(log, kLogDebug, "TradeStation Mutex Time OUT"));
}

TEST(OutsideLinksBridge, MissingLibraryIsToldOnce) {
    TBridgeScript script;
    script.library = false;
    script.table.Bar(3, 10);
    TBridgeReceiver bridge(script.Host());
    bridge.BarUpdate(2, 3);
    bridge.BarUpdate(2, 3);
    EXPECT_EQ(script.messages, std::vector<std::string>{"Unable to locate Relaybox.dll"});
    EXPECT_TRUE(script.to_charts.empty());
    // The scripted mutex would be taken at once, so a count of 0 shows that without a table it was
    // not even asked for.
    EXPECT_EQ(script.locks, 0);
    // The library turns up: its slots are read.
    script.library = true;
    // The same receiver looks for the table again on each update; telling the user once does not
    // stop later bars.
    bridge.BarUpdate(2, 3);
    EXPECT_EQ(script.to_charts.size(), 1u);
}

TEST(OutsideLinksBridge, ChannelMessagesOfTheWrongSizeAreIgnored) {
    TRecordingLog log;
    TBridgeScript script;
    script.table.Bar(4, 10);
    TBridgeReceiver bridge(script.Host());
    // The lengths are 0, 3, 9 and 4096. Nine shows that a message too long by one byte is refused
    // as well, not cut to eight.
    for (const std::string& garbled : {std::string(), std::string("\x02\x00\x00", 3), std::string(9, '\x01'),
                                       std::string(4096, '\xff')})
        bridge.ChannelMessage(garbled);
    EXPECT_TRUE(script.to_charts.empty());
    // One log line for each of the four messages.
    EXPECT_EQ(log.lines.size(), 4u);
    // Eight bytes of garbage are a slot out of range, logged and ignored.
    bridge.ChannelMessage(std::string(8, '\x7f'));
    EXPECT_TRUE(script.to_charts.empty());
    // A message built by the sender's own function for kind 2 and slot 4 gets through, and the
    // receiver still works after the garbled ones.
    bridge.ChannelMessage(BridgeChannelMessage(2, 4));
    EXPECT_EQ(script.to_charts.size(), 1u);
}
