// swing_fixtures.h — small hand-made charts for the swings tests, an
// injectable ATR series, and a test manager over fixed swing sets.
#pragma once
#include "core/chart.h"
#include "core/tests/chart_fixtures.h"
#include "core/swings_rec.h"
#include "swings/swings.h"
#include "swings/swings_manager.h"
#include "swings/swings_tool.h"

#include <memory>
#include <string>
#include <vector>

namespace swing_fixtures {

struct HLC {
    float h, l, c;
};

// One bar a day from 2 Jan 2023 (every calendar day, so dates and bar
// numbers move together); the open is the close.
inline std::vector<TBar> BarsOf(const std::vector<HLC>& prices, double first = fixtures::Day(2023, 1, 2),
                                double step = 1) {
    std::vector<TBar> bars;
    double d = first;
    for (const HLC& p : prices) {
        bars.push_back(fixtures::Bar(d, p.c, p.h, p.l, p.c));
        d += step;
    }
    return bars;
}

inline std::unique_ptr<TChart> ChartOf(const std::vector<HLC>& prices, char interval = 'D', double step = 1) {
    return TChart::CreateFromBars(interval, 2, BarsOf(prices, fixtures::Day(2023, 1, 2), step));
}

// An ATR series maker that hands out the given values (bar 1 first) with
// the first valid index length + 1; nullptr when `fail`.
inline TATRSeriesMaker Series(std::vector<float> values, bool fail = false) {
    return [values, fail](const TChart&, int count, int length) -> std::unique_ptr<TPriceArray> {
        if (fail) return nullptr;
        auto s = std::make_unique<TPriceArray>(count);
        for (int i = 1; i <= count; ++i)
            s->SetValue(i, i <= static_cast<int>(values.size()) ? values[static_cast<size_t>(i - 1)] : values.back());
        s->SetFirstValid(length + 1);
        return s;
    };
}

// "(bar,type)" for each pivot, e.g. "2L 3H".
inline std::string Describe(const TPivotList& list) {
    std::string out;
    for (int i = 1; i <= list.Count(); ++i) {
        if (!out.empty()) out += ' ';
        out += std::to_string(list.GetPivot(i).GetBarNumber()) + list.GetPivot(i).Type();
    }
    return out;
}

// A manager over fixed pivot lists in degrees 1 to 3 (by default 1 the
// primary, 2 the reference when it has pivots).
// Pivots beyond the ends answer type 'N'.
class TListManager : public TSwingsManager {
public:
    TListManager(std::unique_ptr<TSwingsPane> pane = nullptr, TQvState* state = nullptr)
        : TSwingsManager(std::move(pane), state) {}

    std::vector<TPivotList> lists{TPivotList(), TPivotList(), TPivotList(), TPivotList()};
    bool closes = false;

    void InitDegrees() override {
        Degrees.assign(4, TDegreeInfo{});
        Degrees[1] = {true, false, "Primary"};
        Degrees[2] = {true, false, "Reference"};
        Degrees[3] = {true, false, "Third"};
    }
    int32_t GetPrimarySwingsNo() override { return 7; }
    int32_t GetReferenceSwingsNo() override { return 0; }
    void GetDefaultDegrees(int& primary, int& reference) override {
        primary = 1;
        reference = lists[2].Empty() ? -1 : 2;
    }
    bool GetPrimaryUseCloses() override { return closes; }
    void SelectPrimary(int v) override { PrimaryDegree = v; }
    void SelectReference(int v) override { ReferenceDegree = v; }
    void ClearPrimary() override { PrimaryDegree = -1; }
    void ClearReference() override { ReferenceDegree = -1; }
    bool HasPrimary() override { return PrimaryDegree > 0 && !lists[static_cast<size_t>(PrimaryDegree)].Empty(); }
    bool HasReference() override {
        return ReferenceDegree > 0 && !lists[static_cast<size_t>(ReferenceDegree)].Empty();
    }
    int FirstDegree() override { return 1; }
    int LastDegree() override { return 3; }
    int LastPivotIndex(int d) override {
        if (!IsValidDegree(d) || lists[static_cast<size_t>(d)].Empty()) return -1;
        return lists[static_cast<size_t>(d)].Count();
    }
    void GetPivot(int d, int index, TPivotPoint& p) override {
        if (!IsValidDegree(d) || index < 1 || index > lists[static_cast<size_t>(d)].Count()) {
            p.Type = 'N';
            return;
        }
        const TPivot& v = lists[static_cast<size_t>(d)].GetPivot(index);
        FillPivotPoint(Chart()->FindBarIndex(v.GetDate()), v.IsHigh(), p, v.UsesClose());
    }
    int GetPivotBar(int d, int index) override {
        TPivotPoint p;
        GetPivot(d, index, p);
        return p.BarNumber();
    }
};

// Pivots at the given bars of a chart, alternating from `first_high`.
inline TPivotList PivotsAt(const TChart& chart, const std::vector<int>& bars, bool first_high) {
    TPivotList list;
    bool high = first_high;
    for (int b : bars) {
        list.Add(high ? TPivot::CreateHigh(chart.GetBar(b), false) : TPivot::CreateLow(chart.GetBar(b), false));
        high = !high;
    }
    return list;
}

// A manual swing file of the chart with pivots at the bars, alternating from
// `first_high`, stored with update parameters (so that saving it again asks
// for none) under `name`; its number, -1 when it could not be stored.
inline int32_t StoreSwingFile(TChart& chart, const std::string& name, const std::vector<int>& bars,
                              bool first_high = false) {
    TSwingParams p;
    p.MinBars = 2;
    p.SwingPct = 5;
    p.UpdateMinBars = 2;
    p.UpdatePct = 5;
    TSwings set(chart, TSwingsRec::Create(chart.ChartNumber(), chart.GetIntervalCode(), p),
                PivotsAt(chart, bars, first_high));
    return set.SaveAs(chart.ChartNumber(), name);
}

// A pane whose x pixel is ten times the x value and whose y pixel is
// 1000 - 5 x price; it refuses the x values listed in `refused`.
class TFakeSwingsPane : public TSwingsPane {
public:
    int first = 1, last = 1;
    double first_date = 0;  // dates before it have no x value
    bool calendar = false;
    const TChart* chart = nullptr;
    std::vector<float> refused;

    int32_t SwingUpColor() const override { return 0x00AA00; }
    int32_t SwingDownColor() const override { return 0x0000BB; }
    int32_t ReferenceSwingColor() const override { return 0xCC0000; }
    int FirstVisibleBar() const override { return first; }
    int LastVisibleBar() const override { return last; }
    float PointXValue(double date) const override {
        if (date < first_date) return -1;
        return calendar || !chart ? static_cast<float>(date) : static_cast<float>(chart->FindBarIndex(date));
    }
    bool PointToPixel(double x, double price, int& px, int& py) const override {
        for (float r : refused)
            if (r == static_cast<float>(x)) return false;
        px = static_cast<int>(x * 10);
        py = static_cast<int>(1000 - 5 * price);
        return true;
    }
};

}  // namespace swing_fixtures
