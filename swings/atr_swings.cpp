#include "swings/atr_swings.h"

TATRSwings::TATRSwings(std::unique_ptr<TSwingsPane> pane, TQvState* state) : TSwingsManager(std::move(pane), state) {}
TATRSwings::~TATRSwings() = default;
void TATRSwings::SetUpdateMinBars(int, int32_t) { }
void TATRSwings::SetUpdatePercent(int, double) { }
int32_t TATRSwings::GetMinBars(int) { return 0; }
int32_t TATRSwings::GetATRLength(int) { return 0; }
double TATRSwings::GetATRFactor(int) { return 0; }
void TATRSwings::SetMinBars(int, int32_t) { }
void TATRSwings::SetATRLength(int, int32_t) { }
void TATRSwings::SetATRFactor(int, double) { }
void TATRSwings::WriteXml(pugi::xml_node) { }
void TATRSwings::ReadXml(const pugi::xml_node&) { }
void TATRSwings::SelectPrimary(int) { }
void TATRSwings::SelectReference(int) { }
void TATRSwings::Select(int, int) { }
void TATRSwings::ClipToDates(double, double) { }
char TATRSwings::GetDegreeInterval(int) { return ' '; }
bool TATRSwings::HasPrimary() { return false; }
bool TATRSwings::HasReference() { return false; }
void TATRSwings::GetDegreeName(int, std::string&) { }
int TATRSwings::LastPivotIndex(int) { return 0; }
void TATRSwings::GetPivot(int, int, TPivotPoint&) { }
int TATRSwings::GetPivotBar(int, int) { return 0; }
void TATRSwings::SaveScenario(int) { }
void TATRSwings::LoadScenario(int, int, int) { }
int32_t TATRSwings::SavePrimaryAs(const std::string&) { return 0; }
int32_t TATRSwings::SaveReferenceAs(const std::string&) { return 0; }
void TATRSwings::SaveDefaults() { }
void TATRSwings::LoadDefaults() { }
void TATRSwings::BuildDegree(int) { }
void TATRSwings::BuildAllDegrees() { }
TSwings* TATRSwings::GetDegreeSet(int) const { return nullptr; }
int32_t TATRSwings::SaveDegreeAs(int, const std::string&) { return 0; }
void TATRSwings::SizeDegrees(int) { }
