/*
 * Draws horizontal price levels on a chart in two clicks: the first makes a temporary level or set
 * and shows it with XorDraw, the second erases it and passes the result to Commit. The
 * single-price tools share one click path and differ in their cursor and in the virtual hooks for
 * price and label. Price counts and percent levels instead build a set in TempSet whose first item
 * is the base level, and the second click decides whether the others go above or below it, unless
 * the counts start at zero. The shared base class also turns the ratio levels of TempSet into rows
 * of the projection grid.
 */
#include "tools/price_line_tool.h"

#include "common/number_text.h"

#include "tools/line_tool_services.h"

#include "chart/chart_view.h"
#include "chart/line_set.h"
#include "chart/price_line.h"
#include "core/chart.h"
#include "core/ratio_list.h"
#include "tools/line_tool_factory.h"
#include "tools/primary_pivots.h"

#include <cstdio>

// The ratio is only stored in Value and does not move the level; callers that want it at another
// price call SetPrice afterwards.
std::unique_ptr<TPrice> NewPriceLevel(TChartView& view, const TChartPoint& point, float value, int32_t color,
                                      int32_t width, uint8_t label_type) {
    auto level = std::make_unique<TPrice>(view, point);
    level->Value = value;
    level->Color = color;
    level->Width = width;
    level->LabelType = label_type;
    return level;
}

// ---- the plain price line and the bar's prices ----

TPriceLineTool::TPriceLineTool(TChartView& view, ILineToolServices& services) : TLineTool(view, services) {
    CursorId = 21;
    SetCursor();
}

// The comparison is strict, so a click on the last bar itself still counts.
bool TPriceLineTool::AfterLastBar(const TChartPoint& point) const { return point.Date > LastBarDate(); }

int TPriceLineTool::Click1(const TChartPoint& point) {
    // LevelPoint runs first because the derived tools replace the mouse price with one of the
    // bar's prices; the date check and the new level both use that result.
    const TChartPoint p = LevelPoint(point);
    // Returning the current State leaves the tool waiting for the same click.
    if (AfterLastBar(p)) return State;
    auto level = std::make_unique<TPrice>(View(), p);
    level->LabelType = LevelLabelType();
    level->XorDraw();
    Line = std::move(level);
    return kWaitClick2;
}

int TPriceLineTool::Click2(const TChartPoint&) {
    if (Line) {
        // The temporary drawing is undone before the level is handed over; without a pending Line
        // the click only refreshes and starts again.
        Line->XorErase();
        Commit(std::move(Line));
    }
    Refresh();
    return kWaitClick1;
}

void TPriceLineTool::Move1(const TChartPoint& point) {
    UpdateStatusTexts(point);
    // The price axis marks where the level would go.
    Services().ShowPriceMarker(View(), LevelPoint(point).Price);
}

void TPriceLineTool::UpdateStatusTexts(const TChartPoint& point) {
    StatusText1 = FormatToolPrice(*this, LevelPoint(point).Price);
    StatusText2.clear();
}

namespace {

// A null result marks a level that gets no report row, which covers the anchor labels as well as
// plain prices, counts and percents.
const char* ReportKind(uint8_t label_type) {
    switch (label_type) {
        case kLabelApp: return " App";
        case kLabelExp: return " Exp";
        case kLabelRet: return " Ret";
        default: return nullptr;
    }
}

}  // namespace

void TPriceLineTool::AddToReport(IProjectionGrid& grid, const TPrimaryPivots* pivots) {
    if (!TempSet) return;
    const TChart* chart = Chart();
    auto date_text = [&](double date) { return chart ? chart->FormatLongDate(date) : std::string(); };
    auto pivot_anchor = [&](int k) {
        TProjectionAnchor a;
        // A pivot number out of range, or no pivots at all, gives a default anchor with empty date
        // and price and type 'H'.
        if (!pivots || !pivots->Valid(k)) return a;
        const TPivotRef& p = pivots->Pivot(k);
        a.Date = chart ? chart->FormatBarLongDate(DateToBar(p.Date)) : std::string();
        a.Type = p.Type;
        a.Price = FormatToolPrice(*this, p.Price);
        return a;
    };
    for (const auto& object : TempSet->Items()) {
        // Objects in the set that are not price levels give a null pointer here and are skipped
        // below.
        const auto* level = dynamic_cast<const TPrice*>(object.get());
        const char* kind = level ? ReportKind(level->LabelType) : nullptr;
        if (!kind) continue;
        TProjectionAnchor a[3];
        for (int i = 0; i < 3; ++i) {
            // With PivotAnchors each level names its own three pivots, so the anchors can differ
            // from row to row; otherwise all rows share the tool's Anchors.
            if (PivotAnchors) {
                const int32_t k = i == 0 ? level->Pivot1 : i == 1 ? level->Pivot2 : level->Pivot3;
                a[i] = pivot_anchor(k);
            } else {
                const TAnchor& anchor = Anchors[static_cast<size_t>(i)];
                a[i].Date = date_text(anchor.Point.Date);
                a[i].Type = static_cast<char>(anchor.Type);
                a[i].Price = FormatToolPrice(*this, anchor.Point.Price);
            }
        }
        const std::string ratio = numtext::Fixed(level->Value, 3, 6);
        const float price = level->Point1.Price;
        // The price goes in twice: as formatted text to show, and as a number to sort by.
        grid.AddProjectionRow(MakeProjectionRow(FormatToolPrice(*this, price), ratio, kind, a[0], a[1], a[2], price));
    }
    // Sorting and binning run once, after all rows are in, and also when no level qualified.
    grid.SortByPrice();
    grid.BuildBins();
}

THighLineTool::THighLineTool(TChartView& view, ILineToolServices& services) : TPriceLineTool(view, services) {
    CursorId = 22;
    // The base constructor has already applied its own cursor, so SetCursor has to run again after
    // CursorId changes.
    SetCursor();
}

TLowLineTool::TLowLineTool(TChartView& view, ILineToolServices& services) : TPriceLineTool(view, services) {
    CursorId = 23;
    SetCursor();
}

TCloseLineTool::TCloseLineTool(TChartView& view, ILineToolServices& services) : TPriceLineTool(view, services) {
    CursorId = 24;
    SetCursor();
}

TOpenLineTool::TOpenLineTool(TChartView& view, ILineToolServices& services) : TPriceLineTool(view, services) {
    CursorId = 25;
    SetCursor();
}

// ---- price counts ----

TPriceCountsTool::TPriceCountsTool(TChartView& view, ILineToolServices& services)
    : TPriceLineTool(view, services), Counts(TCountsList::CreatePriceCounts()) {
    CursorId = 28;
    SetCursor();
}

int TPriceCountsTool::Click1(const TChartPoint& point) {
    const TChartPoint p = SnapToBar(point);
    if (AfterLastBar(p)) return State;
    Anchor = p;
    TempSet = std::make_unique<TPriceLineSet>(View());
    // Only the base level is shown for now, because the direction of the counts is not known until
    // the second click.
    TempSet->Add(NewPriceLevel(View(), p, 0, Counts.LineColor, 1, Counts.ShowLabels ? kLabelPrice : kLabelNone));
    TempSet->XorDraw();
    return kWaitClick2;
}

void TPriceCountsTool::Move1(const TChartPoint& point) { StatusText1 = FormatToolPrice(*this, point.Price); }
void TPriceCountsTool::Move2(const TChartPoint& point) { StatusText1 = FormatToolPrice(*this, point.Price); }

int TPriceCountsTool::Click2(const TChartPoint& point) {
    // A second click at exactly the anchor price counts as downward.
    const int direction = point.Price > Anchor.Price ? 1 : -1;
    if (TempSet) TempSet->XorErase();
    TempSet.reset();
    BuildSet(Anchor, direction);
    Commit(std::move(TempSet));
    Refresh();
    return kFinished;
}

void TPriceCountsTool::BuildSet(const TChartPoint& anchor, int direction) {
    TempSet = std::make_unique<TPriceLineSet>(View());
    ShowLabels = Counts.ShowLabels;
    const TChart* chart = Chart();
    const double high = chart ? chart->GetHighestHigh() : 0;
    const double low = chart ? chart->GetLowestLow() : 0;
    // The levels may run a quarter of the chart's range past its extremes: with a low of 80 and a
    // high of 120 they stop at 130 going up or at 70 going down.
    const double m = (high - low) * 0.25;
    int d = direction;
    // StartAtZero always counts upward, so it takes the upper limit whatever the direction; d
    // follows just below.
    const double limit = d == 1 || Counts.StartAtZero ? high + m : low - m;
    double start = anchor.Price;
    if (Counts.StartAtZero) {
        start = 0;
        d = 1;
    }
    auto base = NewPriceLevel(View(), anchor, 0, Counts.LineColor, 1, ShowLabels ? kLabelPrice : kLabelNone);
    // The level was made at the anchor, so its price is set again for the case where counting
    // starts at 0.
    base->SetPrice(static_cast<float>(start));
    TempSet->Add(std::move(base));
    const double tick = chart ? chart->GetPriceStep() : 0;
    for (int i = 0; i < Counts.Count(); ++i) {
        const TCount& row = Counts.Row(i);
        if (!row.Enabled || row.Count <= 0) continue;
        // In tics a count of 8 with a price step of 0.25 is a distance of 2; otherwise the count
        // is the distance itself.
        const double step = Counts.UseTics ? row.Count * tick : row.Count;
        // A step of nothing would never reach the limit.
        if (!(step > 0)) continue;
        // The first level lies one step from the start and the limit is excluded: from 100 in
        // steps of 10 up to 130 gives 110 and 120. Without RepeatEnabled only the first is made.
        for (double p = start + d * step; d == 1 ? p < limit : p > limit; p += d * step) {
            auto level = NewPriceLevel(View(), anchor, static_cast<float>(row.Count), row.Color, row.Width,
                                       ShowLabels ? kLabelCount : kLabelNone);
            level->SetPrice(static_cast<float>(p));
            TempSet->Add(std::move(level));
            if (!Counts.RepeatEnabled) break;
        }
    }
}

// ---- percent of price ----

TPricePctTool::TPricePctTool(TChartView& view, ILineToolServices& services) : TPriceLineTool(view, services) {
    CursorId = 29;
    SetCursor();
}

int TPricePctTool::Click1(const TChartPoint& point) {
    const TChartPoint p = SnapToBar(point);
    if (AfterLastBar(p)) return State;
    // All levels are made now but lie on the clicked price; Recompute spreads them at the second
    // click.
    BuildSet(p);
    TempSet->XorDraw();
    return kWaitClick2;
}

void TPricePctTool::BuildSet(const TChartPoint& point) {
    const TRatioList list = TRatioList::CreatePricePctRatios();
    TempSet = std::make_unique<TPriceLineSet>(View());
    // The base level has to be added first, since Recompute takes the front item as its base and
    // moves only those after it.
    TempSet->Add(NewPriceLevel(View(), point, 0, list.LineColor, 1, kLabelPrice));
    for (int i = 0; i < list.Count(); ++i) {
        const TRatio& row = list.Row(i);
        if (row.Enabled && row.Ratio > 0)
            TempSet->Add(NewPriceLevel(View(), point, row.Ratio, row.Color, row.Width, kLabelPercent));
    }
}

void TPricePctTool::Move2(const TChartPoint& point) { StatusText1 = FormatToolPrice(*this, point.Price); }

void TPricePctTool::Recompute(const TChartPoint& point) {
    if (!TempSet || TempSet->Count() == 0) return;
    const auto& items = TempSet->Items();
    const float base = items.front()->GetPrice1();
    const float sign = point.Price <= base ? -1.0f : 1.0f;
    for (size_t i = 1; i < items.size(); ++i) {
        auto* level = dynamic_cast<TPrice*>(items[i].get());
        // A base of 200 and a Value of 25 give 150 below or 250 above. Working from the base, not
        // the level's present price, keeps repeated calls from adding up.
        if (level) level->SetPrice(base + sign * (base * level->Value / 100.0f));
    }
}

int TPricePctTool::Click2(const TChartPoint& point) {
    if (!TempSet) return kWaitClick1;
    // Erasing comes before Recompute, while the levels still lie where XorDraw put them.
    TempSet->XorErase();
    Recompute(point);
    Commit(std::move(TempSet));
    Refresh();
    return kFinished;
}

void RegisterPriceLineTools() {
    // The makers spell out their return type because make_unique alone would give a pointer to the
    // derived tool, not to TLineTool.
    auto reg = [](TLineToolKind kind, auto make) { RegisterLineToolMaker(kind, make); };
    reg(TLineToolKind::kOpenLine, [](TChartView& v, ILineToolServices& s) -> std::unique_ptr<TLineTool> {
        return std::make_unique<TOpenLineTool>(v, s);
    });
    reg(TLineToolKind::kHighLine, [](TChartView& v, ILineToolServices& s) -> std::unique_ptr<TLineTool> {
        return std::make_unique<THighLineTool>(v, s);
    });
    reg(TLineToolKind::kLowLine, [](TChartView& v, ILineToolServices& s) -> std::unique_ptr<TLineTool> {
        return std::make_unique<TLowLineTool>(v, s);
    });
    reg(TLineToolKind::kCloseLine, [](TChartView& v, ILineToolServices& s) -> std::unique_ptr<TLineTool> {
        return std::make_unique<TCloseLineTool>(v, s);
    });
    reg(TLineToolKind::kPriceLine, [](TChartView& v, ILineToolServices& s) -> std::unique_ptr<TLineTool> {
        return std::make_unique<TPriceLineTool>(v, s);
    });
}
