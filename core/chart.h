// chart.h — one chart: the bars of one price history with where they come
// from and how their prices and dates are shown. Nearly every part of the
// program reads bars through TChart. A chart owns its bar list; the swings
// attached by the chart pane are never owned. Bar accesses never fail: out of
// range they clamp (GetBar) or give the placeholder bar.
#pragma once
#include "core/bar.h"
#include "core/bar_list.h"
#include "core/chart_rec.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

class TSwingSource;
struct TPriceFormat;

class TChart {
public:
    // An empty chart (no bar list, no swings) with a new chart id.
    TChart();
    virtual ~TChart();
    TChart(const TChart&) = delete;
    TChart& operator=(const TChart&) = delete;

    // Loads the chart record `chart_no` of Charts.cds in `db_folder`, then its
    // bars with the settings. When the record is missing the user may choose
    // another chart in the "Load a Data File" dialog. `loaded` is true only
    // when the record and at least one bar were had; otherwise the chart has
    // no bar list (and no record when none was found) and must not be shown.
    // The tables are only read.
    static std::unique_ptr<TChart> CreateFromRecord(int32_t chart_no, const TBarListSettings& settings, bool& loaded,
                                                    const std::filesystem::path& db_folder);
    // A chart without record over two copies of one bar (used by alerts).
    static std::unique_ptr<TChart> CreateFromBar(char interval, double date, float open, float high, float low,
                                                 float close, float volume, float open_interest);
    // A chart without record over bars in memory: they are numbered in the
    // given order and get their future bars as after a load.
    static std::unique_ptr<TChart> CreateFromBars(char interval, int32_t price_type, const std::vector<TBar>& bars,
                                                  const THolidayCheck* holidays = nullptr);

    // ---- overridden by live charts ----
    virtual int GetIntervalMinutes();
    virtual bool ReloadBars();
    virtual bool IsLive();
    virtual std::string GetSymbol();
    virtual std::string GetInterval();
    virtual std::string GetIntervalText();
    virtual bool GetAllSessions();
    virtual int GetDataFeed();
    virtual bool MatchesRequest(const std::string& text);
    virtual void RequestMoreBars(int count);
    virtual double GetBarTime(const TBar& bar);

    // ---- fields ----
    uint32_t ChartId() const { return chart_id_; }
    int32_t ChartNumber() const { return chart_no_; }
    TBarList* BarList() const { return bar_list_.get(); }
    void SetBarList(std::unique_ptr<TBarList> list) { bar_list_ = std::move(list); }
    TSwingSource* SwingsManager() const { return swings_; }
    const TChartRec* ChartRecord() const { return rec_.get(); }
    // Why the last load of the bars failed (empty after a success).
    std::string LoadErrorText() const { return load_error_; }
    void AttachSwings(TSwingSource* swings) { swings_ = swings; }

    // ---- bars ----
    int LastBarIndex() const;
    int TotalBarCount() const;
    // Index 0 or less reads entry 1; beyond the list the last entry.
    const TBar& GetBar(int index) const;
    const TBar& GetLastBar() const;
    float GetOpen(int index) const { return GetBar(index).Open; }
    float GetHigh(int index) const { return GetBar(index).High; }
    float GetLow(int index) const { return GetBar(index).Low; }
    float GetClose(int index) const { return GetBar(index).Close; }
    float GetRange(int index) const { return GetBar(index).High - GetBar(index).Low; }
    float GetHighestHigh() const;
    float GetLowestLow() const;
    // -1e8 and 1e8 when to < from.
    void GetHighLowBetween(int from, int to, float& high, float& low) const;
    char GetIntervalCode() const;
    bool IsIntraday() const { return GetIntervalCode() == 'I'; }
    int32_t GetPriceType() const;
    // The price type's one description: its text, its step, its price fields.
    TPriceFormat GetPriceFormat() const;
    int GetPriceScale() const;
    bool HasFineFractions() const;
    double GetPriceStep() const;
    std::string GetName() const;
    std::string GetVendor() const;
    std::string GetDataDirectory() const;
    std::string GetDataFileName() const;
    double GetFirstBarDate() const;
    double GetLastFutureDate() const;
    // From the first bar to the last future bar: a date outside has no bar of
    // its own, and the bar search would pile it onto the first or last one.
    bool DateOnChart(double date_time) const {
        return date_time >= GetFirstBarDate() && date_time <= GetLastFutureDate();
    }
    int FindBarFrom(int start, double date_time) const;
    int FindBarIndex(double date_time) const { return FindBarFrom(1, date_time); }
    const TBar& GetBarNearDate(double date_time) const { return GetBar(FindBarIndex(date_time)); }
    // The last bar dated at or before the date-time; nullptr on failure.
    const TBar* GetBarAtOrBefore(double date_time) const;
    bool PriceBandTouched(double date1, float price1, double date2, float price2) const;
    float GetNetChange(int index) const;
    // The price the net change of a bar is measured from: the first bar's
    // open for bar 1, else the close of the bar before (for intraday bars the
    // last close of the day before).
    float GetNetChangeBase(int index) const;
    float GetUpClose(int index) const;
    float GetDownClose(int index) const;
    bool HasSwings() const { return swings_ != nullptr; }
    bool GetSwingAround(int degree, int index, int& next_pivot_bar, int& pivot_bar) const;

    // ---- live updates ----
    void AppendBar(double date, float open, float high, float low, float close, float volume, float open_interest);
    void AppendCopyOfLastBar();
    void ReplaceLastBar(const TBar& bar);
    void RemoveLastBar();
    bool AddProvisionalBar();
    void RemoveProvisionalBar();
    // The last real bar is a provisional copy that live updates fill.
    bool HasProvisionalBar() const { return provisional_; }
    void UpdateLastBar(const TBar& source, bool take_prices, bool widen);
    bool ReloadBarCount(int n);

    // ---- texts (at most 20 characters) ----
    // Takes the double a price computed from the screen or from several bars
    // holds: narrowed to a single float first, a price near 99700 would read
    // 99700.0078 where it is 99700.0050. A bar's own single-float price
    // widens to the same value, so its text is unchanged.
    std::string FormatPrice(bool keep_spaces, bool as_units, double value) const;
    std::string FormatOpenText(int index) const;
    std::string FormatHighText(int index) const;
    std::string FormatLowText(int index) const;
    std::string FormatCloseText(int index) const;
    std::string FormatRangeText(int index) const;
    std::string FormatNetChange(int index) const;
    std::string FormatBarDate(int index) const;
    std::string FormatTimeLabel(double date_time) const;
    std::string FormatBarTimeLabel(int index) const;
    std::string FormatBarDateLabel(int index) const;
    std::string FormatDateLabel(double date_time) const;
    std::string FormatBarDateTime(int index) const;
    std::string FormatLongDate(double date_time) const;
    std::string FormatBarLongDate(int index) const;
    std::string FormatMediumDate(double date_time) const;

protected:
    // The interval letter of the chart record; 0 without one.
    char RecordType() const;

    uint32_t chart_id_ = 0;
    bool provisional_ = false;
    int32_t chart_no_ = 0;
    std::unique_ptr<TBarList> bar_list_;
    std::unique_ptr<TChartRec> rec_;
    TSwingSource* swings_ = nullptr;
    std::string load_error_;
};

// "Ja", "Fb", ... "Dc" for months 1..12; empty otherwise.
std::string MonthCode(int month);
// A date-time in a pattern of d, dd, ddd, dddd, m, mm, mmm, mmmm, yy, yyyy,
// h, hh, n, nn (minutes), letters in any case, with the month and day names
// of the installed date locale; other characters are copied.
std::string FormatDatePattern(const std::string& pattern, double date_time);
