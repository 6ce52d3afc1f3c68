// Live charts of the broker on the workstation double: the request they
// place, the history filling the list, the end of the history, the ticks
// that update or open bars, and the cancel when the chart goes.
#include "common/civil_date.h"
#include "core/tests/recording_log.h"
#include "live/ib_connection.h"
#include "live/ib_fake_tws.h"
#include "live/live_chart_ib.h"
#include "live/tests/live_chart_fakes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace live_chart_ib_test {

using live_chart_fakes::TRecordingChartWindow;

double At(int y, int m, int d, int h, int min) {
    return static_cast<double>(civil::SerialFromYmd(y, m, d)) + civil::SerialTime(h, min);
}

TBrokerContract FiveMinutes() {
    TBrokerContract c;
    c.bar_size = "5 mins";
    c.duration = "1 day";
    c.symbol = "ES";
    c.security_type = "STK";
    c.exchange = "SMART";
    c.what_to_show = "MIDPOINT";
    return c;
}

class IBLiveChart : public ::testing::Test {
protected:
    void SetUp() override {
        tws = InstallFakeTwsConnection();
        ASSERT_NE(tws, nullptr);
        GlobalIBConnection()->SetClock([this] { return now; });
    }
    void TearDown() override { FreeIBConnection(); }

    std::unique_ptr<TChartLiveIB> Open(int& result) {
        return TChartLiveIB::Create(FiveMinutes(), result, [this] { ++notified; }, &window, 'D');
    }
    // The id of the chart's first request of `name` as the workstation saw it.
    int IdOf(const std::string& name) const {
        for (const TFakeTwsCall& call : tws->calls)
            if (call.name == name) return call.id;
        return -1;
    }
    int HistoryId() const { return IdOf("reqHistoricalData"); }
    // Ticks come under the market data's id.
    int MarketId() const { return IdOf("reqMktData"); }
    bool Called(const std::string& name, int id) const {
        return std::any_of(tws->calls.begin(), tws->calls.end(),
                           [&](const TFakeTwsCall& c) { return c.name == name && c.id == id; });
    }

    FakeTws* tws = nullptr;
    TRecordingChartWindow window;
    int notified = 0;
    double now = At(2024, 1, 5, 14, 37);
};

TEST_F(IBLiveChart, PlacesItsRequestAndNamesItself) {
    int result = -1;
    auto chart = Open(result);
    ASSERT_EQ(result, 0);
    const int id = HistoryId();
    ASSERT_GT(id, 0);
    EXPECT_EQ(chart->LiveBars()->RequestId(), id);
    // Each request has an id of its own: the workstation refuses one in use.
    const int real_time = IdOf("reqRealTimeBars"), market = MarketId();
    EXPECT_GT(real_time, 0);
    EXPECT_GT(market, 0);
    EXPECT_NE(real_time, id);
    EXPECT_NE(market, id);
    EXPECT_NE(market, real_time);
    EXPECT_EQ(chart->GetName(), "ES-5");
    EXPECT_EQ(chart->GetVendor(), "IB");
    EXPECT_EQ(chart->GetSymbol(), "ES");
    EXPECT_EQ(chart->GetInterval(), "5 mins");
    EXPECT_FALSE(chart->GetAllSessions());
    EXPECT_EQ(chart->GetDataFeed(), 3);
    EXPECT_TRUE(chart->MatchesRequest(std::to_string(id)));
    EXPECT_FALSE(chart->MatchesRequest(std::to_string(id + 1)));
    EXPECT_FALSE(chart->MatchesRequest("ES"));
    EXPECT_EQ(chart->GetIntervalCode(), 'I') << "the list's letter comes from the bar size";
    EXPECT_EQ(chart->GetPriceType(), 3);
    EXPECT_EQ(chart->LiveBars()->IntervalMinutes(), 5);
}

TEST_F(IBLiveChart, HistoryThenTicks) {
    int result = -1;
    auto chart = Open(result);
    const int id = HistoryId(), market = MarketId();
    // A tick before the first history bar is dropped.
    tws->FireTickPrice(market, 4, 99.5);
    EXPECT_EQ(chart->LastBarIndex(), 0);
    EXPECT_TRUE(window.merges.empty());
    tws->FireHistoricalData(id, "20240105  14:25:00", 99, 101, 98, 100, 400);
    tws->FireHistoricalData(id, "20240105  14:30:00", 100, 102, 99, 101, 500);
    tws->FireHistoricalData(id, "20240105  14:35:00", 101, 103, 100, 102, 600);
    EXPECT_EQ(chart->LastBarIndex(), 3);
    EXPECT_EQ(notified, 0);
    tws->FireHistoricalData(id, "finished-20240105  14:35:00-20240105  14:40:00", -1, -1, -1, -1, -1);
    // The end: the list is loaded, the pane told, message 1034 queued.
    EXPECT_TRUE(chart->LiveBars()->HistoryEnded());
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(window.history_ends, 1);
    EXPECT_EQ(chart->LastBarIndex(), 3);
    EXPECT_GT(chart->TotalBarCount(), 3) << "future bars after the history";
    const TBar& second = chart->GetBar(2);
    EXPECT_EQ(second.Number, 2);
    EXPECT_NEAR(second.Date, At(2024, 1, 5, 14, 30), 1e-9);
    EXPECT_EQ(second.Open, 100.0f);
    EXPECT_EQ(second.High, 102.0f);
    EXPECT_EQ(second.Low, 99.0f);
    EXPECT_EQ(second.Close, 101.0f);
    EXPECT_EQ(second.Volume, 500.0f);
    EXPECT_EQ(second.OpenInterest, 0.0f);
    EXPECT_EQ(chart->GetBar(3).Number, 3);
    // Within the last bar's interval: the window updates that bar.
    tws->FireTickPrice(market, 4, 102.5);
    ASSERT_EQ(window.merges.size(), 1u);
    EXPECT_EQ(window.merges[0].request, std::to_string(id));
    EXPECT_EQ(window.merges[0].bar.Close, 102.5f);
    EXPECT_EQ(window.merges[0].bar.High, 102.5f);
    EXPECT_NEAR(window.merges[0].bar.Date, now, 1e-9);
    EXPECT_TRUE(window.merges[0].update_only);
    EXPECT_FALSE(window.merges[0].own_feed);
    // Other tick types do not reach the chart.
    tws->FireTickPrice(market, 6, 110);
    tws->FireTickSize(market, 8, 40);
    EXPECT_EQ(window.merges.size(), 1u);
    // A later tick opens the next bar through the window.
    now = At(2024, 1, 5, 14, 41);
    tws->FireTickPrice(market, 4, 103);
    ASSERT_EQ(window.merges.size(), 2u);
    EXPECT_FALSE(window.merges[1].update_only);
    EXPECT_FALSE(window.merges[1].own_feed);
    EXPECT_EQ(chart->LastBarIndex(), 3) << "the window appends it to the chart";
    // More history: a notice, nothing loaded.
    TRecordingLog log;
    chart->RequestMoreBars(50);
    EXPECT_EQ(chart->LastBarIndex(), 3);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, 2);
    EXPECT_EQ(tws->CallTexts("reqHistoricalData").size(), 1u);
}

// The workstation may repeat the end of a history, and a history bar may
// carry any valid date, however far out: the list loads once, and its real
// bars stay in date order.
TEST_F(IBLiveChart, ARepeatedHistoryEndKeepsTheBarsInOrder) {
    TBrokerContract daily = FiveMinutes();
    daily.bar_size = "1 day";
    for (const bool with_window : {false, true}) {
        int result = -1;
        TRecordingChartWindow own_window;
        auto chart = TChartLiveIB::Create(daily, result, [this] { ++notified; }, with_window ? &own_window : nullptr, 'D');
        ASSERT_EQ(result, 0);
        const int id = chart->LiveBars()->RequestId();
        tws->FireHistoricalData(id, "20240102", 52, 53, 51, 52.5, 20);
        tws->FireHistoricalData(id, "20240103", 53, 54, 52, 53.5, 20);
        const std::string end = "finished-20240102-20240104";
        tws->FireHistoricalData(id, end, -1, -1, -1, -1, -1);
        const int total = chart->TotalBarCount();
        tws->FireHistoricalData(id, end, -1, -1, -1, -1, -1);
        EXPECT_EQ(chart->LastBarIndex(), 2) << "the future bars stay future bars";
        EXPECT_EQ(chart->TotalBarCount(), total);
        if (with_window) {
            EXPECT_EQ(own_window.history_ends, 1);
        }
        if (!with_window) {
            tws->FireHistoricalData(id, "40480204", 52, 53, 51, 52.5, 20);
            tws->FireHistoricalData(id, end, -1, -1, -1, -1, -1);
            EXPECT_EQ(chart->LastBarIndex(), 3);
        }
        const TBarListLiveIB& bars = *chart->LiveBars();
        for (int i = 2; i <= bars.RealCount(); ++i)
            EXPECT_GT(bars.GetBar(i).Date, bars.GetBar(i - 1).Date) << "bar " << i << (with_window ? " with a window" : "");
    }
}

TEST_F(IBLiveChart, FreeingTheChartCancelsItsRequest) {
    int result = -1;
    auto chart = Open(result);
    const int id = HistoryId(), market = MarketId(), real_time = IdOf("reqRealTimeBars");
    chart.reset();
    EXPECT_TRUE(Called("cancelMktData", market));
    EXPECT_TRUE(Called("cancelHistoricalData", id));
    EXPECT_TRUE(Called("cancelRealTimeBars", real_time));
    EXPECT_EQ(GlobalIBConnection()->FindRequest(id), nullptr);
    // Late events of the ids reach nothing.
    tws->FireHistoricalData(id, "20240105  14:30:00", 100, 102, 99, 101, 500);
    tws->FireTickPrice(market, 4, 101);
    EXPECT_TRUE(window.merges.empty());
}

// A currency: real-time bars of its midpoints, and the workstation's volume
// of -1 kept out of the bars.
TEST_F(IBLiveChart, ACurrencyChartHasNoVolume) {
    TBrokerContract cash = FiveMinutes();
    cash.symbol = "EUR";
    cash.security_type = "CASH";
    cash.exchange = "IDEALPRO";
    cash.currency = "USD";
    int result = -1;
    auto chart = TChartLiveIB::Create(cash, result, nullptr, &window, 'I');
    ASSERT_EQ(result, 0);
    ASSERT_EQ(tws->CallTexts("reqRealTimeBars").size(), 1u);
    EXPECT_NE(tws->CallTexts("reqRealTimeBars")[0].find(" 5|MIDPOINT|"), std::string::npos);
    const int id = HistoryId();
    tws->FireHistoricalData(id, "20240105  14:25:00", 1.1, 1.2, 1.0, 1.15, -1);
    tws->FireHistoricalData(id, "20240105  14:30:00", 1.15, 1.2, 1.1, 1.12, 300);
    tws->FireHistoricalData(id, "finished-20240105  14:25:00-20240105  14:35:00", -1, -1, -1, -1, -1);
    ASSERT_EQ(chart->LastBarIndex(), 2);
    EXPECT_EQ(chart->GetBar(1).Volume, 0.0f);
    EXPECT_EQ(chart->GetBar(2).Volume, 300.0f);
}

TEST_F(IBLiveChart, WithoutAConnectionNothingIsRequested) {
    FreeIBConnection();
    TRecordingLog log;
    int result = 0;
    auto chart = Open(result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(chart->ChartRecord(), nullptr);
    // A connection the workstation refused asks for nothing either.
    tws = InstallFakeTwsConnection(TTwsConnectResult::kRefused);
    const size_t calls = tws->calls.size();
    auto refused = Open(result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(tws->calls.size(), calls);
}

TEST(IBBarSizes, MinutesAndLetters) {
    struct Row { const char* size; int minutes; char letter; };
    const Row rows[] = {{"1 min", 1, 'I'},   {"2 mins", 2, 'I'},   {"15 mins", 15, 'I'}, {"1 hour", 60, 'I'},
                        {"1 day", 1440, 'D'}, {"1 week", 1, 'W'},   {"1 month", 1, 'M'},
                        {"x", 1, 'I'},       {"", 1, 'I'}};
    for (const Row& r : rows) {
        EXPECT_EQ(IBBarSizeMinutes(r.size), r.minutes) << r.size;
        EXPECT_EQ(IBBarSizeLetter(r.size), r.letter) << r.size;
    }
}

}  // namespace live_chart_ib_test
