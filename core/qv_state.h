// qv_state.h — how one chart pane shows its chart: bar type, whether bars,
// swings and the marker are shown, calendar days or bars, zoom, thick bars,
// tabbed indicators, previous-day lines, daily pivot levels and day lines.
// The choices are elements of one 32-bit set (element n is bit n); a few
// elements form groups of which exactly one is set. The pane keeps the state
// with its workspace as the XML element "state".
#pragma once
#include <pugixml.hpp>

#include <cstdint>

class TQvState {
public:
    // Elements of the display set.
    enum Element : int {
        kCandlesticks = 0,        // bar types 0..4, exactly one set
        kLineOnClose = 1,
        kOHLCBars = 2,
        kColorBars = 3,
        kColorByPeriod = 4,
        kBarsHidden = 5,          // bars group
        kBarsShown = 6,
        kFlag7 = 7,               // set by Reset; read by nothing here
        kSwingsHidden = 8,        // swings group
        kSwingsShown = 9,
        kMarkerHidden = 10,       // marker group
        kMarkerShown = 11,
        kCalendarDays = 12,       // count group
        kCountBars = 13,
        kZoomed = 14,
        kPreviousDayLines = 15,
        kIndicatorsTabbed = 16,
        kThickBars = 17,
        kDailyPivotLevels = 18,
        kDayLines = 19,
    };

    TQvState() = default;  // empty display set, tool mode 0

    // Bar type 4 (colour by period) or 2 (OHLC), bars shown, time in bars,
    // element 7 and tabbed indicators set, previous-day lines and daily pivot
    // levels cleared; swings, marker, zoom, thick bars and day lines stay.
    void Reset(bool color_by_period);

    // Group selectors: clear the rest of the group and set `element`. They
    // return false, changing nothing, when the element is already set or is
    // not one of the group's.
    bool SetBarType(int bar_type);    // 0..4
    bool SetBarsMode(int element);    // 5 or 6
    bool SetSwingsMode(int element);  // 8 or 9
    bool SetCountMode(int element);   // 12 or 13
    bool SetZoomFlag();               // 14
    // Always rewrites the group; false only for an element outside it.
    bool SetMarkerMode(int element);  // 10 or 11
    bool ShowMarker() { return SetMarkerMode(kMarkerShown); }
    bool HideMarker() { return SetMarkerMode(kMarkerHidden); }
    bool ShowSwings() { return SetSwingsMode(kSwingsShown); }
    bool HideSwings() { return SetSwingsMode(kSwingsHidden); }

    // Single elements.
    void ShowPreviousDayLines() { Include(kPreviousDayLines); }
    bool HidePreviousDayLines() { Exclude(kPreviousDayLines); return true; }
    void ShowDailyPivotLevels() { Include(kDailyPivotLevels); }
    bool HideDailyPivotLevels() { Exclude(kDailyPivotLevels); return true; }
    void SetIndicatorsTabbed() { Include(kIndicatorsTabbed); }
    bool ClearIndicatorsTabbed() { Exclude(kIndicatorsTabbed); return true; }
    void SetThickBars() { Include(kThickBars); }
    void SetThinBars() { Exclude(kThickBars); }
    void ShowDayLines() { Include(kDayLines); }
    void HideDayLines() { Exclude(kDayLines); }
    void SetFlag7() { Include(kFlag7); }
    // Clears the zoom element; returns whether it was set.
    bool ClearZoomFlag();

    // Tests.
    bool IsCandlesticks() const { return Has(kCandlesticks); }
    bool IsLineOnClose() const { return Has(kLineOnClose); }
    bool IsOHLCBars() const { return Has(kOHLCBars); }
    bool IsColorBars() const { return Has(kColorBars); }
    bool IsColorByPeriod() const { return Has(kColorByPeriod); }
    bool BarsHidden() const { return Has(kBarsHidden); }
    bool BarsShown() const { return Has(kBarsShown); }
    bool SwingsShown() const { return Has(kSwingsShown); }
    bool SwingsHidden() const { return !Has(kSwingsShown); }
    bool HasSwingsMode() const { return Has(kSwingsHidden) || Has(kSwingsShown); }
    bool MarkerShown() const { return Has(kMarkerShown); }
    bool IsCalendarDays() const { return Has(kCalendarDays); }
    bool CountsBars() const { return Has(kCountBars); }
    bool IsZoomed() const { return Has(kZoomed); }
    bool PreviousDayLinesShown() const { return Has(kPreviousDayLines); }
    bool IndicatorsTabbed() const { return Has(kIndicatorsTabbed); }
    bool IsThickBars() const { return Has(kThickBars); }
    bool DailyPivotLevelsShown() const { return Has(kDailyPivotLevels); }
    bool DayLinesShown() const { return Has(kDayLines); }

    // 0, 3, 1, 2, 4 tested in that order; 2 when no bar type is set.
    int GetBarType() const;

    bool Has(int element) const {
        return element >= 0 && element < 32 && (display_set_ >> element) & 1u;
    }
    uint32_t DisplaySet() const { return display_set_; }

    // The pane's pointer or tool mode, owned by the pane and the tools.
    uint8_t ToolMode() const { return tool_mode_; }
    void SetToolMode(uint8_t mode) { tool_mode_ = mode; }

    // Adds the child element "state" to `parent`.
    void SaveToXml(pugi::xml_node parent) const;
    // Reads a "state" element; a missing or unusable attribute takes its
    // default (OHLC bars; bars, swings and marker shown; tabbed indicators;
    // thin bars; time in bars). Zoom, previous-day lines, daily pivot levels
    // and day lines are not stored and keep their values. Returns true.
    bool LoadFromXml(const pugi::xml_node& element);

private:
    void Include(int element) { display_set_ |= 1u << element; }
    void Exclude(int element) { display_set_ &= ~(1u << element); }
    // Clears [first, last] and sets `element`.
    void Select(int first, int last, int element);
    bool SelectIfNew(int first, int last, int element);

    uint32_t display_set_ = 0;
    uint8_t tool_mode_ = 0;
};
