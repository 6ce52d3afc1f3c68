// live_chart_ib.cpp — see live_chart_ib.h.
#include "live/live_chart_ib.h"

#include "chart/live_chart_factory.h"
#include "core/log.h"
#include "core/text_utils.h"
#include "live/ib_connection.h"

#include <charconv>

namespace live_chart_ib {

constexpr double kOneSecond = 1.0 / 86400.0;
// The broker's last price: the only tick a chart takes.
constexpr int kLastPriceTick = 4;

}  // namespace live_chart_ib

int IBBarSizeMinutes(const std::string& bar_size) {
    const std::string text = Trim(bar_size);
    const size_t blank = text.find(' ');
    const int n = LiveLeadingNumber(text.substr(0, blank), 1);
    if (blank == std::string::npos) return n;
    const std::string word = text.substr(blank + 1);
    if (word == "hour") return n * 60;
    if (word == "day") return n * 1440;
    return n;
}

char IBBarSizeLetter(const std::string& bar_size) {
    if (bar_size.find("day") != std::string::npos) return 'D';
    if (bar_size.find("week") != std::string::npos) return 'W';
    if (bar_size.find("month") != std::string::npos) return 'M';
    return 'I';
}

char IBDurationLetter(const std::string& duration) {
    const std::string upper = UpperCase(duration);
    if (upper.find("DAY") != std::string::npos) return 'D';
    if (upper.find("WEEK") != std::string::npos) return 'W';
    if (upper.find("MONTH") != std::string::npos) return 'M';
    return 'I';
}

// ---- the bar list ----

TBarListLiveIB::TBarListLiveIB(const TBrokerContract& contract, int& result, std::function<void()> notification,
                               TLiveChartWindow* window)
    : TBarListLive(contract.symbol, contract.bar_size),
      window_(window),
      notification_(std::move(notification)),
      alive_(std::make_shared<TBarListLiveIB*>(this)) {
    result = -1;
    TInteractiveBrokerConnection* connection = GlobalIBConnection();
    if (!connection || !connection->IsConnected()) {
        // A request to a workstation that is not there would wait for ever.
        Log().LogError("Interactive Brokers is not connected: no history was requested for " + contract.symbol);
        return;
    }
    request_id_ = NextIBRequestId();
    interval_minutes_ = IBBarSizeMinutes(contract.bar_size);
    interval_ = interval_minutes_ / 1440.0;
    const std::weak_ptr<TBarListLiveIB*> alive = alive_;
    connection->RequestHistory(
        request_id_, contract,
        [alive](int tick_type, double time, double price) {
            if (const auto cell = alive.lock(); cell && *cell) (*cell)->OnTick(tick_type, time, price);
        },
        [alive] {
            if (const auto cell = alive.lock(); cell && *cell) (*cell)->OnHistoryEnd();
        },
        [alive](double volume, double date_time, double open, double high, double low, double close) {
            if (const auto cell = alive.lock(); cell && *cell)
                (*cell)->OnHistoryBar(volume, date_time, open, high, low, close);
        });
    result = 0;
    SetFormat(IBBarSizeLetter(contract.bar_size), 3);
    AfterLoad();
}

TBarListLiveIB::~TBarListLiveIB() {
    *alive_ = nullptr;
    if (request_id_ >= 0)
        if (TInteractiveBrokerConnection* connection = GlobalIBConnection()) connection->CancelRequest(request_id_);
}

void TBarListLiveIB::OnHistoryBar(double volume, double date_time, double open, double high, double low,
                                  double close) {
    TBar bar;
    bar.Number = counter_ + 1;
    bar.Date = date_time;
    bar.Open = static_cast<float>(open);
    bar.High = static_cast<float>(high);
    bar.Low = static_cast<float>(low);
    bar.Close = static_cast<float>(close);
    // The workstation's -1 is no volume (a currency's midpoints have none).
    bar.Volume = volume > 0 ? static_cast<float>(volume) : 0.0f;
    bar.OpenInterest = 0;
    AddBar(bar);
}

void TBarListLiveIB::OnTick(int tick_type, double time, double price) {
    // Ticks before the history has ended would fall among its bars.
    if (tick_type != live_chart_ib::kLastPriceTick || !history_ended_ || RealCount() < 1) return;
    TBar bar;
    bar.Date = time;
    bar.Open = bar.High = bar.Low = bar.Close = static_cast<float>(price);
    AddBar(bar);
}

void TBarListLiveIB::AddBar(TBar bar) {
    const int last = RealCount();
    const std::string request = std::to_string(request_id_);
    if (last >= 1 && bar.Date + live_chart_ib::kOneSecond < GetBar(last).Date + interval_) {
        // Within the last bar's interval: that bar takes the price.
        if (window_) window_->MergeLiveBar(request, bar, true, false, true);
        return;
    }
    if (history_ended_) {
        // The list ends with its future bars now: the window appends the
        // bar as the chart's next one, repaints and tells the alerts.
        if (window_) window_->MergeLiveBar(request, bar, false, false, false);
        else AppendBar(bar.Date, bar.Open, bar.High, bar.Low, bar.Close, bar.Volume, bar.OpenInterest);
        return;
    }
    bar.Number = ++counter_;
    TBarList::AddBar(bar);
}

void TBarListLiveIB::OnHistoryEnd() {
    // A second end of the same history would load the list again, and the
    // future bars made at the first end would count as real bars: dated
    // after the bars appended since, they would leave the chart out of date
    // order.
    if (history_ended_) return;
    history_ended_ = true;
    AfterLoad();
    if (notification_) notification_();
    if (window_) window_->PostBrokerHistoryEnd();
}

// ---- the chart ----

std::unique_ptr<TChartLiveIB> TChartLiveIB::Create(const TBrokerContract& contract, int& result,
                                                   std::function<void()> notification, TLiveChartWindow* window,
                                                   char letter) {
    std::unique_ptr<TChartLiveIB> chart(new TChartLiveIB(contract.symbol, contract.bar_size, false, letter));
    chart->window_ = window;
    chart->contract_ = std::make_unique<TBrokerContract>(contract);
    chart->SetBarList(std::make_unique<TBarListLiveIB>(contract, result, std::move(notification), window));
    if (result == 0) chart->CreateRecord("IB");
    return chart;
}

TChartLiveIB::~TChartLiveIB() = default;

int TChartLiveIB::GetDataFeed() { return kDataFeedIB; }

bool TChartLiveIB::MatchesRequest(const std::string& text) {
    const std::string t = Trim(text);
    int value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    return !t.empty() && ec == std::errc() && end == t.data() + t.size() && LiveBars() &&
           value == LiveBars()->RequestId();
}

void TChartLiveIB::RequestMoreBars(int) {
    Log().LogInfo("More history is not available for Interactive Brokers charts: no bars were added");
}
