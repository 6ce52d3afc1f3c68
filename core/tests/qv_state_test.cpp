/*
 * Checks a chart state kept as one bit set, where numbered elements form groups of exclusive
 * choices beside single flags. A setter's return value tells whether anything changed, except that
 * ShowMarker reports a change each time. Reset and LoadFromXml overwrite only part of the set, so
 * the tests first move the state to other values and then look at what was replaced and what was
 * kept. Saving and loading use a state element whose missing or unusable attributes fall back to
 * defaults.
 */
#include "core/qv_state.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The elements of `s` as a bit set restricted to [first, last].
uint32_t Group(const TQvState& s, int first, int last) {
    uint32_t mask = 0;
    // Bits stay in place: elements 0 to 4 give the mask 31, so the result can be compared directly
    // with 1u << element.
    for (int e = first; e <= last; ++e) mask |= 1u << e;
    return s.DisplaySet() & mask;
}

// The node is only a handle into doc, so doc must outlive it, and parsing into the same doc again
// ends the nodes of the earlier text.
pugi::xml_node Parse(pugi::xml_document& doc, const char* xml) {
    EXPECT_TRUE(doc.load_string(xml));
    return doc.first_child();
}

}  // namespace

TEST(QvState, CreatedEmptyAndResetSetsItsElements) {
    TQvState s;
    EXPECT_EQ(s.DisplaySet(), 0u);
    EXPECT_EQ(s.ToolMode(), 0);
    EXPECT_EQ(s.GetBarType(), 2);  // nothing set reads as OHLC

    // These calls move elements away from the empty state, so the checks after Reset can tell an
    // element it clears from one it leaves alone.
    s.ShowSwings();
    s.ShowMarker();
    s.SetZoomFlag();
    s.SetThickBars();
    s.ShowDayLines();
    s.ShowPreviousDayLines();
    s.ShowDailyPivotLevels();
    s.SetCountMode(TQvState::kCalendarDays);
    s.Reset(false);
    EXPECT_TRUE(s.IsOHLCBars());
    EXPECT_EQ(Group(s, 0, 4), 1u << 2);
    EXPECT_TRUE(s.CountsBars());
    EXPECT_FALSE(s.IsCalendarDays());
    EXPECT_TRUE(s.BarsShown());
    EXPECT_TRUE(s.Has(TQvState::kFlag7));
    EXPECT_TRUE(s.IndicatorsTabbed());
    EXPECT_FALSE(s.PreviousDayLinesShown());
    EXPECT_FALSE(s.DailyPivotLevelsShown());
    // left as they were
    EXPECT_TRUE(s.SwingsShown());
    EXPECT_TRUE(s.MarkerShown());
    EXPECT_TRUE(s.IsZoomed());
    EXPECT_TRUE(s.IsThickBars());
    EXPECT_TRUE(s.DayLinesShown());

    // true selects element 4 in place of element 2 within the bar type group.
    s.Reset(true);
    EXPECT_TRUE(s.IsColorByPeriod());
    EXPECT_EQ(Group(s, 0, 4), 1u << 4);
}

TEST(QvState, GroupSelectorsKeepExactlyOneElement) {
    struct Case {
        const char* name;
        bool (TQvState::*set)(int);
        int first, last;
    };
    // The marker pair, elements 10 and 11, has no row here: ShowMarker reports a change even when
    // the marker is already shown, which the repeated call below would reject.
    const Case kCases[] = {
        {"bar type", &TQvState::SetBarType, 0, 4},
        {"bars", &TQvState::SetBarsMode, 5, 6},
        {"swings", &TQvState::SetSwingsMode, 8, 9},
        {"count", &TQvState::SetCountMode, 12, 13},
    };
    for (const auto& c : kCases) {
        TQvState s;
        for (int e = c.first; e <= c.last; ++e) {
            EXPECT_TRUE((s.*c.set)(e)) << c.name << " " << e;
            EXPECT_EQ(Group(s, c.first, c.last), 1u << e) << c.name << " " << e;
            EXPECT_FALSE((s.*c.set)(e)) << c.name << " again " << e;
            EXPECT_EQ(Group(s, c.first, c.last), 1u << e) << c.name << " " << e;
        }
        // An element outside the group changes nothing.
        const uint32_t before = s.DisplaySet();
        // The range check has to come before the shift, since shifting by -1 is undefined.
        EXPECT_FALSE((s.*c.set)(c.last + 1)) << c.name;
        EXPECT_FALSE((s.*c.set)(-1)) << c.name;
        EXPECT_EQ(s.DisplaySet(), before) << c.name;
    }
}

TEST(QvState, SetBarTypeOnOhlcIsNoChangeOnCandlesticksSwitches) {
    TQvState s;
    s.SetBarType(2);
    EXPECT_FALSE(s.SetBarType(2));
    s.SetBarType(0);
    EXPECT_TRUE(s.SetBarType(2));
    EXPECT_EQ(Group(s, 0, 4), 1u << 2);
}

TEST(QvState, MarkerZoomAndSingleElements) {
    TQvState s;
    EXPECT_TRUE(s.ShowMarker());
    EXPECT_TRUE(s.ShowMarker());  // always changes
    EXPECT_TRUE(s.MarkerShown());
    EXPECT_TRUE(s.HideMarker());
    EXPECT_EQ(Group(s, 10, 11), 1u << 10);
    EXPECT_FALSE(s.SetMarkerMode(12));

    EXPECT_FALSE(s.ClearZoomFlag());
    EXPECT_TRUE(s.SetZoomFlag());
    EXPECT_FALSE(s.SetZoomFlag());
    EXPECT_TRUE(s.ClearZoomFlag());
    EXPECT_FALSE(s.IsZoomed());

    // With neither bit of the pair set the swings already count as hidden; HasSwingsMode tells
    // that state from an explicit choice to hide them.
    EXPECT_FALSE(s.HasSwingsMode());
    EXPECT_TRUE(s.SwingsHidden());
    s.HideSwings();
    EXPECT_TRUE(s.HasSwingsMode());
    EXPECT_TRUE(s.SwingsHidden());

    s.ShowPreviousDayLines();
    s.ShowDailyPivotLevels();
    s.SetIndicatorsTabbed();
    EXPECT_TRUE(s.HidePreviousDayLines());
    EXPECT_TRUE(s.HideDailyPivotLevels());
    EXPECT_TRUE(s.ClearIndicatorsTabbed());
    EXPECT_FALSE(s.PreviousDayLinesShown() || s.DailyPivotLevelsShown() || s.IndicatorsTabbed());
}

TEST(QvState, GetBarTypeGivesTheSelectedType) {
    TQvState s;
    // The closing step from 4 back to 0 catches an old bit left behind that a search from the top
    // would find first.
    for (int t : {0, 1, 2, 3, 4, 0}) {
        s.SetBarType(t);
        EXPECT_EQ(s.GetBarType(), t);
    }
}

TEST(QvState, EmptyElementGivesTheDefaults) {
    pugi::xml_document doc;
    TQvState s;
    s.SetBarType(0);
    s.SetThickBars();
    s.SetZoomFlag();
    s.ShowDayLines();
    EXPECT_TRUE(s.LoadFromXml(Parse(doc, "<state/>")));
    EXPECT_TRUE(s.IsOHLCBars());
    EXPECT_EQ(Group(s, 0, 4), 1u << 2);
    EXPECT_TRUE(s.BarsShown() && !s.BarsHidden());
    EXPECT_TRUE(s.SwingsShown());
    EXPECT_TRUE(s.MarkerShown());
    EXPECT_TRUE(s.IndicatorsTabbed());
    EXPECT_FALSE(s.IsThickBars());
    EXPECT_TRUE(s.CountsBars() && !s.IsCalendarDays());
    // not stored, so kept
    EXPECT_TRUE(s.IsZoomed());
    EXPECT_TRUE(s.DayLinesShown());
}

TEST(QvState, UnusableAttributesTakeTheirDefaults) {
    pugi::xml_document doc;
    TQvState s;
    // Type 7 lies outside the group and is the number of the unrelated kFlag7, so taking it
    // unchecked would set that element.
    s.LoadFromXml(Parse(doc, R"(<state barType="7" showBars="maybe" showSwings="" cd="x" thickBars="-"/>)"));
    EXPECT_EQ(Group(s, 0, 4), 1u << 2);
    EXPECT_FALSE(s.Has(7));
    EXPECT_TRUE(s.BarsShown());
    EXPECT_TRUE(s.SwingsShown());
    EXPECT_TRUE(s.CountsBars());
    EXPECT_FALSE(s.IsThickBars());

    s.LoadFromXml(Parse(doc, R"(<state barType="-1" showBars="False" showSwings="True" showMarker="0"/>)"));
    EXPECT_EQ(Group(s, 0, 4), 1u << 2);
    EXPECT_TRUE(s.BarsHidden());
    EXPECT_TRUE(s.SwingsShown());
    EXPECT_FALSE(s.MarkerShown());
}

TEST(QvState, RoundTripsThroughXml) {
    TQvState s;
    s.Reset(false);
    s.SetBarType(0);
    s.HideSwings();
    s.ShowMarker();
    s.SetThickBars();
    s.SetCountMode(TQvState::kCalendarDays);
    s.ClearIndicatorsTabbed();
    s.SetBarsMode(TQvState::kBarsHidden);

    pugi::xml_document doc;
    pugi::xml_node pane = doc.append_child("pane");
    s.SaveToXml(pane);
    // The state is written out as text and parsed into a second document, so nothing can pass
    // except what the attributes hold.
    std::ostringstream text;
    doc.save(text);

    pugi::xml_document back;
    ASSERT_TRUE(back.load_string(text.str().c_str()));
    pugi::xml_node e = back.child("pane").child("state");
    ASSERT_TRUE(e);
    EXPECT_STREQ(e.attribute("barType").value(), "0");
    EXPECT_STREQ(e.attribute("cd").value(), "1");
    EXPECT_STREQ(e.attribute("showSwings").value(), "0");

    // r starts empty while Reset gave s element 7, so that bit is added to r before the two sets
    // are compared.
    TQvState r;
    r.LoadFromXml(e);
    EXPECT_TRUE(r.IsCandlesticks());
    EXPECT_TRUE(r.SwingsHidden() && r.HasSwingsMode());
    EXPECT_TRUE(r.IsThickBars());
    EXPECT_TRUE(r.IsCalendarDays());
    EXPECT_TRUE(r.MarkerShown());
    EXPECT_FALSE(r.IndicatorsTabbed());
    EXPECT_TRUE(r.BarsHidden());
    // Every stored element reads back; only element 7 (not stored) differs.
    EXPECT_EQ(r.DisplaySet() | (1u << TQvState::kFlag7), s.DisplaySet());
}
