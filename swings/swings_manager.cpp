// swings_manager.cpp — the base answers, the lookups and the layout of the
// swings manager.
#include "swings/swings_manager.h"

#include "core/bar.h"
#include "core/chart.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/qv_state.h"
#include "core/qv_table.h"
#include "core/swings_rec.h"
#include "core/xml_attr.h"
#include "swings/pivot_info.h"

#include <cmath>
#include <stdexcept>

namespace {

// A plain pointer that is not deleted here. While it is null, SaveSwingsAs ends with -1 before any
// name is asked for.
TSwingNamePrompt* g_name_prompt = nullptr;

// Gives an empty pivot point a real bar to point at, so its Bar is not null. Being static, the bar
// outlives the points that refer to it; Type 'N' is what marks such a point as empty.
const TBar& NoBar() {
    static const TBar bar;
    return bar;
}

TSwingStroke Stroke(TSwingStroke::Kind kind, int x, int y, int32_t color = 0, int width = 1) {
    TSwingStroke s;
    s.kind = kind;
    s.x = x;
    s.y = y;
    s.color = color;
    s.width = width;
    return s;
}

// What the status panels read of a manager, asked anew at every read.
class TSwingsManagerStatusView final : public ISwingsStatus {
public:
    // Keeps a reference to the manager that creates it and holds it in status_, so the view must
    // not be used after that manager is gone.
    explicit TSwingsManagerStatusView(TSwingsManager& manager) : m_(manager) {}
    bool HasPrimarySwings() const override { return m_.HasPrimary(); }
    bool HasReferenceSwings() const override { return m_.HasReference(); }
    std::string GetPrimaryName() const override {
        std::string name;
        if (m_.HasPrimary()) m_.GetPrimaryName(name);
        return name;
    }
    std::string GetReferenceName() const override {
        std::string name;
        if (m_.HasReference()) m_.GetReferenceName(name);
        return name;
    }
    bool IsPrimaryModified() const override { return m_.HasPrimary() && m_.IsPrimaryModified(); }
    bool IsReferenceModified() const override { return m_.HasReference() && m_.IsReferenceModified(); }
    void GetSwingRatiosAtBar(int bar, double& a, double& r) const override {
        a = r = 0;
        // The argument order is swapped on purpose: the manager fills the ratio to the previous
        // swing first, which lands in r, and the ratio to the swing two back second, which lands
        // in a.
        if (m_.HasPrimary()) m_.GetSwingRatiosAtBar(m_.PrimaryDegree, bar, r, a);
    }

private:
    TSwingsManager& m_;
};

}  // namespace

TSwingNamePrompt* SwingNamePrompt() { return g_name_prompt; }
TSwingNamePrompt* SetSwingNamePrompt(TSwingNamePrompt* prompt) {
    TSwingNamePrompt* old = g_name_prompt;
    g_name_prompt = prompt;
    return old;
}

int TPivotPoint::BarNumber() const { return Bar ? Bar->Number : 0; }
double TPivotPoint::Date() const { return Bar ? Bar->Date : 0; }

std::string WaveCountLabel(int wave_kind, int c) {
    // Rows by wave kind, columns for C = 4, 3, 2, 1.
    static const char* const kLabels[7][4] = {
        {"", "", "", "1"},  {"", "", "1", "2"},  {"", "1", "2", "3"},  {"1", "2", "3", "4"},
        {"", "", "A", "B"}, {"", "", "A", "B"}, {"", "A", "B", "C"},
    };
    // Kind 3 with c = 1 reads row 2, column 3 and gives "3"; c = 3 gives "1" and c = 4 an empty
    // text. The newest label is thus in the rightmost column.
    if (wave_kind < 1 || wave_kind > 7 || c < 1 || c > 4) return {};
    return kLabels[wave_kind - 1][4 - c];
}

TSwingsManager::TSwingsManager(std::unique_ptr<TSwingsPane> pane, TQvState* state)
    : pane_(std::move(pane)), state_(state), status_(std::make_unique<TSwingsManagerStatusView>(*this)) {}

TSwingsManager::~TSwingsManager() {
    // The chart may have been given another manager meanwhile, so it is released only if it still
    // points to this one.
    if (chart_ && chart_->SwingsManager() == this) chart_->AttachSwings(nullptr);
}

// The former chart is released before the new one is taken, so it does not keep a pointer to this
// manager. Passing null just detaches; attaching the same chart again runs Setup again.
void TSwingsManager::AttachToChart(TChart* chart) {
    if (chart_ && chart_ != chart && chart_->SwingsManager() == this) chart_->AttachSwings(nullptr);
    chart_ = chart;
    if (!chart_) return;
    chart_->AttachSwings(this);
    Setup();
}

void TSwingsManager::Setup() {
    InitDegrees();
    // The default degrees are chosen once. A later attach renews the degree list but keeps the
    // primary and reference degrees already selected.
    if (!Loaded) GetDefaultDegrees(PrimaryDegree, ReferenceDegree);
    Loaded = true;
}

// ---- base answers ----

int32_t TSwingsManager::GetUpdateMinBars(int d) {
    // The degree is itself the index into Degrees, so the size is checked as well as the validity.
    // A degree without an entry answers 1; the setter ignores it.
    return IsValidDegree(d) && d < static_cast<int>(Degrees.size()) ? Degrees[static_cast<size_t>(d)].UpdateMinBars : 1;
}

void TSwingsManager::SetUpdateMinBars(int d, int32_t n) {
    if (IsValidDegree(d) && d < static_cast<int>(Degrees.size())) Degrees[static_cast<size_t>(d)].UpdateMinBars = n;
}

double TSwingsManager::GetUpdatePercent(int d) {
    return IsValidDegree(d) && d < static_cast<int>(Degrees.size()) ? Degrees[static_cast<size_t>(d)].UpdatePercent
                                                                    : 1.0;
}

void TSwingsManager::SetUpdatePercent(int d, double x) {
    if (IsValidDegree(d) && d < static_cast<int>(Degrees.size())) Degrees[static_cast<size_t>(d)].UpdatePercent = x;
}

char TSwingsManager::GetDegreeInterval(int) { return chart_ ? chart_->GetIntervalCode() : ' '; }

void TSwingsManager::SetATRLengthAll(int32_t n) {
    for (int d = FirstDegree(); d <= LastDegree(); ++d) SetATRLength(d, n);
}

void TSwingsManager::WriteXml(pugi::xml_node e) {
    WriteXmlBool(e, "hasPrimary", HasPrimary());
    e.append_attribute("primaryId") = GetPrimarySwingsNo();
    WriteXmlBool(e, "hasReference", HasReference());
    e.append_attribute("referenceId") = GetReferenceSwingsNo();
    e.append_attribute("primaryDegree") = PrimaryDegree;
    e.append_attribute("referenceDegree") = ReferenceDegree;
}

// Only the two degrees are taken back here; the has-flags and the swing numbers that WriteXml
// stores are not read. A missing attribute gives -1, the value SelectOnlyPrimary also uses for no
// reference.
void TSwingsManager::ReadXml(const pugi::xml_node& e) {
    PrimaryDegree = ReadXmlInt(e, "primaryDegree", -1);
    ReferenceDegree = ReadXmlInt(e, "referenceDegree", -1);
}

void TSwingsManager::SaveToXml(pugi::xml_node parent) { WriteXml(parent.append_child("swings")); }

// ---- visibility and colours ----

bool TSwingsManager::GetSwingsVisible() const { return state_ && state_->SwingsShown(); }

void TSwingsManager::SetSwingsVisible(bool show) {
    if (!state_) return;
    if (show) state_->ShowSwings();
    else state_->HideSwings();
}

bool TSwingsManager::IsDegreeVisible(int d) {
    return IsValidDegree(d) && d < static_cast<int>(Degrees.size()) && Degrees[static_cast<size_t>(d)].Visible;
}

void TSwingsManager::ShowDegree(int d) {
    if (IsValidDegree(d) && d < static_cast<int>(Degrees.size())) Degrees[static_cast<size_t>(d)].Visible = true;
}

void TSwingsManager::HideDegree(int d) {
    if (IsValidDegree(d) && d < static_cast<int>(Degrees.size())) Degrees[static_cast<size_t>(d)].Visible = false;
}

int32_t TSwingsManager::GetUpSwingColor(int d) {
    if (!pane_) return 0;
    // Only the primary degree has a colour of its own for rising legs; the others use one colour
    // in both directions.
    return d == PrimaryDegree ? pane_->SwingUpColor() : GetDownSwingColor(d);
}

int32_t TSwingsManager::GetDownSwingColor(int d) {
    if (!pane_) return 0;
    // The selected degrees are tested before the fixed table, so a degree loses its table colour
    // while it is primary or reference. When both are the same degree, the primary colours win.
    if (d == PrimaryDegree) return pane_->SwingDownColor();
    if (d == ReferenceDegree) return pane_->ReferenceSwingColor();
    switch (d) {  // 0x00BBGGRR
        case 1: return 0x808080;  // grey
        case 2: return 0x800000;  // navy
        case 3: return 0x000080;  // maroon
        case 4: return 0x00FF00;  // lime
        case 5: return 0xFF00FF;  // fuchsia
        case 6: return 0x800080;  // purple
        default: return 0;
    }
}

// ---- layout ----

TSwingsLayout TSwingsManager::Layout(int wave_kind, int offset) {
    TSwingsLayout out;
    for (int d = FirstDegree(); d <= LastDegree(); ++d) {
        // Width 0 means the degree is not drawn. The primary and reference degrees do not depend
        // on their Visible flag; that flag matters for the others, and then only with
        // ShowAllDegrees. Strokes are appended in degree order, so a replay draws higher degrees
        // over lower ones.
        int width = 0;
        if (d == PrimaryDegree) width = 2;
        else if (d == ReferenceDegree) width = 4;
        else if (ShowAllDegrees && IsDegreeVisible(d)) width = 1;
        if (width) LayoutDegree(out, d, width, GetDownSwingColor(d), GetUpSwingColor(d), wave_kind, offset);
    }
    return out;
}

void TSwingsManager::LayoutDegree(TSwingsLayout& out, int d, int width, int32_t down_color, int32_t up_color,
                                  int wave_kind, int offset) {
    if (!pane_ || !IsValidDegree(d) || !GetSwingsVisible()) return;
    const int first = FirstPivotIndex(d), last = LastPivotIndex(d);
    TPivotPoint p;
    // If the first pivot cannot be read, the whole degree is left out, whereas a failure further
    // on merely interrupts the line.
    try {
        GetPivot(d, first, p);
    } catch (const std::exception& e) {
        Log().LogDebug(e.what());
        return;
    }
    if (p.Type == 'N') return;
    bool drawing = false;
    int px = 0, py = 0;
    // An x of -1 means the pane has no place for the date. drawing then stays false, and the next
    // pivot that can be placed starts the line with a move instead of a leg from a wrong point.
    if (const float x = pane_->PointXValue(p.Date()); x != -1 && pane_->PointToPixel(x, p.Price, px, py)) {
        out.push_back(Stroke(TSwingStroke::kMove, px, py));
        drawing = true;
    }
    const bool labels = d == PrimaryDegree && wave_kind >= 1 && wave_kind <= 7;
    for (int i = first + 1; i <= last; ++i) {
        try {
            GetPivot(d, i, p);
            // Caught by the handler at the end of this same loop pass, so an empty pivot is logged
            // and breaks the line, and the loop goes on with the next one.
            if (p.Type == 'N') throw std::out_of_range("Invalid Pivot Request #55");
            // A leg takes its colour from the pivot it ends at: one ending at a high is a rising
            // leg.
            const int32_t color = p.Type == 'H' ? up_color : down_color;
            const float x = pane_->PointXValue(p.Date());
            if (x == -1) {
                drawing = false;
                continue;
            }
            const bool placed = pane_->PointToPixel(x, p.Price, px, py);
            // After a gap the first placed pivot gives a move, so no leg is drawn across pivots
            // that have no pixel.
            if (placed) out.push_back(Stroke(drawing ? TSwingStroke::kLine : TSwingStroke::kMove, px, py, color, width));
            drawing = placed;
            if (!placed || !labels) continue;
            // The last pivot has c = 0 and stays without a label. With last = 10, offset = 0 and
            // wave kind 3, pivots 9, 8 and 7 get "3", "2" and "1"; an offset of 1 moves the labels
            // to pivots 8, 7 and 6.
            const std::string text = WaveCountLabel(wave_kind, last - i - offset);
            if (text.empty()) continue;
            TSwingStroke label = Stroke(TSwingStroke::kLabel, px, py);
            label.text = text;
            label.height_offset = p.Type == 'H' ? -2 : 1;
            out.push_back(label);
            out.push_back(Stroke(TSwingStroke::kMove, px, py));  // the next leg starts at the pivot
        } catch (const std::exception& e) {
            Log().LogDebug(e.what());
            drawing = false;
        }
    }
}

// ---- pivots ----

void TSwingsManager::FillPivotPoint(int bar_index, bool is_high, TPivotPoint& p, bool close_based) {
    // The point refers to the chart's own bar and does not copy it, so it is usable only as long
    // as that bar exists. PriceKind is 'C' for a close and otherwise repeats the type.
    if (!chart_) {
        p.Bar = &NoBar();
        p.Type = 'N';
        p.PriceKind = 'N';
        p.Price = 0;
        return;
    }
    const TBar& bar = chart_->GetBar(bar_index);
    p.Bar = &bar;
    p.Type = is_high ? 'H' : 'L';
    p.PriceKind = close_based ? 'C' : p.Type;
    p.Price = close_based ? bar.Close : is_high ? bar.High : bar.Low;
}

// Without a primary the point is left as the caller passed it, so the caller has to tell that case
// apart.
void TSwingsManager::GetPrimaryPivot(int index, TPivotPoint& p) {
    if (HasPrimary()) GetPivot(PrimaryDegree, index, p);
}

void TSwingsManager::GetReferencePivot(int index, TPivotPoint& p) {
    if (HasReference()) GetPivot(ReferenceDegree, index, p);
}

// Raises for an empty pivot, so the searches below stop with an exception rather than compare a
// meaningless date. Some callers catch it and others pass it on.
double TSwingsManager::PivotDate(int d, int index) {
    TPivotPoint p;
    GetPivot(d, index, p);
    if (p.Type == 'N' || !p.Bar) throw std::out_of_range("Invalid Pivot Request #55");
    return p.Date();
}

int TSwingsManager::FindPivotNearest(int d, const TBar& bar) {
    if (!IsValidDegree(d)) return 0;
    // Also the search limit: a pivot 10000 or more date units away is not found, and the result is
    // then 0.
    double best = 10000;
    int found = 0;
    for (int i = FirstPivotIndex(d); i <= LastPivotIndex(d); ++i) {
        const double diff = std::fabs(PivotDate(d, i) - bar.Date);
        // The strict comparison lets the earlier pivot win a tie: with pivots dated 100 and 104, a
        // bar dated 102 gives the first.
        if (diff < best) {
            best = diff;
            found = i;
        }
    }
    return found;
}

int TSwingsManager::FindPivotBefore(int d, const TBar& bar) {
    int i = FindPivotNearest(d, bar);
    // The nearest pivot may lie on or after the bar, and then one step back is enough as the
    // pivots are in date order. With pivots 1 and 2 dated 100 and 104, a bar dated 103 finds 2 and
    // steps back to 1.
    if (i >= FirstPivotIndex(d) && !(PivotDate(d, i) < bar.Date)) --i;
    // Clamped to the first pivot, so for a bar on or before that pivot the result is not earlier
    // than the bar. Callers that need a strict answer must compare the dates.
    return std::max(i, FirstPivotIndex(d));
}

int TSwingsManager::FindPivotAfter(int d, const TBar& bar) {
    int i = FindPivotNearest(d, bar);
    if (i >= FirstPivotIndex(d) && !(PivotDate(d, i) > bar.Date)) ++i;
    // The mirror case: for a bar on or after the last pivot, the last pivot is returned although
    // it is not later.
    return std::min(i, LastPivotIndex(d));
}

// Walks forward to the first pivot that is not earlier than the bar and steps back one. It has no
// distance limit, unlike the search for the nearest. When no pivot is earlier, the first index is
// returned.
int TSwingsManager::FindLastPivotBefore(int d, const TBar& bar) {
    const int first = FirstPivotIndex(d), last = LastPivotIndex(d);
    int i = first;
    while (i <= last && PivotDate(d, i) < bar.Date) ++i;
    return std::max(i - 1, first);
}

// Walks back from the end while pivots are later than the bar. When none is later, the last index
// is returned, so a result equal to the last index does not prove a later pivot.
int TSwingsManager::FindFirstPivotAfter(int d, const TBar& bar) {
    const int first = FirstPivotIndex(d), last = LastPivotIndex(d);
    int i = last;
    while (i >= first && PivotDate(d, i) > bar.Date) --i;
    return std::min(i + 1, last);
}

int TSwingsManager::FindPrimaryPivotAfterMarker(int marker_bar) {
    if (!chart_) return 0;
    return FindFirstPivotAfter(PrimaryDegree, chart_->GetBar(marker_bar));
}

void TSwingsManager::GetPrimaryPivotNearBar(const TBar& bar, TPivotPoint& p) {
    GetPrimaryPivot(FindPrimaryPivotNearest(bar), p);
}

void TSwingsManager::GetPrimaryPivotBeforeMarker(int marker_bar, TPivotPoint& p) {
    if (!chart_) return;
    GetPrimaryPivot(FindLastPivotBefore(PrimaryDegree, chart_->GetBar(marker_bar)), p);
}

void TSwingsManager::GetPrimaryPivotAfterMarker(int marker_bar, TPivotPoint& p) {
    if (!chart_) return;
    GetPrimaryPivot(FindFirstPivotAfter(PrimaryDegree, chart_->GetBar(marker_bar)), p);
}

bool TSwingsManager::GetPrimaryPivotBarFromMarker(int marker_bar, int n, int& bar) {
    try {
        if (!chart_ || !HasPrimary()) return false;
        // n counts back from the pivot that follows the marker. If pivot 5 is the last before the
        // marker, n = 1 means pivot 6, n = 2 pivot 5 and n = 3 pivot 4. An index outside the
        // degree gives false and leaves bar unchanged.
        const int index = FindLastPivotBefore(PrimaryDegree, chart_->GetBar(marker_bar)) + 2 - n;
        if (!IsValidPivotIndex(PrimaryDegree, index)) return false;
        TPivotPoint p;
        GetPivot(PrimaryDegree, index, p);
        if (p.Type == 'N') return false;
        bar = p.BarNumber();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

char TSwingsManager::GetPivotTypeFromEnd(int d, int n) {
    TPivotPoint p;
    GetPivotFromEnd(d, n, p);
    return p.Type;
}

int TSwingsManager::FindPivotIndexByBar(int d, int bar_number) {
    // Searches from the end, so the latest pivot wins if two share a bar. 0 means that no pivot is
    // on the bar.
    for (int i = LastPivotIndex(d); i >= FirstPivotIndex(d); --i)
        if (GetPivotBar(d, i) == bar_number) return i;
    return 0;
}

void TSwingsManager::GetVisiblePivotRange(int d, bool exclude_last, int& first, int& last) {
    // first and last keep the caller's values here, which is why callers set them to an empty or
    // zero range beforehand.
    if (!IsValidDegree(d) || !chart_) return;
    const int first_bar = pane_ ? pane_->FirstVisibleBar() : 1;
    const int last_bar = pane_ ? pane_->LastVisibleBar() : 1;
    first = FindPivotNearest(d, chart_->GetBar(first_bar));
    // The nearest pivot can lie just outside the window: if bar 50 is the first visible and the
    // nearest pivot is on bar 47, the next pivot is taken. The end of the range is handled the
    // other way round. With no pivot in view, first can end up greater than last, which loops
    // treat as empty.
    if (first >= FirstPivotIndex(d) && GetPivotBar(d, first) < first_bar) ++first;
    last = FindPivotNearest(d, chart_->GetBar(last_bar));
    if (last >= FirstPivotIndex(d) && GetPivotBar(d, last) > last_bar) --last;
    // Drops the final pivot of the degree for callers that need a following swing for each pivot.
    // If the range ends earlier, nothing is removed.
    if (exclude_last && last == LastPivotIndex(d)) --last;
}

void TSwingsManager::GetFirstVisibleReferencePivot(TPivotPoint& p) {
    int first = 0, last = 0;
    GetVisiblePivotRange(ReferenceDegree, true, first, last);
    GetReferencePivot(first, p);
}

void TSwingsManager::AddPivotBarLabels(bool lows, bool highs, TPivotBarLabelSink& labels) {
    if (!HasPrimary()) return;
    int first = 0, last = -1;
    GetVisiblePivotRange(PrimaryDegree, false, first, last);
    // The search gives 0 when it finds no pivot, so the loop starts at 1 at the lowest.
    for (int i = std::max(first, 1); i <= last; ++i) {
        TPivotPoint p;
        GetPivot(PrimaryDegree, i, p);
        if (p.Type == 'L' && lows) labels.AddBarLabel(false, p.Date(), p.Price);
        if (p.Type == 'H' && highs) labels.AddBarLabel(true, p.Date(), p.Price);
    }
}

std::unique_ptr<TPivotInfoList> TSwingsManager::CreatePivotInfoList(int kind, bool within_reference) {
    if (!HasPrimary() || kind < 0 || kind > 2) return nullptr;
    int first = 0, last = -1;
    if (HasReference() && within_reference && chart_) {
        int rf = 0, rl = -1;
        GetVisiblePivotRange(ReferenceDegree, false, rf, rl);
        // The two degrees number their pivots separately, so the reference range is carried over
        // by bar: each end becomes the primary pivot nearest to the bar of that reference pivot.
        first = FindPivotNearest(PrimaryDegree, chart_->GetBar(GetPivotBar(ReferenceDegree, rf)));
        last = FindPivotNearest(PrimaryDegree, chart_->GetBar(GetPivotBar(ReferenceDegree, rl)));
        // Does what the exclude_last argument does in the other branch: the last primary pivot has
        // no swing after it.
        if (last == LastPivotIndex(PrimaryDegree)) --last;
    } else {
        GetVisiblePivotRange(PrimaryDegree, true, first, last);
    }
    switch (kind) {
        case 0: return TPivotInfoList::Create(first, last, *this, PrimaryDegree);
        case 1: return TPivotInfoList::CreateInBullSwings(first, last, *this);
        default: return TPivotInfoList::CreateInBearSwings(first, last, *this);
    }
}

void TSwingsManager::GetSwingAround(int d, int bar_index, int& start_bar, int& end_bar, bool& is_up, bool& is_down) {
    if (!chart_) return;
    // The start lies strictly before the bar where there is such a pivot, so a bar that is itself
    // a pivot belongs to the swing ending there.
    const int start = FindPivotBefore(d, chart_->GetBar(bar_index));
    TPivotPoint s, e;
    GetPivot(d, start, s);
    start_bar = s.BarNumber();
    if (IsValidPivotIndex(d, start + 1)) {
        GetPivot(d, start + 1, e);
        end_bar = e.BarNumber();
    } else {
        // -1 marks a swing without an end, when the start is the last pivot; GetSwingPercentAtBar
        // then answers 0.
        end_bar = -1;
    }
    is_down = s.Type == 'H';
    is_up = !is_down;
}

float TSwingsManager::GetSwingPercentAtBar(int d, int bar_index) {
    if (!chart_) return 0;
    int sb = -1, eb = -1;
    bool up = false, down = false;
    GetSwingAround(d, bar_index, sb, eb, up, down);
    if (sb < 1 || eb < 1) return 0;
    const TBar& s = chart_->GetBar(sb);
    const TBar& e = chart_->GetBar(eb);
    double from = 0, to = 0;
    if (UsesCloses(d)) {
        from = s.Close;
        to = e.Close;
    } else if (down) {
        from = s.High;
        to = e.Low;
    } else {
        from = s.Low;
        to = e.High;
    }
    if (from == 0) return 0;
    // The change is measured from the start price and loses its sign: a rise from a low of 50 to a
    // high of 60 gives 20, and so does a fall from 50 to 40.
    return static_cast<float>(std::fabs((to - from) / from) * 100.0);
}

// Degrees other than the two selected ones are measured by highs and lows.
bool TSwingsManager::UsesCloses(int d) {
    if (d == PrimaryDegree) return GetPrimaryUseCloses();
    if (d == ReferenceDegree) return GetReferenceUseCloses();
    return false;
}

void TSwingsManager::SetPrimaryUpdateMinBars(int32_t n) {
    if (HasPrimary()) SetUpdateMinBars(PrimaryDegree, n);
}
void TSwingsManager::SetPrimaryUpdatePercent(double x) {
    if (HasPrimary()) SetUpdatePercent(PrimaryDegree, x);
}
void TSwingsManager::SetReferenceUpdateMinBars(int32_t n) {
    if (HasReference()) SetUpdateMinBars(ReferenceDegree, n);
}
void TSwingsManager::SetReferenceUpdatePercent(double x) {
    if (HasReference()) SetUpdatePercent(ReferenceDegree, x);
}

int32_t TSwingsManager::SaveSwingsAs(bool primary) {
    if (!CheckUpdateParams(primary)) return -1;
    // A table that cannot be read is said so before the user types a name it
    // could never take.
    try {
        // The count itself is not used; the call is made for the exception it raises on a damaged
        // table.
        CountSwingSets(GetDbFolder(), chart_ ? chart_->ChartNumber() : 0);
    } catch (const ETableError& e) {
        ShowMessageBox(std::string(kSwingTableDamaged) + e.what());
        return -1;
    }
    TSwingNamePrompt* prompt = SwingNamePrompt();
    std::string name;
    if (!prompt || !prompt->AskName(chart_ ? chart_->ChartNumber() : 0, name)) return -1;
    return primary ? SavePrimaryAs(name) : SaveReferenceAs(name);
}

// Finds the smallest percent change and bar count among the swings of the degree, each capped at
// 50. A degree with fewer than two pivots keeps both at 50.
void TSwingsManager::GetSwingDefaults(int d, int& min_bars, double& min_percent) {
    min_percent = 50;
    min_bars = 50;
    if (IsValidDegree(d) && LastPivotIndex(d) >= 2) {
        std::unique_ptr<TPivotInfoList> list = TPivotInfoList::Create(FirstPivotIndex(d), LastPivotIndex(d), *this, d);
        // The last item of the list is left out of both minimums.
        for (int i = 0; i + 1 < list->Count(); ++i) {
            const TPivotInfo& info = list->Item(i);
            min_percent = std::min(min_percent, std::fabs(static_cast<double>(info.Percent)));
            min_bars = std::min(min_bars, info.BarsFromPrevious);
        }
    }
    // Rounds to two decimals: 3.456 becomes 345.6, then 346, then 3.46.
    min_percent = std::nearbyint(min_percent * 100.0) / 100.0;
}

void TSwingsManager::SelectOnlyPrimary(int d) {
    // Hiding all degrees does not hide the new primary, since Layout draws it whatever its Visible
    // flag says.
    for (int i = FirstDegree(); i <= LastDegree(); ++i) HideDegree(i);
    PrimaryDegree = d;
    ReferenceDegree = -1;
}

bool TSwingsManager::GetSwingAtBar(int d, int bar_index, int& next_bar, int& pivot_bar) {
    try {
        if (!chart_ || !IsValidDegree(d) || LastPivotIndex(d) < 2) {
            // Too few pivots are reported by pivot_bar = -1, and next_bar is left alone. The
            // return value cannot tell this case, as false also stands for a falling swing.
            pivot_bar = -1;
            return false;
        }
        const int i = FindLastPivotBefore(d, chart_->GetBar(bar_index));
        TPivotPoint p;
        GetPivot(d, i, p);
        pivot_bar = p.BarNumber();
        next_bar = IsValidPivotIndex(d, i + 1) ? GetPivotBar(d, i + 1) : -1;
        // A swing that starts at a low is rising.
        return p.Type == 'L';
    } catch (const std::exception& e) {
        Log().LogDebug(e.what());
        return false;
    }
}

void TSwingsManager::GetSwingRatiosAtBar(int d, int bar_index, double& ratio_previous, double& ratio_two_back) {
    ratio_previous = 0;
    ratio_two_back = 0;
    try {
        if (!chart_ || !IsValidDegree(d)) return;
        // Pivot a starts the swing measured and a + 1 ends it. With prices 10, 20, 14 and 23 and a
        // at 14, the swing is 9, the previous one 6 and the one two back 10, so the ratios are 1.5
        // and 0.9.
        const int a = FindLastPivotBefore(d, chart_->GetBar(bar_index));
        auto price = [&](int i, double& out) {
            if (!IsValidPivotIndex(d, i)) return false;
            TPivotPoint p;
            GetPivot(d, i, p);
            if (p.Type == 'N') return false;
            out = p.Price;
            return true;
        };
        double next = 0, at = 0, back1 = 0, back2 = 0;
        // A swing without an end or without a predecessor leaves both ratios at 0.
        if (!price(a + 1, next) || !price(a, at) || !price(a - 1, back1)) return;
        const double last = std::fabs(at - next);
        const double previous = std::fabs(back1 - at);
        if (previous == 0) return;
        ratio_previous = last / previous;
        // From here on ratio_previous is already set and stays valid even if the swing two back is
        // missing or has no height.
        if (!price(a - 2, back2)) return;
        const double two_back = std::fabs(back2 - back1);
        if (two_back == 0) return;
        ratio_two_back = last / two_back;
    } catch (const std::exception& e) {
        Log().LogDebug(e.what());
    }
}

// ---- what the chart pane asks ----

void TSwingsManager::RecomputeAndClip(double first_date, double last_date) {
    Recompute();
    // Clipping comes last so that the date limits apply to the recomputed pivots.
    ClipToDates(first_date, last_date);
}

// Turns a missing primary, a bad index, a read error and an empty pivot alike into no answer.
// Otherwise the pivot is built anew from the bar, with its close-based flag taken from PriceKind.
std::optional<TPivot> TSwingsManager::PrimaryAnswer(int index) {
    if (!HasPrimary() || !IsValidPivotIndex(PrimaryDegree, index)) return std::nullopt;
    TPivotPoint p;
    try {
        GetPivot(PrimaryDegree, index, p);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (p.Type == 'N' || !p.Bar) return std::nullopt;
    return p.Type == 'H' ? TPivot::CreateHigh(*p.Bar, p.PriceKind == 'C') : TPivot::CreateLow(*p.Bar, p.PriceKind == 'C');
}

std::optional<TPivot> TSwingsManager::GetFirstPrimaryPivot() { return PrimaryAnswer(GetPrimaryFirstIndex()); }
std::optional<TPivot> TSwingsManager::GetLastPrimaryPivot() { return PrimaryAnswer(GetPrimaryLastIndex()); }

std::optional<TPivot> TSwingsManager::GetPrimaryPivotBefore(double date) {
    if (!HasPrimary()) return std::nullopt;
    int found = 0;
    for (int i = GetPrimaryFirstIndex(); i <= GetPrimaryLastIndex(); ++i) {
        // The dates ascend, so the first pivot on or after the date ends the search. Unlike
        // FindLastPivotBefore the result is not clamped: with no earlier pivot, found stays 0 and
        // there is no answer.
        if (!(PivotDate(PrimaryDegree, i) < date)) break;
        found = i;
    }
    return found ? PrimaryAnswer(found) : std::nullopt;
}

std::optional<TPivot> TSwingsManager::GetPrimaryPivotAfter(double date) {
    if (!HasPrimary()) return std::nullopt;
    // A pivot exactly on the date does not count as after it, and with no later pivot the result
    // is empty instead of the last one.
    for (int i = GetPrimaryFirstIndex(); i <= GetPrimaryLastIndex(); ++i)
        if (PivotDate(PrimaryDegree, i) > date) return PrimaryAnswer(i);
    return std::nullopt;
}

std::optional<TPivot> TSwingsManager::GetPrimaryPivotNearBar(int bar) {
    if (!HasPrimary() || !chart_) return std::nullopt;
    const int i = FindPrimaryPivotNearest(chart_->GetBar(bar));
    // Index 0 means the search found nothing.
    return i ? PrimaryAnswer(i) : std::nullopt;
}
