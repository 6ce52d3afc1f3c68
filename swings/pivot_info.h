// pivot_info.h — the measures of swing pivots: for one pivot of a degree the
// price and percent change of the swing that ends at it and the calendar
// days and bars from the previous pivot and to the next one; lists of them
// over a range of pivots (all pivots, or only primary swings inside bull or
// bear reference swings) that re-sort themselves by any measure. The swing
// table, the anniversary statistics and the rhythm-zone reports build on them.
#pragma once
#include "swings/keyed_list.h"

#include <cstdint>
#include <memory>
#include <string>

class TSwingsManager;

class TPivotInfo {
public:
    // Measures pivot `index` of degree d.
    TPivotInfo(int index, TSwingsManager& manager, int d);
    // Every measure 0.
    TPivotInfo() = default;

    int32_t Index = 0;
    double Date = 0;
    float Price = 0;
    char PivotType = ' ';
    float Change = 0;
    float NextChange = 0;
    float Percent = 0;
    int32_t DaysFromPrevious = 0;
    int32_t BarsFromPrevious = 0;
    char Interval = ' ';
    int32_t DaysToNext = 0;
    int32_t BarsToNext = 0;

    bool IsHigh() const { return PivotType == 'H'; }
    bool IsLow() const { return PivotType == 'L'; }

    std::string DateKey() const;        // "yyyy-mm-dd hh:mm"
    std::string LongDateText() const;
    std::string ShortDateText() const;
    std::string TypeText() const;       // "High", "Low " or "??  "
    std::string PercentText() const;    // "%8.2f%%"
    std::string DaysText() const;       // "%5d"
    std::string BarsText() const;       // "%5d"
    std::string ChangePerDayText() const;
    std::string ChangePerBarText() const;
};

class TPivotInfoList : public TKeyedList<TPivotInfo> {
public:
    // Pivots first + 1 .. last of degree d (first raised to the degree's first index).
    static std::unique_ptr<TPivotInfoList> Create(int first, int last, TSwingsManager& manager, int d);
    // The primary swings lying wholly inside bull (from a reference low) or
    // bear (from a reference high) reference swings, latest first.
    static std::unique_ptr<TPivotInfoList> CreateInBullSwings(int first, int last, TSwingsManager& manager);
    static std::unique_ptr<TPivotInfoList> CreateInBearSwings(int first, int last, TSwingsManager& manager);

    int32_t FirstIndex = 0;
    int32_t LastIndex = 0;

    // nullptr for an empty list; of equal dates the first in list order.
    const TPivotInfo* Earliest() const;
    const TPivotInfo* Latest() const;
    std::string FirstDateText() const;
    std::string LastDateText() const;
    std::string DateRangeText() const;

    void SortByDate();
    void SortByPercent();
    void SortByChange();
    void SortByDays();
    void SortByBars();
    // 0 "hh:mm", 1 the weekday number (Sunday 1) then "hh:mm", else "mm-dd-yyyy hh:mm".
    void SortByTimeOfDay(int mode);

private:
    static std::unique_ptr<TPivotInfoList> CreateInSwings(int first, int last, TSwingsManager& manager, char start);
};

// "%<fmt>" of a value as a string.
std::string FormatNumber(const char* format, double value);
