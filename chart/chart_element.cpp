// chart_element.cpp — see chart_element.h.
#include "chart/chart_element.h"

#include "core/xml_attr.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string_view>

// The document is held by a unique_ptr, so copying a fragment means copying its XML through Set.
// The copy constructor comes here too, with doc_ still null.
TXmlFragment& TXmlFragment::operator=(const TXmlFragment& other) {
    if (this == &other) return *this;
    Set(other.Node());
    return *this;
}

void TXmlFragment::Set(const pugi::xml_node& element) {
    if (!element) {
        doc_.reset();
        return;
    }
    // The copy is finished before the old document is released, so `element` may be a node inside
    // this very fragment.
    auto doc = std::make_unique<pugi::xml_document>();
    doc->append_copy(element);
    doc_ = std::move(doc);
}

// WriteContent gives a name for the time studies alone: their element is written even when empty,
// while an empty "chartbox" or "cpp" leaves no trace.
void TXmlFragment::AppendTo(pugi::xml_node parent, const char* empty_name) const {
    if (Has()) parent.append_copy(Node());
    else if (empty_name) parent.append_child(empty_name);
}

// A tag's place in kIndicatorTags is also its slot, so "dma" at index 2 fills fragments[2]. When a
// tag occurs twice, the later element wins.
void TIndicatorSet::Read(const pugi::xml_node& indicators) {
    for (pugi::xml_node child : indicators.children()) {
        if (child.type() != pugi::node_element) continue;
        for (size_t i = 0; i < kIndicatorTags.size(); ++i)
            if (std::string_view(child.name()) == kIndicatorTags[i]) fragments[i].Set(child);
    }
}

void TIndicatorSet::Write(pugi::xml_node parent) const {
    pugi::xml_node e = parent.append_child("indicators");
    for (const TXmlFragment& slot : fragments) slot.AppendTo(e);
}

bool TIndicatorSet::Empty() const {
    for (const TXmlFragment& slot : fragments)
        if (slot.Has()) return false;
    return true;
}

TChartUpdate TChartElement::ReadUpdate(const pugi::xml_node& update) {
    TChartUpdate u;
    u.auto_update = ReadXmlBool(update, "autoUpdate", false);
    // A stored 0 becomes 1 and 20000 becomes 9999.
    u.frequency = std::clamp(ReadXmlInt(update, "frequency", 1), 1, 9999);
    // Exactly 60 is kept as minutes; anything else, 30 for example, falls back to seconds.
    u.interval = ReadXmlInt(update, "interval", 1) == 60 ? 60 : 1;
    return u;
}

void TChartElement::WriteUpdate(pugi::xml_node parent, const TChartUpdate& update) {
    pugi::xml_node e = parent.append_child("update");
    WriteXmlBool(e, "autoUpdate", update.auto_update);
    e.append_attribute("frequency") = update.frequency;
    e.append_attribute("interval") = update.interval;
}

void TChartElement::WriteContent(pugi::xml_node element) const {
    element.append_attribute("notes") = notes.c_str();
    element.append_attribute("id") = id.c_str();
    chartbox.AppendTo(element);
    time_studies.AppendTo(element, "timeStudies");
    indicators.Write(element);
    cpp.AppendTo(element);
    WriteUpdate(element, update);
    // An element read without "state" is written without one again, so the missing state is not
    // replaced by default values.
    if (has_state) state.SaveToXml(element);
    // This comes last because the kept children are put back among the ones written above.
    unread.WriteIntoByName(element);
}

// A child that is absent leaves its member at the default. `fresh_id` is used when the element has
// no id of its own.
TChartElement TChartElement::Read(const pugi::xml_node& element, const std::string& fresh_id) {
    TChartElement c;
    c.notes = ReadXmlString(element, "notes", "");
    c.id = ReadXmlString(element, "id", fresh_id);
    c.chartbox.Set(element.child("chartbox"));
    c.time_studies.Set(element.child("timeStudies"));
    if (pugi::xml_node ind = element.child("indicators")) c.indicators.Read(ind);
    c.cpp.Set(element.child("cpp"));
    if (pugi::xml_node u = element.child("update")) c.update = ReadUpdate(u);
    if (pugi::xml_node s = element.child("state")) {
        c.state.LoadFromXml(s);
        c.has_state = true;
    }
    // The list must name each child read above. A tag left out would be kept as unread too, and
    // WriteContent would then write it twice.
    KeepUnclaimedChildren(element, {"chartbox", "timeStudies", "indicators", "cpp", "update", "state"}, c.unread);
    return c;
}

// The generator is seeded once, at the first call, and then shared by later calls. Bits from
// 2147483648 up give a negative number: 4294967295 becomes "-1". Nothing here checks whether an id
// is already in use.
std::string NewChartWindowId() {
    static std::mt19937 gen{std::random_device{}()};
    return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(gen())));
}

namespace {

// Callers pass the result of child() directly, so a null node is normal here and is skipped.
void DropAttributes(pugi::xml_node n, std::initializer_list<const char*> names) {
    if (!n) return;
    for (const char* name : names) n.remove_attribute(name);
}

}  // namespace

// Attributes are dropped from a private copy, so the caller's element stays as it was. An
// attribute not named here counts as the user's work: a new view setting must be added to these
// lists, or changing the view would make the window look edited.
std::string ComparableChartElementText(const pugi::xml_node& element) {
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_copy(element);
    // The base form's placement; the user's title is the user's.
    DropAttributes(e, {"windowType", "windowStatus", "left", "top", "width", "height"});
    pugi::xml_node box = e.child("chartbox");
    DropAttributes(box,
                   {"firstVisibleBar", "lastVisibleBar", "topMargin", "bottomMargin", "grid", "firstBarF", "barCount"});
    // While the scale is not frozen, its range follows the bars in view.
    if (!box.attribute("freezeScale").as_bool()) DropAttributes(box, {"freezeScaleMin", "freezeScaleMax"});
    // Each wave band's own switch shows or hides it; its ranges are chosen in a dialog.
    for (pugi::xml_node band : box.child("waveBands").children()) DropAttributes(band, {"selected"});
    DropAttributes(e.child("state"), {"showBars", "showSwings", "showMarker", "indicatorsTabbed", "cd"});
    DropAttributes(e.child("timeStudies"), {"timeStudySize", "selectedIndex"});
    std::ostringstream text;
    // Raw output without a declaration keeps indentation out of the comparison. The order of
    // attributes and children still counts.
    doc.save(text, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return text.str();
}
