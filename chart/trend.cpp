// trend.cpp — trend and regression lines.
#include "chart/trend.h"

TTrend::TTrend(TChartView& view, const TChartPoint& point) : TLine(view, point) { SetTrendDefaults(); Extension = 1; }
TTrend::TTrend(TChartView& view) : TLine(view) {}
std::unique_ptr<TTrend> TTrend::CreateLike(const TLine& model, const TChartPoint& point) {
    std::unique_ptr<TTrend> t(new TTrend(model.View()));
    t->Point1 = t->Point2 = point;
    t->CopyShape(model, point);
    t->SetTrendDefaults();
    return t;
}
std::unique_ptr<TTrend> TTrend::CreateFromXml(TChartView& view, const pugi::xml_node& element) {
    std::unique_ptr<TTrend> t(new TTrend(view));
    t->ReadElement(element);
    return t;
}
void TTrend::SetTrendDefaults() {
    Color = 0x0000FF;
    PenStyle = 0;
    Width = 1;
}
void TTrend::Draw(TDrawSurface&) {}
bool TTrend::AllowsFutureDates() const { return true; }
void TTrend::WriteAttributes(pugi::xml_node& element) const { TLine::WriteAttributes(element); }
void TTrend::ReadAttributes(const pugi::xml_node& element) { TLine::ReadAttributes(element); }
void TTrend::CopyTo(TLine& target) const {
    TLine::CopyTo(target);
    if (auto* t = dynamic_cast<TTrend*>(&target)) t->Value = Value;
}
const char* TTrend::ElementName() const { return kElementName; }
std::unique_ptr<TLine> TTrend::Clone() const { return nullptr; }
bool TTrend::CanCopy() const { return true; }
TLine* TTrend::HitTest(int, int, int&) { return nullptr; }
double TTrend::PriceDistance(const TChartPoint&) const { return 0; }
bool TTrend::CanMakeAlert() const { return false; }
int TTrend::AlertKind() const { return 4; }
std::string TTrend::AlertCondition() const { return "Close rises above trend line"; }
std::string TTrend::AlertCaption() const { return "Trend line"; }
std::string TTrend::AlertFormula() const { return {}; }
bool TTrend::CanThicken() const { return true; }
int TTrend::DistanceTo(int, int) const { return 0; }
TTrend::TPixels TTrend::Pixels() const { return {}; }

TRegression::TRegression(TChartView& view, const TChartPoint& point) : TTrend(view, point) {}
std::unique_ptr<TRegression> TRegression::CreateFromXml(TChartView& view, const pugi::xml_node& element) {
    std::unique_ptr<TRegression> t(new TRegression(view));
    t->ReadElement(element);
    return t;
}
bool TRegression::AllowsFutureDates() const { return false; }
const char* TRegression::ElementName() const { return kElementName; }
