// swing_stat.h — the ratios of one swing and the swing after it (size and
// retracement in percent, time and time ratio), and lists of them that give
// the minimum, a lower percentile, the median, the matching upper percentile
// and the maximum of their current key. All ratios are single precision.
#pragma once
#include "swings/keyed_list.h"

#include <cstdint>
#include <string>

class TPivotInfo;

class TSwingStat {
public:
    explicit TSwingStat(const TPivotInfo& info);

    float SwingPercent = 0;
    float RetracePercent = 0;
    int32_t SwingTime = 0;      // bars on intraday charts, else calendar days
    float TimePercent = 0;

    std::string SwingPercentText() const;    // "%6.1f"
    std::string RetracePercentText() const;  // "%6.1f"
    std::string SwingTimeText() const;       // "%4d"
    std::string TimePercentText() const;     // "%6.1f"
};

class TSwStatList : public TKeyedList<TSwingStat> {
public:
    // LowerPercent held to 1..100 (1 for a value that is not a number).
    explicit TSwStatList(float lower_percent);

    float LowerPercent = 1;

    // The key at a position of the current order; empty for an empty list.
    std::string Minimum() const;
    std::string Lower() const;
    std::string Median() const;
    std::string Upper() const;
    std::string Maximum() const;
    int LowerPosition() const;
    int UpperPosition() const;
    int MedianPosition() const;

    void SortByRetrace();
    void SortByTime();
    void SortByTimePercent();

private:
    std::string KeyAt(int i) const;
};
