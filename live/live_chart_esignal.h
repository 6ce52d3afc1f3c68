// live_chart_esignal.h — a live chart of the data-manager feed (eSignal,
// data feed 2). Its bar list asks the feed (IESignalFeed) for the history
// and keeps the request's handle; the feed's completed and forming bars go to
// the chart window's live-bar merge. The chart cancels its request when it is
// freed, and its callbacks look through a cell the destructor clears, so a bar
// the feed still delivers never reaches a chart that is gone.
#pragma once
#include "live/live_chart.h"
#include "live/live_feeds.h"

#include <memory>

class TChartLiveESignal;

class TBarListLiveESignal : public TBarListLive {
public:
    TBarListLiveESignal(std::string symbol, std::string interval_text);

    // The bar after the one at `date_time`, within the session when one is
    // set, else outside the trading week's closed hours.
    double NextIntradayTime(double date_time) override;
    bool ReloadStored() override { return ReloadCount(RealCount()); }
    bool ReloadCount(int32_t n) override { return RefreshBars(n); }

    // The request placed anew with `count` bars (or days): the bars received
    // replace the list's, numbered from 1, and the new handle is kept. False
    // without a request or when the new one brought nothing (the bars stay).
    bool RefreshBars(int count);

    int Handle() const { return handle_; }
    bool Busy() const { return busy_; }

private:
    friend class TChartLiveESignal;
    int handle_ = -1;
    bool busy_ = false;
    // How the feed reaches this list while a request waits; cleared when the
    // chart goes, so a request still waiting then writes nothing.
    std::shared_ptr<TESignalBarTarget> target_;
    std::shared_ptr<TChartLiveESignal*> owner_alive_;
};

class TChartLiveESignal : public TChartLive {
public:
    // Places the request and loads the history. `result` is 0 when a handle
    // came back and bars arrived; otherwise -1, the request is cancelled and
    // the chart has no bar list. A bar count of 0 or less asks for the live
    // bar count ([Livedata] BarCount).
    static std::unique_ptr<TChartLiveESignal> Create(const std::string& symbol, int& result, TLiveChartWindow* window,
                                                     char interval_letter, int bar_count, int number_of_days,
                                                     bool request_by_days, bool all_sessions,
                                                     const std::string& interval_text);
    ~TChartLiveESignal() override;

    int GetIntervalMinutes() override;
    int GetDataFeed() override { return kDataFeedESignal; }
    bool MatchesRequest(const std::string& text) override;
    void RequestMoreBars(int count) override;
    // Bars are stamped with their end: the bar's time less the interval.
    double GetBarTime(const TBar& bar) override;

    bool RequestByDays() const { return request_by_days_; }
    int Handle() const;
    TBarListLiveESignal* LiveBars() const { return static_cast<TBarListLiveESignal*>(BarList()); }

private:
    TChartLiveESignal(std::string symbol, std::string interval_text, bool all_sessions, char letter);
    void OnBar(const TESignalQuoteView& view, bool forming);

    bool request_by_days_ = false;
    // Cleared when the chart goes; the feed's callbacks hold a copy.
    std::shared_ptr<TChartLiveESignal*> alive_;
};

