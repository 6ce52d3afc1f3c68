// live_chart_fakes.h — doubles for the live chart tests: a chart window that
// records what a live chart hands it, and a data-manager feed that answers a
// request with scripted history and keeps the request's callbacks to fire.
#pragma once
#include "chart/live_chart_factory.h"
#include "core/bar.h"
#include "core/bar_list.h"
#include "live/live_feeds.h"

#include <map>
#include <string>
#include <vector>

namespace live_chart_fakes {

class TRecordingChartWindow : public TLiveChartWindow {
public:
    struct Merge {
        std::string request;
        TBar bar;
        bool update_only, own_feed, no_takeover;
    };
    std::vector<Merge> merges;
    int history_ends = 0;

    bool MergeLiveBar(const std::string& request, const TBar& bar, bool update_only, bool own_feed,
                      bool no_takeover) override {
        merges.push_back({request, bar, update_only, own_feed, no_takeover});
        return true;
    }
    void PostBrokerHistoryEnd() override { ++history_ends; }
};

// Installed for its lifetime.
class TScriptedESignalFeed : public IESignalFeed {
public:
    TScriptedESignalFeed() : previous_(SetESignalFeed(this)) {}
    ~TScriptedESignalFeed() override { SetESignalFeed(previous_); }

    bool confirm = true;
    int next_handle = 7;
    int history = 3;                // bars written into the caller's list
    double first_time = 45296.5;    // their times, 5 minutes apart
    double session_start = 0, session_end = 0;
    std::vector<TESignalRequest> requests;
    std::vector<int> cancelled;
    std::map<int, TESignalRequest> open;   // handle -> request, until cancelled

    bool FeedExists() const override { return true; }
    bool ConfirmConnection() override { return confirm; }
    TESignalRequestResult RequestData(const TESignalRequest& request) override {
        requests.push_back(request);
        TBarList* bars = request.target ? request.target->bars : request.bars;
        const int n = request.bar_count > 0 && request.bar_count < history ? request.bar_count : history;
        for (int i = 0; i < n && bars; ++i) {
            TBar bar;
            bar.Number = i + 1;
            bar.Date = first_time + i * 5.0 / 1440.0;
            bar.Open = bar.Low = 100.0f + static_cast<float>(i);
            bar.High = bar.Close = 101.0f + static_cast<float>(i);
            bar.Volume = 10;
            bars->AddBar(bar);
        }
        TESignalRequestResult r;
        r.handle = next_handle++;
        r.session_start = session_start;
        r.session_end = session_end;
        r.price_format = 2;
        open[r.handle] = request;
        return r;
    }
    void CancelRequest(int handle) override {
        cancelled.push_back(handle);
        open.erase(handle);
    }
    // The request of `handle` replaced by one for `count` bars into `bars`.
    struct ReRequestCall { int handle, count; };
    std::vector<ReRequestCall> rerequests;
    int ReRequest(int handle, TBarList* bars, int count) override {
        rerequests.push_back({handle, count});
        const auto it = open.find(handle);
        if (it == open.end()) return -1;
        TESignalRequest again = it->second;
        open.erase(it);
        again.bar_count = count;
        again.bars = bars;
        again.target = nullptr;
        const int result = RequestData(again).handle;
        requests.pop_back();   // recorded as a re-request only
        return result;
    }

private:
    IESignalFeed* previous_;
};

}  // namespace live_chart_fakes
