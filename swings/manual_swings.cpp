#include "swings/manual_swings.h"

TManualSwings::TManualSwings(std::unique_ptr<TSwingsPane> pane, TQvState* state) : TSwingsManager(std::move(pane), state) {}
TManualSwings::~TManualSwings() = default;
TSwingUpdatePrompt* SwingUpdatePrompt() { return nullptr; }
TSwingUpdatePrompt* SetSwingUpdatePrompt(TSwingUpdatePrompt*) { return nullptr; }
void TManualSwings::InitDegrees() { }
int32_t TManualSwings::GetUpdateMinBars(int) { return 0; }
void TManualSwings::SetUpdateMinBars(int, int32_t) { }
double TManualSwings::GetUpdatePercent(int) { return 0; }
void TManualSwings::SetUpdatePercent(int, double) { }
int32_t TManualSwings::GetPrimarySwingsNo() { return 0; }
int32_t TManualSwings::GetReferenceSwingsNo() { return 0; }
void TManualSwings::GetDefaultDegrees(int&, int&) { }
int32_t TManualSwings::GetPrimaryMinBars() { return 0; }
int32_t TManualSwings::GetReferenceMinBars() { return 0; }
double TManualSwings::GetPrimarySwingFraction() { return 0; }
double TManualSwings::GetReferenceSwingFraction() { return 0; }
bool TManualSwings::GetPrimaryUseCloses() { return false; }
bool TManualSwings::GetReferenceUseCloses() { return false; }
bool TManualSwings::IsATRDegree(int) { return false; }
int32_t TManualSwings::GetMinBars(int) { return 0; }
int32_t TManualSwings::GetATRLength(int) { return 0; }
double TManualSwings::GetATRFactor(int) { return 0; }
bool TManualSwings::CheckUpdateParams(bool) { return false; }
void TManualSwings::ReadXml(const pugi::xml_node&) { }
void TManualSwings::SelectPrimary(int) { }
void TManualSwings::SelectReference(int) { }
void TManualSwings::Select(int, int) { }
void TManualSwings::ClearPrimary() { }
void TManualSwings::ClearReference() { }
void TManualSwings::Recompute() { }
void TManualSwings::ClipToDates(double, double) { }
char TManualSwings::GetDegreeInterval(int) { return ' '; }
bool TManualSwings::IsPrimaryModified() { return false; }
bool TManualSwings::IsReferenceModified() { return false; }
void TManualSwings::ClearModified() { }
void TManualSwings::GetDegreeName(int, std::string&) { }
int TManualSwings::LastPivotIndex(int) { return 0; }
void TManualSwings::GetPivot(int, int, TPivotPoint&) { }
int TManualSwings::GetPivotBar(int, int) { return 0; }
void TManualSwings::LoadScenario(int, int, int) { }
int32_t TManualSwings::SavePrimaryAs(const std::string&) { return 0; }
int32_t TManualSwings::SaveReferenceAs(const std::string&) { return 0; }
void TManualSwings::SavePrimary() { }
void TManualSwings::SaveReference() { }
bool TManualSwings::PrimaryHasFile() { return false; }
bool TManualSwings::ReferenceHasFile() { return false; }
void TManualSwings::ReplaceFromParams(int32_t, char, bool, const TSwingParams&) { }
void TManualSwings::EditPivot(char, bool, int) { }
void TManualSwings::LoadAsUnsaved(bool, int32_t) { }
bool TManualSwings::IsPivotAtBar(bool, int) { return false; }
void TManualSwings::TogglePivotAtBar(bool, int, float) { }
void TManualSwings::ClearPrimarySet() { }
void TManualSwings::ClearReferenceSet() { }
void TManualSwings::LoadPrimary(int32_t) { }
void TManualSwings::LoadReference(int32_t) { }
bool TManualSwings::ParamsDiffer(bool, const TSwingParams&) const { return false; }
bool TManualSwings::AskUpdateParams(int32_t&, double&) { return false; }
bool TManualSwings::EnsureUpdateParams(TSwings&) { return false; }
TSwings* TManualSwings::SetOf(int) const { return nullptr; }
void TManualSwings::Load(bool, int32_t) { }
int32_t TManualSwings::SaveAs(bool, const std::string&) { return 0; }
