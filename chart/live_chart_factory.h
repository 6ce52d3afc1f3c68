// live_chart_factory.h — how a chart pane has a live chart made: the live
// data subsystem installs a factory for the feeds it serves. Without one, or
// for a feed the factory does not serve, the pane logs that the feed is not
// available and opens nothing.
#pragma once
#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TChart;
class TBrokerContract;  // the broker's contract record, defined by the live data subsystem
class TBar;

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

// What a live chart reaches of the chart window that shows it. The window
// frees its chart (and with it the chart's feed requests) before it goes, so
// a chart may keep this pointer for its whole life.
class TLiveChartWindow {
public:
    virtual ~TLiveChartWindow() = default;
    // The window's live-bar merge (see live_bar_merge.h for the three flags).
    virtual bool MergeLiveBar(const std::string& request, const TBar& bar, bool update_only, bool own_feed,
                              bool no_takeover) = 0;
    // Queues the end of a broker's history (message 1034) to the window.
    virtual void PostBrokerHistoryEnd() = 0;
};

class TLiveChartFactory {
public:
    virtual ~TLiveChartFactory() = default;
    // Whether charts of this feed can be made here.
    virtual bool ServesFeed(int data_feed) const = 0;
    // A live chart of a data-manager feed loaded with its history; `result` 0
    // when it loaded. Its later bars go to `window` (none: they are dropped).
    virtual std::unique_ptr<TChart> CreateLiveChart(const TLiveChartRequest& request, TLiveChartWindow* window,
                                                    int& result) = 0;
    // A broker chart whose history is requested; `attach` is called once the
    // history has arrived. `request` is the chart's interval letter, a blank
    // and the bar size ("I 5 mins"). `result` 0 when the request was placed.
    virtual std::unique_ptr<TChart> CreateBrokerChart(const TBrokerContract& contract, const std::string& request,
                                                      std::function<void()> attach, TLiveChartWindow* window,
                                                      int& result) = 0;
    // Writes under a broker chart's "chartbox" element what it was asked for
    // beyond its symbol and bar size, so that the element can ask again.
    // Nothing by default.
    virtual void WriteBrokerChart(TChart& chart, pugi::xml_node chartbox);
    // A broker chart asked for again from such an element, its symbol and
    // bar size given; as CreateBrokerChart otherwise. None by default.
    virtual std::unique_ptr<TChart> RestoreBrokerChart(const pugi::xml_node& chartbox, const std::string& symbol,
                                                       const std::string& bar_size, std::function<void()> attach,
                                                       TLiveChartWindow* window, int& result);
    // Why a chart of `data_feed` cannot come now, as its feed last said
    // (empty when it said nothing).
    virtual std::string NotConnectedReason(int data_feed) const;
};

// The factory in use (nullptr: none); the caller keeps ownership.
TLiveChartFactory* LiveChartFactory();
void SetLiveChartFactory(TLiveChartFactory* factory);
