// channel_tools.cpp — the Andrews pitchfork and Babson channel tools.
#include "tools/channel_tools.h"

#include "chart/chart_view.h"
#include "chart/line_set.h"
#include "chart/trend.h"
#include "tools/line_tool_factory.h"
#include "tools/tool_trends.h"

namespace {

// The copy drawn dotted in a ratio row's colour and width.
void StyleAsRow(TLine& line, const TRatioList& list, int row) {
    const TRatio& r = list.Row(row);
    line.PenStyle = kPenDot;
    line.Color = r.Color;
    line.Width = r.Width;
}

}  // namespace

// ---- Andrews pitchfork ----

TAndrewsTool::TAndrewsTool(TChartView& view, ILineToolServices& services) : TLineTool(view, services) {
    CursorId = 4;
    // Wide enough that, with bar snapping on, every point lands on its bar's
    // high, low or close.
    SnapWeight = 500;
    Color = Options.LineColor;
    // Click3 and Build read this copy, not Options.Extend.
    ExtendLines = Options.Extend;
    SetCursor();
}

TAndrewsTool::~TAndrewsTool() = default;

std::unique_ptr<TLine> TAndrewsTool::CopyMedian(const TChartPoint& point, uint8_t extension) const {
    return CopyOfShape(*Line, point, Color, extension);
}

// The geometry works in bar numbers and double prices; this turns its result back into a chart
// point with a date and a float price.
TChartPoint TAndrewsTool::BarPoint(const TBarPoint& p) const {
    TChartPoint c;
    c.Date = View().GetBarDate(p.Bar);
    c.Price = static_cast<float>(p.Price);
    return c;
}

int TAndrewsTool::Click1(const TChartPoint& point) {
    // The snapped point is the one tested, and returning State leaves the tool waiting for the
    // same click.
    const TChartPoint p = SnapToBar(point);
    if (p.Date > LastBarDate()) return State;
    Line = NewToolTrend(View(), p, Color, kPenDot);
    Line->XorDraw();
    return kWaitClick2;
}

void TAndrewsTool::Move2(const TChartPoint& point) {
    if (Line) Line->SetPoint2(SnapToBar(point));
}

int TAndrewsTool::Click2(const TChartPoint& point) {
    const TChartPoint p = SnapToBar(point);
    if (p.Date > LastBarDate() || !Line) return State;
    // The band is XOR-drawn, so it has to be erased with the old style and end point before any of
    // them change; otherwise traces of it stay on the pane.
    Line->XorErase();
    Line->PenStyle = kPenSolid;
    Line->Extension = 1;
    Line->Point2 = p;
    // Moves the median's start halfway to the second point in price and leaves its date alone:
    // clicks at 100 and 120 start it at 110.
    if (Options.AutoSchiff) Line->Point1.Price += (p.Price - Line->Point1.Price) / 2;
    Line->XorDraw();
    // Both prongs begin at the second click. Prong2 stays there and so keeps P2 for Move3 and
    // Build, while Prong3 follows the mouse.
    Prong2 = CopyMedian(p, 1);
    Prong3 = CopyMedian(p, 1);
    Prong2->XorDraw();
    Prong3->XorDraw();
    return kWaitClick3;
}

void TAndrewsTool::Move3(const TChartPoint& point) {
    if (!Line || !Prong2 || !Prong3) return;
    const TChartPoint p3 = SnapToBar(point);
    const TChartPoint p2 = Prong2->Point1;
    const TBarPoint end = ForkMedianEnd({DateToBar(Line->Point1.Date), Line->Point1.Price},
                                        {DateToBar(p2.Date), p2.Price}, {DateToBar(p3.Date), p3.Price});
    // The median is set first because both prongs then take their shape from it.
    Line->SetPoint2(BarPoint(end));
    Prong2->MoveLike(*Line, p2);
    Prong3->MoveLike(*Line, p3);
}

// Each call toggles the figures, so the same routine erases a drawn band and restores an erased
// one.
void TAndrewsTool::Redraw3() {
    if (Line) Line->XorDraw();
    if (Prong2) Prong2->XorDraw();
    if (Prong3) Prong3->XorDraw();
}

void TAndrewsTool::EraseBand() { Redraw3(); }

int TAndrewsTool::Click3(const TChartPoint& point) {
    const TChartPoint p3 = SnapToBar(point);
    if (p3.Date > LastBarDate() || !Line || !Prong2 || !Prong3) return State;
    // Each prong is erased before its extension changes and drawn again after, so that EraseBand
    // below removes exactly what is on the pane. The median gets its extension in Build, when it
    // is already off.
    if (ExtendLines) {
        for (TLine* prong : {Prong2.get(), Prong3.get()}) {
            prong->XorErase();
            prong->Extension = 2;
            prong->XorDraw();
        }
    }
    // Brings the band to the final point first, since Build reads the median's end and the prongs
    // from it. The band must be erased before Build moves its lines into the set.
    Move3(p3);
    EraseBand();
    Build(p3);
    Commit(std::move(TempSet));
    Refresh();
    return kFinished;
}

void TAndrewsTool::Build(const TChartPoint& p3) {
    const uint8_t extension = ExtendLines ? 2 : 1;
    // The points and the median's rise and run are copied out now, because Line and the prongs are
    // empty once moved into the set.
    const TChartPoint p1 = Line->Point1;
    const TChartPoint p2 = Prong2->Point1;
    const double median_dp = Line->Point2.Price - Line->Point1.Price;
    const int median_db = DateToBar(Line->Point2.Date) - DateToBar(Line->Point1.Date);
    auto trigger = NewToolTrend(View(), p3, Color);
    trigger->Point2 = p2;

    TempSet = std::make_unique<TLineSet>(View());
    TempSet->RangeMode = 1;
    Line->Extension = extension;
    // The set owns the line from here; the raw pointer stays usable as the shape for the copies
    // below.
    TLine* median = TempSet->Add(std::move(Line));
    TempSet->Add(std::move(Prong2));
    TLine* prong3 = TempSet->Add(std::move(Prong3));
    TempSet->Add(std::move(trigger));
    // The prong through P2 goes second when P2 lies below the other prong.
    if (prong3->PriceDistance(p2) < 0) TempSet->Insert(2, TempSet->Extract(TempSet->GetLine(1)));

    TChartPoint r = TempSet->GetLine(1)->Point1;
    TChartPoint q = TempSet->GetLine(2)->Point1;
    // Swaps only the local points handed to the geometry; the order in the set stays as it is.
    if (ForkSwapsProngs(p1.Date, p1.Price, r.Date, r.Price, q.Date, q.Price)) std::swap(r, q);
    const auto lines =
        ForkExtraLines({DateToBar(r.Date), r.Price}, {DateToBar(q.Date), q.Price}, EnabledRatioRows(Options),
                       Options.LowerLineCount, Options.UpperLineCount, median_dp, median_db);
    for (const TForkLine& l : lines) {
        auto copy = CopyOfShape(*median, BarPoint(l.At), Color, extension);
        // A negative Row means the line belongs to no ratio row and keeps the tool colour and the
        // median's style.
        if (l.Row >= 0) StyleAsRow(*copy, Options, l.Row);
        TempSet->Add(std::move(copy));
    }
}

// ---- Babson channel ----

TBabsonTool::TBabsonTool(TChartView& view, ILineToolServices& services) : TLineTool(view, services) {
    CursorId = 26;
    Color = Options.LineColor;
    SetCursor();
}

TBabsonTool::~TBabsonTool() = default;

int TBabsonTool::Click1(const TChartPoint& point) {
    const TChartPoint p = SnapToBar(point);
    if (p.Date > LastBarDate()) return State;
    Line = NewToolTrend(View(), p, Color);
    Line->XorDraw();
    return kWaitClick2;
}

void TBabsonTool::Move2(const TChartPoint& point) {
    if (Line) Line->SetPoint2(SnapToBar(point));
}

int TBabsonTool::Click2(const TChartPoint& point) {
    const TChartPoint p = SnapToBar(point);
    if (p.Date > LastBarDate() || !Line) return State;
    Line->XorErase();
    Line->Extension = 1;
    Line->Point2 = p;
    Line->XorDraw();
    // The clicked line becomes the fixed model, and Line now holds the parallel that Move3 drags.
    ModelLine = std::move(Line);
    Line = CopyOfShape(*ModelLine, p, Color, 1);
    Line->XorDraw();
    return kWaitClick3;
}

void TBabsonTool::Move3(const TChartPoint& point) {
    if (Line && ModelLine) Line->MoveLike(*ModelLine, SnapToBar(point));
}

void TBabsonTool::Redraw3() {
    if (ModelLine) ModelLine->XorDraw();
    if (Line) Line->XorDraw();
}

int TBabsonTool::Click3(const TChartPoint& point) {
    if (!Line || !ModelLine) return State;
    // The band is moved to the click before it is toggled off, so Build sees the parallel's final
    // place.
    Move3(point);
    Redraw3();  // the rubber band off the pane before the set is painted
    Build();
    Commit(std::move(TempSet));
    Refresh();
    return kFinished;
}

void TBabsonTool::Build() {
    const uint8_t extension = Options.Extend ? 2 : 1;
    // Extensions change only after Click3 has taken the band off the pane, so no erase or redraw
    // is needed.
    if (Options.Extend) {
        ModelLine->Extension = 2;
        Line->Extension = 2;
    }
    const TChartPoint m = ModelLine->Point1;
    const TChartPoint p = Line->Point1;
    const bool above = ModelLine->IsAbove(p);
    const auto lines = BabsonChannel({DateToBar(m.Date), m.Price}, {DateToBar(p.Date), p.Price}, above,
                                     Options.LowerLineCount, Options.UpperLineCount, EnabledRatioRows(Options));
    TempSet = std::make_unique<TLineSet>(View());
    TempSet->RangeMode = 2;
    // Refers to the line itself, not to the pointer, so it stays valid until the model is handed
    // to the set in the last loop.
    const TLine& model = *ModelLine;
    std::vector<std::unique_ptr<TLine>> built;
    for (const TBabsonLine& l : lines) {
        TChartPoint at;
        at.Date = View().GetBarDate(l.At.Bar);
        at.Price = static_cast<float>(l.At.Price);
        switch (l.Kind) {
        case TBabsonLine::kModel: built.push_back(nullptr); break;  // placed last: the copies read it
        // Line is empty after this, so the channel may hold only one parallel; a second would
        // leave a null that the last loop takes for the model's place.
        case TBabsonLine::kParallel: built.push_back(std::move(Line)); break;
        case TBabsonLine::kCopy: built.push_back(CopyOfShape(model, at, Color, extension)); break;
        case TBabsonLine::kDivision:
            built.push_back(CopyOfShape(model, at, Color, extension));
            StyleAsRow(*built.back(), Options, l.Row);
            break;
        }
    }
    // The null entry marks where the model belongs. Filling it here keeps the set in the order
    // BabsonChannel gave.
    for (auto& line : built) TempSet->Add(line ? std::move(line) : std::move(ModelLine));
}

void RegisterChannelTools() {
    // Each maker call returns a new tool, so no clicks or lines carry over from an earlier one.
    RegisterLineToolMaker(TLineToolKind::kAndrews,
                          [](TChartView& v, ILineToolServices& s) -> std::unique_ptr<TLineTool> {
                              return std::make_unique<TAndrewsTool>(v, s);
                          });
    RegisterLineToolMaker(TLineToolKind::kBabson,
                          [](TChartView& v, ILineToolServices& s) -> std::unique_ptr<TLineTool> {
                              return std::make_unique<TBabsonTool>(v, s);
                          });
}
