// atr_swings.cpp — automatic swings in several degrees, their defaults in
// QV.INI [AutoATR], their scenarios in AutoSwings.cds and their workspace
// attributes.
#include "swings/atr_swings.h"

#include "core/chart.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/qv_table.h"
#include "core/xml_attr.h"

#include <cstdlib>

namespace {

// Runs the ATR detector once per degree and keeps the resulting swing sets next to the table of
// their parameters. The inherited Degrees table is indexed by degree number with entry 0 unused,
// while sets_ holds degree d at d - 1. The workspace, scenario and QV.INI readers all take the
// same path: SizeDegrees resets the table, the stored values fill it, and BuildAllDegrees makes
// the sets from it. LastDegree counts sets, not table entries, so the writers and the selection
// rules depend on the sets having been built.
constexpr const char* kSection = "AutoATR";
// Beyond this a degree count (from QV.INI, a workspace or a scenario) is
// taken as damage, not as a wish: each degree is a full detector run.
constexpr int kMaxDegrees = 20;

// Num("factor", 2) gives "factor2". The key spelling differs between the stores, minBars in the
// workspace but MinBars in QV.INI and the scenario table, and has to stay as it is for stored data
// to be found.
std::string Num(const char* key, int n) { return key + std::to_string(n); }

// A degree stored as a swing file the user edits by hand; the degree
// itself stays automatic. -1 without pivots in that degree.
int32_t SaveAsSwingFile(TATRSwings& m, int d, const std::string& name) {
    TSwings* s = m.GetDegreeSet(d);
    if (!s || s->PivotCount() == 0) return -1;
    // The flag is changed on the live set, not on a copy, so it has to be set back after the save.
    s->SetIsATR(false);
    const int32_t no = m.SaveDegreeAs(d, name);
    s->SetIsATR(true);
    return no;
}

}  // namespace

TATRSwings::TATRSwings(std::unique_ptr<TSwingsPane> pane, TQvState* state)
    : TSwingsManager(std::move(pane), state) {
    // No degree exists yet after construction; InitDegrees fills the table and the sets through
    // LoadDefaults.
    ShowAllDegrees = true;
}

TATRSwings::~TATRSwings() { ClearDegreeSets(); }

void TATRSwings::SizeDegrees(int count) {
    // Every earlier entry is replaced by a fresh one, so callers fill in their values after this
    // call. The sets are not touched and match the table again only after BuildAllDegrees.
    Degrees.assign(static_cast<size_t>(count) + 1, TDegreeInfo{});
    for (int n = 1; n <= count; ++n) {
        TDegreeInfo& d = Degrees[static_cast<size_t>(n)];
        d.Valid = true;
        d.Name = "Auto ATR " + std::to_string(n);
        d.UpdateMinBars = 1;
        d.UpdatePercent = 1.0;
    }
}

TSwings* TATRSwings::GetDegreeSet(int d) const {
    // A cleared selection is -1 and ends here as nullptr, which HasPrimary, HasReference and the
    // save methods rely on.
    if (d < 1 || d > static_cast<int>(sets_.size())) return nullptr;
    return sets_[static_cast<size_t>(d - 1)].get();
}

std::unique_ptr<TSwings> TATRSwings::CopyDegreeForUpdates(int d, int32_t update_min_bars,
                                                          double update_percent) const {
    const TSwings* s = GetDegreeSet(d);
    if (!s || s->PivotCount() == 0) return nullptr;
    // The copy gets its own flag and update parameters, so the degree's set stays as it is.
    auto copy = std::make_unique<TSwings>(s->GetChart(), s->Rec(), s->Pivots());
    copy->SetIsATR(false);
    copy->SetUpdateMinBars(update_min_bars);
    copy->SetUpdatePercent(static_cast<float>(update_percent));
    return copy;
}

void TATRSwings::BuildDegree(int d) {
    // Entry 0 of the table is no degree, hence the size itself is already out of range: 5 entries
    // allow degrees 1 to 4.
    if (!Chart() || d < 1 || d >= static_cast<int>(Degrees.size())) return;
    const TDegreeInfo& info = Degrees[static_cast<size_t>(d)];
    TSwingParams p;
    p.MinBars = info.MinBars;
    p.ATRSwings = true;
    p.ATRLength = info.ATRLength;
    p.ATRFactor = info.ATRFactor;
    std::unique_ptr<TSwings> set =
        TSwings::CreateFromParams(*Chart(), Chart()->ChartNumber(), Chart()->GetIntervalCode(), p);
    // Appending puts the set at position d - 1 only when degrees 1 to d - 1 are there already, so
    // missing sets must be built in ascending order. Replacing a set frees the old one, and
    // pointers got earlier from GetDegreeSet for this degree are then invalid.
    if (static_cast<int>(sets_.size()) < d) sets_.push_back(std::move(set));
    else sets_[static_cast<size_t>(d - 1)] = std::move(set);
}

void TATRSwings::BuildAllDegrees() {
    const int count = static_cast<int>(Degrees.size()) - 1;
    if (!Chart()) {
        // Without a chart LastDegree falls to 0, while the parameter table is kept for a later
        // build.
        sets_.clear();
        return;
    }
    for (int d = 1; d <= count; ++d) BuildDegree(d);
    // Going from 6 degrees to 4 rebuilds sets 1 to 4 and frees 5 and 6. An empty table makes count
    // -1, which max turns into 0.
    if (static_cast<int>(sets_.size()) > count) sets_.resize(static_cast<size_t>(std::max(count, 0)));
}

void TATRSwings::SetUpdateMinBars(int d, int32_t n) {
    TSwingsManager::SetUpdateMinBars(d, n);
    if (TSwings* s = GetDegreeSet(d)) s->SetUpdateMinBars(n);
}

void TATRSwings::SetUpdatePercent(int d, double x) {
    TSwingsManager::SetUpdatePercent(d, x);
    if (TSwings* s = GetDegreeSet(d)) s->SetUpdatePercent(static_cast<float>(x));
}

int32_t TATRSwings::GetMinBars(int d) {
    const TSwings* s = GetDegreeSet(d);
    // Read from the built set, unlike the ATR length and factor, which come from the table.
    return s ? s->GetMinBars() : 1;
}

int32_t TATRSwings::GetATRLength(int d) {
    return d >= 1 && d < static_cast<int>(Degrees.size()) ? Degrees[static_cast<size_t>(d)].ATRLength : 1;
}

double TATRSwings::GetATRFactor(int d) {
    return d >= 1 && d < static_cast<int>(Degrees.size()) ? Degrees[static_cast<size_t>(d)].ATRFactor : 1.0;
}

void TATRSwings::SetMinBars(int d, int32_t value) {
    if (d < 1 || d >= static_cast<int>(Degrees.size())) return;
    // BuildDegree reads the table, so the value is stored first; the notice goes out last, when
    // the new set is in place.
    Degrees[static_cast<size_t>(d)].MinBars = value;
    BuildDegree(d);
    NotifyChanged();
}

void TATRSwings::SetATRLength(int d, int32_t value) {
    if (d < 1 || d >= static_cast<int>(Degrees.size())) return;
    // This changes one degree only. WriteXml and SaveScenario store the length of degree 1 for
    // all, so a common length has to be set on every degree.
    Degrees[static_cast<size_t>(d)].ATRLength = value;
    BuildDegree(d);
    NotifyChanged();
}

void TATRSwings::SetATRFactor(int d, double value) {
    if (d < 1 || d >= static_cast<int>(Degrees.size())) return;
    Degrees[static_cast<size_t>(d)].ATRFactor = value;
    BuildDegree(d);
    NotifyChanged();
}

void TATRSwings::WriteXml(pugi::xml_node e) {
    e.append_attribute("degreeCount") = LastDegree();
    e.append_attribute("length") = GetATRLength(1);
    for (int n = FirstDegree(); n <= LastDegree(); ++n) {
        WriteXmlBool(e, Num("visible", n).c_str(), IsDegreeVisible(n));
        e.append_attribute(Num("minBars", n).c_str()) = GetMinBars(n);
        WriteXmlFloat(e, Num("factor", n).c_str(), GetATRFactor(n));
    }
    TSwingsManager::WriteXml(e);
}

void TATRSwings::ReadXml(const pugi::xml_node& e) {
    int count = ReadXmlInt(e, "degreeCount", 4);
    // A count out of range falls back to 4 rather than to the nearest limit: 21 gives 4, not 20.
    if (count < 1 || count > kMaxDegrees) count = 4;
    int length = ReadXmlInt(e, "length", 10);
    if (length < 1) length = 10;
    SizeDegrees(count);
    for (int n = 1; n <= count; ++n) {
        TDegreeInfo& d = Degrees[static_cast<size_t>(n)];
        d.Visible = ReadXmlBool(e, Num("visible", n).c_str(), false);
        d.MinBars = ReadXmlInt(e, Num("minBars", n).c_str(), 2);
        if (d.MinBars < 1) d.MinBars = 2;
        d.ATRLength = length;
        d.ATRFactor = ReadXmlFloat(e, Num("factor", n).c_str(), 10);
        // Written as a negated test so that a NaN, which fails every comparison, is replaced too.
        if (!(d.ATRFactor > 0)) d.ATRFactor = 10;
    }
    // The sets must exist before the selections below, since those ask HasPrimary, HasReference
    // and LastDegree.
    BuildAllDegrees();
    TSwingsManager::ReadXml(e);
    SelectPrimary(PrimaryDegree);
    SelectReference(ReferenceDegree);
}

void TATRSwings::SelectPrimary(int degree) {
    PrimaryDegree = std::abs(degree);
    // The reference stays above the primary; without a degree above, none.
    if (HasReference() && PrimaryDegree >= ReferenceDegree) {
        // With 4 degrees and reference 2, choosing primary 3 moves the reference to 4, while
        // choosing primary 4 leaves no room and clears it to -1. A reference without pivots counts
        // as none and is not moved.
        if (ReferenceDegree == LastDegree() || PrimaryDegree + 1 > LastDegree()) ReferenceDegree = -1;
        else ReferenceDegree = PrimaryDegree + 1;
    }
    NotifyChanged();
}

void TATRSwings::SelectReference(int degree) {
    const int d = std::abs(degree);
    // Degree 1 cannot be the reference, as no degree is left below it for a primary; the call then
    // changes nothing and sends no notice.
    if (d <= FirstDegree()) return;
    ReferenceDegree = d;
    // With primary 3, choosing reference 2 moves the primary down to 1.
    if (HasPrimary() && PrimaryDegree >= ReferenceDegree) PrimaryDegree = ReferenceDegree - 1;
    NotifyChanged();
}

void TATRSwings::Select(int which, int value) {
    if (which == 1) SelectPrimary(value);
    else if (which == 2) SelectReference(value);
}

void TATRSwings::ClipToDates(double from, double to) {
    // The dates are not kept here, so a later BuildDegree does not apply them again.
    for (int d = FirstDegree(); d <= LastDegree(); ++d)
        if (TSwings* s = GetDegreeSet(d)) s->ClipToDates(from, to);
}

char TATRSwings::GetDegreeInterval(int d) {
    const TSwings* s = GetDegreeSet(d);
    return s ? s->GetInterval() : ' ';
}

bool TATRSwings::HasPrimary() {
    const TSwings* s = GetDegreeSet(PrimaryDegree);
    return s && s->PivotCount() > 0;
}

bool TATRSwings::HasReference() {
    const TSwings* s = GetDegreeSet(ReferenceDegree);
    return s && s->PivotCount() > 0;
}

void TATRSwings::GetDegreeName(int d, std::string& text) {
    static const char* const kNames[] = {"ST", "IT", "LT", "MT"};
    // Names exist for the first four degrees; higher ones share "SW".
    text = d >= 1 && d <= 4 ? kNames[d - 1] : "SW";
}

int TATRSwings::LastPivotIndex(int d) {
    const TSwings* s = GetDegreeSet(d);
    // Pivots are numbered from 1, so the count is also the last index: 0 means a set without
    // pivots, -1 no set at all.
    return s ? s->PivotCount() : -1;
}

void TATRSwings::GetPivot(int d, int index, TPivotPoint& pivot) {
    const TSwings* s = GetDegreeSet(d);
    // Without a set the caller's pivot is left untouched; only a bad index marks it with type 'N'.
    if (!s) return;
    if (index < 1 || index > s->PivotCount()) {
        Log().LogDebug("Invalid Pivot Request #55");
        pivot.Type = 'N';
        return;
    }
    const TPivot& p = s->GetPivot(index);
    // The bar is looked up by the pivot's date in the current chart.
    FillPivotPoint(Chart()->FindBarIndex(p.GetDate()), p.IsHigh(), pivot, p.UsesClose());
}

int TATRSwings::GetPivotBar(int d, int index) {
    TPivotPoint p;
    GetPivot(d, index, p);
    return p.Type == 'N' ? 0 : p.BarNumber();
}

void TATRSwings::SaveScenario(int scenario_no) {
    try {
        TTableDb db(GetDbFolder(), {"AutoSwings"});
        const TTableRef& t = db.Table("AutoSwings");
        // The whole row is put together before the write begins, so a table with too few columns
        // is refused before anything is deleted.
        TFieldList row;
        row.Add("scenarioNo", int64_t{scenario_no})
            .Add("DegreeCount", int64_t{LastDegree()})
            .Add("ATRLength", int64_t{GetATRLength(1)});
        for (int n = 1; n <= LastDegree(); ++n) {
            // A table made for fewer degrees cannot hold this scenario.
            if (!t.HasColumn(Num("MinBars", n)) || !t.HasColumn(Num("Factor", n)) || !t.HasColumn(Num("Visible", n)))
                throw ETableError(t.FileName() + " holds fewer than " + std::to_string(LastDegree()) + " degrees");
            row.Add(Num("MinBars", n), int64_t{GetMinBars(n)})
                .Add(Num("Factor", n), GetATRFactor(n))
                .Add(Num("Visible", n), int64_t{IsDegreeVisible(n) ? 1 : 0});
        }
        row.Add("PrimaryDegree", int64_t{PrimaryDegree}).Add("ReferenceDegree", int64_t{ReferenceDegree});
        db.BeginWrite();
        try {
            // A newer save under a number replaces the older one.
            db.DeleteRows(t, "scenarioNo", scenario_no);
            // Delete and insert share one transaction; if the insert fails, the rollback keeps the
            // older scenario.
            db.InsertRow(t, row);
            db.Commit();
        } catch (...) {
            db.Rollback();
            // Passed on to the outer handler, which tells the user.
            throw;
        }
    } catch (const std::exception& e) {
        ShowMessageBox("Scenario " + std::to_string(scenario_no) + " not saved: " + e.what());
    }
}

void TATRSwings::LoadScenario(int scenario_no, int, int) {
    try {
        TTableDb db(GetDbFolder(), {"AutoSwings"});
        const TTableRef& t = db.Table("AutoSwings");
        TStatement st =
            db.Prepare(t, "SELECT * FROM " + t.Q() + " WHERE " + t.Col("scenarioNo") + " = ?1 ORDER BY rowid LIMIT 1");
        st.Bind(1, scenario_no);
        // An unknown scenario number leaves the current degrees as they are, without a message.
        if (!st.Step()) return;
        const int count = static_cast<int>(st.Int("DegreeCount"));
        if (count < 1 || count > kMaxDegrees) throw ETableError("damaged scenario row in AutoSwings.cds");
        // The row is read into a local list first, so an exception during reading leaves the
        // current table and sets unchanged.
        std::vector<TDegreeInfo> degrees;
        for (int n = 1; n <= count; ++n) {
            TDegreeInfo d;
            d.Visible = st.Bool(Num("Visible", n));
            d.MinBars = std::max<int32_t>(1, static_cast<int32_t>(st.Int(Num("MinBars", n))));
            d.ATRLength = std::max<int32_t>(1, static_cast<int32_t>(st.Int("ATRLength")));
            d.ATRFactor = st.Float(Num("Factor", n));
            degrees.push_back(d);
        }
        const int primary = static_cast<int>(st.Int("PrimaryDegree"));
        const int reference = static_cast<int>(st.Int("ReferenceDegree"));
        SizeDegrees(count);
        for (int n = 1; n <= count; ++n) {
            TDegreeInfo& d = Degrees[static_cast<size_t>(n)];
            d.Visible = degrees[static_cast<size_t>(n - 1)].Visible;
            d.MinBars = degrees[static_cast<size_t>(n - 1)].MinBars;
            d.ATRLength = degrees[static_cast<size_t>(n - 1)].ATRLength;
            d.ATRFactor = degrees[static_cast<size_t>(n - 1)].ATRFactor;
        }
        BuildAllDegrees();
        // Set directly instead of through the selectors, so the stored pair is taken without
        // adjustment and one notice covers the whole load.
        PrimaryDegree = primary;
        ReferenceDegree = reference;
        NotifyChanged();
    } catch (const std::exception& e) {
        ShowMessageBox("Scenario " + std::to_string(scenario_no) + " not loaded: " + e.what());
    }
}

int32_t TATRSwings::SaveDegreeAs(int d, const std::string& name) {
    TSwings* s = GetDegreeSet(d);
    if (!s || !Chart()) return -1;
    return s->SaveAs(Chart()->ChartNumber(), name);
}

// With the primary cleared or without pivots, nothing is stored and the result is -1.
int32_t TATRSwings::SavePrimaryAs(const std::string& name) { return SaveAsSwingFile(*this, PrimaryDegree, name); }
int32_t TATRSwings::SaveReferenceAs(const std::string& name) { return SaveAsSwingFile(*this, ReferenceDegree, name); }

void TATRSwings::SaveDefaults() {
    const TIniFile ini(GetBaseFolder() + GetMainIniName());
    ini.WriteInteger(kSection, "DegreeCount", LastDegree());
    ini.WriteInteger(kSection, "ATRlength", GetFirstATRLength());
    ini.WriteInteger(kSection, "Primary", PrimaryDegree);
    ini.WriteInteger(kSection, "Reference", ReferenceDegree);
    for (int n = FirstDegree(); n <= LastDegree(); ++n) {
        ini.WriteBool(kSection, Num("visible", n), IsDegreeVisible(n));
        ini.WriteInteger(kSection, Num("MinBars", n), GetMinBars(n));
        WriteIniFloat(ini, kSection, Num("ATRfactor", n), GetATRFactor(n));
    }
}

void TATRSwings::LoadDefaults() {
    const TIniFile ini(GetBaseFolder() + GetMainIniName());
    int count = ini.ReadInteger(kSection, "DegreeCount", 4);
    if (count < 1 || count > kMaxDegrees) count = 4;
    // The fallbacks differ from those of ReadXml: here the length is 5 and the other values grow
    // with the degree.
    int length = ini.ReadInteger(kSection, "ATRlength", 5);
    if (length < 1) length = 5;
    length = kATRLengthRange.Hold(length);
    SizeDegrees(count);
    const int primary = ini.ReadInteger(kSection, "Primary", 1);
    const int reference = ini.ReadInteger(kSection, "Reference", 2);
    for (int n = 1; n <= count; ++n) {
        TDegreeInfo& d = Degrees[static_cast<size_t>(n)];
        d.Visible = ini.ReadBool(kSection, Num("visible", n), false);
        // Degrees 1 to 4 default to 1, 3, 5 and 7 minimum bars and to factors 2, 4, 6 and 8.
        d.MinBars = ini.ReadInteger(kSection, Num("MinBars", n), 2 * n - 1);
        if (d.MinBars < 1) d.MinBars = 2 * n - 1;
        d.MinBars = kATRMinBarsRange.Hold(d.MinBars);
        d.ATRLength = length;
        d.ATRFactor = ReadIniFloat(ini, kSection, Num("ATRfactor", n), 2.0 * n);
        if (!(d.ATRFactor > 0)) d.ATRFactor = 2.0 * n;
    }
    BuildAllDegrees();
    // Unlike LoadScenario, this method sends no notice of its own after the change.
    PrimaryDegree = primary;
    ReferenceDegree = reference;
}
