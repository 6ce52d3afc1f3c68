#include "tools/time_line_tools.h"

#include "chart/chart_view.h"
#include "chart/line_set.h"
#include "chart/time_line.h"
#include "core/chart.h"
#include "core/counts_list.h"
#include "tools/line_tool_factory.h"

#include <cmath>
#include <cstdlib>

// ---- the plain time line ----

TTimeLineTool::TTimeLineTool(TChartView& view, ILineToolServices& services) : TLineTool(view, services) {
    CursorId = 30;
    SetCursor();
}

TTimeLineTool::~TTimeLineTool() {
    // The rubber band goes with the tool; what it points at is still owned
    // by the tool here (members are freed after this body).
    XorHide();
}

std::unique_ptr<TTime> TTimeLineTool::MakeLine(const TChartPoint& point, int32_t color) const {
    auto line = std::make_unique<TTime>(View(), point);
    line->Color = color;
    line->LabelType = 33;
    return line;
}

std::unique_ptr<TTime> TTimeLineTool::MakeRatioLine(const TChartPoint& point, int32_t width, int32_t color,
                                                    double value) const {
    auto line = MakeLine(point, color);
    line->Value = static_cast<float>(value);
    line->Width = width;
    line->LabelType = 10;
    return line;
}

int TTimeLineTool::Click1(const TChartPoint& point) {
    Line = MakeLine(point, 0);
    XorShow({Line.get()});
    return kWaitClick2;
}

void TTimeLineTool::Move2(const TChartPoint& point) {
    if (!Line) return;
    XorHide();
    Line->SetTimePoint(point);
    XorShow({Line.get()});
}

int TTimeLineTool::Click2(const TChartPoint&) {
    XorHide();
    if (Line) {
        Line->Color = 0xC0C0C0;
        Commit(std::move(Line));
        Refresh();
    }
    return kWaitClick1;
}

void TTimeLineTool::Redraw2() {
    // After a repaint the pane holds no XOR figure: draw the shown one again.
    for (TLine* line : shown_) line->XorDraw();
}

void TTimeLineTool::Redraw3() { Redraw2(); }

void TTimeLineTool::XorShow(std::vector<TLine*> figure) {
    XorHide();
    shown_ = std::move(figure);
    for (TLine* line : shown_) line->XorDraw();
}

void TTimeLineTool::XorHide() {
    for (TLine* line : shown_) line->XorErase();
    shown_.clear();
}

bool TTimeLineTool::AfterLastBar(const TChartPoint& point) const { return point.Date > LastBarDate(); }

void TTimeLineTool::ShortenLines() {
    if (!TempSet) return;
    for (const auto& line : TempSet->Items()) line->Extension = 3;
}

void TTimeLineTool::CommitTempSet() {
    XorHide();
    Commit(std::move(TempSet));
    Refresh();
}

// ---- time counts ----

TTimeCountsTool::TTimeCountsTool(TChartView& view, ILineToolServices& services) : TTimeLineTool(view, services) {
    CursorId = 20;
    SetCursor();
}

std::unique_ptr<TTime> TTimeCountsTool::MakeCountLine(const TChartPoint& point, int32_t color, double date,
                                                      double value) const {
    auto line = MakeLine(point, color);
    line->SetTime(date);
    line->Value = static_cast<float>(value);
    line->LabelType = !ShowLabels ? 0 : IsCalendarDays() ? 12 : 13;
    return line;
}

void TTimeCountsTool::BuildSet(const TChartPoint& p) {
    const bool calendar = IsCalendarDays();
    const TCountsList list = calendar ? TCountsList::CreateTimeCounts() : TCountsList::CreateTradingDayCounts();
    Repeat = list.RepeatEnabled;
    LongLines = list.UseLongLines;
    ShowLabels = list.ShowLabels;
    auto set = std::make_unique<TTimeLineSet>(View());
    const int a = DateToBar(p.Date);

    auto anchor = MakeLine(p, list.LineColor);
    anchor->LabelType = ShowLabels ? 5 : 0;
    set->Add(std::move(anchor));

    const TChart* chart = Chart();
    const double limit = chart ? View().GetBarDate(chart->TotalBarCount()) : 0;
    for (int i = 0; i < list.Count(); ++i) {
        const TCount& row = list.Row(i);
        const int n = row.Count;
        if (!row.Enabled || n <= 0) continue;
        // Bar dates stop at the last future bar, so the bar loop ends there;
        // calendar dates grow by n > 0 each time.
        double date = calendar ? p.Date + n : View().GetBarDate(a + n);
        for (int k = 1; date < limit; ++k) {
            auto line = MakeCountLine(p, row.Color, date, n);
            line->Width = row.Width;
            set->Add(std::move(line));
            if (!Repeat) break;
            date = calendar ? date + n : View().GetBarDate(a + n * (k + 1));
        }
    }
    TempSet = std::move(set);
}

int TTimeCountsTool::Click1(const TChartPoint& point) {
    if (AfterLastBar(point)) return kWaitClick1;
    BuildSet(point);
    if (!TempSet) return kWaitClick1;
    XorShow({TempSet.get()});
    return kWaitClick2;
}

void TTimeCountsTool::Move2(const TChartPoint& point) {
    if (!TempSet) return;
    XorHide();
    TempSet->SetPrice2(point.Price);
    XorShow({TempSet.get()});
}

int TTimeCountsTool::Click2(const TChartPoint&) {
    XorHide();
    if (!TempSet) return kFinished;
    if (!LongLines) ShortenLines();
    CommitTempSet();
    return kFinished;
}

// ---- cycle accordion ----

TCycleAccordionTool::TCycleAccordionTool(TChartView& view, ILineToolServices& services)
    : TTimeLineTool(view, services) {
    const TCycleAccordionOptions options;
    LongLines = options.LongLines;
    LineCount = options.LineCount;
    ToEndOfScreen = options.ToEndOfScreen;
    ShowLabels = options.ShowLabels;
    LineColor = options.LineColor;
    CursorId = 34;
    SetCursor();
}

TCycleAccordionTool::~TCycleAccordionTool() { XorHide(); }

void TCycleAccordionTool::BuildSet(const TChartPoint& point) {
    TempSet = std::make_unique<TTimeLineSet>(View());
    AnchorLine = MakeLine(point, 0x000080);
    AnchorLine->LabelType = ShowLabels ? 5 : 0;
    // The line that follows the mouse; it is never drawn nor committed.
    Line = MakeLine(point, LineColor);
}

int TCycleAccordionTool::Click1(const TChartPoint& point) {
    if (AfterLastBar(point)) return kWaitClick1;
    BuildSet(point);
    XorShow({AnchorLine.get()});
    Shown = false;
    return kWaitClick2;
}

std::unique_ptr<TTime> TCycleAccordionTool::MakeCycleLine(int c, int k) const {
    auto line = MakeLine(AnchorLine->Point1, LineColor);
    line->SetTime(ProjectTime(k, c, AnchorLine->GetDate1()));
    line->Value = static_cast<float>(c) * static_cast<float>(k);
    line->LabelType = !ShowLabels ? 0 : IsCalendarDays() ? 12 : 13;
    return line;
}

void TCycleAccordionTool::AddCycleLines(int c, bool before) {
    if (!ToEndOfScreen) {
        for (int k = 1; k <= LineCount; ++k) {
            TempSet->Add(MakeCycleLine(c, k));
            if (before) TempSet->Add(MakeCycleLine(c, -k));
        }
        return;
    }
    // A span of 0 puts every cycle on the anchor: nothing to repeat.
    if (c == 0) return;
    // Each side (the lines at +k, and at -k with the mouse before the anchor)
    // runs until its lines reach the visible edge they move towards, or stop
    // moving away from the anchor (bar dates stop at the chart's ends).
    // Calendar days with the mouse before the anchor turn the +k side
    // leftwards, so it is the left edge that ends it.
    const double anchor = AnchorLine->GetDate1();
    const double first_visible = View().GetFirstVisibleDate();
    const double last_visible = View().GetLastVisibleDate();
    struct Side {
        int sign;
        bool running;
        double last;
    };
    Side sides[2] = {{1, true, anchor}, {-1, before, anchor}};
    // A bound no screen comes near, against a view whose edges never settle.
    constexpr int kMaxCycles = 100000;
    for (int k = 1; k <= kMaxCycles && (sides[0].running || sides[1].running); ++k) {
        for (Side& side : sides) {
            if (!side.running) continue;
            std::unique_ptr<TTime> line = MakeCycleLine(c, side.sign * k);
            const double date = line->GetDate1();
            if (std::fabs(date - anchor) <= std::fabs(side.last - anchor)) {
                side.running = false;
                continue;
            }
            TempSet->Add(std::move(line));
            side.last = date;
            side.running = date > anchor ? date < last_visible : date > first_visible;
        }
    }
}

void TCycleAccordionTool::Move2(const TChartPoint& m) {
    if (!AnchorLine || !TempSet) return;
    const int rc = AnchorLine->PixelDistance(m);
    XorHide();
    AnchorLine->SetPrice2(m.Price);
    if (Line) {
        Line->Point2 = m;
        Line->SetTime(m.Date);
    }
    Shown = std::abs(rc) >= 5;
    if (!Shown) {
        // The cycles of the last shown move stay as they are until the mouse
        // leaves the anchor again.
        if (TempSet->Count() > 0)
            XorShow({AnchorLine.get(), TempSet.get()});
        else
            XorShow({AnchorLine.get()});
        return;
    }
    TempSet->Clear();
    const double span = TimeSpan(m.Date, AnchorLine->GetDate1());
    const int c = static_cast<int>(std::nearbyint(span));
    AddCycleLines(c, m.Date < AnchorLine->GetDate1());
    TempSet->SetPrice2(m.Price);
    XorShow({AnchorLine.get(), TempSet.get()});
}

int TCycleAccordionTool::Click2(const TChartPoint&) {
    XorHide();
    if (!TempSet || !AnchorLine) return kFinished;
    TempSet->Add(std::move(AnchorLine));
    if (!LongLines) ShortenLines();
    CommitTempSet();
    return kFinished;
}

void RegisterTimeLineTools() {
    RegisterLineToolMaker(TLineToolKind::kTimeLine, [](TChartView& view, ILineToolServices& services) {
        return std::make_unique<TTimeLineTool>(view, services);
    });
    RegisterLineToolMaker(TLineToolKind::kTimeCounts, [](TChartView& view, ILineToolServices& services) {
        return std::make_unique<TTimeCountsTool>(view, services);
    });
    RegisterLineToolMaker(TLineToolKind::kCycleAccordion, [](TChartView& view, ILineToolServices& services) {
        return std::make_unique<TCycleAccordionTool>(view, services);
    });
}
