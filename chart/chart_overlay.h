// chart_overlay.h — second charts drawn over a chart pane's bars, bar for bar
// by date, each on a price scale of its own. An overlay owns its chart and
// its scale; the list owns its overlays in the order they were added and is
// saved as the "chartOverlays" element of the pane. The base chart is the
// pane's and never owned. A stored overlay whose chart cannot be loaded for
// now is told and kept as stored, in its place, so that saving again does
// not lose it and it shows again once its chart opens.
#pragma once
#include "chart/chart_scale_context.h"

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TChart;

// What a maker tells of a chart it could not load: the chart as the user
// knows it (its record's name, else "#" and its number) and why, in the words
// every open of a chart uses ("Unable to open file..." naming the file).
struct TOverlayLoadFailure {
    std::string chart;
    std::string why;
};

// Loads an overlay chart: chart number, interval letter ('W', 'M', 'Q'
// convert daily data), start date and bar count. Null when nothing could
// be loaded, and `failure` says why. The default reads the chart record of
// the data folder.
using TOverlayChartMaker = std::function<std::unique_ptr<TChart>(int32_t chart_no, char letter, double start_date,
                                                                 int32_t bar_count, TOverlayLoadFailure& failure)>;
TOverlayChartMaker DefaultOverlayChartMaker();

// Bars asked for when an overlay chart is loaded.
inline constexpr int32_t kOverlayBarCount = 11000;
// How far a new overlay's history reaches back before the base chart's first bar.
inline constexpr double kOverlayLeadDays = 365;

class TChartOverlay {
public:
    // An overlay of an already loaded chart (fresh shifts, OHLC bars, visible).
    TChartOverlay(const TChart* base, std::unique_ptr<TChart> chart);
    ~TChartOverlay();

    // The overlay chart of a chart number, loaded a year before the base
    // chart's first bar (from the start when the base has no bar).
    // Null, with `failure` filled, when the chart did not load.
    static std::unique_ptr<TChartOverlay> Create(const TChart* base, int32_t chart_no, char letter,
                                                 const TOverlayChartMaker& maker, TOverlayLoadFailure& failure);
    // An overlay from one "chartOverlay" element; missing or garbled
    // attributes take their defaults. Null, with `failure` filled, when the
    // chart did not load.
    static std::unique_ptr<TChartOverlay> FromElement(const TChart* base, const pugi::xml_node& element,
                                                      const TOverlayChartMaker& maker, TOverlayLoadFailure& failure);

    const TChart* BaseChart() const { return base_; }
    void SetBaseChart(const TChart* base) { base_ = base; }
    TChart* Chart() const { return chart_.get(); }

    float PriceShift() const { return price_shift_; }
    int32_t TimeShift() const { return time_shift_; }
    int BarType() const { return bar_type_; }
    void SetBarType(int type) { bar_type_ = type; }
    bool Visible() const { return visible_; }
    void SetVisible(bool on) { visible_ = on; }
    TChartScaleContext& Scale() { return scale_; }
    const TChartScaleContext& Scale() const { return scale_; }
    int First() const { return first_; }
    int Last() const { return last_; }

    // Steps of one pixel of the overlay's own scale.
    void ShiftPrice(int steps);
    void ShiftTime(int bars);
    void ResetShift();
    bool IsShifted() const;
    // The overlay bars that fall into the pane's visible base bars, by date.
    void SetVisibleRange(int first_visible, int last_visible);
    // Highest high and lowest low of the overlay bars first to last.
    void GetHighLow(float& high, float& low) const;

    // Appends one "chartOverlay" element.
    void WriteXml(pugi::xml_node parent) const;

private:
    const TChart* base_ = nullptr;
    std::unique_ptr<TChart> chart_;
    float price_shift_ = 0;
    int32_t time_shift_ = 0;
    int bar_type_ = 2;
    bool visible_ = true;
    TChartScaleContext scale_;
    int first_ = 1, last_ = 0;
};

// A stored overlay whose chart did not load: its element as read, the chart
// as the user knows it and why it did not load. It is kept until its chart
// opens or the user removes it.
struct TKeptOverlay {
    std::string chart;
    std::string why;
    pugi::xml_document element;
};

class TChartOverlayList {
public:
    explicit TChartOverlayList(const TChart* base = nullptr);
    ~TChartOverlayList();

    const TChart* BaseChart() const { return base_; }
    // Every overlay follows the new base chart.
    void SetBaseChart(const TChart* base);
    // How overlay charts are loaded (tests load them from memory).
    void SetChartMaker(TOverlayChartMaker maker) { maker_ = std::move(maker); }

    // Makes and appends an overlay; null (nothing added) when its chart did
    // not load, which the log tells in the words of any chart's open.
    TChartOverlay* Add(int32_t chart_no, char letter);
    TChartOverlay* Add(std::unique_ptr<TChartOverlay> overlay);
    // Removes and frees the overlay (nothing when it is not in the list).
    void Remove(const TChartOverlay* overlay);
    // Removes a kept overlay for good: it is written no more.
    void Remove(const TKeptOverlay* kept);
    // Frees the overlays and the kept elements.
    void Clear();
    // The overlays whose charts are loaded; kept elements are not among them.
    int Count() const;
    // Null for an index out of range.
    TChartOverlay* Item(int index) const;
    // Stored overlays whose charts did not load, kept as stored.
    int KeptCount() const;
    // Null for an index out of range.
    const TKeptOverlay* Kept(int index) const;

    // Appends "chartOverlays" with one "chartOverlay" per overlay, and each
    // kept element as it was read, in their order.
    void WriteXml(pugi::xml_node parent) const;
    // Appends an overlay per child element of a "chartOverlays" element; one
    // whose chart does not load is told in the log, naming the chart, and
    // kept as read.
    void ReadXml(const pugi::xml_node& element);

private:
    // An overlay, or the element of one whose chart did not load.
    struct TSlot {
        std::unique_ptr<TChartOverlay> overlay;
        std::unique_ptr<TKeptOverlay> kept;
    };

    const TChart* base_ = nullptr;
    TOverlayChartMaker maker_;
    std::vector<TSlot> slots_;
};
