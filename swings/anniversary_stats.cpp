// anniversary_stats.cpp — counting pivots by month, weekday or time of day.
#include "swings/anniversary_stats.h"

#include "common/number_text.h"

#include "common/civil_date.h"
#include "core/chart.h"
#include "core/text_utils.h"
#include "swings/pivot_info.h"

#include <algorithm>
#include <cstdio>

namespace {

// Sorts pivots into numbered bins by month, weekday or time of day and turns the counts into
// labels, click texts and table cells. Mode and the minute fields have to be set first; Count then
// sends each pivot through BinOf and fills the counters, which the getters, Average and ClickText
// read. Bins are numbered from 1, so slot 0 of the counters stays empty and bin 0 means no bin. A
// change of Mode or of the bin size needs a new Count, because the stored counts keep the old
// grouping.
const char* const kAnnWeekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri"};
const char* const kAnnMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// part / whole in percent; 0 for an empty whole instead of a division by zero.
double AnnShare(int part, int whole) { return whole == 0 ? 0.0 : 100.0 * part / whole; }

// The format must take an int, a double and an int in that order; 3 of 12 passes 3, 25.0 and 12.
std::string AnnLine(const char* format, int part, int whole) {
    return numtext::Format(format, part, AnnShare(part, whole), whole);
}

}  // namespace

std::string AnnMinutesText(int minutes) {
    minutes %= 1440;
    // The remainder of a negative time is negative in C++, so a day is added: -5 becomes 1435 and
    // reads 23:55.
    if (minutes < 0) minutes += 1440;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", minutes / 60, minutes % 60);
    return text;
}

int TAnnDatesCounter::TimeBinCount() const {
    if (BinMinutes <= 0) return 0;
    const int span = LastMinute - FirstMinute;
    if (span < 0) return 0;
    int count = span / BinMinutes;
    // With 30-minute bins a span of 391 minutes leaves 1 over and stays at 13 bins, while 392
    // leaves 2 and gets a fourteenth.
    if (span % BinMinutes >= 2) ++count;
    return count > kMaxBins ? kMaxBins : count;
}

int TAnnDatesCounter::BinCount() const {
    switch (Mode) {
        case TAnnGrouping::kTimeOfDay: return TimeBinCount();
        case TAnnGrouping::kDayOfWeek: return 5;
        default: return 12;
    }
}

int TAnnDatesCounter::BinOf(double date) const {
    switch (Mode) {
        case TAnnGrouping::kTimeOfDay: {
            if (BinMinutes <= 0) return 0;
            // With FirstMinute 570 and 30-minute bins, minute 600 gives 30 / 30 + 1 = 2.
            const int bin = (MinutesOfDay(date) - FirstMinute) / BinMinutes + 1;
            return bin >= 1 && bin <= kMaxBins ? bin : 0;
        }
        case TAnnGrouping::kDayOfWeek: {
            // Sunday goes with Monday and Saturday with Friday.
            const int day = civil::DayOfWeek(date);  // 1 Sunday .. 7 Saturday
            if (day <= 2) return 1;
            if (day >= 6) return 5;
            // Tuesday to Thursday, days 3 to 5, become bins 2 to 4.
            return day - 1;
        }
        default: return MonthOfDate(date);
    }
}

void TAnnDatesCounter::Count(const std::vector<TAnnPivot>& pivots) {
    std::fill(all_.begin(), all_.end(), 0);
    std::fill(highs_.begin(), highs_.end(), 0);
    std::fill(lows_.begin(), lows_.end(), 0);
    total_highs_ = total_lows_ = 0;
    for (const TAnnPivot& p : pivots) {
        const int bin = BinOf(p.date);
        // A pivot skipped here is missing from the totals too, so shares and average refer to
        // counted pivots only.
        if (bin < 1 || bin > kMaxBins) continue;
        const auto b = static_cast<size_t>(bin);
        ++all_[b];
        ++(p.high ? highs_[b] : lows_[b]);
    }
    for (int b = 1; b <= kMaxBins; ++b) {
        total_highs_ += highs_[static_cast<size_t>(b)];
        total_lows_ += lows_[static_cast<size_t>(b)];
    }
}

int TAnnDatesCounter::All(int bin) const { return bin >= 1 && bin <= kMaxBins ? all_[static_cast<size_t>(bin)] : 0; }
int TAnnDatesCounter::Highs(int bin) const {
    return bin >= 1 && bin <= kMaxBins ? highs_[static_cast<size_t>(bin)] : 0;
}
int TAnnDatesCounter::Lows(int bin) const { return bin >= 1 && bin <= kMaxBins ? lows_[static_cast<size_t>(bin)] : 0; }

double TAnnDatesCounter::Average() const {
    const int n = BinCount();
    // Empty bins count in the divisor: 18 pivots by month give 1.5.
    return n > 0 ? static_cast<double>(total_highs_ + total_lows_) / n : 0.0;
}

std::string TAnnDatesCounter::AverageTitle() const {
    return "Ave. " + numtext::Fixed(Average(), 2);
}

std::string TAnnDatesCounter::Label(int bin, bool closing_bars) const {
    switch (Mode) {
        case TAnnGrouping::kTimeOfDay: {
            // With closing bars of 5 minutes, FirstMinute 575 and 30-minute bins, the shift is 4
            // and bin 1 reads 9:31 to 10:00; without it, 9:35 to 10:04.
            const int shift = closing_bars ? BarMinutes - 1 : 0;
            const int first = (bin - 1) * BinMinutes + FirstMinute - shift;
            const int last = bin * BinMinutes + FirstMinute - shift - 1;
            return AnnMinutesText(first) + "\r" + AnnMinutesText(last);
        }
        case TAnnGrouping::kDayOfWeek: return bin >= 1 && bin <= 5 ? kAnnWeekdays[bin - 1] : "";
        default: return bin >= 1 && bin <= 12 ? kAnnMonths[bin - 1] : "";
    }
}

std::string TAnnDatesCounter::ClickText(int bin, bool closing_bars) const {
    const std::string line_break = "\n\r";
    // Lows are set against all counted lows and highs against all counted highs, not against the
    // bin's own total.
    std::string text = AnnLine("  low: %d, %.1f%% of %d", Lows(bin), total_lows_) + line_break +
                       AnnLine(" high: %d, %.1f%% of %d", Highs(bin), total_highs_) + line_break +
                       AnnLine("total: %d, %.1f%% of %d", All(bin), total_highs_ + total_lows_);
    if (Mode == TAnnGrouping::kTimeOfDay) {
        std::string label = Label(bin, closing_bars);
        // Label puts the two times on separate lines; here they share one, as in 9:31 - 10:00.
        const size_t cr = label.find('\r');
        if (cr != std::string::npos) label.replace(cr, 1, " - ");
        text += line_break + label;
    }
    return text;
}

const std::vector<std::string>& AnnDatesHeaders() {
    // The order must match the cells of AnnDatesRow, whose first cell, the pivot's index, stands
    // under the empty header.
    static const std::vector<std::string> headers = {"",        " Pivot Date", "Price ", "H/L",  "PRange ",
                                                     "Swing% ", "CDs ",        "Bars ",  "CD Roc ", "Bar Roc "};
    return headers;
}

std::vector<std::string> AnnDatesRow(const TPivotInfo& info, const TChart& chart) {
    return {std::to_string(info.Index) + " ",
            " " + info.LongDateText(),
            chart.FormatPrice(false, false, info.Price) + " ",
            info.TypeText(),
            chart.FormatPrice(false, false, info.Change) + " ",
            info.PercentText() + " ",
            info.DaysText() + " ",
            info.BarsText() + " ",
            info.ChangePerDayText() + " ",
            info.ChangePerBarText() + " "};
}
