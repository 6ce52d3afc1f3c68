// swing_stat.cpp — swing ratios and their order statistics.
#include "swings/swing_stat.h"

#include "swings/pivot_info.h"

#include <cmath>
#include <cstdio>

namespace {

// a / b in single precision; 0 when the division fails.
float Ratio(float a, float b) {
    if (b == 0) return 0;
    const float r = a / b;
    // The zero test above does not cover a quotient too large for a float or an input that is not
    // finite; those end here as 0.
    return std::isfinite(r) ? r : 0;
}

}  // namespace

// The signs are turned by pivot type so that a usual swing and its retracement both come out
// positive. At a high with Change 20 and NextChange -10, RetracePercent is 100 * 10 / 20 = 50; at
// a low with Change -20 and NextChange 5 it is 25.
TSwingStat::TSwingStat(const TPivotInfo& info) {
    if (info.IsHigh()) {
        SwingPercent = info.Percent;
        RetracePercent = Ratio(100.0f * -info.NextChange, info.Change);
    } else {
        SwingPercent = -info.Percent;
        RetracePercent = Ratio(100.0f * info.NextChange, -info.Change);
    }
    const bool intraday = info.Interval == 'I';
    SwingTime = intraday ? info.BarsFromPrevious : info.DaysFromPrevious;
    const int next = intraday ? info.BarsToNext : info.DaysToNext;
    // A swing of 4 days followed by one of 6 gives 150. A SwingTime of 0 gives 0 through Ratio.
    TimePercent = Ratio(100.0f * static_cast<float>(next), static_cast<float>(SwingTime));
}

std::string TSwingStat::SwingPercentText() const { return FormatNumber("%6.1f", SwingPercent); }
std::string TSwingStat::RetracePercentText() const { return FormatNumber("%6.1f", RetracePercent); }
std::string TSwingStat::TimePercentText() const { return FormatNumber("%6.1f", TimePercent); }
std::string TSwingStat::SwingTimeText() const {
    char text[32];
    std::snprintf(text, sizeof text, "%4d", SwingTime);
    return text;
}

TSwStatList::TSwStatList(float lower_percent) {
    Sorted = true;
    // Written as a negation because every ordered comparison with NaN is false, so NaN also lands
    // on 1.
    if (!(lower_percent >= 1)) LowerPercent = 1;
    else if (lower_percent > 100) LowerPercent = 100;
    else LowerPercent = lower_percent;
}

namespace {

// Trunc((n + 1) * fraction) - 1 with the fraction rounded to single first,
// held to 0..n-1.
int PercentilePosition(int n, float percent) {
    // The rounding to single can move a position by one. With n = 19, 10 percent gives 20 * 0.1f,
    // just over 2, so position 1; 90 percent gives 20 * 0.9f, just under 18, so position 16.
    const float fraction = static_cast<float>(static_cast<double>(percent) / 100.0);
    int k = static_cast<int>(std::trunc((n + 1) * static_cast<double>(fraction))) - 1;
    if (k < 0) k = 0;
    // This limit must come last: for an empty list it turns 0 into -1, which KeyAt answers with an
    // empty text.
    if (k >= n) k = n - 1;
    return k;
}

}  // namespace

int TSwStatList::LowerPosition() const { return PercentilePosition(Count(), LowerPercent); }
int TSwStatList::UpperPosition() const { return PercentilePosition(Count(), 100 - LowerPercent); }
// An even count takes the lower of the two middle entries: 4 entries give position 1, 5 give
// position 2. An empty list gives -1.
int TSwStatList::MedianPosition() const { return (Count() + 1) / 2 - 1; }

std::string TSwStatList::KeyAt(int i) const { return i >= 0 && i < Count() ? Key(i) : std::string(); }
std::string TSwStatList::Minimum() const { return KeyAt(0); }
std::string TSwStatList::Maximum() const { return KeyAt(Count() - 1); }
std::string TSwStatList::Lower() const { return KeyAt(LowerPosition()); }
std::string TSwStatList::Upper() const { return KeyAt(UpperPosition()); }
std::string TSwStatList::Median() const { return KeyAt(MedianPosition()); }

// Resorting replaces the keys, so from here on Minimum, Median and the others speak of the
// retracement instead of the earlier ratio.
void TSwStatList::SortByRetrace() {
    Resort([](const TSwingStat& s) { return s.RetracePercentText(); });
}
void TSwStatList::SortByTime() {
    Resort([](const TSwingStat& s) { return s.SwingTimeText(); });
}
void TSwStatList::SortByTimePercent() {
    Resort([](const TSwingStat& s) { return s.TimePercentText(); });
}
