// The live data-manager feed's bar builders: the bar grid of the session,
// when the forming bar is sent, completion by a tick and by the countdown,
// sessions, super ticks, quotes and the builders of one symbol as a chain.
#include "core/tests/recording_log.h"
#include "core/text_utils.h"
#include "live/es_build_bar.h"
#include "live/es_symbol_manager.h"
#include "live/esignal/price_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace es_build_bar_test {

// Dates here are doubles that count days, with the time of day as the fraction, so adding
// EncodeTime to kDay gives a moment on this day and floor(t) - kDay gives the day offset that Hms
// prints.
const double kDay = EncodeDate(2026, 12, 14);   // a Monday

// Returns a full moment, date and time, as trades and bar ends carry. Session bounds are passed as
// the bare fraction from Tod, and both are plain doubles, so the compiler will not notice when one
// is used for the other.
double At(int h, int m, int s = 0) { return kDay + EncodeTime(h, m, s); }
double Tod(int h, int m, int s = 0) { return EncodeTime(h, m, s); }

// Turns a moment into text such as "+0 09:45:00", or "+1 09:30:00" for the day after kDay. The
// tests compare these texts and not the doubles, because grid arithmetic leaves tiny rounding
// errors that an exact comparison would report.
std::string Hms(double t) {
    // Rounding to the nearest second matters: a time stored a hair below 09:42:00 would come out
    // as 09:41:59 if it were truncated.
    const long long secs = std::llround((t - std::floor(t)) * 86400.0);
    char text[32];
    std::snprintf(text, sizeof text, "%+d %02lld:%02lld:%02lld", static_cast<int>(std::floor(t) - kDay), secs / 3600,
                  secs / 60 % 60, secs % 60);
    return text;
}

// What a builder called back, with the bar as it stood.
struct Call {
    int handle;
    int flag;
    // A copy, taken during the callback. The builder goes on changing its own bar, so a completed
    // bar could not be inspected later through a reference.
    TFormingBar bar;
};

// Builds a plain trade that names no request, so it concerns every builder of the symbol. Prices
// pass through float, which is why the tests use values such as 4000.25 or 100.5 that a float
// holds exactly and that can be compared with EXPECT_EQ.
TPriceRecord Trade(const char* symbol, double time, double last, double size = 1, int kind = kPriceTrade) {
    TPriceRecord r;
    r.kind = static_cast<uint8_t>(kind);
    // strncpy fills the rest of the field with zeros for a short name, but adds no terminator when
    // the name takes up the whole size.
    std::strncpy(r.symbol, symbol, kPriceSymbolSize);
    r.time = time;
    r.last = static_cast<float>(last);
    r.size = static_cast<float>(size);
    return r;
}

// Builds one packet of a super tick, the summary bar that answers a tick request. Its request_id
// must equal the handle of the builder it is meant for, since that is how the manager tells the
// builders of one symbol apart.
TPriceRecord Packet(const char* symbol, int request_id, double time, float open, float high, float low, float close,
                    float volume, bool more) {
    TPriceRecord r;
    r.kind = kPriceLiveSuperTick;
    std::strncpy(r.symbol, symbol, kPriceSymbolSize);
    r.request_id = request_id;
    r.time = time;
    r.open = open;
    r.high = high;
    r.low = low;
    r.close = close;
    // The volume travels in the field a trade uses for its size, so the accumulator's size reads
    // 12 after packets of 5 and 7.
    r.size = volume;
    // While this is nonzero the manager keeps gathering; the packet with 0 releases the sum to the
    // builder.
    r.more_packets = more ? 1 : 0;
    return r;
}

// Each test drives one TSymbolManager and reads what its builders called back from three vectors.
// Googletest makes a new fixture for each test, but a test that loops over several scenarios
// shares the vectors between its rounds and has to clear them or count from a remembered size.
class EsBuilder : public ::testing::Test {
protected:
    // An intraday request on a 09:30 to 16:00 session, feed time equal to
    // exchange time unless `hours` says otherwise.
    TBuildBar* Add(const std::string& symbol, int minutes, int handle, double time, int hours = 0,
                   bool all_day = false, double session_start = Tod(9, 30), double session_end = Tod(16, 0),
                   int kind = kBuildIntraday) {
        // The callbacks are set anew at each Add and replace the ones before, so a test with
        // several builders still gets one record per builder and event. A test that needs its own
        // handler sets it on the builder after Add.
        manager_.SetFormingBarCallback([this](TBuildBar& b, int flag) { forming_.push_back({b.Handle(), flag, b.Bar()}); });
        manager_.SetBarCallback([this](TBuildBar& b, int flag) { completed_.push_back({b.Handle(), flag, b.Bar()}); });
        manager_.SetQuoteCallback([this](TBuildBar& b, int flag) { quotes_.push_back({b.Handle(), flag, b.Bar()}); });
        // The session start goes in twice: as a moment on kDay, which anchors the bar grid, and as
        // a time of day after the session end. Mind the order, end before start, because all of
        // these are doubles. The last argument is the moment for which the first bar is placed.
        return manager_.AddSymbol(symbol, minutes, handle, kind, 0, hours, all_day, kDay + session_start,
                                  session_end, session_start, time);
    }

    // The timer maker is empty, so seconds pass for the builders when a test calls TimerTick, and
    // a countdown of five minutes takes no real time.
    TSymbolManager manager_{nullptr, TESignalTimerMaker{}};
    std::vector<Call> forming_, completed_, quotes_;
};

struct GridCase {
    int minutes;
    double time;
    // The grid line that closes the bar. A trade at exactly this time belongs to the next bar.
    double bar_end;
    // The grid line before bar_end plus one second, the first second from which the bar takes
    // trades.
    double bar_start_time;
};

TEST_F(EsBuilder, BarsLieOnTheGridOfTheAnchor) {
    // The grid is counted from the 09:30 anchor and not from the full hour. 10:15 lies 45 minutes
    // after the anchor, so its 60-minute bar ends at 10:30. 09:41:10 lies 11:10 after it, past two
    // whole 5-minute bars, which gives the bar from 09:40 to 09:45. A time on a line, 09:45:00,
    // already gets the bar ending 09:50.
    const GridCase cases[] = {
        {5, At(9, 41, 10), At(9, 45), At(9, 40, 1)},
        {5, At(9, 45, 0), At(9, 50), At(9, 45, 1)},
        {1, At(9, 41, 10), At(9, 42), At(9, 41, 1)},
        {60, At(10, 15), At(10, 30), At(9, 30, 1)},
        {15, At(9, 29), At(9, 30), At(9, 15, 1)},   // before the anchor: the bar before it
    };
    for (const GridCase& c : cases) {
        // The builder stands alone here, without a manager, because placing a bar needs nothing
        // but the interval, the anchor and the session bounds.
        TBuildBar b(c.minutes, 0, 0, false, At(9, 30), Tod(16, 0), Tod(9, 30));
        b.SetKind(kBuildIntraday);
        b.SetBarEnd(c.time);
        EXPECT_EQ(Hms(b.BarEnd()), Hms(c.bar_end)) << c.minutes << " min at " << Hms(c.time);
        EXPECT_EQ(Hms(b.BarStartTime()), Hms(c.bar_start_time)) << c.minutes << " min at " << Hms(c.time);
        // The countdown is the bar's length plus ten seconds of grace, so 310 for 5 minutes and
        // 3610 for an hour. It is the full length even when the bar is placed halfway through.
        EXPECT_EQ(b.Countdown(), c.minutes * 60 + 10);
    }
    // A daily builder counts whole days from the session start, with no bar start time.
    TBuildBar daily(1440, 0, 0, false, At(9, 30), Tod(16, 0), Tod(9, 30));
    daily.SetKind(kBuildDaily);
    daily.SetBarEnd(At(10, 0));
    // The end of a daily bar is the next session start, 09:30 the day after, while the time shown
    // for it, checked below, is the session end at 16:00 of the same day.
    EXPECT_EQ(Hms(daily.BarEnd()), Hms(At(9, 30) + 1));
    EXPECT_EQ(daily.BarStartTime(), 0);
    EXPECT_EQ(Hms(daily.FormingBarTime()), Hms(At(16, 0)));
}

TEST_F(EsBuilder, TheEmptyBarTakesItsFirstPriceAsLow) {
    TBuildBar* b = Add("ES", 5, 1, At(9, 41, 10));
    // An empty bar holds the largest 32-bit integer as its low, so the first price is lower than
    // it and becomes the low through the ordinary comparison.
    EXPECT_EQ(b->Bar().low, 2147483647.0);
    EXPECT_TRUE(b->FirstSend());
    manager_.ProcessTrade(Trade("ES", At(9, 41, 10), 4000.25, 3));
    EXPECT_EQ(b->Bar().open, 4000.25);
    EXPECT_EQ(b->Bar().low, 4000.25);
    EXPECT_EQ(b->Bar().volume, 3);
    // Resetting clears the prices and the volume but leaves the bar where it is on the grid.
    // Moving it to another bar is the task of SetBarEnd.
    b->ResetBar();
    EXPECT_EQ(b->Bar().low, 2147483647.0);
    EXPECT_EQ(b->Bar().open, 0);
    EXPECT_EQ(Hms(b->BarStartTime()), Hms(At(9, 40, 1))) << "the placed bar stays placed";
    EXPECT_EQ(Hms(b->BarEnd()), Hms(At(9, 45)));
}

TEST_F(EsBuilder, TheFormingBarIsSentFirstThenOnlyWhenTheCloseChanges) {
    struct Row {
        double price;
        bool sent;
    };
    // Each trade has size 2, and the volume ends at 10 for five trades, although just three of
    // them are sent: a trade at an unchanged price still counts in the bar.
    const Row rows[] = {{100, true}, {100, false}, {101, true}, {101, false}, {100.5, true}};
    TBuildBar* b = Add("ES", 5, 1, At(9, 41));
    int second = 0;
    for (const Row& r : rows) {
        // The vector keeps growing over the rows, so each row looks at the difference its own
        // trade makes.
        const size_t before = forming_.size();
        manager_.ProcessTrade(Trade("ES", At(9, 41, ++second), r.price, 2));
        EXPECT_EQ(forming_.size() - before, r.sent ? 1u : 0u) << "price " << r.price;
    }
    EXPECT_FALSE(b->FirstSend());
    const TFormingBar& last = forming_.back().bar;
    EXPECT_EQ(last.open, 100);
    EXPECT_EQ(last.high, 101);
    EXPECT_EQ(last.low, 100);
    EXPECT_EQ(last.close, 100.5);
    EXPECT_EQ(last.volume, 10);
    // A forming bar is called back with the time of its latest trade, 09:41:05 for the fifth. A
    // completed bar carries its bar end instead.
    EXPECT_EQ(Hms(last.time), Hms(At(9, 41, 5)));
    EXPECT_TRUE(completed_.empty());
}

TEST_F(EsBuilder, TheBarEndCompletesTheBarAndOpensTheNext) {
    TBuildBar* b = Add("ES", 5, 1, At(9, 41, 10));
    manager_.ProcessTrade(Trade("ES", At(9, 41, 10), 100, 1));
    manager_.ProcessTrade(Trade("ES", At(9, 44, 0), 102, 2));
    manager_.ProcessTrade(Trade("ES", At(9, 44, 59), 99, 3));
    EXPECT_TRUE(completed_.empty());
    // The completion happens before the trade is counted: the finished bar keeps close 99 and
    // volume 1 + 2 + 3 = 6, and the 103 with size 4 becomes the first trade of the next bar.
    manager_.ProcessTrade(Trade("ES", At(9, 45, 0), 103, 4));
    ASSERT_EQ(completed_.size(), 1u);
    const TFormingBar& done = completed_[0].bar;
    EXPECT_EQ(Hms(done.time), Hms(At(9, 45)));
    EXPECT_EQ(done.open, 100);
    EXPECT_EQ(done.high, 102);
    EXPECT_EQ(done.low, 99);
    EXPECT_EQ(done.close, 99);
    EXPECT_EQ(done.volume, 6);
    EXPECT_EQ(Hms(b->BarEnd()), Hms(At(9, 50)));
    EXPECT_EQ(Hms(b->BarStartTime()), Hms(At(9, 45, 1)));
    EXPECT_EQ(b->Bar().open, 103);
    EXPECT_EQ(b->Bar().volume, 4);
    // The rest of the second that completed the bar counts for neither bar.
    manager_.ProcessTrade(Trade("ES", At(9, 45, 0), 90, 5));
    // The next bar starts at 09:45:01, so a further trade stamped 09:45:00 is dropped. Its price
    // of 90 would otherwise show up as the low and its size would make the volume 9.
    EXPECT_EQ(b->Bar().low, 103);
    EXPECT_EQ(b->Bar().volume, 4);
    manager_.ProcessTrade(Trade("ES", At(9, 45, 1), 104, 1));
    EXPECT_EQ(b->Bar().volume, 5);
}

// A bar in which trading stops has no later trade to complete it, so the countdown must do it.
// Busy suspends the countdown, which keeps the timer from closing a bar while ticks are still
// being added.
TEST_F(EsBuilder, TheCountdownCompletesAnIdleBarUnlessBusy) {
    TBuildBar* b = Add("ES", 5, 1, At(9, 41, 10));
    manager_.ProcessTrade(Trade("ES", At(9, 41, 10), 100, 1));
    ASSERT_EQ(b->Countdown(), 310);
    b->SetBusy(true);
    // 400 is more than the 310 seconds of the countdown, so the bar would have been completed in
    // this loop if Busy did not hold it.
    for (int i = 0; i < 400; ++i) manager_.TimerTick();
    EXPECT_EQ(b->Countdown(), 310) << "ticks being added hold the countdown";
    EXPECT_TRUE(completed_.empty());
    b->SetBusy(false);
    for (int i = 0; i < 310; ++i) manager_.TimerTick();
    // Reaching 0 does not complete the bar yet; the tick that finds the countdown at 0 does. From
    // a fresh start that makes 311 ticks, a number the later tests rely on.
    EXPECT_EQ(b->Countdown(), 0);
    EXPECT_TRUE(completed_.empty()) << "310 seconds are not over until the next tick";
    manager_.TimerTick();
    ASSERT_EQ(completed_.size(), 1u);
    EXPECT_EQ(Hms(completed_[0].bar.time), Hms(At(9, 45)));
    EXPECT_EQ(completed_[0].bar.close, 100);
    EXPECT_EQ(b->Bar().open, 0) << "the next bar starts empty";
    EXPECT_EQ(Hms(b->BarEnd()), Hms(At(9, 50)));
    // The new bar gets the full countdown again, so a silent symbol goes on completing bar after
    // bar.
    EXPECT_EQ(b->Countdown(), 310);
}

// A trade stamped inside a bar that is already complete comes too late for
// it: it neither opens that bar again nor counts for the next one, whether
// a trade or the countdown completed the bar.
TEST_F(EsBuilder, ALateTradeNeverReopensACompletedBar) {
    for (const bool by_countdown : {false, true}) {
        SCOPED_TRACE(by_countdown ? "completed by the countdown" : "completed by a trade");
        // The sizes asserted below are absolute, so what the first round recorded has to go.
        forming_.clear();
        completed_.clear();
        const std::string symbol = by_countdown ? "NQ" : "ES";
        TBuildBar* b = Add(symbol, 5, by_countdown ? 2 : 1, At(9, 31));
        manager_.ProcessTrade(Trade(symbol.c_str(), At(9, 31), 100, 2));
        manager_.ProcessTrade(Trade(symbol.c_str(), At(9, 34, 30), 101, 3));
        if (by_countdown) {
            // The loop runs 311 times: 310 ticks bring the countdown to 0 and one more completes
            // the bar.
            for (int i = 0; i <= 310; ++i) manager_.TimerTick();
        } else {
            manager_.ProcessTrade(Trade(symbol.c_str(), At(9, 35, 5), 102, 4));
        }
        ASSERT_EQ(completed_.size(), 1u);
        EXPECT_EQ(Hms(completed_[0].bar.time), Hms(At(9, 35)));
        EXPECT_EQ(completed_[0].bar.close, 101);
        EXPECT_EQ(completed_[0].bar.volume, 5);
        EXPECT_EQ(Hms(b->BarStartTime()), Hms(At(9, 35, 1)));
        // Taken after the completion, because the two rounds differ here: a completing trade has
        // already opened the next bar with volume 4, whereas the countdown leaves it empty with
        // volume 0.
        const size_t sent = forming_.size();
        const double volume = b->Bar().volume;

        // 09:34:50 lies before the start of the current bar, 09:35:01, which is what marks the
        // trade as late.
        manager_.ProcessTrade(Trade(symbol.c_str(), At(9, 34, 50), 95, 7));
        EXPECT_EQ(forming_.size(), sent) << "nothing is sent for the completed 09:35 bar";
        EXPECT_EQ(completed_.size(), 1u);
        EXPECT_EQ(b->Bar().volume, volume);
        EXPECT_NE(b->Bar().close, 95);
        EXPECT_EQ(Hms(b->BarEnd()), Hms(At(9, 40)));

        // The next trade in time builds the 09:40 bar as before.
        manager_.ProcessTrade(Trade(symbol.c_str(), At(9, 36), 103, 1));
        ASSERT_FALSE(forming_.empty());
        EXPECT_EQ(forming_.back().bar.close, 103);
        EXPECT_EQ(Hms(b->FormingBarTime()), Hms(At(9, 40)));
        EXPECT_EQ(forming_.back().bar.volume, volume + 1);
        // The timer reaches all builders of the manager. If the ES builder stayed, the 311 ticks
        // of the countdown round would complete its bar as well, and completed_ would hold two
        // bars instead of one.
        manager_.RemoveSymbol(symbol, by_countdown ? 2 : 1);
    }
}

// A super tick of the tick connection stamped inside a bar that is already
// complete is late as a trade is: gathered packet by packet, it neither
// delivers that bar a second time nor changes the forming one, whose first
// trade keeps its open.
TEST_F(EsBuilder, ALateSuperTickNeverReopensACompletedBar) {
    for (const bool by_countdown : {false, true}) {
        SCOPED_TRACE(by_countdown ? "completed by the countdown" : "completed by a trade");
        forming_.clear();
        completed_.clear();
        const std::string symbol = by_countdown ? "NQ" : "ES";
        // The handle is also the request_id in the packets below, through which they reach this
        // builder.
        const int handle = by_countdown ? 4 : 3;
        TBuildBar* b = Add(symbol, 5, handle, At(9, 31));
        manager_.ProcessTrade(Trade(symbol.c_str(), At(9, 31), 100, 2));
        manager_.ProcessTrade(Trade(symbol.c_str(), At(9, 34, 30), 101, 3));
        if (by_countdown) {
            for (int i = 0; i <= 310; ++i) manager_.TimerTick();
        } else {
            manager_.ProcessTrade(Trade(symbol.c_str(), At(9, 35, 5), 102, 4));
        }
        ASSERT_EQ(completed_.size(), 1u);
        EXPECT_EQ(Hms(completed_[0].bar.time), Hms(At(9, 35)));
        const size_t sent = forming_.size();
        // A copy and not a reference, since otherwise the comparisons below would set the bar
        // against itself.
        const TFormingBar before = b->Bar();

        manager_.AccumulateSuperTick(Packet(symbol.c_str(), handle, At(9, 34, 45), 95, 96, 94, 95, 3, true));
        // This packet ends the gathering. The sum has volume 3 + 4 = 7 and the time of the newest
        // packet, 09:34:50, still before the bar start of 09:35:01, and so it is dropped as a
        // whole.
        manager_.AccumulateSuperTick(Packet(symbol.c_str(), handle, At(9, 34, 50), 95, 95, 95, 95, 4, false));
        EXPECT_EQ(forming_.size(), sent) << "nothing is sent for the completed 09:35 bar";
        EXPECT_EQ(completed_.size(), 1u);
        EXPECT_EQ(b->Bar().open, before.open);
        EXPECT_EQ(b->Bar().high, before.high);
        EXPECT_EQ(b->Bar().low, before.low);
        EXPECT_EQ(b->Bar().close, before.close);
        EXPECT_EQ(b->Bar().volume, before.volume);
        EXPECT_EQ(Hms(b->BarEnd()), Hms(At(9, 40)));
        EXPECT_EQ(Hms(b->BarStartTime()), Hms(At(9, 35, 1)));

        // The 09:40 bar goes on from its own trades, and completes once.
        manager_.ProcessTrade(Trade(symbol.c_str(), At(9, 36), 103, 1));
        manager_.ProcessTrade(Trade(symbol.c_str(), At(9, 40, 2), 104, 1));
        ASSERT_EQ(completed_.size(), 2u);
        const TFormingBar& next = completed_[1].bar;
        EXPECT_EQ(Hms(next.time), Hms(At(9, 40)));
        EXPECT_EQ(next.open, by_countdown ? 103 : 102) << "the 09:35:05 trade opens the bar";
        EXPECT_EQ(next.low, by_countdown ? 103 : 102);
        EXPECT_EQ(next.close, 103);
        // After the countdown the bar holds just the 09:36 trade, volume 1. After a completing
        // trade it holds that trade's 4 as well, which makes 5. The 09:40:02 trade belongs to the
        // bar after it.
        EXPECT_EQ(next.volume, by_countdown ? 1 : 5);
        manager_.RemoveSymbol(symbol, handle);
    }
}

// A super tick that comes in time still goes into the forming bar.
TEST_F(EsBuilder, ASuperTickInTimeGoesIntoTheFormingBar) {
    TBuildBar* b = Add("ES", 5, 3, At(9, 31));
    manager_.ProcessTrade(Trade("ES", At(9, 31), 100, 2));
    // A single packet with nothing to follow goes through the accumulator at once. Its extremes
    // and close are merged into the bar, and its volume of 6 is added to the 2 already there.
    manager_.AccumulateSuperTick(Packet("ES", 3, At(9, 33), 101, 106, 99, 105, 6, false));
    EXPECT_EQ(b->Bar().close, 105);
    EXPECT_EQ(b->Bar().volume, 8);
    EXPECT_EQ(Hms(b->BarEnd()), Hms(At(9, 35)));
    EXPECT_TRUE(completed_.empty());
}

TEST_F(EsBuilder, RequestsOfOneSymbolFormOneChain) {
    TRecordingLog log;
    TBuildBar* one = Add("ES", 1, 7, At(9, 41, 10));
    // The symbol is trimmed and compared without regard to case, so " es " joins the chain of "ES"
    // instead of starting its own.
    TBuildBar* five = Add(" es ", 5, 8, At(9, 41, 10));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(five, nullptr);
    // Count gives the number of symbols and not of requests: two builders, one chain.
    EXPECT_EQ(manager_.Count(), 1);
    EXPECT_EQ(manager_.FindBuilder("ES"), one);
    EXPECT_EQ(one->Next(), five);
    EXPECT_EQ(manager_.FindRequestBuilder("ES", 8), five);
    EXPECT_EQ(manager_.FindRequestBuilder("ES", 9), nullptr);

    manager_.ProcessTrade(Trade("ES", At(9, 41, 20), 100, 2));
    EXPECT_EQ(one->Bar().close, 100);
    EXPECT_EQ(five->Bar().close, 100);
    EXPECT_EQ(forming_.size(), 2u);

    // Handle 7 is the head of the chain, so its removal must make the next builder the one
    // FindBuilder returns, or later trades would find nothing.
    manager_.RemoveSymbol("ES", 7);
    EXPECT_EQ(manager_.FindBuilder("ES"), five);
    manager_.ProcessTrade(Trade("ES", At(9, 42, 0), 101, 1));
    EXPECT_EQ(five->Bar().close, 101);

    manager_.RemoveSymbol("ES", 8);
    EXPECT_EQ(manager_.Count(), 0);
    EXPECT_EQ(manager_.FindBuilder("ES"), nullptr);
    manager_.ProcessTrade(Trade("ES", At(9, 42, 5), 102, 1));   // dropped silently
    EXPECT_TRUE(log.lines.empty());
    // A trade for an unwatched symbol is ignored without a word, but removing one is logged as an
    // error. The trailing blank is gone in the logged name, so the symbol is trimmed before it is
    // reported.
    manager_.RemoveSymbol("NQ ", 1);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], std::make_pair(static_cast<int>(kLogError), std::string("NQ is not an active symbol")));
}

struct SessionCase {
    const char* what;
    bool all_day;
    // Times of day. A start later than the end, such as 18:00 to 17:00, means a session that runs
    // across midnight with a break between end and start.
    double session_start, session_end;
    double time;
    bool taken;
};

// The start belongs to the session and the end does not, for trades. With all_day set the bounds
// are not applied at all.
TEST_F(EsBuilder, TradesCountOnlyInTheSession) {
    const SessionCase cases[] = {
        {"before the session", false, Tod(9, 30), Tod(16, 0), At(9, 0), false},
        {"at the session start", false, Tod(9, 30), Tod(16, 0), At(9, 30), true},
        {"at the session end", false, Tod(9, 30), Tod(16, 0), At(16, 0), false},
        {"all day before the session", true, Tod(9, 30), Tod(16, 0), At(9, 0), true},
        {"across midnight, after midnight", false, Tod(18, 0), Tod(17, 0), At(2, 0), true},
        {"across midnight, evening", false, Tod(18, 0), Tod(17, 0), At(18, 5), true},
        {"across midnight, in the break", false, Tod(18, 0), Tod(17, 0), At(17, 30), false},
    };
    int handle = 0;
    for (const SessionCase& c : cases) {
        // A symbol of its own for each case keeps the builders of earlier cases from taking the
        // trade and adding to the count.
        const std::string symbol = "S" + std::to_string(++handle);
        // Placed an hour before: a bar placed for the trade's own time
        // would take trades only from its second second on.
        TBuildBar* b = Add(symbol, 5, handle, c.time - 1.0 / 24, 0, c.all_day, c.session_start, c.session_end);
        const size_t before = forming_.size();
        manager_.ProcessTrade(Trade(symbol.c_str(), c.time, 50, 1));
        // An empty bar does not have the close 50, so this comparison tells whether the trade got
        // into the bar.
        EXPECT_EQ(b->Bar().close == 50, c.taken) << c.what;
        EXPECT_EQ(forming_.size() - before, c.taken ? 1u : 0u) << c.what;
    }
}

TEST_F(EsBuilder, ASuperTickWithoutCloseIsIgnored) {
    TBuildBar* b = Add("ES", 5, 3, At(9, 41, 10));
    // The record goes in once through the manager and once straight into the builder on the next
    // line, so the check for a zero close has to hold on both paths.
    manager_.ProcessTrade(Packet("ES", 3, At(9, 42), 10, 12, 9, 0, 5, false));
    b->AddSuperTick(kPriceLiveSuperTick, At(9, 42), 10, 12, 9, 0, 5);
    EXPECT_EQ(b->Bar().open, 0);
    EXPECT_EQ(b->Bar().volume, 0);
    EXPECT_TRUE(forming_.empty());
}

TEST_F(EsBuilder, AMultiPacketSuperTickGathersItsPackets) {
    // Watches the same symbol under another handle, to show that a tick answer does not spread
    // along the chain as a trade does.
    TBuildBar* other = Add("ES", 1, 2, At(9, 41, 10));
    TBuildBar* b = Add("ES", 5, 3, At(9, 41, 10));
    manager_.AccumulateSuperTick(Packet("ES", 3, At(9, 42, 0), 10, 12, 9, 11, 5, true));
    manager_.AccumulateSuperTick(Packet("ES", 3, At(9, 42, 10), 11, 15, 10, 14, 7, true));
    EXPECT_EQ(b->Bar().open, 0) << "nothing happens while packets follow";
    EXPECT_EQ(manager_.SuperTick().size, 12);
    manager_.AccumulateSuperTick(Packet("ES", 3, At(9, 42, 20), 14, 14, 8, 9, 1, false));
    EXPECT_EQ(manager_.SuperTick().kind, 0) << "the accumulator is cleared";
    // Open of the newest packet, close of the first, the extremes, the volume summed.
    EXPECT_EQ(b->Bar().open, 14);
    // The figures come from different packets: high 15 from the second, low 8 from the third, and
    // volume 5 + 7 + 1 = 13 from all three.
    EXPECT_EQ(b->Bar().high, 15);
    EXPECT_EQ(b->Bar().low, 8);
    EXPECT_EQ(b->Bar().close, 11);
    EXPECT_EQ(b->Bar().volume, 13);
    EXPECT_EQ(other->Bar().open, 0) << "a tick answer belongs to its request";
    // Three packets make one call, since the builder sees them as a single super tick, stamped
    // with the time of the last packet.
    ASSERT_EQ(forming_.size(), 1u);
    EXPECT_EQ(forming_[0].handle, 3);
    EXPECT_EQ(Hms(forming_[0].bar.time), Hms(At(9, 42, 20)));
}

TEST_F(EsBuilder, CallbacksSeeTheExchangesTime) {
    // The exchange lies five hours behind the feed's UTC.
    TBuildBar* b = Add("ES", 5, 1, At(14, 41, 10), 5, false, Tod(14, 30), Tod(21, 0));
    manager_.ProcessTrade(Trade("ES", At(14, 41, 10), 100, 1));
    ASSERT_EQ(forming_.size(), 1u);
    // The trade comes in at 14:41:10 feed time, and the five hours are taken off for the callback,
    // which gives 09:41:10. Session bounds and trade times are given to the manager in feed time.
    EXPECT_EQ(Hms(forming_[0].bar.time), Hms(At(9, 41, 10)));
    EXPECT_EQ(Hms(b->FormingBarTime()), Hms(At(9, 45)));
    manager_.ProcessTrade(Trade("ES", At(14, 45), 101, 1));
    ASSERT_EQ(completed_.size(), 1u);
    EXPECT_EQ(Hms(completed_[0].bar.time), Hms(At(9, 45)));
}

TEST_F(EsBuilder, QuotesAreSentWhenTheyChangeWithinTheSession) {
    Add("ES", 5, 1, At(9, 41, 10));
    TPriceRecord q;
    q.kind = kPriceQuote;
    std::strcpy(q.symbol, "ES");
    q.time = At(9, 42);
    q.bid = 99.75f;
    q.ask = 100.0f;
    q.bid_size = 3;
    q.ask_size = 4;
    manager_.ProcessQuote(q);
    // The same quote again changes nothing and is not sent, which is why two calls are expected
    // from four quotes.
    manager_.ProcessQuote(q);
    q.time = At(16, 0);   // the session end counts for quotes
    q.ask = 100.25f;
    manager_.ProcessQuote(q);
    // One minute past the session the quote is dropped although its ask has changed.
    q.time = At(16, 1);
    q.ask = 100.5f;
    manager_.ProcessQuote(q);
    ASSERT_EQ(quotes_.size(), 2u);
    EXPECT_EQ(quotes_[0].bar.bid, 99.75);
    EXPECT_EQ(quotes_[1].bar.ask, 100.25);
    EXPECT_EQ(Hms(quotes_[1].bar.time), Hms(At(16, 0)));
}

// A throwing callback must not cost the other builders the trade. The exception is caught per
// builder, written to the log at debug level, and the walk along the chain goes on.
TEST_F(EsBuilder, AFailingCallbackIsLoggedAndTheChainGoesOn) {
    TRecordingLog log;
    log.SetDebugMode(true);
    TBuildBar* first = Add("ES", 1, 1, At(9, 41, 10));
    TBuildBar* second = Add("ES", 5, 2, At(9, 41, 10));
    first->SetOnForming([](TBuildBar&, int) { throw std::runtime_error("chart gone"); });
    manager_.ProcessTrade(Trade("ES", At(9, 41, 20), 100, 1));
    EXPECT_EQ(second->Bar().close, 100);
    // The busy mark has to be taken back even when the callback throws. If it stayed set, the
    // countdown of this builder would be held for good.
    EXPECT_FALSE(first->Busy());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], std::make_pair(static_cast<int>(kLogDebug),
                                           std::string("Exception calling FSendTickTo: chart gone")));
}

// While a builder collects, its output goes to two temporary receivers: one is called for each
// trade and the other for each completed bar. The usual forming and completed callbacks stay
// silent until collecting ends.
TEST_F(EsBuilder, HistoryCollectionTakesEveryTickAndTheCompletedBars) {
    TBuildBar* b = Add("ES", 1, 1, At(9, 41, 10));
    int ticks = 0;
    std::vector<double> collected;
    b->SetTempOnTick([&](TBuildBar&, int) { ++ticks; });
    b->SetCollector([&](TBuildBar& builder, int) { collected.push_back(builder.Bar().close); });
    b->SetCollecting(true);
    manager_.ProcessTrade(Trade("ES", At(9, 41, 20), 100, 1));
    manager_.ProcessTrade(Trade("ES", At(9, 41, 30), 100, 1));
    manager_.ProcessTrade(Trade("ES", At(9, 42, 0), 101, 1));
    EXPECT_EQ(ticks, 3);
    // The trade at 09:42:00 completes the 09:41 bar, so the collector sees close 100. The 101 is
    // in the new bar, which is not complete.
    EXPECT_EQ(collected, std::vector<double>{100});
    EXPECT_TRUE(forming_.empty());
    EXPECT_TRUE(completed_.empty());
}

TEST_F(EsBuilder, ACallbackMayRemoveBuildersOfTheChainItRunsOn) {
    TBuildBar* first = Add("ES", 1, 1, At(9, 41, 10));
    Add("ES", 5, 2, At(9, 41, 10));
    Add("ES", 15, 3, At(9, 41, 10));
    std::vector<int> sent;
    const auto record = [&](TBuildBar& b, int) { sent.push_back(b.Handle()); };
    // Handlers are set on all three builders first, and the first one's is then replaced by the
    // handler that removes builders.
    for (TBuildBar* b = first; b; b = b->Next()) b->SetOnForming(record);
    // The first request's window closes while it is called back, and takes
    // the second one with it.
    first->SetOnForming([&](TBuildBar& b, int) {
        // The handle is read before the removals, because b is the very builder that the next line
        // removes.
        sent.push_back(b.Handle());
        manager_.RemoveSymbol("ES", 1);
        manager_.RemoveSymbol("ES", 2);
    });
    manager_.ProcessTrade(Trade("ES", At(9, 41, 20), 100, 1));
    // Builder 2 is removed before its turn and is not called, while builder 3 still gets the
    // trade. The walk must therefore not depend on the next pointer of a builder that was removed
    // during its callback.
    EXPECT_EQ(sent, (std::vector<int>{1, 3}));
    ASSERT_NE(manager_.FindBuilder("ES"), nullptr);
    EXPECT_EQ(manager_.FindBuilder("ES")->Handle(), 3);
    EXPECT_EQ(manager_.FindBuilder("ES")->Next(), nullptr);
}

// The section counts its entries, so code that already holds it may enter again without blocking
// itself. It is released when Leave has been called as often as Enter, here after the second one.
TEST(EsBuilderSection, TheHoldingThreadMayTakeItAgain) {
    TReentrantSection section;
    EXPECT_FALSE(section.HeldByThisThread());
    section.Enter();
    section.Enter();
    EXPECT_TRUE(section.HeldByThisThread());
    EXPECT_EQ(section.Depth(), 2);
    section.Leave();
    EXPECT_TRUE(section.HeldByThisThread());
    section.Leave();
    EXPECT_FALSE(section.HeldByThisThread());
}

}  // namespace es_build_bar_test
