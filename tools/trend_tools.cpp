/*
 * Turns clicks and mouse moves into trend lines, parallels and fitted regression lines. A first
 * click makes a line shown in XOR, moves carry its free end or the whole line along, and the
 * closing click takes that drawing away before the line is handed over. Points and extensions are
 * assigned directly only while a line is not on screen, because an XOR drawing can be removed only
 * with the geometry it was drawn with. The click methods return the state to wait in next, and
 * returning State itself means the click changed nothing.
 */
#include "tools/trend_tools.h"

#include "chart/chart_view.h"
#include "chart/line_set.h"
#include "chart/regression_set.h"
#include "chart/trend.h"
#include "core/chart.h"
#include "core/indicator_calls.h"
#include "core/log.h"
#include "tools/line_tool_factory.h"

#include <algorithm>
#include <exception>

namespace {

// The match is exact and case-sensitive, so "right" gives 0 just as an empty or unknown option
// does.
uint8_t TrendExtension(const std::string& option) {
    if (option == "Both") return 2;
    if (option == "Right") return 1;
    if (option == "Arrow") return 5;
    return 0;
}

// A solid trend at the point in the colour, extension 0, both points there.
std::unique_ptr<TTrend> PlainTrend(TChartView& view, const TChartPoint& point, int32_t color) {
    auto t = std::make_unique<TTrend>(view, point);
    // Copied from Point1 and not from the argument, so both ends coincide even if construction
    // adjusted the point.
    t->Point2 = t->Point1;
    t->Color = color;
    t->PenStyle = kPenSolid;
    t->Extension = 0;
    return t;
}

}  // namespace

// ---- trend ----

TTrendTool::TTrendTool(TChartView& view, ILineToolServices& services) : TLineTool(view, services) {
    // The options object lives only as long as this constructor; the tool works from the two
    // values copied out of it.
    const TTrendOptions options;
    Extension = TrendExtension(options.Extension);
    Color = options.LineColor;
    CursorId = 7;
    SetCursor();
}

int TTrendTool::Click1(const TChartPoint& point) {
    auto trend = std::make_unique<TTrend>(View(), point);
    trend->Color = Color;
    // Only the arrow head shows while dragging; extensions come at the commit.
    trend->Extension = Extension == 5 ? 5 : 0;
    trend->XorDraw();
    Line = std::move(trend);
    return kWaitClick2;
}

void TTrendTool::Move1(const TChartPoint& point) { StatusText1 = FormatToolPrice(*this, point.Price); }

void TTrendTool::Move2(const TChartPoint& point) {
    const TChartPoint p = SnapToBar(point);
    if (Line) Line->SetPoint2(p);
    StatusText1 = FormatToolPrice(*this, p.Price);
}

// Returning kWaitClick1 lets the next click start another line with the same tool. Without a line
// from Click1 the answer is the same state, so a stray second click does no harm.
int TTrendTool::Click2(const TChartPoint& point) {
    if (!Line) return kWaitClick1;
    const TChartPoint p = SnapToBar(point);
    // Erased while Point2 and Extension still match what is on screen; both change in the next two
    // lines.
    Line->XorErase();
    Line->Point2 = p;
    Line->Extension = Extension;
    Commit(std::move(Line));
    Refresh();
    StatusText1 = FormatToolPrice(*this, p.Price);
    return kWaitClick1;
}

// ---- parallel ----

TParallelTool::TParallelTool(TChartView& view, ILineToolServices& services) : TLineTool(view, services) {
    Color = Options.LineColor;
    CursorId = 6;
    SetCursor();
}

TParallelTool::~TParallelTool() {
    // A copy of an existing object already belongs to the pane's set; only
    // its rubber band goes.
    if (placed_ && State != kFinished) placed_->XorErase();
}

// Two clones are taken: Model stays where the object was and gives MoveLike its shape, while the
// other goes into the pane's set and follows the mouse. The tool starts at kWaitClick3, since the
// first two clicks only serve to define a model.
std::unique_ptr<TParallelTool> TParallelTool::CreateForLine(TChartView& view, ILineToolServices& services,
                                                            const TLine& object) {
    auto tool = std::make_unique<TParallelTool>(view, services);
    tool->CursorId = 49;
    tool->SetCursor();
    tool->FromExisting = true;
    tool->State = kWaitClick3;
    tool->Model = object.Clone();
    std::unique_ptr<TLine> copy = object.Clone();
    // Without both clones there is nothing to move, so the tool comes back already finished and
    // callers have to look at State.
    if (!tool->Model || !copy) {
        tool->State = kFinished;
        return tool;
    }
    // Taken before the move, because the unique_ptr is empty once Add has the copy.
    TLine* shown = copy.get();
    tool->placed_ = tool->ChartSet->Add(std::move(copy));
    // Drawn only after Add has accepted the copy; a null result ends the tool with nothing on
    // screen.
    if (tool->placed_) {
        shown->XorDraw();
    } else {
        tool->State = kFinished;
    }
    return tool;
}

std::unique_ptr<TTrend> TParallelTool::NewTrend(const TChartPoint& point) const {
    return PlainTrend(View(), point, Color);
}

std::unique_ptr<TLine> TParallelTool::CopyModel(const TLine& model, const TChartPoint& point) const {
    std::unique_ptr<TTrend> t = TTrend::CreateLike(model, point);
    t->Extension = 1;
    t->Color = Color;
    return t;
}

int TParallelTool::Click1(const TChartPoint& point) {
    Line = NewTrend(SnapToBar(point));
    Line->XorDraw();
    return kWaitClick2;
}

void TParallelTool::Move2(const TChartPoint& point) {
    if (Line) Line->SetPoint2(SnapToBar(point));
}

// Fixes the first line and starts the parallel. Line changes its role here: until now it was the
// first line, afterwards it is the copy that Move3 shifts, with Model standing for the first.
int TParallelTool::Click2(const TChartPoint& point) {
    if (!Line) return kWaitClick1;
    const TChartPoint p = SnapToBar(point);
    Line->XorErase();
    Line->Extension = 1;
    Line->Point2 = p;
    // Shown again with its final end and extension, so that the clone taken next has the same
    // geometry as the drawing and Click3 can erase it through Model.
    Line->XorDraw();
    // The model takes over the shown first line.
    Model = Line->Clone();
    // If the clone fails, the first line is taken off the screen and the tool starts over from the
    // first click.
    if (!Model) {
        Line->XorErase();
        Line.reset();
        return kWaitClick1;
    }
    Line = CopyModel(*Model, p);
    Line->XorDraw();
    return kWaitClick3;
}

void TParallelTool::Move3(const TChartPoint& point) {
    const TChartPoint p = SnapToBar(point);
    if (FromExisting) {
        if (placed_ && Model) placed_->MoveLike(*Model, p);
    } else if (Line && Model) {
        Line->MoveLike(*Model, p);
    }
}

// With an existing object only the placed copy was ever drawn, so Model must be left out; drawing
// it here would leave a stray line. In the three-click case both lines are on screen.
void TParallelTool::Redraw3() {
    if (FromExisting) {
        if (placed_) placed_->XorDraw();
        return;
    }
    if (Model) Model->XorDraw();
    if (Line) Line->XorDraw();
}

// Places the parallel at the click. A copy of an existing object is already in the pane's set, so
// it is only moved, its XOR drawing removed and the pane refreshed; in the other case both lines
// still have to be handed over.
int TParallelTool::Click3(const TChartPoint& point) {
    const TChartPoint p = SnapToBar(point);
    if (FromExisting) {
        if (placed_ && Model) {
            placed_->MoveLike(*Model, p);
            placed_->XorErase();
        }
        // Forgotten once placed, so the destructor does not erase it a second time.
        placed_ = nullptr;
        Refresh();
        return kFinished;
    }
    if (!Line || !Model) return State;
    Line->MoveLike(*Model, p);
    // Both drawings go before the two lines are handed over, as the tool gives up ownership in the
    // next two calls.
    Model->XorErase();
    Line->XorErase();
    Commit(std::move(Model));
    ChartSet->Add(std::move(Line));
    Refresh();
    return kFinished;
}

// ---- regression ----

TRegressionLineTool::TRegressionLineTool(TChartView& view, ILineToolServices& services)
    : TLineTool(view, services) {
    CursorId = 27;
    SetCursor();
}

std::unique_ptr<TTrend> TRegressionLineTool::NewTrend(const TChartPoint& point) const {
    return PlainTrend(View(), point, Options.LineColor);
}

// A date after the last bar is refused and the state kept. With AutoUpdate this one click is
// enough: the committed set gets the options and the start date, and no second click follows.
int TRegressionLineTool::Click1(const TChartPoint& point) {
    const TChartPoint p = SnapToBar(point);
    if (p.Date > LastBarDate()) return State;
    if (Options.AutoUpdate) {
        Commit(std::make_unique<TRegressionLineSet>(View(), Options, p.Date));
        Refresh();
        return kFinished;
    }
    Line = NewTrend(p);
    Line->XorDraw();
    return kWaitClick2;
}

// The comparison uses the mouse date before snapping; a move exactly on the first date leaves the
// band as it was.
void TRegressionLineTool::Move2(const TChartPoint& point) {
    // Either side of the first click: the second click fits the bars between
    // them whichever way the line is drawn, and the band shows that stretch.
    if (Line && point.Date != Line->Point1.Date) Line->SetPoint2(SnapToBar(point));
}

int TRegressionLineTool::Click2(const TChartPoint& point) {
    if (!Line || !Chart()) return State;
    const TChartPoint p = SnapToBar(point);
    // The bars stay in click order, so b may be smaller than a; both orders go to the fit as they
    // are.
    const int a = DateToBar(Line->Point1.Date), b = DateToBar(p.Date);
    float slope = 0, intercept = 0, deviation = 0;
    bool fitted = false;
    try {
        fitted = CallRegression(*Chart(), a, b, Options.PriceType, slope, intercept, deviation);
    } catch (const std::exception& e) {
        // An exception is only logged here; fitted stays false, and the test below then keeps the
        // band and the state.
        Log().LogError(std::string("Regression: ") + e.what());
    }
    // A failed fit (already reported) leaves the tool waiting for another second click.
    if (!fitted) return State;

    Line->XorErase();
    Line->Extension = 0;
    Line->Point2 = p;
    Slope = slope;
    Intercept = intercept;
    Deviation = deviation;
    // The intercept belongs to the earlier bar, whichever click it came from. With clicks at bars
    // 120 and then 100, first_bar is 100, so Point2 gets the price at the start of the fit and
    // Point1 the price 20 bars along it.
    const int first_bar = std::min(a, b);
    Line->Point1.Price = RegressionPriceAt(slope, intercept, first_bar, a);
    Line->Point2.Price = RegressionPriceAt(slope, intercept, first_bar, b);

    TempSet = std::make_unique<TLineSet>(View());
    TempSet->RangeMode = 2;
    RegressionLine = nullptr;
    // The cast holds because Click1 fills Line from NewTrend, which makes a TTrend.
    const auto& fitted_line = static_cast<const TTrend&>(*Line);
    if (Options.ShowTrendLine) {
        std::unique_ptr<TTrend> copy = TTrend::CreateLike(fitted_line, fitted_line.Point1);
        copy->Color = Options.LineColor;
        copy->Extension = 0;
        copy->XorDraw();
        // A plain pointer into TempSet, which owns the line; Click3 clears it before giving the
        // set away.
        RegressionLine = TempSet->Add(std::move(copy));
    }
    // Built from the fitted line itself and not from the copy above, so the channel is added even
    // when ShowTrendLine is off.
    AddRegressionChannel(fitted_line, *TempSet, Options, 0, deviation);
    // Released only now, since fitted_line refers to this object.
    Line.reset();
    return kWaitClick3;
}

// The position of the third click does not matter; it only accepts the result. The set is erased
// as drawn, then its lines get extension 1, the value "Right" has for trends, and the set is
// committed.
int TRegressionLineTool::Click3(const TChartPoint&) {
    if (!TempSet) return kFinished;
    TempSet->XorErase();
    for (const auto& object : TempSet->Items()) object->Extension = 1;
    RegressionLine = nullptr;
    Commit(std::move(TempSet));
    Refresh();
    return kFinished;
}

// ---- makers ----

void RegisterTrendTools() {
    // The return type is written out so that the three makers share one signature although each
    // builds a different class.
    RegisterLineToolMaker(TLineToolKind::kTrend, [](TChartView& v, ILineToolServices& s) -> std::unique_ptr<TLineTool> {
        return std::make_unique<TTrendTool>(v, s);
    });
    RegisterLineToolMaker(TLineToolKind::kParallel,
                          [](TChartView& v, ILineToolServices& s) -> std::unique_ptr<TLineTool> {
                              return std::make_unique<TParallelTool>(v, s);
                          });
    RegisterLineToolMaker(TLineToolKind::kRegression,
                          [](TChartView& v, ILineToolServices& s) -> std::unique_ptr<TLineTool> {
                              return std::make_unique<TRegressionLineTool>(v, s);
                          });
}
