// Live charts of the data-manager feed on a scripted feed: what they ask
// for, how they fail, their names and bar times, the bars they hand to the
// chart window, asking for more, and the next bar time of a session.
#include "common/civil_date.h"
#include "core/chart_rec.h"
#include "core/global_options.h"
#include "core/time_converter.h"
#include "live/live_chart_esignal.h"
#include "live/tests/live_chart_fakes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace live_chart_esignal_test {

using live_chart_fakes::TRecordingChartWindow;
using live_chart_fakes::TScriptedESignalFeed;

// Opens live charts on a scripted feed and checks the request, the loaded bars and what reaches
// the chart window. Create sends a request, the feed writes its history straight into the chart's
// bar list and returns a handle, and the chart goes by that handle from then on. Tests play later
// bars by calling the callbacks in the recorded request, and the window double records each merge.
// The last two tests use a bar list alone to work out the time of the next bar. Times are day
// serials, with the time of day as a fraction, so 12:00 adds 0.5.
double At(int y, int m, int d, int h, int min) {
    return static_cast<double>(civil::SerialFromYmd(y, m, d)) + civil::SerialTime(h, min);
}

class ESignalLiveChart : public ::testing::Test {
protected:
    // BarCount is a global option that a test overwrites, so it is saved here and restored in
    // TearDown to keep the change out of other tests.
    void SetUp() override { saved_bar_count_ = GlobalOptions().BarCount; }
    void TearDown() override { GlobalOptions().BarCount = saved_bar_count_; }

    // A chart object comes back even when opening fails, so callers must read result: 0 for
    // success, -1 for failure. The literal 3 is the number of days in the request.
    std::unique_ptr<TChartLiveESignal> Open(int bar_count, int& result, char letter = 'I',
                                            const std::string& interval = "5", bool by_days = false) {
        return TChartLiveESignal::Create("ES", result, &window, letter, bar_count, 3, by_days, false, interval);
    }

    // The feed installs itself when it is constructed. Charts are locals of the test bodies and go
    // before the fixture's members, so their cancels still reach this feed.
    TScriptedESignalFeed feed;
    TRecordingChartWindow window;
    int saved_bar_count_ = 100;
};

TEST_F(ESignalLiveChart, NoBarCountAsksForTheLiveBarCount) {
    GlobalOptions().BarCount = 100;
    // Starts at a value that means neither success nor failure, so the 0 below proves that Create
    // wrote it.
    int result = 5;
    auto chart = Open(0, result);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(feed.requests.size(), 1u);
    const TESignalRequest& asked = feed.requests[0];
    EXPECT_EQ(asked.bar_count, 100);
    EXPECT_EQ(asked.symbol, "ES");
    EXPECT_EQ(asked.interval_text, "5");
    EXPECT_EQ(asked.interval_letter, 'I');
    EXPECT_EQ(asked.days, 3);
    // A chart takes bars and forming bars and leaves the quote callback empty.
    EXPECT_FALSE(asked.on_quote);
    EXPECT_TRUE(asked.on_bar);
    EXPECT_TRUE(asked.on_forming_bar);
    ASSERT_TRUE(asked.target);
    EXPECT_EQ(asked.target->bars, chart->BarList()) << "the list is reached through its target";
    // The bars the feed wrote, the handle, the record and the format.
    EXPECT_EQ(chart->LastBarIndex(), 3);
    EXPECT_EQ(chart->Handle(), 7);
    EXPECT_EQ(chart->GetName(), "ES-5 min");
    EXPECT_EQ(chart->GetVendor(), "ESIGNAL");
    EXPECT_EQ(chart->GetIntervalCode(), 'I');
    EXPECT_EQ(chart->GetPriceType(), 2);
    EXPECT_TRUE(chart->IsLive());
    EXPECT_EQ(chart->GetDataFeed(), 2);
    EXPECT_EQ(chart->GetSymbol(), "ES");
    EXPECT_EQ(chart->GetInterval(), "5");
    EXPECT_EQ(chart->GetIntervalMinutes(), 5);
    // A chart is matched by its handle written as text, not by its symbol.
    EXPECT_TRUE(chart->MatchesRequest("7"));
    EXPECT_FALSE(chart->MatchesRequest("8"));
    EXPECT_FALSE(chart->MatchesRequest("ES"));
}

TEST_F(ESignalLiveChart, FailuresAnswerMinusOneAndCancelWhatCameBack) {
    int result = 0;
    feed.history = 0;   // a handle but no bars
    auto empty = Open(50, result);
    EXPECT_EQ(result, -1);
    // With no bars loaded the list is given up and the request is cancelled at once, not when the
    // chart is freed.
    EXPECT_EQ(empty->BarList(), nullptr);
    ASSERT_EQ(feed.cancelled.size(), 1u);
    EXPECT_EQ(feed.cancelled[0], 7);
    empty.reset();
    EXPECT_EQ(feed.cancelled.size(), 1u) << "nothing is left to cancel";

    feed.history = 3;
    // The double still writes its three bars on this path, so the negative handle alone must make
    // the open fail. There is no valid handle, so nothing is cancelled.
    feed.next_handle = -1;   // the request failed
    auto failed = Open(50, result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(feed.cancelled.size(), 1u);

    feed.confirm = false;   // the user would not connect
    // Taken before the attempt, to show that a refused connection stops the chart before it sends
    // a request.
    const size_t asked = feed.requests.size();
    auto refused = Open(50, result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(feed.requests.size(), asked);
}

TEST_F(ESignalLiveChart, TitlesAndBarTimes) {
    int result = -1;
    auto daily = Open(10, result, 'D', "Daily");
    ASSERT_EQ(result, 0);
    EXPECT_EQ(daily->GetName(), "ES-D");
    EXPECT_EQ(daily->GetIntervalMinutes(), 0);
    auto five = Open(10, result);
    const TBar& last = five->GetLastBar();
    TBar stamped = last;
    // A bar is stamped with its end, and GetBarTime takes one interval off: 10:05 becomes 10:00.
    stamped.Date = At(2024, 1, 5, 10, 5);
    EXPECT_NEAR(five->GetBarTime(stamped), At(2024, 1, 5, 10, 0), 1e-9);
}

TEST_F(ESignalLiveChart, FeedBarsGoToTheWindowUntilTheChartIsFreed) {
    int result = -1;
    auto chart = Open(10, result);
    ASSERT_EQ(result, 0);
    // This has to be a copy, since cancelling erases the feed's entry while the callbacks and the
    // target are still used after the chart is gone.
    const TESignalRequest request = feed.open.at(7);
    TESignalQuoteView view;
    view.time = At(2024, 1, 5, 10, 5);
    view.open = 1;
    view.high = 3;
    view.low = 0.5;
    view.close = 2;
    view.volume = 40;
    request.on_forming_bar(view);
    request.on_bar(view);
    // The view is reused, and only the flag differs from the completed bar before it. The flag
    // turns the merge into an update only.
    view.flag = 1;   // a history super tick's bar
    request.on_bar(view);
    ASSERT_EQ(window.merges.size(), 3u);
    EXPECT_EQ(window.merges[0].request, "7");
    EXPECT_EQ(window.merges[0].bar.Close, 2.0f);
    EXPECT_EQ(window.merges[0].bar.High, 3.0f);
    EXPECT_EQ(window.merges[0].bar.Volume, 40.0f);
    EXPECT_DOUBLE_EQ(window.merges[0].bar.Date, view.time);
    EXPECT_FALSE(window.merges[0].update_only);
    EXPECT_TRUE(window.merges[0].own_feed);
    EXPECT_TRUE(window.merges[0].no_takeover) << "forming";
    EXPECT_FALSE(window.merges[1].no_takeover) << "completed";
    EXPECT_FALSE(window.merges[1].update_only);
    EXPECT_TRUE(window.merges[2].update_only);
    // Freed: the list's target is cleared, the request cancelled, and a late
    // bar reaches nothing.
    chart.reset();
    EXPECT_EQ(request.target->bars, nullptr);
    ASSERT_EQ(feed.cancelled.size(), 1u);
    EXPECT_EQ(feed.cancelled[0], 7);
    // The callback outlives the chart, so it must notice that the chart is gone before it touches
    // it or the window.
    request.on_bar(view);
    EXPECT_EQ(window.merges.size(), 3u);
}

TEST_F(ESignalLiveChart, MoreBarsAskAgainAndKeepTheNewHandle) {
    int result = -1;
    feed.history = 2;
    auto chart = Open(10, result);
    ASSERT_EQ(chart->LastBarIndex(), 2);
    // More than the 52 bars asked for below, so the double cuts its answer to the count: the
    // smaller of 52 and 60.
    feed.history = 60;
    chart->RequestMoreBars(50);
    ASSERT_EQ(feed.rerequests.size(), 1u);
    EXPECT_EQ(feed.rerequests[0].handle, 7);
    EXPECT_EQ(feed.rerequests[0].count, 52) << "the loaded bars and 50 more";
    // The answer replaces the old bars. Had it been appended to the 2 already loaded, the last
    // index would be 54.
    EXPECT_EQ(chart->LastBarIndex(), 52);
    EXPECT_EQ(chart->GetBar(52).Number, 52);
    EXPECT_EQ(chart->Handle(), 8);
    EXPECT_TRUE(chart->MatchesRequest("8"));
    EXPECT_FALSE(chart->LiveBars()->Busy());
    // A re-request that fails keeps the bars.
    feed.open.clear();
    chart->RequestMoreBars(50);
    EXPECT_EQ(chart->LastBarIndex(), 52);
    EXPECT_EQ(chart->Handle(), 8);
    // By days: the days from the first bar to today and 5 more.
    auto by_days = Open(10, result, 'I', "5", true);
    by_days->RequestMoreBars(50);
    // Whole days only, so the time of day has no effect. A first bar at 45296.5 seen on day 45300
    // gives 4 + 5 = 9 days.
    const int days = static_cast<int>(std::trunc(NowSerial()) - std::trunc(feed.first_time)) + 5;
    // The failed call was recorded too, so the request by days is the last entry and not the
    // second.
    EXPECT_EQ(feed.rerequests.back().count, days);
}

// ---- the next bar's time ----

struct NextTimeCase {
    const char* what;
    // Two zeros stand for no session. A start later than the end means a session that runs across
    // midnight.
    double session_start, session_end;
    const char* symbol;
    double time;
    double next;
};

TEST(ESignalNextIntradayTime, FiveMinuteBars) {
    const double open = civil::SerialTime(9, 30), close = civil::SerialTime(16, 0);
    const double night = civil::SerialTime(18, 0), morning = civil::SerialTime(5, 0);
    // 2024-01-04 is a Thursday.
    const NextTimeCase cases[] = {
        {"inside the session", open, close, "ES", At(2024, 1, 4, 10, 0), At(2024, 1, 4, 10, 5)},
        {"the session's end is inside", open, close, "ES", At(2024, 1, 4, 15, 55), At(2024, 1, 4, 16, 0)},
        {"after the end: the next weekday", open, close, "ES", At(2024, 1, 4, 16, 0), At(2024, 1, 5, 9, 35)},
        {"after Friday's end: Monday", open, close, "ES", At(2024, 1, 5, 16, 0), At(2024, 1, 8, 9, 35)},
        {"across midnight: after midnight", night, morning, "ES", At(2024, 1, 4, 23, 55), At(2024, 1, 5, 0, 0)},
        {"across midnight: its end", night, morning, "ES", At(2024, 1, 4, 4, 55), At(2024, 1, 4, 5, 0)},
        {"across midnight: after its end", night, morning, "ES", At(2024, 1, 4, 5, 0), At(2024, 1, 5, 18, 5)},
        {"no session: forex on Saturday", 0, 0, "EUR-FX", At(2024, 1, 6, 10, 0), At(2024, 1, 7, 16, 0)},
        {"no session: forex Sunday 10:00", 0, 0, "EUR-FX", At(2024, 1, 7, 9, 55), At(2024, 1, 7, 16, 0)},
        {"no session: forex Sunday evening", 0, 0, "EUR-FX", At(2024, 1, 7, 17, 0), At(2024, 1, 7, 17, 5)},
        {"no session: others open at 17:00", 0, 0, "ES", At(2024, 1, 5, 15, 30), At(2024, 1, 7, 17, 0)},
        {"no session: a weekday", 0, 0, "ES", At(2024, 1, 4, 3, 0), At(2024, 1, 4, 3, 5)},
    };
    // With the day session, 16:00 plus 5 minutes lies past the end, so the next bar is the first
    // one of the next weekday: 9:30 plus 5 minutes, 9:35. Without a session the weekend gap ends
    // on Sunday, at 16:00 for the forex symbol and 17:00 for the other, and that opening time is
    // returned with no interval added.
    for (const auto& c : cases) {
        TBarListLiveESignal bars(c.symbol, "5");
        bars.SetSessionTimes(c.session_start, c.session_end);
        // Day fractions are not exact in a double, so the times are compared within 1e-7 of a day,
        // about 9 milliseconds.
        EXPECT_NEAR(bars.NextIntradayTime(c.time), c.next, 1e-7) << c.what;
    }
}

// The text "x" holds no digits, so the step falls back to one minute: 10:00 gives 10:01.
TEST(ESignalNextIntradayTime, IntervalWithoutANumberIsOneMinute) {
    TBarListLiveESignal bars("ES", "x");
    EXPECT_NEAR(bars.NextIntradayTime(At(2024, 1, 4, 10, 0)), At(2024, 1, 4, 10, 1), 1e-7);
}

}  // namespace live_chart_esignal_test
