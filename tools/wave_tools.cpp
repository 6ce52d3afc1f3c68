// wave_tools.cpp — the end-of-wave price tools on a chart pane.
#include "tools/wave_tools.h"

#include "chart/chart_box_swings.h"
#include "chart/chart_view.h"
#include "chart/line_set.h"
#include "chart/price_line.h"
#include "core/chart.h"
#include "core/prompt.h"
#include "core/ratio_list.h"
#include "tools/add_to_report.h"
#include "tools/fib_price_settings.h"
#include "tools/line_tool_factory.h"

namespace {

// Held inside a function so that it is built on first use, whatever the order in which other code
// installs a source or asks for options.
std::function<TWaveToolOptions()>& OptionsSource() {
    static std::function<TWaveToolOptions()> source;
    return source;
}

}  // namespace

TFibWave2Tool::TFibWave2Tool(TChartView& view, ILineToolServices& services, const TWaveToolOptions& options)
    : TFibWave2Tool(view, services, options, 2) {}

// The wave must be 2 to 7: WaveToolOf gives nullptr for any other number, and the body reads the
// cursor through wave_. The pointer refers to the static tool table, so it needs no freeing.
TFibWave2Tool::TFibWave2Tool(TChartView& view, ILineToolServices& services, const TWaveToolOptions& options,
                             int wave)
    : TPriceLineTool(view, services), wave_(WaveToolOf(wave)) {
    RetColor = options.RetColor;
    AppColor = options.AppColor;
    UseCloses = options.UseCloses;
    LabelsOn = options.LabelsOn;
    HideReached = options.HideReached;
    ReportMode = options.ReportMode;
    Grid = options.Grid;
    CursorId = static_cast<int16_t>(wave_->Cursor);
    SetCursor();
}

TFibWave2Tool::~TFibWave2Tool() = default;

// An invalid pivot number gives a default point. Any type other than 'H' is read as a low, unless
// closes are used.
TChartPoint TFibWave2Tool::PivotPoint(int k) const {
    TChartPoint p;
    if (!pivots_.Valid(k)) return p;
    const TPivotRef& pivot = pivots_.Pivot(k);
    p.Date = pivot.Date;
    const TBar& bar = BarAt(p.Date);
    p.Price = UseCloses ? bar.Close : pivot.Type == 'H' ? bar.High : bar.Low;
    return p;
}

int TFibWave2Tool::Click1(const TChartPoint& point) {
    TChartBoxSwings* swings = View().Host().PaneSwings();
    if (!swings || !swings->HasPrimarySwings()) {
        CurrentPrompt().ShowMessage("A swing file must be loaded to use\n\rEnd Of Wave price projections.", "");
        return State;
    }
    // Taken anew on each first click and kept as a member, because PivotPoint reads it while the
    // levels are built and the report gets it on the second click.
    pivots_ = TPrimaryPivots(swings);
    // The click is first snapped to a bar's date, then to the nearest pivot; a result below 1
    // leaves the tool waiting without a message.
    const int a = pivots_.Nearest(BarAt(point.Date).Date);
    if (a < 1) return State;
    PivotIsLow = pivots_.Pivot(a).Type == 'L';
    // The lists look back from pivot a, so a low number would run off the start. The W5 lists
    // reach back four pivots, which makes 5 the lowest a: 5 - 4 = 1.
    if (a < MinPivotIndex()) {
        CurrentPrompt().ShowMessage("Chosen pivot is too close \n\rto the beginning of Swing File.", "");
        return State;
    }
    BuildSet(point, a);
    TempSet->XorDraw();
    return kWaitClick2;
}

// Turns the ratio lists into price levels. Example for W3 with a = 3 and pivot prices 100, 110,
// 105: its App list has base 105 and span 110 - 100 = 10, so ratio 1.618 gives 121.18, which a
// price step of 0.25 rounds to 121.25.
void TFibWave2Tool::BuildSet(const TChartPoint&, int a) {
    TempSet = std::make_unique<TPriceLineSet>(View());
    if (ReportMode) PivotAnchors = true;
    const TChart* chart = Chart();
    // Without a chart the step is 0, which leaves the prices unrounded.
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
        // Base and Span are overwritten by each level, so after the loop they hold those of the
        // last one.
        Base = level.Base;
        Span = level.Span;
        TChartPoint at;
        at.Date = level.Date;
        at.Price = level.Price;
        const bool app = level.Kind == TWaveLevelKind::kApp;
        auto price = NewPriceLevel(View(), at, level.Ratio, app ? AppColor : RetColor, 1,
                                   LabelsOn ? (app ? kLabelApp : kLabelRet) : kLabelNone);
        price->UseClose = UseCloses;
        price->EndOfWave = Wave().Wave;
        // Pivot numbers are counted from 1. An App list spanning a-1 and a-2 with a = 3 reports 1,
        // 2, 3.
        if (ReportMode) {
            price->Pivot1 = level.Pivots[0];
            price->Pivot2 = level.Pivots[1];
            price->Pivot3 = level.Pivots[2];
        }
        TempSet->Add(std::move(price));
    }
}

// A level inside the last bar's range stays. After a low pivot, with a last bar from 108 to 112, a
// level at 107 goes and one at 110 stays. Without bars the set is left as it is.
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
    TempSet->XorDraw();  // the shown levels off the pane before they go
    // Filtering comes after the erase because XOR drawing removes a line by drawing it again; a
    // level dropped earlier would stay on the pane.
    if (HideReached) RemoveReachedLevels(*TempSet);
    if (ReportMode) {
        // The report takes the levels without an undo copy; No drops them.
        if (Grid && CurrentPrompt().AskButtons(kAddToReportQuestion, kAddToReportButtons) == kMrYes) {
            AddToReport(*Grid, &pivots_);
            Grid->AddToReportSet(std::move(TempSet));
        }
        // Drops the levels that were declined; after a Yes the pointer has already been moved from
        // and this does nothing.
        TempSet.reset();
    } else {
        Commit(std::move(TempSet));
    }
    Refresh();
    return kFinished;
}

std::unique_ptr<TLineTool> CreateWaveTool(int wave, TChartView& view, ILineToolServices& services,
                                          const TWaveToolOptions& options) {
    // The cases must agree with the Wave numbers in the tool table, since each class passes its
    // own number to WaveToolOf.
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

void SetWaveToolOptionsSource(std::function<TWaveToolOptions()> source) { OptionsSource() = std::move(source); }

// The source is asked on every call, so a tool gets the choices in force when it is made.
TWaveToolOptions CurrentWaveToolOptions() {
    return OptionsSource() ? OptionsSource()() : WaveToolOptionsFromDesk();
}

// UseCloses, ReportMode and Grid keep their defaults. HideReached is the stored setting inverted.
TWaveToolOptions WaveToolOptionsFromDesk() {
    const TFibPriceSettings settings = TFibPriceSettings::Load();
    TWaveToolOptions options;
    options.AppColor = settings.AppColor;
    options.RetColor = settings.RetColor;
    options.HideReached = !settings.ShowAllProjections;
    options.LabelsOn = settings.LabelsOn;
    return options;
}

void RegisterWaveTools() {
    for (int wave = 2; wave <= 7; ++wave) {
        // Relies on the six kinds standing consecutively in wave order from kFibWave2: wave 5 maps
        // to kFibWave2 + 3.
        const auto kind = static_cast<TLineToolKind>(static_cast<int>(TLineToolKind::kFibWave2) + wave - 2);
        RegisterLineToolMaker(kind, [wave](TChartView& view, ILineToolServices& services) {
            // Options are read when the maker runs, not at registration, so later changes reach
            // the next tool.
            return CreateWaveTool(wave, view, services, CurrentWaveToolOptions());
        });
    }
}
