// wave_tools.cpp — the end-of-wave price tools on a chart pane.
#include "tools/wave_tools.h"

#include "chart/chart_box_swings.h"
#include "chart/chart_view.h"
#include "chart/line_set.h"
#include "chart/price_line.h"
#include "core/chart.h"
#include "core/pivot.h"
#include "core/prompt.h"
#include "core/ratio_list.h"

namespace {

constexpr uint8_t kAppLabel = 17;
constexpr uint8_t kRetLabel = 21;

// The primary pivots in date order; pivot k is element k - 1. The swings
// hand out one pivot at a time in a slot they reuse, so each is copied.
std::vector<TPivot> PrimaryPivots(TChartBoxSwings& swings) {
    std::vector<TPivot> pivots;
    for (const TPivot* p = swings.GetFirstPrimaryPivot(); p; p = swings.GetPrimaryPivotAfter(p->GetDate())) {
        if (!pivots.empty() && !(p->GetDate() > pivots.back().GetDate())) break;
        pivots.push_back(*p);
    }
    return pivots;
}

// The number of the pivot nearest the date, the earlier one on a tie; 0 without pivots.
int NearestPivot(const std::vector<TPivot>& pivots, double date) {
    int found = 0;
    double best = 0;
    for (size_t i = 0; i < pivots.size(); ++i) {
        const double diff = std::abs(pivots[i].GetDate() - date);
        if (found == 0 || diff < best) {
            best = diff;
            found = static_cast<int>(i) + 1;
        }
    }
    return found;
}

}  // namespace

TFibWave2Tool::TFibWave2Tool(TChartView& view, ILineToolServices& services, const TWaveToolOptions& options)
    : TFibWave2Tool(view, services, options, 2) {}

TFibWave2Tool::TFibWave2Tool(TChartView& view, ILineToolServices& services, const TWaveToolOptions& options,
                             int wave)
    : TLineTool(view, services), wave_(WaveToolOf(wave)) {
    RetColor = options.RetColor;
    AppColor = options.AppColor;
    UseCloses = options.UseCloses;
    LabelsOn = options.LabelsOn;
    HideReached = options.HideReached;
    ReportMode = options.ReportMode;
    CursorId = static_cast<int16_t>(wave_->Cursor);
    SetCursor();
}

TFibWave2Tool::~TFibWave2Tool() = default;

TChartPoint TFibWave2Tool::PivotPoint(int k) const {
    TChartPoint p;
    if (k < 1 || k > static_cast<int>(pivots_.size())) return p;
    const TPivot& pivot = pivots_[static_cast<size_t>(k - 1)];
    p.Date = pivot.GetDate();
    const TBar& bar = BarAt(p.Date);
    p.Price = UseCloses ? bar.Close : pivot.IsHigh() ? bar.High : bar.Low;
    return p;
}

int TFibWave2Tool::Click1(const TChartPoint& point) {
    TChartBoxSwings* swings = View().Host().PaneSwings();
    if (!swings || !swings->HasPrimarySwings()) {
        CurrentPrompt().ShowMessage("A swing file must be loaded to use\n\rEnd Of Wave price projections.", "");
        return State;
    }
    pivots_ = PrimaryPivots(*swings);
    const int a = NearestPivot(pivots_, BarAt(point.Date).Date);
    if (a < 1) return State;
    PivotIsLow = pivots_[static_cast<size_t>(a - 1)].IsLow();
    if (a < MinPivotIndex()) {
        CurrentPrompt().ShowMessage("Chosen pivot is too close \n\rto the beginning of Swing File.", "");
        return State;
    }
    BuildSet(point, a);
    TempSet->XorDraw();
    return kWaitClick2;
}

void TFibWave2Tool::BuildSet(const TChartPoint&, int a) {
    TempSet = std::make_unique<TPriceLineSet>(View());
    if (ReportMode) PivotAnchors = true;
    const TChart* chart = Chart();
    const double step = chart ? chart->GetPriceStep() : 0;
    auto pivot = [this](int k) {
        const TChartPoint p = PivotPoint(k);
        return TWavePivot{p.Date, p.Price};
    };
    auto load = [](const TWaveList& list) {
        const std::string section = list.Section;
        return list.Defaults236 ? TRatioList::CreateProjectionSet236(section)
                                : TRatioList::CreateProjectionSet(section);
    };
    for (const TWaveLevel& level : ComputeWaveLevels(Wave(), a, step, pivot, load)) {
        Base = level.Base;
        Span = level.Span;
        TChartPoint at;
        at.Date = level.Date;
        at.Price = level.Price;
        auto price = std::make_unique<TPrice>(View(), at);
        price->Value = level.Ratio;
        price->UseClose = UseCloses;
        price->EndOfWave = Wave().Wave;
        const bool app = level.Kind == TWaveLevelKind::kApp;
        price->Color = app ? AppColor : RetColor;
        price->LabelType = LabelsOn ? (app ? kAppLabel : kRetLabel) : 0;
        if (ReportMode) {
            price->Pivot1 = level.Pivots[0];
            price->Pivot2 = level.Pivots[1];
            price->Pivot3 = level.Pivots[2];
        }
        TempSet->Add(std::move(price));
    }
}

void TFibWave2Tool::RemoveReachedLevels(TLineSet& set) {
    const TChart* chart = Chart();
    if (!chart || chart->TotalBarCount() <= 0) return;
    const TBar& last = chart->GetBar(chart->LastBarIndex());
    if (PivotIsLow)
        set.RemovePricesBelow(last.Low);
    else
        set.RemovePricesAbove(last.High);
}

int TFibWave2Tool::Click2(const TChartPoint&) {
    if (!TempSet) return State;
    TempSet->XorDraw();  // the shown levels off the pane before they are committed
    if (HideReached) RemoveReachedLevels(*TempSet);
    Commit(std::move(TempSet));
    Refresh();
    return kFinished;
}

std::unique_ptr<TLineTool> CreateWaveTool(int wave, TChartView& view, ILineToolServices& services,
                                          const TWaveToolOptions& options) {
    switch (wave) {
        case 2: return std::make_unique<TFibWave2Tool>(view, services, options);
        case 3: return std::make_unique<TFibWave3Tool>(view, services, options);
        case 4: return std::make_unique<TFibWave4Tool>(view, services, options);
        case 5: return std::make_unique<TFibWave5Tool>(view, services, options);
        case 6: return std::make_unique<TFibWaveCTool>(view, services, options);
        case 7: return std::make_unique<TFibWaveGartleyTool>(view, services, options);
        default: return nullptr;
    }
}
