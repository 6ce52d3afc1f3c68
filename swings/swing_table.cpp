// swing_table.cpp — rows, histogram, statistics and text save of the swing table.
#include "swings/swing_table.h"

#include "common/number_text.h"

#include "core/chart.h"
#include "swings/swing_stat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

std::string SwingTableTrim(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    // A text of spaces only has to leave here, since substr with npos as its start would throw.
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The key's number; 0 for a key that is not one.
double SwingTableKeyNumber(const std::string& key) {
    double v = 0;
    return numtext::ReadPrefix(key, v) == 0 || !std::isfinite(v) ? 0.0 : v;
}

}  // namespace

const std::array<const char*, kSwColCount>& SwingTableHeaders() {
    // The entries must stay in the order of the kSwCol constants, which SwingTableRow uses to
    // place its cells.
    static const std::array<const char*, kSwColCount> headers = {
        "", "Day", "Pivot Date ", "Price ", "H/L", "PRange ", "Swing% ", "CDs ", "Bars ", "CD Roc ", "Bar Roc ", "",
        ""};
    return headers;
}

std::vector<std::string> SwingTableRow(const TPivotInfo& info, const TChart& chart) {
    std::vector<std::string> row(kSwColCount);
    row[kSwColIndex] = std::to_string(info.Index);
    row[kSwColDay] = " " + FormatDatePattern("ddd", info.Date);
    row[kSwColDate] = chart.FormatBarDateTime(chart.FindBarIndex(info.Date));
    row[kSwColPrice] = chart.FormatPrice(false, false, info.Price);
    row[kSwColType] = " " + info.TypeText();
    row[kSwColChange] = chart.FormatPrice(false, false, info.Change);
    row[kSwColPercent] = info.PercentText();
    row[kSwColDays] = std::to_string(info.DaysFromPrevious);
    row[kSwColBars] = std::to_string(info.BarsFromPrevious);
    row[kSwColDayRoc] = info.ChangePerDayText();
    row[kSwColBarRoc] = info.ChangePerBarText();
    // The raw columns keep change and percent as plain numbers with seven significant digits, free
    // of the chart's price format.
    row[kSwColRawChange] = FormatNumber("%.7g", info.Change);
    row[kSwColRawPercent] = FormatNumber("%.7g", info.Percent);
    return row;
}

// Sort before building a TSwingHistogram for the same column: the histogram reads the list's keys
// as numbers and takes its range from the first and last counted items. Columns without an order
// of their own fall back to date order.
void SortSwingTableList(TPivotInfoList& list, int sort_column) {
    switch (sort_column) {
        case kSwColChange: list.SortByChange(); break;
        case kSwColPercent: list.SortByPercent(); break;
        case kSwColDays: list.SortByDays(); break;
        case kSwColBars: list.SortByBars(); break;
        default: list.SortByDate(); break;
    }
}

std::string SwingSortedByText(int sort_column) {
    switch (sort_column) {
        case kSwColDate: return "Pivot Date";
        case kSwColChange: return "Price Range";
        case kSwColPercent: return "% Price Change";
        case kSwColDays: return "CDs";
        case kSwColBars: return "Bars";
        default: return {};
    }
}

std::string GridAsciiText(const std::vector<std::vector<std::string>>& rows, int first_col, int last_col) {
    std::string out;
    for (const auto& row : rows) {
        for (int c = first_col; c <= last_col; ++c) {
            // A row too short for the column still gets its separating space, so each line has the
            // same number of separators.
            if (static_cast<size_t>(c) < row.size()) out += row[static_cast<size_t>(c)];
            out += ' ';
        }
        out += "\r\n";
    }
    return out;
}

// ---- histogram ----

TSwingHistogram::TSwingHistogram(const TPivotInfoList& list, int sort_column, int bin_count, bool advances)
    : list_(list), sort_column_(sort_column), bin_count_(bin_count < 1 ? 1 : bin_count), advances_(advances) {
    // Entries are numbered from 1 to kMaxEntries, and entry 0 of bins_ is left unused. Holding the
    // bin count to that limit keeps what BinOf returns inside the array.
    if (bin_count_ > kMaxEntries) bin_count_ = kMaxEntries;
    if (DateMode()) {
        // In date mode each pivot is an entry of its own, with its percent change as the height.
        // Pivots beyond kMaxEntries are not stored but counted in dropped_, while entries_ still
        // holds the full count.
        for (int i = 0; i < list.Count(); ++i) {
            if (i < kMaxEntries) bins_[static_cast<size_t>(i + 1)] = list.Item(i).Percent;
            else ++dropped_;
        }
        counted_ = entries_ = list.Count();
        return;
    }
    int first = -1, last = -1;
    // The list is in key order, so the first and last items of the wanted direction carry the two
    // ends of the range.
    for (int i = 0; i < list.Count(); ++i) {
        if (!Counts(list.Item(i))) continue;
        if (first < 0) first = i;
        last = i;
    }
    entries_ = bin_count_;
    // With no swing of this direction the bins stay empty, but entries_ already holds the bin
    // count.
    if (first < 0) return;
    min_ = KeyValue(first);
    const double max = KeyValue(last);
    // When all counted values are equal there is no range to divide; a factor of 0 puts them all
    // into bin 1.
    factor_ = max != min_ ? static_cast<float>(bin_count_ / (max - min_)) : 0.0f;
    for (int i = 0; i < list.Count(); ++i) {
        if (!Counts(list.Item(i))) continue;
        bins_[static_cast<size_t>(BinOf(i))] += 1;
        ++counted_;
    }
}

// The value comes from the key's text, so any rounding in the key also decides the bin.
double TSwingHistogram::KeyValue(int item) const { return SwingTableKeyNumber(list_.Key(item)); }

double TSwingHistogram::Value(int entry) const {
    return entry >= 1 && entry <= kMaxEntries ? bins_[static_cast<size_t>(entry)] : 0.0;
}

bool TSwingHistogram::Counts(const TPivotInfo& info) const {
    // A pivot stands for the swing that ends at it, so highs count as advances and lows as
    // declines. Date mode takes both.
    if (DateMode()) return true;
    return advances_ ? info.IsHigh() : info.IsLow();
}

// With values from 2 to 12 and 5 bins the factor is 0.5. A value of 7 scales to 2.5 and lands in
// bin 3; the maximum scales to 5, which is past the last bin's start, and is held to bin 5.
int TSwingHistogram::BinOf(int item) const {
    const double scaled = (KeyValue(item) - min_) * static_cast<double>(factor_);
    // Far outside values land in the end bins instead of overflowing the cast.
    if (!(scaled < bin_count_)) return bin_count_;
    if (!(scaled >= 0)) return 1;
    const int bin = static_cast<int>(std::trunc(scaled)) + 1;
    return bin > bin_count_ ? bin_count_ : bin;
}

void TSwingHistogram::FindBinExtremes(int bin, int& low_item, int& high_item) const {
    // Both stay -1 in date mode and for a bin without items, so callers test them before using
    // them as positions.
    low_item = high_item = -1;
    if (DateMode()) return;
    for (int i = 0; i < list_.Count(); ++i) {
        if (!Counts(list_.Item(i)) || BinOf(i) != bin) continue;
        // The items come in key order, so the first hit is the bin's lowest value and the last hit
        // its highest.
        if (low_item < 0) low_item = i;
        high_item = i;
    }
}

bool TSwingHistogram::IsLabelled(int bin, int shown) {
    // Up to 8 entries are all labelled; beyond that only the first, the middle and the last, so 20
    // entries label 1, 10 and 20.
    return shown <= 8 || bin == 1 || bin == shown / 2 || bin == shown;
}

std::string TSwingHistogram::ItemText(const TPivotInfo& info,
                                      const std::function<std::string(float)>& format_price) const {
    switch (sort_column_) {
        case kSwColChange: return format_price ? format_price(info.Change) : FormatNumber("%g", info.Change);
        case kSwColPercent: return info.PercentText();
        case kSwColDays: return info.DaysText();
        case kSwColBars: return info.BarsText();
        default: return {};
    }
}

std::string TSwingHistogram::BinLabel(int bin, const std::function<std::string(float)>& format_price) const {
    if (DateMode() || !IsLabelled(bin, Shown()) || Value(bin) <= 0) return {};
    int low = -1, high = -1;
    FindBinExtremes(bin, low, high);
    if (low < 0) return {};
    const TPivotInfo& a = list_.Item(low);
    const TPivotInfo& b = list_.Item(high);
    if (sort_column_ == kSwColPercent) {
        // Percent ranges are built from the numbers rather than from ItemText, so that a single
        // "%" closes the pair.
        return numtext::Fixed(a.Percent, 1, 5) + "-" + numtext::Fixed(b.Percent, 1, 5) + "%";
    }
    // Trimming removes the padding of the item texts, which would otherwise leave gaps around the
    // dash.
    return SwingTableTrim(ItemText(a, format_price)) + "-" + SwingTableTrim(ItemText(b, format_price));
}

std::string TSwingHistogram::PercentMark(int entry) const {
    double total = 0;
    // The share is taken of the sum over the shown entries. If that sum is not above 0, the result
    // is "0 %" and nothing is divided.
    for (int i = 1; i <= Shown(); ++i) total += Value(i);
    const double pct = total > 0 ? 100.0 * Value(entry) / total : 0.0;
    // "##0.## %": at most two decimals, none written when they are zero.
    std::string s = FormatNumber("%.2f", pct);
    while (s.back() == '0') s.pop_back();
    // The point can only go after the zeros: "25.00" shrinks to "25." and then to "25". The point
    // also stops the loop above, so "100.00" keeps the zeros of its whole part.
    if (s.back() == '.') s.pop_back();
    return s + " %";
}

std::string TSwingHistogram::BinMessage(int k, const std::function<std::string(float)>& format_price) const {
    // k counts from 0, bins from 1.
    const int bin = k + 1;
    int low = -1, high = -1;
    FindBinExtremes(bin, low, high);
    const std::string low_text = low >= 0 ? ItemText(list_.Item(low), format_price) : std::string();
    const std::string high_text = high >= 0 ? ItemText(list_.Item(high), format_price) : std::string();
    return "Bin " + std::to_string(bin) + " has " + std::to_string(static_cast<int>(std::trunc(Value(bin)))) + " \"" +
           SwingSortedByText(sort_column_) + "\" values\n" + "Min value = " + low_text + "\n" +
           "Max value = " + high_text + "\n" + "% of total = " + PercentMark(bin);
}

// ---- statistics ----

namespace {

TSwingStatRow SwingStatRowOf(const TSwStatList& list) {
    return {list.Minimum(), list.Lower(), list.Median(), list.Upper(), list.Maximum()};
}

// The list must arrive keyed by swing percent, because the first row is read before any resort.
// Each later row has to be read right after its own sort, since the next sort replaces the keys.
void FillSwingStatBlock(TSwStatList& list, TSwingStatBlock& block) {
    block = {};
    block.count = list.Count();
    if (list.Count() == 0) return;
    block.price_pct = SwingStatRowOf(list);
    list.SortByRetrace();
    block.price_ret = SwingStatRowOf(list);
    list.SortByTime();
    block.time = SwingStatRowOf(list);
    list.SortByTimePercent();
    block.time_ret = SwingStatRowOf(list);
}

}  // namespace

void ComputeSwingStatistics(TPivotInfoList& list, float lower_percent, TSwingStatBlock& advances,
                            TSwingStatBlock& declines) {
    TSwStatList adv(lower_percent), dec(lower_percent);
    // This also reorders the caller's list, which stays in date order afterwards.
    list.SortByDate();
    for (int i = 0; i < list.Count(); ++i) {
        const TPivotInfo& info = list.Item(i);
        // A pivot without a measurable swing after it has no retracement or time ratio and is left
        // out. Zero days are accepted on intraday charts, where TSwingStat measures time in bars.
        if (info.NextChange == 0 || info.BarsToNext == 0 || (info.DaysToNext == 0 && info.Interval != 'I')) continue;
        auto stat = std::make_unique<TSwingStat>(info);
        // The key is taken before the move below, which leaves stat empty.
        std::string key = stat->SwingPercentText();
        if (info.IsHigh()) adv.Add(std::move(key), std::move(stat));
        else if (info.IsLow()) dec.Add(std::move(key), std::move(stat));
    }
    FillSwingStatBlock(adv, advances);
    FillSwingStatBlock(dec, declines);
}

std::string SwingTimeCaption(bool advances, char interval) {
    // The unit matches SwingTime in TSwingStat, which holds bars for interval 'I' and days
    // otherwise.
    return std::string(advances ? "Advance" : "Decline") + (interval == 'I' ? " in Bars" : " in CDs");
}
