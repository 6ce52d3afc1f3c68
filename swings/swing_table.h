// swing_table.h — what the swing table window computes from a list of pivot
// measures: the rows of its table, the histogram of one measure with the
// texts of its bins, the advance and decline statistics blocks, and the
// plain-text save of the table. The window only shows and prints them.
//
// The histogram reads the list in its current order: the caller sorts it by
// the measure first (SortSwingTableList), so the first and the last counted
// item are the extremes.
#pragma once
#include "swings/pivot_info.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class TChart;

// Grid columns of the swing table (column 0 the pivot index, 11 and 12
// the hidden raw Change and Percent).
enum TSwingTableColumn : int {
    kSwColIndex = 0,
    kSwColDay = 1,
    kSwColDate = 2,
    kSwColPrice = 3,
    kSwColType = 4,
    kSwColChange = 5,
    kSwColPercent = 6,
    kSwColDays = 7,
    kSwColBars = 8,
    kSwColDayRoc = 9,
    kSwColBarRoc = 10,
    kSwColRawChange = 11,
    kSwColRawPercent = 12,
    kSwColCount = 13,
};

// The 13 cells of one table row for an item.
std::vector<std::string> SwingTableRow(const TPivotInfo& info, const TChart& chart);
// The header texts of the 13 columns.
const std::array<const char*, kSwColCount>& SwingTableHeaders();

// Sorts the list by a grid column: 5 change, 6 percent, 7 days, 8 bars,
// any other the date.
void SortSwingTableList(TPivotInfoList& list, int sort_column);
// "Pivot Date", "Price Range", "% Price Change", "CDs", "Bars", else empty.
std::string SwingSortedByText(int sort_column);

// Rows of a grid as text: one line per row, the cells of columns first to
// last each followed by a blank, lines ended by CR LF.
std::string GridAsciiText(const std::vector<std::vector<std::string>>& rows, int first_col, int last_col);
// The swing table saved as text: its data rows (no header), columns 1 to 10.
inline std::string SwingTableAsciiText(const std::vector<std::vector<std::string>>& rows) {
    return GridAsciiText(rows, kSwColDay, kSwColBarRoc);
}

// The graph's values: in date mode (sort column 2) one entry per item, its
// Percent; otherwise a histogram of the items of one kind (highs: the ends
// of advances, or lows) over `bin_count` equal bins between the smallest
// and the largest value.
class TSwingHistogram {
public:
    static constexpr int kMaxEntries = 500;

    // Reads the list in its current order (sorted by the sort column).
    TSwingHistogram(const TPivotInfoList& list, int sort_column, int bin_count, bool advances);

    bool DateMode() const { return sort_column_ == kSwColDate; }
    // Number of entries (bars of the graph), at most 500 are kept.
    int Entries() const { return entries_; }
    int Shown() const { return entries_ < kMaxEntries ? entries_ : kMaxEntries; }
    int ValuesCounted() const { return counted_; }
    // Entry 1..500; 0 outside.
    double Value(int entry) const;
    // Items beyond the 500th of the date mode (each sounds a beep).
    int Dropped() const { return dropped_; }

    // Whether the item is of the kind counted (always in date mode).
    bool Counts(const TPivotInfo& info) const;
    // The bin 1..bin count of a counted item's value.
    int BinOf(int item) const;
    // The first and the last counted item of a bin in list order (the
    // smallest and the largest key); -1 when the bin holds none.
    void FindBinExtremes(int bin, int& low_item, int& high_item) const;
    // Whether bin `bin` of `shown` bars carries a label: all when there are
    // 8 or fewer, else only 1, shown div 2 and shown.
    static bool IsLabelled(int bin, int shown);
    // The label of a bin: empty in date mode, for unlabelled bins and for
    // bins without values; else the low and the high item's texts.
    std::string BinLabel(int bin, const std::function<std::string(float)>& format_price) const;
    // The text of an item's value in the measure of the sort column.
    std::string ItemText(const TPivotInfo& info, const std::function<std::string(float)>& format_price) const;
    // The bar's share of all values counted as a mark ("##0.## %"); 0 % when none were counted.
    std::string PercentMark(int entry) const;
    // The four lines of the message of a click on bar k (0-based).
    std::string BinMessage(int k, const std::function<std::string(float)>& format_price) const;

private:
    double KeyValue(int item) const;

    const TPivotInfoList& list_;
    int sort_column_;
    int bin_count_;
    bool advances_;
    std::vector<double> bins_ = std::vector<double>(kMaxEntries + 1, 0.0);
    int entries_ = 0;
    int counted_ = 0;
    int dropped_ = 0;
    double min_ = 0;
    float factor_ = 0;
};

// The five order statistics of one measure of a block.
struct TSwingStatRow {
    std::string min, lower, median, upper, max;
};

// One block of the statistics page: advances (swings ending at a high) or
// declines, each measure's statistics (texts as the lists key them).
struct TSwingStatBlock {
    int count = 0;
    TSwingStatRow price_pct, price_ret, time, time_ret;
};

// Fills both blocks from the items that have a following swing; the list is
// sorted by date first. An empty block keeps count 0 and empty texts.
void ComputeSwingStatistics(TPivotInfoList& list, float lower_percent, TSwingStatBlock& advances,
                            TSwingStatBlock& declines);
// "Advance in CDs", "Decline in Bars", ...: bars for intraday swings ('I').
std::string SwingTimeCaption(bool advances, char interval);
