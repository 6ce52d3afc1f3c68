// chart_overlay.cpp — see chart_overlay.h.
#include "chart/chart_overlay.h"

#include "core/bar_reader.h"
#include "core/chart.h"
#include "core/chart_open_failure.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/xml_attr.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <string>

namespace {

// The date of a chart's first real bar; 0 without bars.
double FirstRealBarDate(const TChart* chart) {
    // Real bars are numbered from 1, so a last index of 0 means there are none. Callers take the
    // result 0 as "no date".
    return chart && chart->LastBarIndex() > 0 ? chart->GetBar(1).Date : 0;
}

// Why a chart without a record did not open: the chart table's own words,
// which name the record that is not there as the chart record.
std::string RecordFailureText(const std::string& table_error) {
    // Only the opening words are exchanged: "Unable to find record in X" becomes "Unable to find
    // the chart record in X". Other texts, an empty one included, pass through unchanged.
    static const std::string kNoRecord = "Unable to find record in ";
    if (table_error.rfind(kNoRecord, 0) == 0)
        return "Unable to find the chart record in " + table_error.substr(kNoRecord.size());
    return table_error;
}

// Booleans of this element are stored as -1 and 0.
void WriteFlag(pugi::xml_node element, const char* name, bool on) { element.append_attribute(name) = on ? -1 : 0; }

// The shortest text that reads back as the same single-precision value.
void WriteSingle(pugi::xml_node element, const char* name, float value) {
    // The shortest form of a float fits well within 32 characters. to_chars writes no terminating
    // zero, so the text is bounded by p, and a failed conversion gives an empty attribute.
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) p = buf;
    element.append_attribute(name) = std::string(buf, p).c_str();
}

}  // namespace

// The maker returns a chart only when it was fully loaded. Otherwise it returns null and looks for
// the reason in turn: the exception's text, the chart record that was found, the table's error,
// and last the general text for the chart number.
TOverlayChartMaker DefaultOverlayChartMaker() {
    return [](int32_t chart_no, char letter, double start_date, int32_t bar_count,
              TOverlayLoadFailure& failure) -> std::unique_ptr<TChart> {
        TBarListSettings s;
        s.TargetLetter = letter;
        s.LoadMode = 2;
        s.BarCount = bar_count;
        s.StartDate = start_date;
        bool loaded = false;
        std::unique_ptr<TChart> chart;
        // Set before loading, so the exception path can already name the chart. The record's name
        // replaces it further down when there is a record.
        failure.chart = "#" + std::to_string(chart_no);
        // What the reader has to tell is of this open, not of an earlier one.
        ForgetUnopenedMarketFile();
        // An exception ends here as a reason in `failure`, so one chart that cannot be read does
        // not stop ReadXml from going on to the next overlay.
        try {
            chart = TChart::CreateFromRecord(chart_no, s, loaded, GetDbFolder());
        } catch (const std::exception& e) {
            failure.why = e.what();
            return nullptr;
        }
        // A chart object can come back without being loaded. From here on it serves only to find
        // the reason and is then freed.
        if (loaded) return chart;
        // The record may be the one the user chose in place of a lost one.
        if (const TChartRec* rec = chart ? chart->ChartRecord() : nullptr) {
            failure.chart = rec->GetName();
            // The number is asked of the chart, not taken from chart_no, since the record may be
            // another one than was requested.
            failure.why = ChartOpenFailureText(chart->ChartNumber(), GetDbFolder());
            return nullptr;
        }
        // No record at all: what is missing is the record (or its table is
        // unreadable), not a file it would have named.
        failure.why = chart ? RecordFailureText(chart->LoadErrorText()) : std::string();
        // Covers both a missing chart object and one that has no error text.
        if (failure.why.empty()) failure.why = ChartOpenFailureText(chart_no, GetDbFolder());
        return nullptr;
    };
}

// ---- TChartOverlay ----

TChartOverlay::TChartOverlay(const TChart* base, std::unique_ptr<TChart> chart)
    : base_(base), chart_(std::move(chart)) {}

// Defined here because the header only declares TChart, and unique_ptr needs the complete type to
// delete it.
TChartOverlay::~TChartOverlay() = default;

namespace {

// Create and FromElement both load through this, so a null result comes with both failure texts
// filled, even when no maker is set or the maker gave no reason.
std::unique_ptr<TChart> MakeChart(const TOverlayChartMaker& maker, int32_t chart_no, char letter, double start,
                                  TOverlayLoadFailure& failure) {
    std::unique_ptr<TChart> chart = maker ? maker(chart_no, letter, start, kOverlayBarCount, failure) : nullptr;
    if (!chart) {
        if (failure.chart.empty()) failure.chart = "#" + std::to_string(chart_no);
        if (failure.why.empty()) failure.why = CannotOpenFileText("");
    }
    return chart;
}

}  // namespace

std::unique_ptr<TChartOverlay> TChartOverlay::Create(const TChart* base, int32_t chart_no, char letter,
                                                     const TOverlayChartMaker& maker, TOverlayLoadFailure& failure) {
    const double first = FirstRealBarDate(base);
    // A base chart starting at 40000 asks for the overlay from 39635 on. Without base bars the
    // start stays 0, and the lead is not subtracted from it.
    const double start = first != 0 ? first - kOverlayLeadDays : 0;
    std::unique_ptr<TChart> chart = MakeChart(maker, chart_no, letter, start, failure);
    if (!chart) return nullptr;
    return std::make_unique<TChartOverlay>(base, std::move(chart));
}

std::unique_ptr<TChartOverlay> TChartOverlay::FromElement(const TChart* base, const pugi::xml_node& element,
                                                          const TOverlayChartMaker& maker,
                                                          TOverlayLoadFailure& failure) {
    const char letter = ReadXmlChar(element, "chartType", 'D');
    // This is the overlay's own first bar date as WriteXml stored it, so no lead days are taken
    // off. Subtracting them here would move the start back a year with each save and load. A
    // missing attribute gives a date far before any data.
    const double first = ReadXmlFloat(element, "firstBarF", -2147483647.0);
    const int32_t chart_no = ReadXmlInt(element, "chartNumber", -1);
    std::unique_ptr<TChart> chart = MakeChart(maker, chart_no, letter, first, failure);
    if (!chart) return nullptr;
    auto overlay = std::make_unique<TChartOverlay>(base, std::move(chart));
    // The stored settings are applied once the chart has loaded. For a chart that did not load
    // they survive in the element that ReadXml keeps.
    overlay->price_shift_ = static_cast<float>(ReadXmlFloat(element, "priceShift", 0));
    overlay->time_shift_ = ReadXmlInt(element, "timeShift", 0);
    overlay->bar_type_ = ReadXmlInt(element, "barType", 2);
    overlay->visible_ = ReadXmlBool(element, "visible", true);
    return overlay;
}

// The shift is kept as a price, not in pixels: 3 steps at 0.25 per pixel add 0.75, and that amount
// stays when the scale changes later.
void TChartOverlay::ShiftPrice(int steps) { price_shift_ += static_cast<float>(steps) * scale_.PricePerPixel(); }

void TChartOverlay::ShiftTime(int bars) { time_shift_ += bars; }

// Bar type and visibility are left as they are.
void TChartOverlay::ResetShift() {
    price_shift_ = 0;
    time_shift_ = 0;
}

// The comparison with 0 is exact, so moving up and then back by as many steps at a different scale
// still counts as shifted.
bool TChartOverlay::IsShifted() const { return price_shift_ != 0 || time_shift_ != 0; }

void TChartOverlay::SetVisibleRange(int first_visible, int last_visible) {
    if (!base_ || !chart_) {
        // First 1 and last 0 form an empty range, the same one a new overlay starts with.
        first_ = 1;
        last_ = 0;
        return;
    }
    // The pane may ask for bars beyond its data, so the end is held to the last base bar before
    // its date is read.
    last_visible = std::min(last_visible, base_->LastBarIndex());
    first_ = chart_->FindBarIndex(base_->GetBar(first_visible).Date);
    // The dates are looked up in the overlay's own chart, so its indexes can differ from the
    // base's. time_shift_ plays no part in this range.
    last_ = std::min(chart_->FindBarIndex(base_->GetBar(last_visible).Date), chart_->LastBarIndex());
}

void TChartOverlay::GetHighLow(float& high, float& low) const {
    if (!chart_) {
        // The values are reversed on purpose: merged with another range by maximum and minimum,
        // they leave its ordinary prices unchanged.
        high = -1e8f;
        low = 1e8f;
        return;
    }
    // The range is the one SetVisibleRange set last, so that call must come first. The prices are
    // the chart's own, without price_shift_.
    chart_->GetHighLowBetween(first_, last_, high, low);
}

void TChartOverlay::WriteXml(pugi::xml_node parent) const {
    pugi::xml_node n = parent.append_child("chartOverlay");
    WriteSingle(n, "priceShift", price_shift_);
    n.append_attribute("timeShift") = time_shift_;
    WriteFlag(n, "visible", visible_);
    n.append_attribute("barType") = bar_type_;
    const bool live = chart_ && chart_->IsLive();
    WriteFlag(n, "live", live);
    n.append_attribute("chartNumber") = chart_ ? chart_->ChartNumber() : -1;
    // An interval code of 0, like a missing chart, is stored as 'D', the default FromElement uses.
    const char letter = chart_ && chart_->GetIntervalCode() ? chart_->GetIntervalCode() : 'D';
    // Passed as a one-character string, because a bare char would be stored as its number.
    n.append_attribute("chartType") = std::string(1, letter).c_str();
    if (live) {
        n.append_attribute("symbol") = chart_->GetSymbol().c_str();
        n.append_attribute("interval") = chart_->GetInterval().c_str();
        WriteFlag(n, "allSessions", chart_->GetAllSessions());
        // Only the low seven bits are stored: 130 is written as 2.
        n.append_attribute("dataFeed") = chart_->GetDataFeed() & 0x7F;
    }
    // The date is that of the overlay's first bar, not the base chart's. FromElement hands it to
    // the maker as the start date.
    WriteXmlFloat(n, "firstBarF", FirstRealBarDate(chart_.get()));
    n.append_attribute("barCount") = chart_ ? chart_->LastBarIndex() : 0;
}

// ---- TChartOverlayList ----

TChartOverlayList::TChartOverlayList(const TChart* base) : base_(base), maker_(DefaultOverlayChartMaker()) {}

TChartOverlayList::~TChartOverlayList() = default;

// The base is a plain pointer in the list and in each overlay, so both must change together. The
// overlays' visible ranges still come from the old base until SetVisibleRange is called again.
void TChartOverlayList::SetBaseChart(const TChart* base) {
    base_ = base;
    for (TSlot& slot : slots_)
        if (slot.overlay) slot.overlay->SetBaseChart(base);
}

// A failed Create gives null, which the other Add passes on without adding a slot, so the log
// entry is made here.
TChartOverlay* TChartOverlayList::Add(int32_t chart_no, char letter) {
    TOverlayLoadFailure failure;
    TChartOverlay* added = Add(TChartOverlay::Create(base_, chart_no, letter, maker_, failure));
    if (!added) Log().LogError(failure.why);
    return added;
}

TChartOverlay* TChartOverlayList::Add(std::unique_ptr<TChartOverlay> overlay) {
    if (!overlay) return nullptr;
    // The overlay lives on the heap, so the pointer returned stays valid when slots_ grows, until
    // the overlay is removed or the list cleared.
    slots_.push_back({std::move(overlay), nullptr});
    return slots_.back().overlay.get();
}

void TChartOverlayList::Remove(const TChartOverlay* overlay) {
    if (!overlay) return;
    // Found by address. The overlay is freed here, so the caller's pointer must not be used
    // afterwards.
    std::erase_if(slots_, [overlay](const TSlot& slot) { return slot.overlay.get() == overlay; });
}

void TChartOverlayList::Remove(const TKeptOverlay* kept) {
    if (!kept) return;
    std::erase_if(slots_, [kept](const TSlot& slot) { return slot.kept.get() == kept; });
}

void TChartOverlayList::Clear() { slots_.clear(); }

int TChartOverlayList::Count() const {
    return static_cast<int>(
        std::count_if(slots_.begin(), slots_.end(), [](const TSlot& slot) { return slot.overlay != nullptr; }));
}

// Relies on each slot holding either an overlay or a kept element, never both or neither.
int TChartOverlayList::KeptCount() const { return static_cast<int>(slots_.size()) - Count(); }

// The index counts kept elements alone: with slots overlay, kept, kept, index 1 is the third slot.
// It is lowered only at a slot that holds a kept element, since && stops before index-- at the
// others.
const TKeptOverlay* TChartOverlayList::Kept(int index) const {
    if (index < 0) return nullptr;
    for (const TSlot& slot : slots_)
        if (slot.kept && index-- == 0) return slot.kept.get();
    return nullptr;
}

// Counts like Kept, but over the loaded overlays, so an index here is not a position in slots_.
TChartOverlay* TChartOverlayList::Item(int index) const {
    if (index < 0) return nullptr;
    for (const TSlot& slot : slots_)
        if (slot.overlay && index-- == 0) return slot.overlay.get();
    return nullptr;
}

// Both kinds of slot are written in one pass, so a kept element stays between the neighbours it
// was read with.
void TChartOverlayList::WriteXml(pugi::xml_node parent) const {
    pugi::xml_node n = parent.append_child("chartOverlays");
    for (const TSlot& slot : slots_) {
        if (slot.overlay) slot.overlay->WriteXml(n);
        else if (slot.kept) n.append_copy(slot.kept->element.first_child());
    }
}

// Adds to what the list already holds; it does not clear it first. Each child element is taken as
// an overlay, whatever its tag.
void TChartOverlayList::ReadXml(const pugi::xml_node& element) {
    for (pugi::xml_node child : element.children()) {
        if (child.type() != pugi::node_element) continue;
        TOverlayLoadFailure failure;
        // A null from FromElement makes Add return null, and the rest of the loop then turns the
        // element into a kept slot.
        if (Add(TChartOverlay::FromElement(base_, child, maker_, failure))) continue;
        // Told once, naming the chart and the pane's chart it lies over; kept
        // as stored, so a chart whose file is away for now is not lost, with
        // a row in the overlays dialog that removes it for good.
        std::string told = "Unable to open overlay chart: " + failure.chart;
        if (base_ && !base_->GetName().empty()) told += " (over " + base_->GetName() + ")";
        Log().LogError(told + ": " + failure.why + "; the overlay is kept for when its chart opens");
        auto kept = std::make_unique<TKeptOverlay>();
        kept->chart = failure.chart;
        kept->why = failure.why;
        // The element is copied into a document of its own, because `child` belongs to the
        // document being read.
        kept->element.append_copy(child);
        slots_.push_back({nullptr, std::move(kept)});
    }
}
