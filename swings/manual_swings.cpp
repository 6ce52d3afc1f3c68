// manual_swings.cpp — the primary and reference swing sets of a chart the
// user edits and keeps as swing files.
#include "swings/manual_swings.h"

#include "core/bar.h"
#include "core/chart.h"
#include "core/log.h"
#include "core/xml_attr.h"

#include <cmath>

namespace {

// Borrowed pointer: nothing here deletes it, so whoever installs a prompt keeps it alive while it
// is installed. While it is null, AskUpdateParams answers false, as if the question had been
// refused.
TSwingUpdatePrompt *g_update_prompt = nullptr;

// These numbers serve both as the degree of a set and as its index into Degrees, which is why
// InitDegrees makes three entries and leaves entry 0 at its defaults.
constexpr int kPrimary = 1;
constexpr int kReference = 2;

} // namespace

TSwingUpdatePrompt *SwingUpdatePrompt() { return g_update_prompt; }
// Hands back the previous prompt so that a caller can install its own for a while and then put the
// old one back.
TSwingUpdatePrompt *SetSwingUpdatePrompt(TSwingUpdatePrompt *prompt) {
  TSwingUpdatePrompt *old = g_update_prompt;
  g_update_prompt = prompt;
  return old;
}

TManualSwings::TManualSwings(std::unique_ptr<TSwingsPane> pane, TQvState *state)
    : TSwingsManager(std::move(pane), state) {
  PrimaryDegree = kPrimary;
  ReferenceDegree = kReference;
}

TManualSwings::~TManualSwings() = default;

// Maps a degree to the set that carries it, or null. The test of the pointer matters as well as
// the degree: a degree can be in place with no set loaded, and a cleared one is -1, so a query for
// -1 must not find anything. The per-degree getters below rest on this and answer a neutral
// default for null.
TSwings *TManualSwings::SetOf(int d) const {
  if (d == PrimaryDegree && primary_)
    return primary_.get();
  if (d == ReferenceDegree && reference_)
    return reference_.get();
  return nullptr;
}

void TManualSwings::InitDegrees() {
  Degrees.assign(3, TDegreeInfo{});
  Degrees[kPrimary].Valid = true;
  Degrees[kPrimary].Name = "Primary";
  Degrees[kReference].Valid = true;
  Degrees[kReference].Name = "Reference";
}

int32_t TManualSwings::GetUpdateMinBars(int d) {
  const TSwings *s = SetOf(d);
  return s ? s->GetUpdateMinBars() : 1;
}

// The base class gets the value even when no set is loaded, but GetUpdateMinBars reads the set
// alone, so without one it goes on answering 1.
void TManualSwings::SetUpdateMinBars(int d, int32_t n) {
  TSwingsManager::SetUpdateMinBars(d, n);
  if (TSwings *s = SetOf(d))
    s->SetUpdateMinBars(n);
}

double TManualSwings::GetUpdatePercent(int d) {
  const TSwings *s = SetOf(d);
  return s ? s->GetUpdatePercent() : 1.0;
}

void TManualSwings::SetUpdatePercent(int d, double x) {
  TSwingsManager::SetUpdatePercent(d, x);
  if (TSwings *s = SetOf(d))
    s->SetUpdatePercent(static_cast<float>(x));
}

// The stored number counts only while a set is held; without one the answer is 0, meaning no file.
int32_t TManualSwings::GetPrimarySwingsNo() {
  return primary_ ? PrimarySwingsNo : 0;
}
int32_t TManualSwings::GetReferenceSwingsNo() {
  return reference_ ? ReferenceSwingsNo : 0;
}

void TManualSwings::GetDefaultDegrees(int &primary, int &reference) {
  primary = kPrimary;
  reference = kReference;
}

int32_t TManualSwings::GetPrimaryMinBars() {
  return primary_ ? primary_->GetMinBars() : 1;
}
int32_t TManualSwings::GetReferenceMinBars() {
  return reference_ ? reference_->GetMinBars() : 1;
}
double TManualSwings::GetPrimarySwingFraction() {
  return primary_ ? primary_->GetSwingFraction() : 0.01;
}
double TManualSwings::GetReferenceSwingFraction() {
  return reference_ ? reference_->GetSwingFraction() : 0.01;
}
bool TManualSwings::GetPrimaryUseCloses() {
  return primary_ && primary_->GetUseCloses();
}
bool TManualSwings::GetReferenceUseCloses() {
  return reference_ && reference_->GetUseCloses();
}

bool TManualSwings::IsATRDegree(int d) {
  const TSwings *s = SetOf(d);
  return s && s->GetIsATR();
}

int32_t TManualSwings::GetMinBars(int d) {
  const TSwings *s = SetOf(d);
  return s ? s->GetMinBars() : 1;
}

int32_t TManualSwings::GetATRLength(int d) {
  const TSwings *s = SetOf(d);
  return s ? s->GetATRLength() : 1;
}

double TManualSwings::GetATRFactor(int d) {
  const TSwings *s = SetOf(d);
  return s ? s->GetATRFactor() : 1.0;
}

bool TManualSwings::CheckUpdateParams(bool primary) {
  TSwings *s = GetSet(primary);
  return s && EnsureUpdateParams(*s);
}

// A minimum of 0 bars marks a percent set whose update parameters were never given; ATR sets need
// none. The user is asked once, starting from 1 bar and 1 percent, and the answer is stored in the
// set so later calls pass straight through. On false, callers must return at once without touching
// the set or the manager.
bool TManualSwings::EnsureUpdateParams(TSwings &set) {
  if (set.GetIsATR() || set.GetUpdateMinBars() != 0)
    return true;
  set.SetUpdatePercent(1);
  int32_t min_bars = 1;
  double percent = 1.0;
  if (!AskUpdateParams(min_bars, percent))
    return false;
  set.SetUpdateMinBars(min_bars);
  set.SetUpdatePercent(static_cast<float>(percent));
  return true;
}

bool TManualSwings::AskUpdateParams(int32_t &min_bars, double &percent) {
  // The prompt writes into local copies, so a refusal leaves the caller's values as they were, and
  // the copies stay valid whatever happens to the manager during the wait.
  int32_t bars = min_bars;
  double pct = percent;
  // Nothing of this manager may be touched after a false answer: it may
  // have been freed during the wait.
  if (!g_update_prompt || !g_update_prompt->AskUpdateParams(*this, bars, pct))
    return false;
  min_bars = bars;
  percent = pct;
  return true;
}

void TManualSwings::ReadXml(const pugi::xml_node &element) {
  TSwingsManager::ReadXml(element);
  // A set written as absent has no file to load: its number is written as 0,
  // which must not be taken for a file and reset the degree it was saved with.
  SelectPrimary(ReadXmlBool(element, "hasPrimary", true)
                    ? ReadXmlInt(element, "primaryId", -1)
                    : -1);
  SelectReference(ReadXmlBool(element, "hasReference", true)
                      ? ReadXmlInt(element, "referenceId", -1)
                      : -1);
}

// Visibility is set after loading because Load hides the degree while it drops the old set. A
// failed load leaves the degree at -1, so the check skips it and it stays hidden.
void TManualSwings::SelectPrimary(int swings_no) {
  LoadPrimary(swings_no);
  if (IsValidDegree(PrimaryDegree))
    Degrees[static_cast<size_t>(PrimaryDegree)].Visible = HasPrimary();
  NotifyChanged();
}

void TManualSwings::SelectReference(int swings_no) {
  LoadReference(swings_no);
  if (IsValidDegree(ReferenceDegree))
    Degrees[static_cast<size_t>(ReferenceDegree)].Visible = HasReference();
  NotifyChanged();
}

void TManualSwings::Select(int which, int value) {
  if (which == 1)
    SelectPrimary(value);
  else if (which == 2)
    SelectReference(value);
}

// Goes further than ClearPrimarySet: the degree becomes -1 too, so the primary slot no longer
// names a degree until a load, replacement or adoption restores it.
void TManualSwings::ClearPrimary() {
  ClearPrimarySet();
  PrimaryDegree = -1;
  NotifyChanged();
}

void TManualSwings::ClearReference() {
  ClearReferenceSet();
  ReferenceDegree = -1;
  NotifyChanged();
}

// Drops the set and its number but leaves PrimaryDegree to the caller. It hides by the constant
// because PrimaryDegree may already be -1 here. Callers that still need the old name or number
// must read them first.
void TManualSwings::ClearPrimarySet() {
  primary_.reset();
  HideDegree(kPrimary);
  PrimarySwingsNo = 0;
}

void TManualSwings::ClearReferenceSet() {
  reference_.reset();
  HideDegree(kReference);
  ReferenceSwingsNo = 0;
}

void TManualSwings::LoadPrimary(int32_t swings_no) { Load(true, swings_no); }
void TManualSwings::LoadReference(int32_t swings_no) { Load(false, swings_no); }

// Both slots share this path through references to their members. There are three outcomes: no
// number or no chart leaves the slot empty with its degree in place; a failed load, or a set
// without pivots, logs an error and sets the degree to -1; success brings the set up to date and
// records the number. No notification is sent, so callers do that themselves.
void TManualSwings::Load(bool primary, int32_t swings_no) {
  int32_t &degree = primary ? PrimaryDegree : ReferenceDegree;
  int32_t &number = primary ? PrimarySwingsNo : ReferenceSwingsNo;
  std::unique_ptr<TSwings> &set = primary ? primary_ : reference_;
  degree = primary ? kPrimary : kReference;
  // A workspace's 0 (or the absent attribute's -1 read as "no file") and a
  // manager without a chart unload the set: a set never saved is not looked
  // for, so it is not reported missing either.
  if (swings_no <= 0 || !Chart()) {
    if (primary)
      ClearPrimarySet();
    else
      ClearReferenceSet();
    return;
  }
  if (primary)
    ClearPrimarySet();
  else
    ClearReferenceSet();
  try {
    if (swings_no > 0)
      set = TSwings::CreateFromTable(*Chart(), swings_no);
  } catch (const std::exception &e) {
    // The exception ends here as a debug line; the empty set then takes the same path as a set
    // without pivots, which logs the error and turns the degree off.
    Log().LogDebug(e.what());
    set.reset();
  }
  if (set && set->PivotCount() == 0)
    set.reset();
  if (!set) {
    Log().LogError(std::string(primary
                                   ? "Unable to load primary swings for :"
                                   : "Unable to load reference swings for :") +
                   Chart()->GetName());
    degree = -1;
    return;
  }
  set->Update();
  // Recorded last, since the clearing above put 0 there; a failed load therefore leaves 0 and not
  // the number that was asked for.
  number = swings_no;
}

void TManualSwings::Recompute() {
  if (primary_)
    primary_->Update();
  if (reference_)
    reference_->Update();
}

void TManualSwings::ClipToDates(double from, double to) {
  if (primary_)
    primary_->ClipToDates(from, to);
  if (reference_)
    reference_->ClipToDates(from, to);
}

char TManualSwings::GetDegreeInterval(int d) {
  const TSwings *s = SetOf(d);
  return s ? s->GetInterval() : ' ';
}

bool TManualSwings::IsPrimaryModified() {
  return primary_ && primary_->Modified();
}
bool TManualSwings::IsReferenceModified() {
  return reference_ && reference_->Modified();
}

void TManualSwings::ClearModified() {
  // Must be read before the flags are cleared, or listeners would never hear of the change.
  const bool was = IsPrimaryModified() || IsReferenceModified();
  if (primary_)
    primary_->ClearModified();
  if (reference_)
    reference_->ClearModified();
  if (was)
    NotifyChanged();
}

void TManualSwings::GetDegreeName(int d, std::string &text) {
  text.clear();
  if (const TSwings *s = SetOf(d)) {
    text = s->GetName();
    if (text.empty())
      text = "unsaved";
  }
}

// Pivots count from 1, so the last index equals the count: 0 is a set without pivots, -1 no set at
// all.
int TManualSwings::LastPivotIndex(int d) {
  const TSwings *s = SetOf(d);
  return s ? s->PivotCount() : -1;
}

// Type 'N' is the answer for no pivot, and GetPivotBar turns it into bar 0. Callers must check it
// before using the other fields.
void TManualSwings::GetPivot(int d, int index, TPivotPoint &pivot) {
  const TSwings *s = SetOf(d);
  if (!s) {
    pivot.Type = 'N';
    return;
  }
  if (index < 1 || index > s->PivotCount()) {
    Log().LogDebug("Invalid Pivot Request #55");
    pivot.Type = 'N';
    return;
  }
  const TPivot &p = s->GetPivot(index);
  // The bar is looked up in the chart by the pivot's date instead of taken from the number the
  // pivot stores.
  FillPivotPoint(Chart()->FindBarIndex(p.GetDate()), p.IsHigh(), pivot,
                 p.UsesClose());
}

int TManualSwings::GetPivotBar(int d, int index) {
  TPivotPoint p;
  GetPivot(d, index, p);
  return p.Type == 'N' ? 0 : p.BarNumber();
}

// Both slots are emptied first, so a number of 0 leaves its degree at -1. A negative number still
// goes through Select, which puts the degree back but loads nothing.
void TManualSwings::LoadScenario(int, int primary_no, int reference_no) {
  ClearPrimary();
  ClearReference();
  if (primary_no != 0)
    SelectPrimary(primary_no);
  if (reference_no != 0)
    SelectReference(reference_no);
}

int32_t TManualSwings::SaveAs(bool primary, const std::string &name) {
  TSwings *s = GetSet(primary);
  // The update parameters are settled before anything is written. If they are refused, the return
  // must come before any further use of the set or a notification.
  if (!s || !Chart() || !EnsureUpdateParams(*s))
    return -1;
  const int32_t no = s->SaveAs(Chart()->ChartNumber(), name);
  if (no > 0)
    (primary ? PrimarySwingsNo : ReferenceSwingsNo) = no;
  NotifyChanged();
  return no;
}

int32_t TManualSwings::SavePrimaryAs(const std::string &name) {
  return SaveAs(true, name);
}
int32_t TManualSwings::SaveReferenceAs(const std::string &name) {
  return SaveAs(false, name);
}

void TManualSwings::SavePrimary() {
  if (primary_)
    primary_->Save();
  NotifyChanged();
}

void TManualSwings::SaveReference() {
  if (reference_)
    reference_->Save();
  NotifyChanged();
}

bool TManualSwings::PrimaryHasFile() {
  return primary_ && primary_->GetSwingsNo() > 0;
}
bool TManualSwings::ReferenceHasFile() {
  return reference_ && reference_->GetSwingsNo() > 0;
}

// No set counts as different, so ReplaceFromParams will build one. Only the fields that matter to
// the set's own kind are compared: closes and percent for a percent set, length and factor for an
// ATR set.
bool TManualSwings::ParamsDiffer(bool primary,
                                 const TSwingParams &params) const {
  const TSwings *s = GetSet(primary);
  if (!s)
    return true;
  if (s->GetMinBars() != params.MinBars)
    return true;
  if (!s->GetIsATR()) {
    // SwingPct is in percent and the set keeps a fraction, hence the division. The tolerance is a
    // tenth of a percentage point: against a set of 0.02, 2.05 gives 0.0205 and counts as equal,
    // while 2.2 gives 0.022 and differs.
    return params.ATRSwings || s->GetUseCloses() != params.UseCloses ||
           std::fabs(static_cast<double>(s->GetSwingFraction()) -
                     static_cast<double>(params.SwingPct) / 100.0) > 0.001;
  }
  return !params.ATRSwings || s->GetATRLength() != params.ATRLength ||
         s->GetATRFactor() != params.ATRFactor;
}

void TManualSwings::ReplaceFromParams(int32_t chart_no, char interval,
                                      bool primary,
                                      const TSwingParams &params) {
  if (!Chart() || !ParamsDiffer(primary, params))
    return;
  // Number and name are copied before the clearing below, which destroys the set and zeroes the
  // number; the new set then takes over both.
  const int32_t number =
      primary ? GetPrimarySwingsNo() : GetReferenceSwingsNo();
  const std::string name =
      GetSet(primary) ? GetSet(primary)->GetName() : std::string();
  if (primary)
    ClearPrimarySet();
  else
    ClearReferenceSet();
  std::unique_ptr<TSwings> set =
      TSwings::CreateFromParams(*Chart(), chart_no, interval, params);
  set->SetName(name);
  if (primary) {
    primary_ = std::move(set);
    PrimarySwingsNo = number;
    PrimaryDegree = kPrimary;
  } else {
    reference_ = std::move(set);
    ReferenceSwingsNo = number;
    ReferenceDegree = kReference;
  }
  // Needed because clearing the old set hid the degree.
  ShowDegree(primary ? kPrimary : kReference);
  NotifyChanged();
}

void TManualSwings::EditPivot(char key, bool primary, int bar) {
  TSwings *s = GetSet(primary);
  if (!s || !Chart())
    return;
  const TBar &b = Chart()->GetBar(bar);
  switch (key) {
  case '.': {
    // The nearest pivot may lie on another bar, so it is deleted only on an exact match: with a
    // pivot on bar 12, '.' on bar 14 removes nothing.
    const int n = s->NearestPivot(b);
    if (n > 0 && s->GetPivot(n).GetBarNumber() == b.Number)
      s->DeletePivot(n);
    break;
  }
  case 'H':
  case 'h':
    s->InsertPivot(TPivot::CreateHigh(b, s->GetUseCloses()));
    break;
  case 'L':
  case 'l':
    s->InsertPivot(TPivot::CreateLow(b, s->GetUseCloses()));
    break;
  default:
    return;
  }
  NotifyChanged();
}

void TManualSwings::LoadAsUnsaved(bool primary, int32_t swings_no) {
  Load(primary, swings_no);
  if (TSwings *s = GetSet(primary)) {
    s->MakeUnsaved();
    (primary ? PrimarySwingsNo : ReferenceSwingsNo) = 0;
  }
  NotifyChanged();
}

// Takes ownership of the set. A null or empty one still costs the slot its old set and turns the
// degree off.
void TManualSwings::AdoptUnsaved(bool primary, std::unique_ptr<TSwings> set) {
  if (primary)
    ClearPrimarySet();
  else
    ClearReferenceSet();
  int32_t &degree = primary ? PrimaryDegree : ReferenceDegree;
  degree = primary ? kPrimary : kReference;
  if (!set || set->PivotCount() == 0) {
    degree = -1;
    NotifyChanged();
    return;
  }
  set->Update();
  set->MakeUnsaved();
  (primary ? PrimarySwingsNo : ReferenceSwingsNo) = 0;
  (primary ? primary_ : reference_) = std::move(set);
  NotifyChanged();
}

bool TManualSwings::IsPivotAtBar(bool primary, int bar) {
  const TSwings *s = GetSet(primary);
  return s && Chart() && s->IndexOfBar(Chart()->GetBar(bar)) > 0;
}

// A pivot already on the bar is removed, whatever the price. Otherwise the price picks the kind:
// with a high of 50, a price of 51 adds a high pivot, while 50 or less adds a low one.
void TManualSwings::TogglePivotAtBar(bool primary, int bar, float price) {
  TSwings *s = GetSet(primary);
  if (!s || !Chart())
    return;
  const TBar &b = Chart()->GetBar(bar);
  const int at = s->IndexOfBar(b);
  if (at > 0)
    s->DeletePivot(at);
  else if (b.High >= price)
    s->InsertPivot(TPivot::CreateLow(b, s->GetUseCloses()));
  else
    s->InsertPivot(TPivot::CreateHigh(b, s->GetUseCloses()));
  NotifyChanged();
}
