// time_line.cpp — vertical time lines and their labels.
#include "chart/time_line.h"

TTime::TTime(TChartView& view, const TChartPoint& point) : TTrend(view, point) {}
std::unique_ptr<TTime> TTime::CreateFromXml(TChartView& view, const pugi::xml_node& element) {
    std::unique_ptr<TTime> t(new TTime(view));
    t->ReadElement(element);
    return t;
}
void TTime::Draw(TDrawSurface&) {}
bool TTime::AllowsFutureDates() const { return LabelType != 5 && LabelType != 8 && LabelType != 9; }
const char* TTime::ElementName() const { return kElementName; }
bool TTime::CanCopy() const { return false; }
void TTime::Paint(TDrawSurface&) {}
void TTime::DrawLabel(TDrawSurface&) {}
TLine* TTime::HitTest(int, int, int&) { return nullptr; }
int TTime::PixelDistance(const TChartPoint&) const { return 0; }
void TTime::SetTimePoint(const TChartPoint&) {}
bool TTime::CanMakeAlert() const { return true; }
int TTime::AlertKind() const { return 1; }
std::string TTime::AlertCondition() const { return {}; }
std::string TTime::AlertCaption() const { return "Time"; }
std::string TTime::AlertFormula() const { return {}; }
std::string TTime::HintText() const { return {}; }
void TTime::LabelLines(std::string& line1, std::string& line2) const { line1 = line2 = "   "; }
