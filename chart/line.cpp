// line.cpp — the base drawn object.
#include "chart/line.h"

#include "chart/chart_view.h"
#include "core/chart.h"
#include "core/qv_state.h"

TLine::TLine(TChartView& view, const TChartPoint& point) : Point1(point), Point2(point), view_(&view) {}
TLine::TLine(TChartView& view) : Width(1), view_(&view) {}
TLine::~TLine() = default;

std::unique_ptr<TLine> TLine::CreateLike(const TLine& model, const TChartPoint& point) {
    auto line = std::make_unique<TLine>(model.View(), point);
    line->CopyShape(model, point);
    return line;
}

std::unique_ptr<TLine> TLine::CreateFromXml(TChartView& view, const pugi::xml_node& element) {
    std::unique_ptr<TLine> line(new TLine(view));
    line->ReadElement(element);
    return line;
}

void TLine::Draw(TDrawSurface&) {}
bool TLine::AllowsFutureDates() const { return false; }
void TLine::CopyTo(TLine& target) const {
    target.Point1 = Point1;
    target.Point2 = Point2;
    target.Color = Color;
    target.PenStyle = PenStyle;
    target.AsBox = AsBox;
    target.Extension = Extension;
    target.LabelType = LabelType;
    target.Text = Text;
    target.Width = Width;
}
const char* TLine::ElementName() const { return kElementName; }
std::unique_ptr<TLine> TLine::Clone() const { return nullptr; }
bool TLine::CanCopy() const { return false; }
void TLine::DrawPriceLabel(TDrawSurface&, int, int) {}
void TLine::Paint(TDrawSurface&) {}
void TLine::DrawLabel(TDrawSurface&) {}
bool TLine::NeedsPriceLabel() const { return false; }
TLine* TLine::HitTest(int, int, int&) { return nullptr; }
int TLine::PixelDistance(const TChartPoint&) const { return 0; }
double TLine::PriceDistance(const TChartPoint&) const { return 0.0; }
void TLine::Remove(TLine*) {}
void TLine::SetTimePoint(const TChartPoint&) {}
void TLine::SetPrice1(float price) { Point1.Price = price; }
void TLine::SetPrice2(float price) { Point2.Price = price; }
void TLine::MoveLike(const TLine&, const TChartPoint&) {}
void TLine::MoveTo(const TChartPoint&) {}
void TLine::SetPoint2(const TChartPoint& point) { Point2 = point; }
void TLine::XorDraw() {}
void TLine::XorErase() {}
bool TLine::IsOutsideChart() const { return false; }
void TLine::RemoveOutside() {}
void TLine::Recalculate() {}
bool TLine::CanMakeAlert() const { return false; }
int TLine::AlertKind() const { return 1; }
std::string TLine::AlertCondition() const { return {}; }
std::string TLine::AlertCaption() const { return {}; }
std::string TLine::AlertFormula() const { return {}; }
bool TLine::AlertFlagA() const { return false; }
bool TLine::AlertFlagB() const { return false; }
bool TLine::CanRecolor() const { return true; }
bool TLine::CanErase() const { return true; }
bool TLine::IsGroup() const { return false; }
bool TLine::IsFibPriceSet() const { return false; }
void TLine::FibSetHook() {}
bool TLine::CanThicken() const { return false; }
bool TLine::CanShiftSelection() const { return false; }
bool TLine::CanShiftVertically() const { return false; }
void TLine::MoveBy(int, int) {}
std::string TLine::HintText() const { return {}; }

TChart* TLine::Chart() const { return view_->GetChart(); }
void TLine::SetTime(double date) { Point1.Date = Point2.Date = date; }
void TLine::SetPrice(float price) { Point1.Price = Point2.Price = price; }
void TLine::OffsetBy(float price_diff, double date_diff) {
    Point1.Price += price_diff;
    Point2.Price += price_diff;
    Point1.Date += date_diff;
    Point2.Date += date_diff;
}
void TLine::ShiftBy(int, float) {}
bool TLine::IsAbove(const TChartPoint&) const { return true; }
int TLine::DateToBar(double) const { return 0; }
double TLine::BarNearDate(double) const { return 0; }
int TLine::DateToX(double) const { return 0; }
double TLine::FirstBarDate() const { return 0; }
double TLine::LastBarDate() const { return 0; }
double TLine::LastFutureBarDate() const { return 0; }
int TLine::LastBarIndex() const { return 0; }
int TLine::TotalBarCount() const { return 0; }
void TLine::Select() { Selected = true; }
void TLine::Deselect() { Selected = false; }
std::string TLine::SpanText(bool) const { return {}; }
void TLine::CopyShape(const TLine&, const TChartPoint& point) { Point1 = point; }
int TLine::ScaledEffectiveWidth(const TDrawSurface& surface) const { return surface.Scaled(EffectiveWidth); }
int TLine::DrawRight() const { return 0; }
int TLine::PaneHeight() const { return 0; }

bool IsCalendarDayMode(const TChartView& view) {
    return const_cast<TChartView&>(view).GetState().IsCalendarDays();
}
