/*
 * Turns mouse clicks into sets of vertical time lines whose dates are ratios of a swing's length.
 * The two- and three-anchor tools build a complete set at the first click, move its lines while
 * the mouse moves and hand the set over at the last click. The automatic tool needs one click and
 * takes its anchors from recent primary pivots. The custom report variants reuse the same clicks
 * and moves but give their lines to a projection builder. The anchors lead each set, because
 * recalculation treats everything after them as ratio lines.
 */
#include "tools/fib_time_tools.h"

#include "chart/chart_box_swings.h"
#include "chart/chart_view.h"
#include "chart/line_set.h"
#include "chart/time_line.h"
#include "core/bar.h"
#include "core/chart.h"
#include "core/pivot.h"
#include "core/prompt.h"
#include "core/qv_desk_ini.h"
#include "tools/custom_time_projection_builder.h"
#include "tools/fib_time_projection.h"
#include "tools/line_tool_factory.h"
#include "tools/line_tool_services.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace {

// Objects from this index on are the projected lines of a two-anchor set.
constexpr int kFirstRatio2 = 2;
// ... and of a three-anchor set.
constexpr int kFirstRatio3 = 3;

// The rows the Fibonacci time sets draw: enabled, with a ratio.
bool Draws(const TRatio& row) { return row.Enabled && row.Ratio != 0; }

// Every line of the set without its label.
void ClearLabels(TLineSet& set) {
    // Type 0 also wipes the 11 that tells the two-anchor recalculation which lines are internal,
    // so this may run only after the last Recompute.
    for (const auto& line : set.Items()) line->LabelType = 0;
}

}  // namespace

// ---- two anchors ----

TFibTime2Tool::TFibTime2Tool(TChartView& view, ILineToolServices& services)
    : TFibTime2Tool(view, services, TRatioList::CreateInternalSet("Time2Ratios")) {}

// The list is passed in so that a derived tool can run the same clicks and moves on its own
// ratios.
TFibTime2Tool::TFibTime2Tool(TChartView& view, ILineToolServices& services, TRatioList ratios)
    : TTimeLineTool(view, services), Ratios(std::move(ratios)) {
    CursorId = 10;
    SetCursor();
}

// The line starts at the click; Recompute dates it later from Value and finds its origin through
// label type 11. With anchors at bars 100 and 120, ratio 0.5 gives bar 110 for an internal line
// but bar 130 for an ordinary one.
std::unique_ptr<TTime> TFibTime2Tool::MakeInternalLine(const TChartPoint& point, const TRatio& row) const {
    auto line = MakeLine(point, row.Color);
    line->Value = row.Ratio;
    line->Width = row.Width;
    line->LabelType = 11;
    return line;
}

std::unique_ptr<TTimeLineSet> TFibTime2Tool::NewSetWithAnchors(const TChartPoint& point, int32_t color) {
    auto set = std::make_unique<TTimeLineSet>(View());
    auto first = MakeLine(point, color);
    first->LabelType = 9;
    // The raw pointer is taken before the move, since the set owns the line from then on.
    // FirstLine and SecondAnchor are valid only as long as that set lives.
    FirstLine = first.get();
    set->Add(std::move(first));
    auto second = MakeLine(point, color);
    second->LabelType = 5;
    SecondAnchor = second.get();
    set->Add(std::move(second));
    return set;
}

void TFibTime2Tool::BuildSet(const TChartPoint& point) {
    auto set = NewSetWithAnchors(point, Ratios.LineColor);
    for (int i = 0; i < Ratios.Count(); ++i) {
        const TRatio& row = Ratios.Row(i);
        if (!Draws(row)) continue;
        // Rows 12 and up are internal only while the list's switch is on; with it off they are
        // drawn as ordinary ratio lines.
        if (i > 11 && Ratios.UseInternal) {
            set->Add(MakeInternalLine(point, row));
        } else {
            auto line = MakeRatioLine(point, row.Width, row.Color, row.Ratio);
            line->LabelType = 32;
            set->Add(std::move(line));
        }
    }
    LongLines = Ratios.UseLongLines;
    // A set left from an earlier start is destroyed here; the anchor pointers already refer to the
    // new one.
    TempSet = std::move(set);
}

void TFibTime2Tool::Recompute(const TChartPoint& point) {
    if (TempSet && FirstLine && SecondAnchor)
        RecomputeFibTime2(*this, *FirstLine, *SecondAnchor, *TempSet, kFirstRatio2, point);
}

int TFibTime2Tool::Click1(const TChartPoint& point) {
    // A refused click changes nothing, and the tool goes on waiting for the same anchor.
    if (AfterLastBar(point)) return kWaitClick1;
    BuildSet(point);
    XorShow({FirstLine});
    Shown = false;
    return kWaitClick2;
}

void TFibTime2Tool::Move2(const TChartPoint& point) {
    if (!TempSet) return;
    // The old picture has to be erased before any line moves, because XOR drawing removes only
    // what is redrawn at the same place.
    XorHide();
    // The distance is signed, so the absolute value keeps the set hidden within 4 pixels on either
    // side of the first anchor. Further out it shows on both sides, as the second anchor may be
    // the earlier one.
    if (std::abs(FirstLine->PixelDistance(point)) < 5) {
        Shown = false;
    } else {
        Recompute(point);
        Shown = true;
    }
    XorShow({Shown ? static_cast<TLine*>(TempSet.get()) : FirstLine});
}

// Changes only the positions in the set: the pointers keep the click order. Both anchors still
// fill indexes 0 and 1, so the ratio lines go on starting at index 2.
void TFibTime2Tool::PutAnchorsInDateOrder() {
    if (SecondAnchor->GetDate1() < FirstLine->GetDate1())
        TempSet->Insert(0, TempSet->Extract(SecondAnchor));
}

int TFibTime2Tool::Click2(const TChartPoint& point) {
    if (!TempSet) return kFinished;
    if (AfterLastBar(point)) return kWaitClick2;
    XorHide();
    PutAnchorsInDateOrder();
    // Uses the click's own point, so the committed dates do not depend on where the last mouse
    // move was.
    Recompute(point);
    if (!LongLines) ShortenLines();
    if (!Ratios.ShowLabels) ClearLabels(*TempSet);
    CommitTempSet();
    return kFinished;
}

// ---- three anchors ----

TFibTime3Tool::TFibTime3Tool(TChartView& view, ILineToolServices& services)
    : TTimeLineTool(view, services), Ratios(TRatioList::CreateLongLineSet("Time3Ratios")) {
    CursorId = 11;
    SetCursor();
}

// The three anchors are added in click order and take indexes 0 to 2, which is what kFirstRatio3
// relies on. All of them start at the first click's point.
std::unique_ptr<TTimeLineSet> TFibTime3Tool::NewSetWithAnchors(const TChartPoint& point, int32_t color) {
    auto set = std::make_unique<TTimeLineSet>(View());
    const int label_types[3] = {5, 5, 8};
    TTime** anchors[3] = {&FirstLine, &SecondLine, &ThirdAnchor};
    for (int i = 0; i < 3; ++i) {
        auto line = MakeLine(point, color);
        line->LabelType = static_cast<uint8_t>(label_types[i]);
        *anchors[i] = line.get();
        set->Add(std::move(line));
    }
    return set;
}

void TFibTime3Tool::BuildSet(const TChartPoint& point) {
    auto set = NewSetWithAnchors(point, Ratios.LineColor);
    for (int i = 0; i < Ratios.Count(); ++i) {
        const TRatio& row = Ratios.Row(i);
        if (!Draws(row)) continue;
        auto line = MakeRatioLine(point, row.Width, row.Color, row.Ratio);
        line->LabelType = 32;
        set->Add(std::move(line));
    }
    LongLines = Ratios.UseLongLines;
    TempSet = std::move(set);
}

// The length between the first two anchors is laid off from the third, which moves to the point.
// Counting in bars, anchors at 10 and 30 with the third at 50 put ratio 0.5 at bar 60.
void TFibTime3Tool::Recompute(const TChartPoint& point) {
    if (TempSet && FirstLine && SecondLine && ThirdAnchor)
        RecomputeFibTime3(*this, *FirstLine, *SecondLine, *ThirdAnchor, *TempSet, kFirstRatio3, point);
}

int TFibTime3Tool::Click1(const TChartPoint& point) {
    if (AfterLastBar(point)) return kWaitClick1;
    BuildSet(point);
    XorShow({FirstLine});
    Shown = false;
    return kWaitClick2;
}

void TFibTime3Tool::Move2(const TChartPoint& point) {
    if (!TempSet) return;
    XorHide();
    TempSet->SetPrice2(point.Price);
    // Only the second anchor moves here. The ratio lines still lie at the first click and stay out
    // of the picture, since they have no dates until a third point exists.
    SecondLine->SetTimePoint(point);
    // Only a mouse more than 2 pixels right of the first anchor shows the second.
    Shown = FirstLine->PixelDistance(point) > 2;
    if (Shown)
        XorShow({FirstLine, SecondLine});
    else
        XorShow({FirstLine});
}

int TFibTime3Tool::Click2(const TChartPoint& point) {
    // The click's point is only checked against the last bar; the second anchor keeps the date the
    // last Move2 gave it.
    if (!TempSet || AfterLastBar(point)) return kWaitClick2;
    Shown = false;
    // The two anchors stay shown until the mouse moves on.
    XorShow({FirstLine, SecondLine});
    return kWaitClick3;
}

void TFibTime3Tool::Move3(const TChartPoint& point) {
    if (!TempSet) return;
    XorHide();
    // No absolute value here: a distance of -40 counts as near just as 4 does, so the projection
    // shows only from 5 pixels right of the second anchor.
    if (SecondLine->PixelDistance(point) < 5) {
        Shown = false;
        XorShow({FirstLine, SecondLine});
    } else {
        Recompute(point);
        Shown = true;
        XorShow({TempSet.get()});
    }
}

int TFibTime3Tool::Click3(const TChartPoint& point) {
    if (!TempSet) return kFinished;
    if (AfterLastBar(point)) return kWaitClick3;
    XorHide();
    Recompute(point);
    if (!LongLines) ShortenLines();
    if (!Ratios.ShowLabels) ClearLabels(*TempSet);
    CommitTempSet();
    return kFinished;
}

// ---- fast Fibonacci time ----

TAutoFibTimeTool::TAutoFibTimeTool(TChartView& view, ILineToolServices& services)
    : TTimeLineTool(view, services),
      HHLLRatios(TRatioList::CreateFibTimeAutoHHLL()),
      RETRatios(TRatioList::CreateFibTimeAutoRET()),
      APPRatios(TRatioList::CreateFibTimeAutoAPP()) {
    CursorId = 46;
    SetCursor();
}

// Projects the length between first and second from third and commits the result at once. No mouse
// move follows, so each line gets its final date here instead of through Recompute.
void TAutoFibTimeTool::MakeSet(const TChartPoint& first, const TChartPoint& second, const TChartPoint& third,
                               const TRatioList& list, float label_price) {
    bool any = false;
    for (int i = 0; i < list.Count(); ++i) any = any || list.Row(i).Enabled;
    // A list without an enabled row adds nothing to the chart, not even its anchors.
    if (!any) return;
    TempSet = std::make_unique<TTimeLineSet>(View());
    auto anchor = [&](const TChartPoint& point) {
        auto line = MakeLine(point, list.LineColor);
        line->Extension = 3;
        line->LabelType = Labels ? 5 : 0;
        TempSet->Add(std::move(line));
    };
    anchor(first);
    anchor(second);
    // Callers with a two-anchor swing pass the second point again as the third; this keeps that
    // line from being added twice.
    if (third.Date != second.Date) anchor(third);
    const double span = std::fabs(TimeSpan(first.Date, second.Date));
    for (int i = 0; i < list.Count(); ++i) {
        const TRatio& row = list.Row(i);
        if (!Draws(row)) continue;
        auto line = MakeRatioLine(third, row.Width, row.Color, row.Ratio);
        line->Extension = 3;
        line->LabelType = Labels ? 32 : 0;
        line->SetTime(ProjectTime(row.Ratio, span, third.Date));
        TempSet->Add(std::move(line));
    }
    TempSet->SetPrice2(label_price);
    Commit(std::move(TempSet));
}

int TAutoFibTimeTool::Click1(const TChartPoint& p) {
    // The last five primary pivots, the last one first.
    std::array<std::optional<TPivot>, 5> pivots{};
    if (TChartBoxSwings* swings = View().Host().PaneSwings()) {
        pivots[0] = swings->GetLastPrimaryPivot();
        for (size_t i = 1; i < pivots.size() && pivots[i - 1]; ++i)
            pivots[i] = swings->GetPrimaryPivotBefore(pivots[i - 1]->GetDate());
    }
    // The search stops at the first pivot it cannot find, so a filled last slot proves that all
    // five are there. Without a swings object every slot stays empty and the message appears too.
    if (!pivots.back()) {
        CurrentPrompt().ShowMessage(kNotEnoughPivotsMessage, "");
        return kFinished;
    }
    // Pivot e - n is pivots[n].
    auto at = [&](int n) {
        // Starts from a copy of the click, so only date and price come from the pivot.
        TChartPoint point = p;
        point.Date = pivots[static_cast<size_t>(n)]->GetDate();
        point.Price = pivots[static_cast<size_t>(n)]->Price();
        return point;
    };
    // Each set's labels one text row further from the last close than the last.
    const int text_height = Services().PaneTextHeight(View(), "X");
    // One step spans the text height plus 25 pixels. Where price rises up the screen it is
    // negative, so labels step down from the click; a last close below the click turns it round
    // and they step up.
    auto h = static_cast<float>(View().YToPrice(text_height + 65) - View().YToPrice(40));
    const TChart* chart = Chart();
    if (chart && chart->GetBar(chart->LastBarIndex()).Close < p.Price) h = -h;
    // Read before the sets are built, because MakeSet uses this one flag for all three lists.
    Labels = TQvDeskIni().ReadBool("FibTimeAutoHHLLRatios", "LabelsOn", true);

    // Pivot 0 is required but anchors nothing. With pivots 4 to 1 at bars 10, 20, 26 and 40, ratio
    // 1 gives bar 46 here (6 from 40), bar 42 in the next set (16 from 26) and bar 54 in the last
    // (14 from 40).
    MakeSet(at(3), at(2), at(1), APPRatios, p.Price);
    MakeSet(at(4), at(2), at(2), HHLLRatios, p.Price + h);
    MakeSet(at(2), at(1), at(1), RETRatios, p.Price + 2 * h);
    Refresh();
    return kFinished;
}

// ---- the custom time projection's tools ----

TTimeLineForCustomPriceReportTool::TTimeLineForCustomPriceReportTool(TChartView& view,
                                                                     ILineToolServices& services,
                                                                     ICustomTimeProjectionBuilder& builder, int kind)
    : TTimeLineTool(view, services), Kind(kind), builder_(builder) {
    CursorId = 20;
    SetCursor();
}

int TTimeLineForCustomPriceReportTool::Click2(const TChartPoint&) {
    XorHide();
    if (!Line) return kFinished;
    // The projection's anchors are the builder's, not the chart's: no undo copy.
    ChartSet = &builder_.ProjectionSet(View());
    Line->Color = Kind == 9 ? 0xFF0000 : 0x008000;
    // Line gives up ownership here, so the code below works with the pointer Add returns and makes
    // no offer when it is null.
    TLine* line = ChartSet->Add(std::move(Line));
    Refresh();
    if (line) {
        // A single line has no swing, so its one bar serves as first, second and origin.
        const int bar = DateToBar(line->GetDate1());
        builder_.OfferToolResult(bar, bar, Kind, *line, bar);
    }
    return kFinished;
}

TTime2ForCustomPriceReportTool::TTime2ForCustomPriceReportTool(TChartView& view, ILineToolServices& services,
                                                               ICustomTimeProjectionBuilder& builder)
    : TFibTime2Tool(view, services, TRatioList::CreateCT2()), builder_(builder) {}

// Of the ratio rows only 12 to 17 can get lines here, and only with the internal switch on;
// otherwise the set holds just its two anchors.
void TTime2ForCustomPriceReportTool::BuildSet(const TChartPoint& point) {
    auto set = NewSetWithAnchors(point, 0x0000FF);
    if (Ratios.UseInternal)
        for (int i = 12; i < std::min(18, Ratios.Count()); ++i)
            if (Draws(Ratios.Row(i))) set->Add(MakeInternalLine(point, Ratios.Row(i)));
    LongLines = Ratios.UseLongLines;
    TempSet = std::move(set);
}

int TTime2ForCustomPriceReportTool::Click2(const TChartPoint&) {
    if (!TempSet) return kFinished;
    XorHide();
    // No recompute: the lines stay where the last move put them.
    PutAnchorsInDateOrder();
    // Read while TempSet still owns the anchors. The reordering left the pointers alone, so
    // first_bar is the first click's bar even when it is the later one.
    const int first_bar = DateToBar(FirstLine->GetDate1());
    const int second_bar = DateToBar(SecondAnchor->GetDate1());
    TLine* set = builder_.ProjectionSet(View()).Add(std::move(TempSet));
    Refresh();
    if (set) builder_.OfferToolResult(first_bar, second_bar, 6, *set, second_bar);
    return kFinished;
}

TTime3ForCustomPriceReportTool::TTime3ForCustomPriceReportTool(TChartView& view, ILineToolServices& services,
                                                               ICustomTimeProjectionBuilder& builder)
    : TFibTime3Tool(view, services), builder_(builder) {}

// With only the three anchors in the set, the inherited Recompute finds no ratio lines and just
// moves the third anchor and the label height.
void TTime3ForCustomPriceReportTool::BuildSet(const TChartPoint& point) {
    auto set = NewSetWithAnchors(point, 0x0000FF);
    LongLines = Ratios.UseLongLines;
    TempSet = std::move(set);
}

int TTime3ForCustomPriceReportTool::Click3(const TChartPoint&) {
    if (!TempSet) return kFinished;
    XorHide();
    // The bars come from the anchors as the last moves left them, and are read before the set is
    // handed over. Unlike the two-anchor tool, this one offers the third anchor's bar as the
    // origin.
    const int first_bar = DateToBar(FirstLine->GetDate1());
    const int second_bar = DateToBar(SecondLine->GetDate1());
    const int origin_bar = DateToBar(ThirdAnchor->GetDate1());
    TLine* set = builder_.ProjectionSet(View()).Add(std::move(TempSet));
    Refresh();
    if (set) builder_.OfferToolResult(first_bar, second_bar, 7, *set, origin_bar);
    return kFinished;
}

// Makers receive only a view and the services, so the custom report tools, whose constructors also
// need a builder, are not registered here.
void RegisterFibTimeTools() {
    RegisterLineToolMaker(TLineToolKind::kFibTime2, [](TChartView& view, ILineToolServices& services) {
        return std::make_unique<TFibTime2Tool>(view, services);
    });
    RegisterLineToolMaker(TLineToolKind::kFibTime3, [](TChartView& view, ILineToolServices& services) {
        return std::make_unique<TFibTime3Tool>(view, services);
    });
    RegisterLineToolMaker(TLineToolKind::kAutoFibTime, [](TChartView& view, ILineToolServices& services) {
        return std::make_unique<TAutoFibTimeTool>(view, services);
    });
}
