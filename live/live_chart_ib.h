// live_chart_ib.h — a live chart of the broker's workstation (data feed 3).
// Its bar list places a history request at the broker connection; the
// history's bars fill the list, and once the history has ended the list tells
// the chart pane (the notification) and the chart window (message 1034).
// Later last-price ticks go to the chart window's live-bar merge: a tick
// within the last bar's interval updates that bar, a later one opens the next.
// Freeing the list cancels its request, so no event reaches it afterwards.
#pragma once
#include "live/live_chart.h"

#include <functional>
#include <memory>

class TBrokerContract;

class TBarListLiveIB : public TBarListLive {
public:
    // Places the request; `result` 0 when it was placed, -1 (nothing asked)
    // without a broker connection.
    TBarListLiveIB(const TBrokerContract& contract, int& result, std::function<void()> notification,
                   TLiveChartWindow* window);
    ~TBarListLiveIB() override;

    bool ReloadStored() override { return true; }
    bool ReloadCount(int32_t) override { return true; }

    // The connection's three callbacks.
    void OnHistoryBar(double volume, double date_time, double open, double high, double low, double close);
    void OnTick(int tick_type, double time, double price);
    void OnHistoryEnd();
    // A history bar or a tick: see the file comment.
    void AddBar(TBar bar);

    int RequestId() const { return request_id_; }
    int IntervalMinutes() const { return interval_minutes_; }
    bool HistoryEnded() const { return history_ended_; }

private:
    int interval_minutes_ = 1;
    int request_id_ = -1;
    TLiveChartWindow* window_ = nullptr;
    std::function<void()> notification_;
    int counter_ = 0;
    bool history_ended_ = false;
    // Cleared when the list goes; the connection's callbacks hold a copy.
    std::shared_ptr<TBarListLiveIB*> alive_;
};

class TChartLiveIB : public TChartLive {
public:
    ~TChartLiveIB() override;
    // `letter` is the chart's interval letter (from the contract's duration).
    static std::unique_ptr<TChartLiveIB> Create(const TBrokerContract& contract, int& result,
                                                std::function<void()> notification, TLiveChartWindow* window,
                                                char letter);
    // The contract the chart was asked for: a workspace keeps it to ask again.
    const TBrokerContract& Contract() const { return *contract_; }

    int GetDataFeed() override;
    bool MatchesRequest(const std::string& text) override;
    // More history cannot be had from the broker here: a notice, nothing loaded.
    void RequestMoreBars(int count) override;

    TBarListLiveIB* LiveBars() const { return static_cast<TBarListLiveIB*>(BarList()); }

private:
    using TChartLive::TChartLive;
    std::unique_ptr<TBrokerContract> contract_;
};

// Minutes of a broker bar size: the number before the first blank (default
// 1), times 60 when the word after it is exactly "hour", 1440 for "day".
int IBBarSizeMinutes(const std::string& bar_size);
// The list's letter of a bar size: 'D' for "day", 'W' "week", 'M' "month", else 'I'.
char IBBarSizeLetter(const std::string& bar_size);
// A broker chart's own letter, which names it, comes from how far back its
// history goes: 'D', 'W' or 'M' when the duration says day, week or month
// (in any case), else 'I'.
char IBDurationLetter(const std::string& duration);
