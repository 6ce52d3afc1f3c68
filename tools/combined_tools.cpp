// combined_tools.cpp — the combined time-and-price tools on a chart pane.
#include "tools/combined_tools.h"

#include "chart/line_set.h"
#include "chart/price_line.h"
#include "chart/time_line.h"
#include "core/chart.h"
#include "tools/fib_price_settings.h"
#include "tools/fib_time_projection.h"
#include "tools/line_tool_factory.h"
#include "tools/price_line_tool.h"

#include <cmath>

namespace {

// Label types of the time lines.
constexpr uint8_t kTimeDateTcr = 9;
constexpr uint8_t kTimeDate = 5;
constexpr uint8_t kTimeDateAtp = 8;
constexpr uint8_t kTimeInternal = 11;
constexpr uint8_t kTimeRatioShortDate = 32;
// FinishSets gives this extension to the time lines when long lines are turned off.
constexpr uint8_t kTickExtension = 3;

}  // namespace

// Projects the move d, measured from price a, onto price p. With a = 100, d = 20, p = 110 and r =
// 0.5 the plain result is 120; by percent it is 110 + 0.2 * 110 * 0.5 = 121. A zero a has no
// percentage, so p is returned unchanged.
float CombinedLevelPrice(float a, float d, float p, float r, bool percent) {
    if (percent) return a == 0 ? p : p + d / a * p * r;
    return p + d * r;
}

// ---- what both share ----

TCombinedTimeAndPriceTool::TCombinedTimeAndPriceTool(TChartView& view, ILineToolServices& services, int direction)
    : TLineTool(view, services), Direction(direction) {}

void TCombinedTimeAndPriceTool::UpdateStatusTexts(const TChartPoint& point) {
    StatusText1 = FormatToolPrice(*this, point.Price);
    StatusText2.clear();
}

// The use-closes setting overrides the choice of high or low. LoadPriceList sets the flag, so it
// holds from the first click on.
TChartPoint TCombinedTimeAndPriceTool::AnchorAt(const TChartPoint& point, bool high) const {
    if (UseCloseFlag) return CloseAt(point);
    return high ? HighAt(point) : LowAt(point);
}

TTime* TCombinedTimeAndPriceTool::AddTimeLine(const TChartPoint& point, int32_t color, uint8_t label_type,
                                              float value, int32_t width) {
    auto line = std::make_unique<TTime>(View(), point);
    line->Color = color;
    line->LabelType = label_type;
    line->Value = value;
    line->Width = width;
    // TimeSet owns the line; the returned pointer lets the tools move their anchor lines later.
    return static_cast<TTime*>(TimeSet->Add(std::move(line)));
}

// Loads the price ratios and copies their settings into the flags that AddLevel, AnchorAt, the
// recompute methods and FinishSets read. It must therefore run before any level is added.
TRatioList TCombinedTimeAndPriceTool::LoadPriceList(const char* section, TChartPoint& anchor) {
    TRatioList list = TRatioList::CreateProjectionSet(section);
    ShowLabelsFlag = list.ShowLabels;
    HideReached = !list.ShowAllProjections;
    ReferenceLines = list.ShowReferenceLines;
    UseCloseFlag = list.UseCloses;
    UsePercentFlag = list.UsePercent;
    // The first anchor was taken at a high or low before this setting was known, so it is moved to
    // the close here.
    if (UseCloseFlag) anchor = CloseAt(anchor);
    return list;
}

TPrice* TCombinedTimeAndPriceTool::AddLevel(const TChartPoint& point, int32_t color, int32_t width,
                                            uint8_t label_type, float value) {
    auto level = NewPriceLevel(View(), point, value, color, width, ShowLabelsFlag ? label_type : kLabelNone);
    // Anchor levels are added with value 0 and are plain prices, so only ratio levels carry the
    // percent and close marks.
    level->UsePercent = value != 0 && UsePercentFlag;
    level->UseClose = value != 0 && UseCloseFlag;
    return static_cast<TPrice*>(PriceSet->Add(std::move(level)));
}

// Applied once, just before the set is committed; while the mouse moves, the time lines keep the
// extension and labels they were made with.
void TCombinedTimeAndPriceTool::FinishSets() {
    for (const auto& line : TimeSet->Items()) {
        if (!LongLines) line->Extension = kTickExtension;
        // Ratios is the time list. The price labels follow their own list and were settled in
        // AddLevel.
        if (!Ratios.ShowLabels) line->LabelType = 0;
    }
    // Without a chart or bars there is no last price to compare with, so every level stays.
    if (!HideReached) return;
    const TChart* chart = Chart();
    if (!chart || chart->TotalBarCount() <= 0) return;
    const TBar& last = chart->GetBar(chart->LastBarIndex());
    // Direction 1 projects below a high, direction 0 above a low.
    if (Direction == 1)
        PriceSet->RemovePricesAbove(last.High);
    else
        PriceSet->RemovePricesBelow(last.Low);
}

// ---- two anchors ----

TFibTwoTimeAndPriceTool::TFibTwoTimeAndPriceTool(TChartView& view, ILineToolServices& services, int direction)
    : TCombinedTimeAndPriceTool(view, services, direction) {
    CursorId = 21;
    Color = TFibPriceSettings::Load().RetColor;
    SetCursor();
}

void TFibTwoTimeAndPriceTool::BuildTimePart(const TChartPoint& a) {
    Ratios = TRatioList::CreateInternalSet("CombinedFibTime2Ratios");
    auto set = std::make_unique<TTimeLineSet>(View());
    // The raw pointer is kept before TempSet takes ownership; it is valid only as long as that set
    // lives.
    TimeSet = set.get();
    TempSet->Add(std::move(set));
    // The two anchors must be added first: RecomputeTime passes 2 for the lines standing ahead of
    // the ratio lines.
    FirstTimeLine = AddTimeLine(a, Ratios.LineColor, kTimeDateTcr);
    SecondTimeLine = AddTimeLine(a, Ratios.LineColor, kTimeDate);
    for (int i = 0; i < Ratios.Count(); ++i) {
        const TRatio& row = Ratios.Row(i);
        if (!row.Enabled || row.Ratio == 0) continue;
        // Rows 0 to 11 always get the ratio and date label; from row 12 on the internal label is
        // used when the setting is on.
        const bool internal = i > 11 && Ratios.UseInternal;
        AddTimeLine(a, row.Color, internal ? kTimeInternal : kTimeRatioShortDate, row.Ratio, row.Width);
    }
    LongLines = Ratios.UseLongLines;
}

// Takes the point by value, because LoadPriceList may move it to the close and the caller's point
// should stay as it was.
void TFibTwoTimeAndPriceTool::BuildPricePart(TChartPoint a) {
    const TRatioList list = LoadPriceList("CombinedFibPriceRetRatios", a);
    auto set = std::make_unique<TFibRetLineSet>(View());
    PriceSet = set.get();
    TempSet->Add(std::move(set));
    // The anchors take places 0 and 1, and RecomputePrice starts its ratio levels at 2.
    FirstLevel = AddLevel(a, Color, 1, kLabelRetAnchor, 0);
    SecondLevel = AddLevel(a, Color, 1, kLabelRetAnchor, 0);
    for (int i = 0; i < list.Count(); ++i) {
        const TRatio& row = list.Row(i);
        if (row.Enabled && row.Ratio != 0) AddLevel(a, row.Color, row.Width, kLabelRet, row.Ratio);
    }
    // Until the mouse has moved away from the first anchor, this level alone stands for the whole
    // band.
    AnchorGroup1 = FirstLevel;
}

// Toggles whichever form Shown selects. Shown may change only between the erasing call and the
// drawing call, or the wrong figure would be toggled.
void TFibTwoTimeAndPriceTool::DrawBand() {
    if (Shown && TempSet)
        TempSet->XorDraw();
    else if (AnchorGroup1)
        AnchorGroup1->XorDraw();
}

int TFibTwoTimeAndPriceTool::Click1(const TChartPoint& point) {
    if (point.Date > LastBarDate()) return State;
    // Direction 1 starts at a low and takes its second anchor at a high; direction 0 does the
    // reverse.
    const TChartPoint a = Direction == 1 ? LowAt(point) : HighAt(point);
    TempSet = std::make_unique<TLineSet>(View());
    BuildTimePart(a);
    BuildPricePart(a);
    Shown = false;
    DrawBand();
    return kWaitClick2;
}

void TFibTwoTimeAndPriceTool::RecomputeTime(const TChartPoint& point) {
    RecomputeFibTime2(*this, *FirstTimeLine, *SecondTimeLine, *TimeSet, 2, point);
}

// Levels are measured back from the second anchor towards the first. From 100 to 120 with ratio
// 0.382 the level is 120 - 20 * 0.382 = 112.36; by percent it is 120 - 0.2 * 120 * 0.382 = 110.83.
void TFibTwoTimeAndPriceTool::RecomputePrice(const TChartPoint& point) {
    const TChartPoint b = AnchorAt(point, Direction == 1);
    SecondLevel->SetPrice(b.Price);
    SecondLevel->SetTime(b.Date);
    const float a = FirstLevel->Point1.Price;
    for (int i = 2; i < PriceSet->Count(); ++i) {
        auto* level = static_cast<TPrice*>(PriceSet->GetLine(i));
        level->SetPrice(CombinedLevelPrice(a, a - b.Price, b.Price, level->Value, UsePercentFlag));
        level->SetTime(b.Date);
    }
}

void TFibTwoTimeAndPriceTool::Move2(const TChartPoint& point) {
    if (!TempSet) return;
    // Erases with the old Shown before the distance test sets the new one. Under 5 pixels from the
    // first line the band drops back to the single anchor level.
    DrawBand();
    Shown = std::abs(FirstTimeLine->PixelDistance(point)) >= 5;
    if (Shown) {
        RecomputeTime(point);
        RecomputePrice(point);
    }
    DrawBand();
}

void TFibTwoTimeAndPriceTool::Redraw2() {
    if (TempSet) DrawBand();
}

int TFibTwoTimeAndPriceTool::Click2(const TChartPoint& point) {
    if (!TempSet || point.Date > LastBarDate()) return State;
    DrawBand();
    // When the second click lies earlier in time, its line goes to the front so the set runs in
    // date order. Both anchors still fill places 0 and 1, so the ratio lines keep theirs.
    if (SecondTimeLine->GetDate1() < FirstTimeLine->GetDate1()) TimeSet->Insert(0, TimeSet->Extract(SecondTimeLine));
    RecomputeTime(point);
    FinishSets();
    Commit(std::move(TempSet));
    // The level now belongs to the committed set, so the tool lets go of its pointer.
    AnchorGroup1 = nullptr;
    Refresh();
    return kFinished;
}

// ---- three anchors ----

TFibThreeTimeAndPriceTool::TFibThreeTimeAndPriceTool(TChartView& view, ILineToolServices& services, int direction)
    : TCombinedTimeAndPriceTool(view, services, direction) {
    CursorId = 11;
    Color = TFibPriceSettings::Load().AppColor;
    SetCursor();
}

void TFibThreeTimeAndPriceTool::BuildTimePart(const TChartPoint& a) {
    Ratios = TRatioList::CreateLongLineSet("CombinedFibTime3Ratios");
    auto set = std::make_unique<TTimeLineSet>(View());
    TimeSet = set.get();
    TempSet->Add(std::move(set));
    // Three anchors come first here, so the ratio lines start at 3, the number RecomputeTime
    // passes.
    FirstTimeLine = AddTimeLine(a, Ratios.LineColor, kTimeDate);
    SecondTimeLine = AddTimeLine(a, Ratios.LineColor, kTimeDate);
    ThirdTimeLine = AddTimeLine(a, Ratios.LineColor, kTimeDateAtp);
    for (int i = 0; i < Ratios.Count(); ++i) {
        const TRatio& row = Ratios.Row(i);
        if (row.Enabled && row.Ratio != 0) AddTimeLine(a, row.Color, kTimeRatioShortDate, row.Ratio, row.Width);
    }
    LongLines = Ratios.UseLongLines;
}

void TFibThreeTimeAndPriceTool::BuildPricePart(TChartPoint a) {
    const TRatioList list = LoadPriceList("CombinedFibPriceAppRatios", a);
    auto set = std::make_unique<TFibAppLineSet>(View());
    PriceSet = set.get();
    TempSet->Add(std::move(set));
    // Places 0 to 2 are the anchors; RecomputePrice starts at 3.
    FirstLevel = AddLevel(a, Color, 1, kLabelAppAnchor, 0);
    SecondLevel = AddLevel(a, Color, 1, kLabelAppAnchor, 0);
    ThirdLevel = AddLevel(a, Color, 1, kLabelAppAnchor, 0);
    for (int i = 0; i < list.Count(); ++i) {
        const TRatio& row = list.Row(i);
        if (row.Enabled && row.Ratio != 0) AddLevel(a, row.Color, row.Width, kLabelApp, row.Ratio);
    }
}

// Draws the first two anchors' lines and levels only; the third pair appears with the whole
// projection. Pointers cleared by Click3 are skipped.
void TFibThreeTimeAndPriceTool::DrawAnchorGroups() {
    for (TLine* line : {static_cast<TLine*>(FirstTimeLine), static_cast<TLine*>(FirstLevel),
                        static_cast<TLine*>(SecondTimeLine), static_cast<TLine*>(SecondLevel)})
        if (line) line->XorDraw();
}

void TFibThreeTimeAndPriceTool::DrawProjection() {
    if (TempSet) TempSet->XorDraw();
}

int TFibThreeTimeAndPriceTool::Click1(const TChartPoint& point) {
    if (point.Date > LastBarDate()) return State;
    // Direction 1 runs high, low, high and projects down from the third anchor; direction 0 runs
    // low, high, low and projects up.
    const TChartPoint a = Direction == 1 ? HighAt(point) : LowAt(point);
    TempSet = std::make_unique<TLineSet>(View());
    BuildTimePart(a);
    BuildPricePart(a);
    Shown = false;
    DrawAnchorGroups();
    return kWaitClick2;
}

void TFibThreeTimeAndPriceTool::Move2(const TChartPoint& point) {
    if (!TempSet) return;
    DrawAnchorGroups();
    TimeSet->SetPrice2(point.Price);
    SecondTimeLine->SetTimePoint(point);
    // Here Shown only decides whether the second level follows the mouse. DrawAnchorGroups does
    // not read it, so the erase and the draw still match.
    Shown = FirstTimeLine->PixelDistance(point) >= 5;
    if (Shown) {
        const TChartPoint b = AnchorAt(point, Direction != 1);
        SecondLevel->SetPrice(b.Price);
        SecondLevel->SetTime(b.Date);
    }
    DrawAnchorGroups();
}

void TFibThreeTimeAndPriceTool::Redraw2() {
    if (TempSet) DrawAnchorGroups();
}

int TFibThreeTimeAndPriceTool::Click2(const TChartPoint& point) {
    if (!TempSet || point.Date > LastBarDate()) return State;
    // The anchor groups stay drawn until the first move after this click.
    Shown = false;
    return kWaitClick3;
}

void TFibThreeTimeAndPriceTool::RecomputeTime(const TChartPoint& point) {
    RecomputeFibTime3(*this, *FirstTimeLine, *SecondTimeLine, *ThirdTimeLine, *TimeSet, 3, point);
}

// Carries the move from the first anchor to the second over to the third. With anchors 120, 100
// and 115 and ratio 0.618 the level is 115 - 20 * 0.618 = 102.64.
void TFibThreeTimeAndPriceTool::RecomputePrice(const TChartPoint& point) {
    const TChartPoint c = AnchorAt(point, Direction == 1);
    ThirdLevel->SetPrice(c.Price);
    ThirdLevel->SetTime(c.Date);
    const float a = FirstLevel->Point1.Price, b = SecondLevel->Point1.Price;
    for (int i = 3; i < PriceSet->Count(); ++i) {
        auto* level = static_cast<TPrice*>(PriceSet->GetLine(i));
        level->SetPrice(CombinedLevelPrice(a, b - a, c.Price, level->Value, UsePercentFlag));
        level->SetTime(c.Date);
    }
}

void TFibThreeTimeAndPriceTool::Move3(const TChartPoint& point) {
    if (!TempSet) return;
    // Shown records which figure is on the pane, so the same one is toggled off before the lines
    // move. After the first move it is the projection each time.
    if (Shown)
        DrawProjection();
    else
        DrawAnchorGroups();
    // Every move recomputes, wherever the mouse is.
    RecomputeTime(point);
    RecomputePrice(point);
    Shown = true;
    DrawProjection();
}

void TFibThreeTimeAndPriceTool::Redraw3() {
    if (!TempSet) return;
    if (Shown)
        DrawProjection();
    else
        DrawAnchorGroups();
}

int TFibThreeTimeAndPriceTool::Click3(const TChartPoint& point) {
    if (!TempSet || point.Date > LastBarDate()) return State;
    Redraw3();  // off the pane before the set is painted for good
    RecomputeTime(point);
    FinishSets();
    // The pointers are saved before the members are cleared, so the anchor levels can still be
    // taken out of the committed set.
    TPrice* anchors[] = {ThirdLevel, FirstLevel, SecondLevel};
    TLineSet* prices = PriceSet;
    // The anchors are removed only when Commit returns a set; after a null result the saved
    // pointers are not used.
    const bool committed = Commit(std::move(TempSet)) != nullptr;
    if (committed && !ReferenceLines)
        for (TPrice* level : anchors) prices->Remove(level);
    // The lines no longer belong to the tool, so no pointer to them is kept. The tool then waits
    // for a new first click, where the two-anchor tool finishes.
    FirstTimeLine = SecondTimeLine = ThirdTimeLine = nullptr;
    FirstLevel = SecondLevel = ThirdLevel = nullptr;
    TimeSet = PriceSet = nullptr;
    Shown = false;
    Refresh();
    return kWaitClick1;
}

void RegisterCombinedTools() {
    const struct {
        TLineToolKind kind;
        bool three;
        int direction;
    } kinds[] = {{TLineToolKind::kFibTwoTimeAndPriceUp, false, 0},
                 {TLineToolKind::kFibTwoTimeAndPriceDown, false, 1},
                 {TLineToolKind::kFibThreeTimeAndPriceUp, true, 0},
                 {TLineToolKind::kFibThreeTimeAndPriceDown, true, 1}};
    for (const auto& k : kinds) {
        const bool three = k.three;
        const int direction = k.direction;
        // The maker captures copies of three and direction, because it is kept after this local
        // table is gone.
        RegisterLineToolMaker(k.kind,
                              [three, direction](TChartView& v, ILineToolServices& s) -> std::unique_ptr<TLineTool> {
                                  if (three) return std::make_unique<TFibThreeTimeAndPriceTool>(v, s, direction);
                                  return std::make_unique<TFibTwoTimeAndPriceTool>(v, s, direction);
                              });
    }
}
