// chart_box_parts.cpp — the children of the "chartbox" element: the
// tick-bar settings the pane reads and writes itself, the registry of the
// parts other subsystems own, and the keeping of children nobody reads.
// See chart_box_parts.h.
#include "chart/ui/chart_box_parts.h"

#include "chart/ui/chart_box.h"
#include "core/xml_attr.h"

#include <map>

namespace {

// The map is built on the first call, so an owner may register from any start-up code, whatever
// the order in which static objects are initialised.
std::map<std::string, TChartBoxPart>& Parts() {
    static std::map<std::string, TChartBoxPart> parts;
    return parts;
}

// The pointer leads into the map and stays good while other names come and go, but not once this
// name is erased.
const TChartBoxPart* PartOf(const std::string& name) {
    const auto it = Parts().find(name);
    return it == Parts().end() ? nullptr : &it->second;
}

// The wave bands are read before the chart loads; every other part after.
constexpr const char* kReadBeforeLoad = "waveBands";

}  // namespace

// A part with just one of its two functions is still stored, so callers test read or write before
// the call. A second registration under a name replaces the first.
void RegisterChartBoxPart(const std::string& name, TChartBoxPart part) {
    if (part.read || part.write) Parts()[name] = std::move(part);
    else Parts().erase(name);
}

namespace {
TChartBoxIndicators& IndicatorsPart() {
    static TChartBoxIndicators part;
    return part;
}
}  // namespace

void RegisterChartBoxIndicators(TChartBoxIndicators part) { IndicatorsPart() = std::move(part); }
const TChartBoxIndicators& ChartBoxIndicators() { return IndicatorsPart(); }

void TQvChartBox::WriteTamtick(pugi::xml_node parent) const {
    const TTickBarSettings& t = Request.tick_bars;
    pugi::xml_node n = parent.append_child("tamtick");
    WriteXmlBool(n, "isDay", t.day_session);
    WriteXmlBool(n, "isEvening", t.evening_session);
    WriteXmlBool(n, "isBarsPerDay", t.bars_per_day);
    n.append_attribute("bars") = t.bars;
    n.append_attribute("extendPct") = t.extend_percent;
}

// Runs only when the element exists; without a "tamtick" child the pane's tick-bar settings stay
// as they are.
void TQvChartBox::ReadTamtick(const pugi::xml_node& element) {
    TTickBarSettings& t = Request.tick_bars;
    t.day_session = ReadXmlBool(element, "isDay", true);
    t.evening_session = ReadXmlBool(element, "isEvening", false);
    t.bars_per_day = ReadXmlBool(element, "isBarsPerDay", false);
    t.bars = ReadXmlInt(element, "bars", 1);
    t.extend_percent = ReadXmlInt(element, "extendPct", 90);
}

// The names list sets the order of the calls, not the order of registration. The kept children go
// in last, because they are placed by name among those already written.
void TQvChartBox::WriteParts(pugi::xml_node chartbox) {
    WriteTamtick(chartbox);
    for (const std::string& name : ChartBoxPartNames())
        if (const TChartBoxPart* part = PartOf(name); part && part->write) part->write(*this, chartbox);
    unread_parts_.WriteIntoByName(chartbox);
}

void TQvChartBox::ReadPartsBeforeLoad(const pugi::xml_node& chartbox) {
    std::vector<std::string> claimed = {"tamtick"};
    // A registered name counts as claimed even if it has no reader. With only "lineSet"
    // registered, a "swings" child is left unclaimed and goes to unread_parts_.
    for (const std::string& name : ChartBoxPartNames())
        if (PartOf(name)) claimed.push_back(name);
    KeepUnclaimedChildren(chartbox, claimed, unread_parts_);
    if (pugi::xml_node t = chartbox.child("tamtick")) ReadTamtick(t);
    const TChartBoxPart* bands = PartOf(kReadBeforeLoad);
    if (pugi::xml_node e = chartbox.child(kReadBeforeLoad); e && bands && bands->read) bands->read(*this, e);
}

// Parts are read in the order of the names list, whatever their order in the element: "swings"
// comes before "lineSet".
void TQvChartBox::ReadPartsAfterLoad(const pugi::xml_node& chartbox) {
    for (const std::string& name : ChartBoxPartNames()) {
        if (name == kReadBeforeLoad) continue;
        const TChartBoxPart* part = PartOf(name);
        if (pugi::xml_node e = chartbox.child(name.c_str()); e && part && part->read) part->read(*this, e);
    }
}
