// qv_state.cpp — see qv_state.h.
#include "core/qv_state.h"

#include "core/xml_attr.h"

void TQvState::Select(int first, int last, int element) {
    // The element is not checked against the range: one from outside would leave this group empty
    // and set a bit of another group, so callers check first or pass constants.
    for (int e = first; e <= last; ++e) Exclude(e);
    Include(element);
}

bool TQvState::SelectIfNew(int first, int last, int element) {
    // A false result covers both a foreign element and one already set, so true means that the
    // display really changed.
    if (element < first || element > last || Has(element)) return false;
    Select(first, last, element);
    return true;
}

void TQvState::Reset(bool color_by_period) {
    // Select works from any earlier state, so these three groups end with exactly one element even
    // when the set was empty before.
    Select(kCandlesticks, kColorByPeriod, color_by_period ? kColorByPeriod : kOHLCBars);
    Select(kCalendarDays, kCountBars, kCountBars);
    Select(kBarsHidden, kBarsShown, kBarsShown);
    Include(kFlag7);
    Exclude(kPreviousDayLines);
    Exclude(kDailyPivotLevels);
    Include(kIndicatorsTabbed);
}

bool TQvState::SetBarType(int bar_type) { return SelectIfNew(kCandlesticks, kColorByPeriod, bar_type); }
bool TQvState::SetBarsMode(int element) { return SelectIfNew(kBarsHidden, kBarsShown, element); }
bool TQvState::SetSwingsMode(int element) { return SelectIfNew(kSwingsHidden, kSwingsShown, element); }
bool TQvState::SetCountMode(int element) { return SelectIfNew(kCalendarDays, kCountBars, element); }
// A group of one element: the range 14..14 makes the first call return true and further calls
// false until ClearZoomFlag.
bool TQvState::SetZoomFlag() { return SelectIfNew(kZoomed, kZoomed, kZoomed); }

bool TQvState::SetMarkerMode(int element) {
    // Unlike the other selectors this one does not test whether the element is already set, so
    // true means accepted, not changed.
    if (element != kMarkerHidden && element != kMarkerShown) return false;
    Select(kMarkerHidden, kMarkerShown, element);
    return true;
}

bool TQvState::ClearZoomFlag() {
    // Read before the bit is cleared, since the caller is told the earlier value.
    const bool was = Has(kZoomed);
    Exclude(kZoomed);
    return was;
}

int TQvState::GetBarType() const {
    for (int type : {kCandlesticks, kColorBars, kLineOnClose, kOHLCBars, kColorByPeriod})
        if (Has(type)) return type;
    // Reached when no bar type was ever selected, as in a newly constructed state.
    return kOHLCBars;
}

void TQvState::SaveToXml(pugi::xml_node parent) const {
    pugi::xml_node e = parent.append_child("state");
    // The number stored is the element number itself, so renumbering the bar types would change
    // the meaning of saved workspaces.
    e.append_attribute("barType") = GetBarType();
    WriteXmlBool(e, "showBars", BarsShown());
    // A state with neither swings element set is written as false and so comes back with
    // kSwingsHidden set.
    WriteXmlBool(e, "showSwings", SwingsShown());
    WriteXmlBool(e, "showMarker", MarkerShown());
    WriteXmlBool(e, "indicatorsTabbed", IndicatorsTabbed());
    WriteXmlBool(e, "thickBars", IsThickBars());
    WriteXmlBool(e, "cd", IsCalendarDays());
}

bool TQvState::LoadFromXml(const pugi::xml_node& element) {
    // Each group is rewritten whole, so nothing of the pane's earlier choice in it survives the
    // load.
    Select(kBarsHidden, kBarsShown, ReadXmlBool(element, "showBars", true) ? kBarsShown : kBarsHidden);
    Select(kSwingsHidden, kSwingsShown,
           ReadXmlBool(element, "showSwings", true) ? kSwingsShown : kSwingsHidden);
    Select(kMarkerHidden, kMarkerShown,
           ReadXmlBool(element, "showMarker", true) ? kMarkerShown : kMarkerHidden);
    // A bar type outside 0..4 would set a foreign element or leave the group
    // empty; such a file gets the default like a missing attribute.
    int bar_type = ReadXmlInt(element, "barType", kOHLCBars);
    if (bar_type < kCandlesticks || bar_type > kColorByPeriod) bar_type = kOHLCBars;
    Select(kCandlesticks, kColorByPeriod, bar_type);
    if (ReadXmlBool(element, "indicatorsTabbed", true))
        Include(kIndicatorsTabbed);
    else
        Exclude(kIndicatorsTabbed);
    if (ReadXmlBool(element, "thickBars", false))
        Include(kThickBars);
    else
        Exclude(kThickBars);
    Select(kCalendarDays, kCountBars, ReadXmlBool(element, "cd", false) ? kCalendarDays : kCountBars);
    return true;
}
