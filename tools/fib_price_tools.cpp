/*
 * Draws Fibonacci price projections from two or three clicked anchors and commits them to the
 * chart or adds them to a report. Click1 builds a temporary set of anchors and ratio levels, the
 * Move methods recompute and show it as the mouse travels, and the last click hands it to Finish.
 * The tools share TFibPriceTool and differ in their anchors and in the span they project.
 * Temporary objects are drawn by XOR, so they must be erased before they move or are freed. Auto
 * mode takes the anchors from pivots and runs the same steps from one click.
 */
#include "tools/fib_price_tools.h"

#include "chart/chart_box_swings.h"
#include "chart/chart_view.h"
#include "chart/line_set.h"
#include "chart/price_line.h"
#include "core/bar.h"
#include "core/chart.h"
#include "core/prompt.h"
#include "core/ratio_list.h"
#include "tools/primary_pivots.h"

#include <cstdlib>

namespace {

// Below this many pixels from the anchor before it, only the anchors show.
constexpr int kShowDistance = 5;

// A missing anchor counts as near, so nothing is projected from it. Distances from -4 to 4 pixels
// are near; 5 is far enough to show the levels.
bool NearAnchor(const TPrice* anchor, const TChartPoint& point) {
    return !anchor || std::abs(anchor->PixelDistance(point)) < kShowDistance;
}

}  // namespace

// ---- what the three tools share ----

TFibPriceTool::TFibPriceTool(TChartView& view, ILineToolServices& services, IProjectionGrid* grid, int32_t color,
                             bool report_mode, bool auto_mode, TFibKind kind)
    : TPriceLineTool(view, services), Grid(grid), Auto(auto_mode), kind_(std::move(kind)) {
    Color = color;
    // Report mode needs a grid to report to; without one the set is drawn.
    ReportMode = report_mode && grid;
    CursorId = 8;
    SetCursor();
}

// Erases what is still on screen while the temporary set lives, since shown_ holds plain pointers
// to it or its members.
TFibPriceTool::~TFibPriceTool() { HideShown(); }

// Reads the ratio rows and refreshes the tool's flags from the same section. HideReached is the
// opposite of the list's ShowAllProjections. The flags are valid only after this call, which is
// why auto mode makes it before picking bar prices.
TRatioList TFibPriceTool::LoadList() {
    TRatioList list = TRatioList::CreateProjectionSet(kind_.list);
    ShowLabelsFlag = list.ShowLabels;
    HideReached = !list.ShowAllProjections;
    ReferenceLines = list.ShowReferenceLines;
    UseCloseFlag = list.UseCloses;
    UsePercentFlag = list.UsePercent;
    return list;
}

// Creates the temporary set with all its lines at the first anchor; the Recompute methods move
// them later. The order matters, because objects are found by index: first anchor, second anchor
// when there are three, last anchor, then the ratio levels, which therefore start at index 2 or 3.
// The set owns the lines, and the three level pointers merely refer to them.
void TFibPriceTool::BuildSet(const TChartPoint& point) {
    const TRatioList list = LoadList();
    TChartPoint a = point;
    if (UseCloseFlag) a = BarPoint(point, 'C');
    TempSet = NewSet();
    const uint8_t anchor_label = ShowLabelsFlag ? kind_.anchor_label : kLabelNone;
    auto add_anchor = [&] {
        return static_cast<TPrice*>(TempSet->Add(NewPriceLevel(View(), a, 0, Color, 1, anchor_label)));
    };
    FirstLevel = add_anchor();
    SecondLevel = kind_.anchors == 3 ? add_anchor() : nullptr;
    LastLevel = add_anchor();
    for (int i = 0; i < list.Count(); ++i) {
        const TRatio& row = list.Row(i);
        // A ratio of 0 would fall exactly on the last anchor's price, so such a row adds no level
        // even when ticked.
        if (!row.Enabled || row.Ratio == 0) continue;
        auto level = NewPriceLevel(View(), a, row.Ratio, row.Color, row.Width,
                                   ShowLabelsFlag ? kind_.ratio_label : kLabelNone);
        level->UsePercent = UsePercentFlag;
        level->UseClose = UseCloseFlag;
        TempSet->Add(std::move(level));
    }
}

// Drops levels the market has already passed, judged by the last bar: for an Up tool those below
// its low, for a Down tool those above its high. With a last low of 104, an Up level at 103 goes
// and one at 105 stays. Without bars the set is left as it is.
void TFibPriceTool::RemoveReachedLevels(TLineSet& set) {
    const TChart* chart = Chart();
    if (!chart || chart->TotalBarCount() <= 0) return;
    const TBar& last = chart->GetLastBar();
    if (Up())
        set.RemovePricesBelow(last.Low);
    else
        set.RemovePricesAbove(last.High);
}

// Any field other than 'H' or 'L' gives the close, so 'C' needs no case of its own.
TChartPoint TFibPriceTool::BarPoint(const TChartPoint& point, char field) const {
    switch (field) {
        case 'H': return HighAt(point);
        case 'L': return LowAt(point);
        default: return CloseAt(point);
    }
}

// Reads the bar price named by the anchor's Type, so Click1 must have set that type before this is
// called.
void TFibPriceTool::SetReportAnchor(int index, const TChartPoint& point) {
    TAnchor& anchor = Anchors[static_cast<size_t>(index)];
    anchor.Point = BarPoint(point, static_cast<char>(anchor.Type));
}

// Drawing by XOR a second time restores the pixels, so each shown object has to be erased once, at
// the place where it was drawn. Clearing the list keeps a second call from drawing the objects
// again.
void TFibPriceTool::HideShown() {
    for (TLine* object : shown_) object->XorErase();
    shown_.clear();
}

// Replaces what is on screen: the old objects are erased first, then the new list is remembered so
// that HideShown can undo exactly this drawing.
void TFibPriceTool::Show(std::vector<TLine*> objects) {
    HideShown();
    shown_ = std::move(objects);
    for (TLine* object : shown_) object->XorDraw();
}

void TFibPriceTool::RedrawShown() {
    // After a repaint the pane holds none of them; draw them once more.
    for (TLine* object : shown_) object->XorDraw();
}

// Lists the set's objects from an index to the end, without passing on ownership; empty when no
// set exists. TFibAppDnTool::Move3 passes 2 to include the last anchor with the ratio levels.
std::vector<TLine*> TFibPriceTool::RatioObjects(int from) const {
    std::vector<TLine*> objects;
    if (!TempSet) return objects;
    const auto& items = TempSet->Items();
    for (size_t i = static_cast<size_t>(from); i < items.size(); ++i) objects.push_back(items[i].get());
    return objects;
}

template <class Recompute>
void TFibPriceTool::FollowFromFirstLevel(const TChartPoint& point, Recompute recompute) {
    if (!TempSet) return;
    // Must run before `recompute` moves the levels: an XOR erase at the new prices would leave the
    // old lines on the pane and add new ones.
    HideShown();
    Shown = !NearAnchor(FirstLevel, point);
    if (Shown) {
        recompute(point);
        // The whole set is shown as a single object here; near the first anchor that anchor is
        // shown alone.
        Show({TempSet.get()});
    } else {
        Show({FirstLevel});
    }
}

// Places each ratio level at a distance from the last anchor, `from`. Plain mode adds sign * span
// * ratio: from 100 with span 20, sign 1 and ratio 0.5 gives 110. Percent mode first takes the
// span as a fraction of the first anchor's price `a` and applies it to the last anchor: with a =
// 120 that is 100 + 20/120 * 100 * 0.5, about 108.33. A label of zero keeps the one the level was
// built with.
void TFibPriceTool::PlaceRatioLevels(const TChartPoint& from, float sign, float span, float a, uint8_t label) {
    for (TLine* object : RatioObjects(FirstRatioIndex())) {
        auto* level = static_cast<TPrice*>(object);
        const float r = level->Value;
        level->SetPrice(UsePercentFlag ? from.Price + sign * (span / a) * from.Price * r : from.Price + sign * span * r);
        level->SetTime(from.Date);
        if (label) level->LabelType = label;
    }
}

// Fills `dates` with `count` consecutive pivot dates starting at pivot k - 1; the caller's array
// must have that much room. When the pivots do not suffice, the user is told and false comes back
// with `dates` untouched. With a last index of 10 and a count of 3, the start may be 7 at most,
// giving pivots 7, 8 and 9, so pivot 10 is not used.
bool TFibPriceTool::AutoDates(const TChartPoint& point, int count, double* dates) {
    const TPrimaryPivots pivots(View().Host().PaneSwings());
    const int k = pivots.AfterMarker(BarAt(point.Date).Date);
    // B must come before the last pivot, and A (pivot k - 1) must exist.
    if (k - 1 > pivots.LastIndex() - count || k - 1 < 1) {
        CurrentPrompt().ShowMessage(kPivotTooCloseToEnd, "");
        return false;
    }
    for (int i = 0; i < count; ++i) dates[i] = pivots.Pivot(k - 1 + i).Date;
    return true;
}

// Returns the tool to its state before the first click. Erasing comes first because shown_ points
// into the set that is freed next, and the level pointers are cleared because they would dangle.
void TFibPriceTool::Forget() {
    HideShown();
    TempSet.reset();
    FirstLevel = SecondLevel = LastLevel = nullptr;
    Shown = false;
    second_placed_ = false;
}

// Ends a projection, with `last_anchor` 1 for two-anchor tools and 2 for three. The set leaves the
// screen, loses its reached levels if asked, and goes to the report or the chart. Ownership moves
// out with it, so the closing Forget clears what the tool still refers to. The tool then waits for
// a new first click.
int TFibPriceTool::Finish(const TChartPoint& point, int last_anchor) {
    HideShown();
    if (!TempSet) return kWaitClick1;
    if (HideReached) RemoveReachedLevels(*TempSet);
    const TLine* anchors[3] = {LastLevel, FirstLevel, SecondLevel};
    auto drop_anchors = [&](TLineSet& set) {
        // SecondLevel is null in a two-anchor set.
        for (const TLine* anchor : anchors)
            if (anchor) set.Remove(const_cast<TLine*>(anchor));
    };
    if (ReportMode) {
        SetReportAnchor(last_anchor, point);
        // The report holds three anchors; a two-anchor projection repeats its second as the third.
        if (last_anchor == 1) Anchors[2] = Anchors[1];
        if (CurrentPrompt().AskButtons(kAddToReportQuestion, kAddToReportButtons) == kMrYes) {
            AddToReport(*Grid);
            // The anchors go after AddToReport but before the set is handed over, because TempSet
            // is empty once moved.
            if (!ReferenceLines) drop_anchors(*TempSet);
            Grid->AddToReportSet(std::move(TempSet));
        }
        // On No the set goes with Forget, once; nothing touches it after.
    } else if (auto* committed = dynamic_cast<TLineSet*>(Commit(std::move(TempSet)))) {
        if (!ReferenceLines) drop_anchors(*committed);
    }
    Forget();
    Refresh();
    return kWaitClick1;
}

// ---- retracement ----

TFibRetDnTool::TFibRetDnTool(TChartView& view, ILineToolServices& services, IProjectionGrid* grid, int32_t color,
                             bool report_mode, bool auto_mode)
    : TFibRetDnTool(view, services, grid, color, report_mode, auto_mode, false) {}

// The Down and Up constructors both end here and differ in `up`. Auto mode reads a ratio section
// of its own, so its ticks are kept apart from the manual tool's. The closing 2 is the number of
// anchors.
TFibRetDnTool::TFibRetDnTool(TChartView& view, ILineToolServices& services, IProjectionGrid* grid, int32_t color,
                             bool report_mode, bool auto_mode, bool up)
    : TFibPriceTool(view, services, grid, color, report_mode, auto_mode,
                    {up, auto_mode ? "AUTOFibPriceRetRatios" : "FibPriceRetRatios", kLabelRetAnchor, kLabelRet, 2}) {}

TFibRetUpTool::TFibRetUpTool(TChartView& view, ILineToolServices& services, IProjectionGrid* grid, int32_t color,
                             bool report_mode, bool auto_mode)
    : TFibRetDnTool(view, services, grid, color, report_mode, auto_mode, true) {}

std::unique_ptr<TLineSet> TFibRetDnTool::NewSet() const { return std::make_unique<TFibRetLineSet>(View()); }

// Takes the swing's start: a high for Up, a low for Down; the second anchor uses the opposite
// field. A click beyond the last bar changes nothing. In auto mode the click merely marks where to
// look, and pivots replace it as the anchors.
int TFibRetDnTool::Click1(const TChartPoint& point) {
    TChartPoint a = Up() ? HighAt(point) : LowAt(point);
    if (AfterLastBar(a)) return State;
    const char a_field = Up() ? 'H' : 'L', b_field = Up() ? 'L' : 'H';
    double dates[2] = {0, 0};
    if (Auto) {
        TChartBoxSwings* swings = View().Host().PaneSwings();
        if (Up() && !(swings && swings->HasPrimarySwings())) {
            CurrentPrompt().ShowMessage(kPrimarySwingsRequired, "");
            return kFinished;
        }
        if (!AutoDates(point, 2, dates)) return State;
        // Loaded ahead of BuildSet because UseCloseFlag decides which price the pivot bar gives.
        LoadList();
        a.Date = dates[0];
        a = BarPoint(a, UseCloseFlag ? 'C' : a_field);
    }
    if (ReportMode) {
        PivotAnchors = false;
        Anchors[0] = {static_cast<uint8_t>(a_field), a};
        Anchors[1].Type = Anchors[2].Type = static_cast<uint8_t>(b_field);
    }
    BuildSet(a);
    Shown = false;
    Show({FirstLevel});
    if (!Auto) return kWaitClick2;
    // Auto mode plays the second move and click itself. Move2 has to come first, since Click2
    // finishes the set with the levels wherever Move2 put them.
    TChartPoint b = a;
    b.Date = dates[1];
    b = BarPoint(b, UseCloseFlag ? 'C' : b_field);
    Move2(b);
    return Click2(b);
}

void TFibRetDnTool::Move2(const TChartPoint& point) {
    FollowFromFirstLevel(point, [this](const TChartPoint& p) { Recompute(p); });
}

// Moves the last anchor to the bar under the point and projects the levels from there. The span is
// positive when the second anchor lies on the expected side of the first, below it for Up and
// above it for Down.
void TFibRetDnTool::Recompute(const TChartPoint& point) {
    if (!TempSet || !FirstLevel || !LastLevel) return;
    const TChartPoint b = BarPoint(point, UseCloseFlag ? 'C' : Up() ? 'L' : 'H');
    LastLevel->SetPrice(b.Price);
    LastLevel->SetTime(b.Date);
    const float a = FirstLevel->GetPrice1();
    PlaceRatioLevels(b, static_cast<float>(SideSign()), Up() ? a - b.Price : b.Price - a, a);
}

int TFibRetDnTool::Click2(const TChartPoint& point) {
    if (AfterLastBar(point)) return State;
    return Finish(point, 1);
}

// ---- alternate projection ----

TFibAppDnTool::TFibAppDnTool(TChartView& view, ILineToolServices& services, IProjectionGrid* grid, int32_t color,
                             bool report_mode, bool auto_mode)
    : TFibAppDnTool(view, services, grid, color, report_mode, auto_mode, false) {}

// Three anchors, so BuildSet also creates SecondLevel, which the methods below use.
TFibAppDnTool::TFibAppDnTool(TChartView& view, ILineToolServices& services, IProjectionGrid* grid, int32_t color,
                             bool report_mode, bool auto_mode, bool up)
    : TFibPriceTool(view, services, grid, color, report_mode, auto_mode,
                    {up, auto_mode ? "AUTOFibPriceAppRatios" : "FibPriceAppRatios", kLabelAppAnchor, kLabelApp, 3}) {}

TFibAppUpTool::TFibAppUpTool(TChartView& view, ILineToolServices& services, IProjectionGrid* grid, int32_t color,
                             bool report_mode, bool auto_mode)
    : TFibAppDnTool(view, services, grid, color, report_mode, auto_mode, true) {}

std::unique_ptr<TLineSet> TFibAppDnTool::NewSet() const { return std::make_unique<TFibAppLineSet>(View()); }

// The anchors alternate: low, high, low for Up and high, low, high for Down. `outer` is the field
// of the first and third, `inner` that of the second.
int TFibAppDnTool::Click1(const TChartPoint& point) {
    const char outer = Up() ? 'L' : 'H', inner = Up() ? 'H' : 'L';
    TChartPoint a = BarPoint(point, outer);
    if (AfterLastBar(a)) return State;
    double dates[3] = {0, 0, 0};
    if (Auto) {
        if (!AutoDates(point, 3, dates)) return State;
        LoadList();
        a.Date = dates[0];
        a = BarPoint(a, UseCloseFlag ? 'C' : outer);
    }
    if (ReportMode) {
        PivotAnchors = false;
        Anchors[0] = {static_cast<uint8_t>(outer), a};
        Anchors[1].Type = static_cast<uint8_t>(inner);
        Anchors[2].Type = static_cast<uint8_t>(outer);
    }
    BuildSet(a);
    Shown = false;
    Show({FirstLevel});
    if (!Auto) return kWaitClick2;
    // Auto mode runs the remaining steps in mouse order. Click2 keeps the Shown flag that Move2
    // sets, and Move3 needs SecondLevel in place, so none of these calls can change places.
    TChartPoint b = a, c = a;
    b.Date = dates[1];
    b = BarPoint(b, UseCloseFlag ? 'C' : inner);
    c.Date = dates[2];
    c = BarPoint(c, UseCloseFlag ? 'C' : outer);
    Move2(b);
    Click2(b);
    Move3(c);
    return Click3(c);
}

// Shows anchors alone, since the levels need the third point. Nearness is measured from the bar's
// price rather than the mouse, and SecondLevel moves only when that price is far enough from the
// first anchor.
void TFibAppDnTool::Move2(const TChartPoint& point) {
    if (!TempSet) return;
    HideShown();
    const TChartPoint b = BarPoint(point, UseCloseFlag ? 'C' : Up() ? 'H' : 'L');
    Shown = !NearAnchor(FirstLevel, b);
    if (Shown) {
        SecondLevel->SetPrice(b.Price);
        SecondLevel->SetTime(b.Date);
        Show({FirstLevel, SecondLevel});
    } else {
        Show({FirstLevel});
    }
}

int TFibAppDnTool::Click2(const TChartPoint& point) {
    if (AfterLastBar(point) || !TempSet) return State;
    if (ReportMode) SetReportAnchor(1, point);
    // Remembers whether the second anchor was on show, so that Move3 keeps it there. Shown is then
    // free to say the same of the ratio levels.
    second_placed_ = Shown;
    Shown = false;
    return kWaitClick3;
}

// Keeps the placed anchors on screen and adds the last anchor with the ratio levels once the mouse
// is away from the second anchor. Erasing comes before Recompute, which moves lines that may still
// be drawn.
void TFibAppDnTool::Move3(const TChartPoint& point) {
    if (!TempSet) return;
    HideShown();
    std::vector<TLine*> objects = {FirstLevel};
    if (second_placed_) objects.push_back(SecondLevel);
    Shown = !NearAnchor(SecondLevel, point);
    if (Shown) {
        Recompute(point);
        for (TLine* object : RatioObjects(2)) objects.push_back(object);
    }
    Show(std::move(objects));
}

// Carries the first swing over to the third anchor. For an upward swing from 100 to 120 and a
// third anchor at 110, ratio 1 projected upward gives 130; in percent mode the 20 percent rise
// gives 132.
void TFibAppDnTool::Recompute(const TChartPoint& point) {
    if (!TempSet || !FirstLevel || !SecondLevel || !LastLevel) return;
    const TChartPoint c = BarPoint(point, UseCloseFlag ? 'C' : Up() ? 'L' : 'H');
    LastLevel->SetPrice(c.Price);
    LastLevel->SetTime(c.Date);
    const float a = FirstLevel->GetPrice1(), b = SecondLevel->GetPrice1();
    PlaceRatioLevels(c, static_cast<float>(SideSign()), Up() ? b - a : a - b, a);
}

int TFibAppDnTool::Click3(const TChartPoint& point) {
    if (AfterLastBar(point)) return State;
    return Finish(point, 2);
}

// ---- expansion ----

TFibExpDnTool::TFibExpDnTool(TChartView& view, ILineToolServices& services, IProjectionGrid* grid, int32_t color,
                             bool report_mode)
    : TFibExpDnTool(view, services, grid, color, report_mode, false) {}

// Passes false for auto mode, so this tool takes its anchors from clicks alone.
TFibExpDnTool::TFibExpDnTool(TChartView& view, ILineToolServices& services, IProjectionGrid* grid, int32_t color,
                             bool report_mode, bool up)
    : TFibPriceTool(view, services, grid, color, report_mode, false,
                    {up, "FibPriceExpRatios", kLabelExpAnchor, kLabelExp, 2}) {}

TFibExpUpTool::TFibExpUpTool(TChartView& view, ILineToolServices& services, IProjectionGrid* grid, int32_t color,
                             bool report_mode)
    : TFibExpDnTool(view, services, grid, color, report_mode, true) {}

std::unique_ptr<TLineSet> TFibExpDnTool::NewSet() const { return std::make_unique<TFibExpLineSet>(View()); }

// Starts at a low for Up and at a high for Down. The opposite field set as the second anchor's
// type is what Recompute reads in report mode.
int TFibExpDnTool::Click1(const TChartPoint& point) {
    const char first = Up() ? 'L' : 'H', second = Up() ? 'H' : 'L';
    const TChartPoint a = BarPoint(point, first);
    if (AfterLastBar(a)) return State;
    // The first anchor's type names the labels' high/low combination in every mode.
    Anchors[0].Type = static_cast<uint8_t>(first);
    if (ReportMode) {
        PivotAnchors = false;
        Anchors[0].Point = a;
        Anchors[1].Type = Anchors[2].Type = static_cast<uint8_t>(second);
    }
    BuildSet(a);
    Shown = false;
    Show({FirstLevel});
    return kWaitClick2;
}

void TFibExpDnTool::Move2(const TChartPoint& point) {
    FollowFromFirstLevel(point, [this](const TChartPoint& p) { Recompute(p); });
}

// Finds the second anchor in one of three ways: the close when closes are used, the fixed opposite
// field in report mode, or else whichever of the bar's high and low is nearer the mouse. In the
// last case the label names both ends: a first low with a nearer high gives kLabelLHexp.
void TFibExpDnTool::Recompute(const TChartPoint& point) {
    if (!TempSet || !FirstLevel || !LastLevel) return;
    TChartPoint b;
    uint8_t code = kLabelExp;
    if (UseCloseFlag) {
        b = CloseAt(point);
    } else if (ReportMode) {
        b = BarPoint(point, static_cast<char>(Anchors[1].Type));
        code = kLabelNone;
    } else {
        char which = 'L';
        b = NearestHighLow(point, which);
        const bool first_low = Anchors[0].Type == 'L';
        code = first_low ? (which == 'L' ? kLabelLLexp : kLabelLHexp) : (which == 'L' ? kLabelHLexp : kLabelHHexp);
    }
    LastLevel->SetPrice(b.Price);
    LastLevel->SetTime(b.Date);
    // d is positive for Down and negative for Up, so one sign serves both.
    const float a = FirstLevel->GetPrice1();
    // The minus sign cancels the span's own: from 100 to 110 the span is -10, so ratio 1.618 gives
    // 126.18, and from 110 to 100 it gives 83.82. With labels off or in report mode kLabelNone is
    // passed.
    PlaceRatioLevels(b, -1.0f, a - b.Price, a, ShowLabelsFlag && !ReportMode ? code : kLabelNone);
}

// Finish gets 1 because the second click is the last; in report mode that records the point as
// anchor 1 and copies it to anchor 2.
int TFibExpDnTool::Click2(const TChartPoint& point) {
    if (AfterLastBar(point)) return State;
    return Finish(point, 1);
}
