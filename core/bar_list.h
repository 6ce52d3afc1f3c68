// bar_list.h — the ordered bars of one chart, their interval and price
// format, and the future bars kept after the last real bar.
// Indexes are 1-based as everywhere in the programs. Entries 1..RealCount()
// are real bars in ascending date order, RealCount()+1..TotalCount() future
// bars (copies of the last close at the dates the next bars will have), and
// every bar's Number equals its position. A bar access that fails gives the
// placeholder bar instead of failing.
#pragma once
#include "core/bar.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TChart;
class THolidayCheck;
class TVirBarTemplate;

// The bar with Number 0, every price 0 and the program's start time, returned
// by bar accesses that fail. Never freed by callers.
const TBar& PlaceholderBar();

// Maximum number of future bars after the last real bar.
inline constexpr int kMaxFutureBars = 300;

// How a list loads and what it builds from what it loads.
struct TBarListSettings {
    char TargetLetter = 0;          // 'W', 'M', 'Q' build from daily data
    // Tick-bar options handed to the market-data library.
    bool DaySession = false;
    bool EveningSession = false;
    bool BarsPerDay = false;
    int32_t Bars = 0;
    int32_t ExtendPercent = 0;
    // 0 first N bars of the file, 1 last N, 2 from a start date within the last N.
    uint8_t LoadMode = 1;
    int32_t BarCount = 0;
    double StartDate = 0;
    // A second chart merged into this one.
    bool Spread = false;
    std::string SpreadFolder, SpreadFile, SpreadName, SpreadVendor;
    char SpreadOperator = '-';      // '*', '+', '-' or '/'
    double ResultFactor = 1, FirstFactor = 1, SecondFactor = 1;
};

// The factors a spread may have: what the open-chart dialog's fields take.
constexpr double kSpreadFactorMax = 999999.999;

// What keeps a spread's factors from making a chart: a factor outside 0 to
// kSpreadFactorMax (or no number), one that makes every price 0 (the result
// factor, either factor of a product or the first of a ratio, or both factors
// of a spread or sum), or a ratio's second factor of 0, which divides every
// price by 0. The factors are named as the open-chart dialog's fields are:
// "Factor 1" the result's, "Factor 2" the first chart's, "Factor 3" the
// second chart's.
struct TSpreadFactorProblem {
    int factor = 0;    // 1 to 3: the field to mend
    std::string text;  // names the field, its value and what it would do
};
std::optional<TSpreadFactorProblem> SpreadFactorProblem(char op, double result_factor, double first_factor,
                                                        double second_factor);

// Tests that say whether an entry starts a new bar of a longer interval.
// Weeks (Sunday to Saturday), months and quarters are calendar periods
// with their years: a gap in the data never merges two periods.
enum class TNewBarRule {
    None,
    DateChanged,      // whole day numbers differ
    SlotChanged,      // intraday slot or session day differs
    WeekChanged,      // calendar week differs
    MonthChanged,     // month or year differs
    QuarterChanged,   // quarter or year differs
};

enum class TDateRule { KeepDate, DatePartOnly };

class TBarList {
public:
    TBarList();
    virtual ~TBarList();
    TBarList(const TBarList&) = delete;
    TBarList& operator=(const TBarList&) = delete;

    // Stores the settings and loads through the owner chart's data file;
    // `loaded` receives the result of the load.
    static std::unique_ptr<TBarList> CreateForChart(TChart* owner, const TBarListSettings& settings,
                                                    bool& loaded);
    // Two copies of one bar, numbered 1 and 2, and their future bars.
    static std::unique_ptr<TBarList> CreateFromBar(char interval, double date, float open, float high,
                                                   float low, float close, float volume,
                                                   float open_interest);
    // Copies of the source's real bars converted to the target letter; no
    // future bars, no owner chart.
    static std::unique_ptr<TBarList> CreateConverted(const TBarList& source, int bar_minutes,
                                                     char target);

    // ---- overridden by live lists ----
    virtual void AppendFutureBars();
    virtual double NextIntradayTime(double date_time);
    virtual bool ReloadStored();
    virtual bool ReloadCount(int32_t n);

    // ---- loading ----
    bool LoadBars(uint8_t load_mode, int32_t bar_count, double start_date);
    // Loads again; on failure the bars stay as they were and LoadError says why.
    // A chart already shown reads a file that another program may be
    // writing: a text file's last line without its end is left for the next
    // read (ReadingAgain).
    bool Reload(uint8_t load_mode, int32_t bar_count, double start_date);
    bool ReadingAgain() const { return reading_again_; }
    void ClearBars();
    // Why the last load failed: what the user is told of the file (damage
    // before its first bar, a file shorter than its header, ...), else the
    // text of the library's result code, or the reason a spread could not be
    // made; empty after a success.
    const std::string& LoadError() const { return load_error_; }
    // Real count := entries; new future bars; extremes recomputed.
    void AfterLoad();

    // ---- bars ----
    const TBar& GetBar(int index) const;   // placeholder bar outside 1..entries
    TBar* BarAt(int index);                // nullptr outside 1..entries
    int EntryCount() const { return static_cast<int>(bars_.size()); }
    // Entry `index`, which the caller has checked to be in 1..EntryCount():
    // for readers that check a bar once and read it many times.
    const TBar& Entry(int index) const { return *bars_[static_cast<size_t>(index - 1)]; }
    // Appends a bar; real and total count become the number of entries.
    void AddBar(const TBar& bar);
    void ReserveBars(int n);
    // The first future bar becomes the last real bar with these values, and
    // one future bar is appended at the end.
    void AppendBar(double date, float open, float high, float low, float close, float volume,
                   float open_interest);
    // Removes the last real bar from the count (its slot stays as the first
    // future bar, at its date with the new last bar's close as every future
    // bar has it) and frees the last future bar.
    void RemoveLastBar();
    void InsertBarsFrom(const TBarList& other);
    void SetFormat(char interval, int32_t price_type);
    void UpdateExtremes();

    // ---- spreads ----
    // Merges the partner's bars into this list by date with the spread
    // operator. False, leaving the list empty, when the two have no common
    // date: an empty spread is no chart. A pair of bars without a value (a
    // ratio whose second price is 0 on that date) is left out like a bar
    // without a partner, and the log says how many and from which date; when
    // that leaves nothing, the load error says so.
    bool MergeSpread(TBarList& partner);
    // The spread formula for one price; nothing when it has no value: a ratio
    // whose second price (times its factor) is 0, or a result no single float
    // holds.
    std::optional<float> SpreadValue(char op, float first, float second) const;

    // ---- interval conversion ----
    void ConvertTo(char target, int bar_minutes);
    void CompressToDaily();
    void CompressToMinutes(int bar_minutes);
    void CompressToWeekly();
    void CompressToMonthly();
    void CompressToQuarterly();
    void Compress(TDateRule date_rule, int bar_minutes, char new_letter, TNewBarRule test);
    void AppendConverted(const TBarList& source, int first_index, int bar_minutes);
    static TNewBarRule GetMergeRule(char source_letter, char target_letter);
    bool IsNewBar(TNewBarRule rule, const TBar& entry, const TBar& current, int bar_minutes) const;
    int BarSlotOfDay(int bar_minutes, double date_time) const;
    int FindBarMinutes() const;
    void GetTimeOfDaySpan(int& earliest, int& latest) const;

    // ---- future bars ----
    void DropFutureBars();
    TBar MakeFutureBar(const TBar& bar);
    double NextBarDate(double date_time);
    // Day of the month of the month's last workday (no weekend, no holiday).
    int LastWorkdayOfMonth(int month, int year) const;
    std::unique_ptr<TVirBarTemplate> BuildSessionTemplate();
    const TVirBarTemplate* SessionTemplate() const { return template_.get(); }

    // The holiday check of this list; the program's holiday list when none was set.
    void SetHolidayCheck(const THolidayCheck* check) { holidays_ = check; }
    const THolidayCheck* Holidays() const;

    // ---- fields ----
    int32_t PriceType() const { return price_type_; }
    int32_t TotalCount() const { return total_count_; }
    int32_t RealCount() const { return real_count_; }
    float HighestHigh() const { return highest_high_; }
    float LowestLow() const { return lowest_low_; }
    char IntervalLetter() const { return interval_; }
    bool IsTickData() const { return tick_data_; }
    double StartDate() const { return settings_.StartDate; }
    const TBarListSettings& Settings() const { return settings_; }
    TBarListSettings& Settings() { return settings_; }
    TChart* OwnerChart() const { return owner_; }
    double SessionStart() const { return session_start_; }
    double SessionEnd() const { return session_end_; }
    void SetSessionTimes(double start, double end) {
        session_start_ = start;
        session_end_ = end;
    }

private:
    void MergeInto(TBar& current, const TBar& entry, TDateRule date_rule) const;
    void Renumber();
    // Swaps what a load fills (the bars, counts, extremes, format and start
    // date); the settings, session and holidays stay. Keep in step with the fields below.
    void SwapLoaded(TBarList& other) noexcept;

    std::vector<std::unique_ptr<TBar>> bars_;
    int32_t price_type_ = 2;
    int32_t total_count_ = 0;
    float highest_high_ = 0;
    float lowest_low_ = 1e8f;
    char interval_ = 'D';
    std::unique_ptr<TVirBarTemplate> template_;
    bool tick_data_ = false;
    TBarListSettings settings_;
    TChart* owner_ = nullptr;
    int32_t real_count_ = 0;
    double session_start_ = 0;
    double session_end_ = 0;
    const THolidayCheck* holidays_ = nullptr;
    std::string load_error_;
    bool reading_again_ = false;
};
