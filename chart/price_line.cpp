// price_line.cpp — price levels and their labels.
#include "chart/price_line.h"

TPrice::TPrice(TChartView& view, const TChartPoint& point) : TTrend(view, point) {}
std::unique_ptr<TPrice> TPrice::CreateFromXml(TChartView& view, const pugi::xml_node& element) {
    std::unique_ptr<TPrice> t(new TPrice(view));
    t->ReadElement(element);
    return t;
}
void TPrice::Draw(TDrawSurface&) {}
bool TPrice::AllowsFutureDates() const { return false; }
const char* TPrice::ElementName() const { return kElementName; }
bool TPrice::CanCopy() const { return false; }
void TPrice::DrawPriceLabel(TDrawSurface&, int, int) {}
bool TPrice::NeedsPriceLabel() const { return true; }
TLine* TPrice::HitTest(int, int, int&) { return nullptr; }
int TPrice::PixelDistance(const TChartPoint&) const { return 0; }
bool TPrice::CanMakeAlert() const { return true; }
int TPrice::AlertKind() const { return 1; }
std::string TPrice::AlertCondition() const { return {}; }
std::string TPrice::AlertCaption() const { return "Price"; }
std::string TPrice::AlertFormula() const { return {}; }
bool TPrice::CanRecolor() const { return LabelType != 30 && LabelType != 31; }
bool TPrice::CanErase() const { return LabelType != 30 && LabelType != 31; }
bool TPrice::CanThicken() const { return LabelType != 30 && LabelType != 31; }
std::string TPrice::HintText() const { return LabelText(); }
std::string TPrice::LabelText() const { return {}; }
void TPrice::AlertPrice(float& value, std::string& name) const {
    value = 0;
    name = "close";
}

std::unique_ptr<TLastDayProjectionPrice> TLastDayProjectionPrice::CreateFromXml(TChartView& view,
                                                                                const pugi::xml_node& element) {
    std::unique_ptr<TLastDayProjectionPrice> t(new TLastDayProjectionPrice(view));
    t->ReadElement(element);
    return t;
}
const char* TLastDayProjectionPrice::ElementName() const { return kElementName; }

std::unique_ptr<TPreviousDayLevelsPrice> TPreviousDayLevelsPrice::CreateFromXml(TChartView& view,
                                                                                const pugi::xml_node& element) {
    std::unique_ptr<TPreviousDayLevelsPrice> t(new TPreviousDayLevelsPrice(view));
    t->ReadElement(element);
    return t;
}
const char* TPreviousDayLevelsPrice::ElementName() const { return kElementName; }
