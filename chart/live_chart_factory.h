// live_chart_factory.h — how a chart pane has a live chart made: the live
// data subsystem installs a factory for the feeds it serves. Without one, or
// for a feed the factory does not serve, the pane logs that the feed is not
// available and opens nothing.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TChart;
class TBrokerContract;  // the broker's contract record, defined by the live data subsystem

// Data feeds of TChart::GetDataFeed.
inline constexpr int kFeedFiles = 0;
inline constexpr int kFeedESignal = 2;
inline constexpr int kFeedBroker = 3;

struct TLiveChartRequest {
    std::string symbol;
    std::string interval;
    int data_feed = kFeedESignal;
    char chart_type = 'D';
    int32_t bar_count = 0;
    int32_t number_of_days = 0;
    bool request_by_days = false;
    bool all_sessions = false;
};

class TLiveChartFactory {
public:
    virtual ~TLiveChartFactory() = default;
    // Whether charts of this feed can be made here.
    virtual bool ServesFeed(int data_feed) const = 0;
    // A live chart of a data-manager feed loaded with its history; `result` 0 when it loaded.
    virtual std::unique_ptr<TChart> CreateLiveChart(const TLiveChartRequest& request, int& result) = 0;
    // A broker chart whose history is requested; `attach` is called once the
    // history has arrived. `result` 0 when the request was placed.
    virtual std::unique_ptr<TChart> CreateBrokerChart(const TBrokerContract& contract, const std::string& request,
                                                      std::function<void()> attach, int& result) = 0;
};

// The factory in use (nullptr: none); the caller keeps ownership.
TLiveChartFactory* LiveChartFactory();
void SetLiveChartFactory(TLiveChartFactory* factory);
