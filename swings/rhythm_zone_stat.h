// rhythm_zone_stat.h — the candidates of a rhythm zone and their list.
// A rhythm zone projects from one primary pivot P how far (prices) or how
// long (time) the coming swing may run; each earlier primary pivot H gives
// one candidate. The list, in its current order, picks the minimum, the
// lower bound, the median, the upper bound and the maximum after cutting
// the same number of extreme candidates from both ends, and flags the cut
// ones. Prices are single precision throughout, as the pivots store them.
#pragma once
#include "swings/keyed_list.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TChart;
class TChartView;
class TPivotInfo;
class TSwingsManager;

class TRZSwingStat {
public:
    // Keeps the view, H's index and date, and the view's swings manager.
    TRZSwingStat(TChartView& view, const TPivotInfo& h);
    virtual ~TRZSwingStat() = default;

    TChartView* View = nullptr;
    double PivotDate = 0;
    double FromDate = 0;
    double ToDate = 0;
    int32_t PivotIndex = 0;
    TSwingsManager* Manager = nullptr;
    // Set by TRZStatList::Compute when the candidate was cut.
    bool Outside = false;

    virtual std::string ValueText() const = 0;
    virtual std::string SortKey() const = 0;

    // Whole calendar days in calendar-day mode, else bars between the dates.
    int Duration() const;
    // "dd-mmm-yy", on intraday charts "dd-mmm-yy dddh:nn".
    std::string FromDateText() const;
    std::string ToDateText() const;
    // "yyyy-mm-dd hh:nn" of FromDate.
    std::string DateKey() const;

protected:
    TChart* Chart() const;
    // The date of a primary pivot; 0 when there is no such pivot.
    double PrimaryDate(int index) const;
    std::string DateText(double date) const;

private:
    friend class TRZStatList;
    // What ordering the list read of the candidate's key, kept with the
    // candidate so a sort reads every key once rather than at every
    // comparison: the text, its value when it reads wholly as a number, and
    // the price target a price order compares.
    std::string order_text_;
    double order_number_ = 0;
    bool order_is_number_ = false;
    float order_target_ = 0;
};

// A price candidate with its target by the two methods.
class TPRZSwingStat : public TRZSwingStat {
public:
    // From the size of the swing that ends at H (H of the other type than P).
    static std::unique_ptr<TPRZSwingStat> CreateFromSwing(TChartView& view, const TPivotInfo& h, const TPivotInfo& p);
    // From how the swing after H retraced the swing into H (H of P's type),
    // applied to the swing into P.
    static std::unique_ptr<TPRZSwingStat> CreateFromRetracement(TChartView& view, const TPivotInfo& h,
                                                                const TPivotInfo& p);

    float RangeTarget = 0;
    float PercentTarget = 0;

    std::string ValueText() const override { return RangeTargetText(); }
    std::string SortKey() const override { return RangeTargetText(); }
    std::string RangeTargetText() const;
    std::string PercentTargetText() const;

private:
    using TRZSwingStat::TRZSwingStat;
    std::string PriceText(float price) const;
};

// A time candidate: a span of one swing or two.
class TTRZSwingStat : public TRZSwingStat {
public:
    // The single swing that ends at H.
    static std::unique_ptr<TTRZSwingStat> CreateFromSwing(TChartView& view, const TPivotInfo& h);
    // The two swings on either side of H.
    static std::unique_ptr<TTRZSwingStat> CreateFromTwoSwings(TChartView& view, const TPivotInfo& h);

    std::string ValueText() const override { return DurationText(); }
    // The length padded with "0" to five characters, then the start date,
    // so that candidates order by length and then by start.
    std::string SortKey() const override;
    std::string DurationText() const;

private:
    using TRZSwingStat::TRZSwingStat;
};

class TRZStatList : public TKeyedList<TRZSwingStat> {
public:
    TRZStatList(TChartView& view, int32_t discard_percent);

    TChartView* View = nullptr;
    int32_t DiscardPercent = 0;

    // The candidate under its sort key, in key order.
    void Add(std::unique_ptr<TRZSwingStat> item);
    // The candidates in turn, each placed as Add places it.
    void AddAll(std::vector<std::unique_ptr<TRZSwingStat>> items);
    // Picks the five kept candidates of the current order and flags the cut ones.
    void Compute();

    TRZSwingStat* GetMin() const { return min_; }
    TRZSwingStat* GetLower() const { return lower_; }
    TRZSwingStat* GetMedian() const { return median_; }
    TRZSwingStat* GetUpper() const { return upper_; }
    TRZSwingStat* GetMax() const { return max_; }
    // Trunc(n x percent / 100), held to 0..n-1.
    int DiscardCount() const;
    int LowerIndex() const { return DiscardCount(); }
    int UpperIndex() const { return Count() - DiscardCount() - 1; }
    // The position of a candidate in the current order; -1 when absent.
    int IndexOf(const TRZSwingStat* item) const;

    // Price candidates by their percent-change target.
    void SortByPercentTarget();
    // Price candidates by their range target; time candidates by length, then start.
    void SortByKey();
    void SortByDate();

private:
    using TKeyedList<TRZSwingStat>::Add;
    // Keeps a key's text and value in its candidate for the comparisons.
    static const std::string& NoteKey(TRZSwingStat& item, std::string key);
    // KeyLess of the noted keys.
    static bool NotedKeyLess(const TRZSwingStat& a, const TRZSwingStat& b);
    // Every key replaced by key_of(item), then the list ordered by the keys
    // as KeyLess orders them.
    void ResortByNotedKeys(std::string (*key_of)(const TRZSwingStat&));
    TRZSwingStat* lower_ = nullptr;
    TRZSwingStat* upper_ = nullptr;
    TRZSwingStat* min_ = nullptr;
    TRZSwingStat* max_ = nullptr;
    TRZSwingStat* median_ = nullptr;
};

class TPivotInfoList;

// The price candidates of the pivots (in date order) before the project-from
// pivot P: pivots of P's type give retracements, the others alternates.
void AddPriceZoneCandidates(TChartView& view, TPivotInfoList& pivots, const TPivotInfo& p, TRZStatList& retracements,
                            TRZStatList& alternates);
// The time candidates of every pivot: a pivot of the other type than P gives
// the single swing into it (a retracement); one of P's type whose next
// pivot is in the list gives the two swings around it (an alternate).
void AddTimeZoneCandidates(TChartView& view, TPivotInfoList& pivots, const TPivotInfo& p, TRZStatList& retracements,
                           TRZStatList& alternates);
