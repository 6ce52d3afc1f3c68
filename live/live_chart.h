// live_chart.h — charts whose bars come from a live feed instead of a data
// file. A live chart names itself after its symbol and interval, holds its
// own feed request and hands every later bar to the chart window that shows
// it (TLiveChartWindow); its bar list places the request and takes the
// history. The data-manager kind is in live_chart_esignal.h, the broker's in
// live_chart_ib.h.
#pragma once
#include "core/bar_list.h"
#include "core/chart.h"

#include <string>
#include <utility>

class TLiveChartWindow;

class TChartLive : public TChart {
public:
    // Empty: no record and no bar list until the feed's kind gives them.
    TChartLive(std::string symbol, std::string interval_text, bool all_sessions, char interval_letter);

    bool IsLive() override { return true; }
    std::string GetSymbol() override { return symbol_; }
    std::string GetInterval() override { return interval_text_; }
    bool GetAllSessions() override { return all_sessions_; }

    // The symbol, "-", then for 'I' the interval text and " min", else the
    // interval text's first character: "ES-5 min", "SYM-D".
    std::string Title(char letter) const;
    char IntervalLetter() const { return interval_letter_; }
    TLiveChartWindow* Window() const { return window_; }

protected:
    // The record a live chart is named by: not stored in the table.
    void CreateRecord(const std::string& vendor);

    std::string symbol_;
    std::string interval_text_;
    bool all_sessions_ = false;
    TLiveChartWindow* window_ = nullptr;
    char interval_letter_ = 'I';
};

class TBarListLive : public TBarList {
public:
    explicit TBarListLive(std::string symbol, std::string interval_text = {})
        : symbol_(std::move(symbol)), interval_text_(std::move(interval_text)) {}
    const std::string& Symbol() const { return symbol_; }
    const std::string& IntervalText() const { return interval_text_; }

protected:
    std::string symbol_;
    double interval_ = 0;   // a fraction of a day, worked out again where it is needed
    std::string interval_text_;
};

// The leading number of a text ("5", "15 mins"); `fallback` when it has none.
int LiveLeadingNumber(const std::string& text, int fallback);
