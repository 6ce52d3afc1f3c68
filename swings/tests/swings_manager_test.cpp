// Tests of the swings manager base over a small pivot fixture: the lookups
// by bar and marker, the swing queries, the colours, the laid-out swings
// with their wave-count labels, and the "swings" element.
#include "core/qv_state.h"
#include "core/tests/chart_fixtures.h"
#include "swings/pivot_info.h"
#include "swings/swings_manager.h"
#include "swings/tests/swing_fixtures.h"

#include <gtest/gtest.h>

using namespace swing_fixtures;

namespace {

// 30 daily bars, bar i with high 100 + i and low 90 + i; primary pivots at
// bars 3H 7L 13H 18L 25H (prices 103, 97, 113, 108, 125).
class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<HLC> bars;
        for (int i = 1; i <= 30; ++i) bars.push_back({100.0f + i, 90.0f + i, 95.0f + i});
        chart_ = ChartOf(bars);
        auto pane = std::make_unique<TFakeSwingsPane>();
        // The raw pointer is taken before the pane moves into the manager, which owns it from then
        // on; pane_ is good for as long as manager_ lives.
        pane_ = pane.get();
        pane_->chart = chart_.get();
        state_.ShowSwings();
        manager_ = std::make_unique<TListManager>(std::move(pane), &state_);
        manager_->lists[1] = PivotsAt(*chart_, {3, 7, 13, 18, 25}, true);
        manager_->AttachToChart(chart_.get());
    }
    const TBar& Bar(int i) const { return chart_->GetBar(i); }

    // Members are destroyed in reverse order, so the manager goes first, while the chart it
    // unbinds itself from and the state it was given still exist.
    std::unique_ptr<TChart> chart_;
    TQvState state_;
    TFakeSwingsPane* pane_ = nullptr;
    std::unique_ptr<TListManager> manager_;
};

}  // namespace

TEST_F(ManagerTest, AttachingBindsBothWaysAndPicksTheDefaultDegreesOnce) {
    EXPECT_EQ(chart_->SwingsManager(), manager_.get());
    EXPECT_EQ(manager_->PrimaryDegree, 1);
    EXPECT_EQ(manager_->ReferenceDegree, -1);
    manager_->PrimaryDegree = 3;
    manager_->AttachToChart(chart_.get());
    EXPECT_EQ(manager_->PrimaryDegree, 3) << "defaults are chosen only on the first attach";
    manager_.reset();
    EXPECT_EQ(chart_->SwingsManager(), nullptr);
}

TEST_F(ManagerTest, LookupsByBar) {
    TSwingsManager& m = *manager_;
    pane_->first = 4;
    pane_->last = 20;
    // Bar 10 is a tie as well, 3 bars from both 7 and 13, and the earlier pivot wins. The before
    // and after lookups leave out a pivot on the bar itself and stay at the first or last pivot
    // when there is none further; 0 stands for an invalid degree or a bar without a pivot.
    // GetPivotTypeFromEnd counts from 0, so 2 in the types H L H L H is the H at bar 13.
    struct Case {
        const char* what;
        int got, want;
    } cases[] = {
        {"nearest to bar 10", m.FindPivotNearest(1, Bar(10)), 2},
        {"nearest with a tie (bar 5 between 3 and 7): the first", m.FindPivotNearest(1, Bar(5)), 1},
        {"nearest on an invalid degree", m.FindPivotNearest(0, Bar(5)), 0},
        {"before, on a pivot's own bar", m.FindPivotBefore(1, Bar(7)), 1},
        {"after, on a pivot's own bar", m.FindPivotAfter(1, Bar(7)), 3},
        {"before the first pivot stays at the first", m.FindPivotBefore(1, Bar(2)), 1},
        {"after the last pivot stays at the last", m.FindPivotAfter(1, Bar(28)), 5},
        {"last before bar 1: the first", m.FindLastPivotBefore(1, Bar(1)), 1},
        {"last before bar 13: the one before it", m.FindLastPivotBefore(1, Bar(13)), 2},
        {"last before bar 14", m.FindLastPivotBefore(1, Bar(14)), 3},
        {"last before the last bar: the last", m.FindLastPivotBefore(1, Bar(30)), 5},
        {"first after bar 1: the first", m.FindFirstPivotAfter(1, Bar(1)), 1},
        {"first after bar 13: the one after it", m.FindFirstPivotAfter(1, Bar(13)), 4},
        {"first after the last bar: the last", m.FindFirstPivotAfter(1, Bar(30)), 5},
        {"pivot index of bar 18", m.FindPivotIndexByBar(1, 18), 4},
        {"pivot index of a bar without one", m.FindPivotIndexByBar(1, 19), 0},
        {"type two from the end", m.GetPivotTypeFromEnd(1, 2), 'H'},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;

    int first = -9, last = -9;
    m.GetVisiblePivotRange(1, true, first, last);
    EXPECT_EQ(first, 2) << "pivot 1 at bar 3 lies before the first visible bar";
    EXPECT_EQ(last, 4);
    pane_->last = 26;
    m.GetVisiblePivotRange(1, false, first, last);
    EXPECT_EQ(last, 5);
    m.GetVisiblePivotRange(1, true, first, last);
    EXPECT_EQ(last, 4) << "excludeLast drops the degree's last pivot";
    first = last = -9;
    m.GetVisiblePivotRange(7, true, first, last);
    EXPECT_EQ(first, -9) << "an invalid degree leaves the outputs";
}

TEST_F(ManagerTest, LookupsFromTheMarker) {
    // n = 1 is the first pivot at or after the marker, and a larger n walks back from it. From bar
    // 14 that gives 18, 13, 7 and 3, and n = 5 runs out. Past bar 25 there is no pivot to start
    // from, so even n = 1 fails.
    struct Case {
        int marker, n;
        bool ok;
        int bar;
    } cases[] = {
        {14, 1, true, 18},  // pivot 1: the first at or after the marker
        {14, 2, true, 13},
        {14, 4, true, 3},
        {14, 5, false, 0},
        {30, 1, false, 0},  // no pivot after the last
        {18, 1, true, 18},
    };
    for (const Case& c : cases) {
        int bar = 0;
        EXPECT_EQ(manager_->GetPrimaryPivotBarFromMarker(c.marker, c.n, bar), c.ok) << c.marker << "/" << c.n;
        if (c.ok) {
            EXPECT_EQ(bar, c.bar) << c.marker << "/" << c.n;
        }
    }
}

TEST_F(ManagerTest, SwingsAroundABar) {
    // The result tells whether the swing around the bar starts at a low; pivot is the bar it
    // starts at and next the one it ends at, or -1 when none follows. A bar before the first pivot
    // answers with the first swing, 3 to 7.
    struct Case {
        int bar;
        bool low;
        int pivot, next;
    } cases[] = {
        {10, true, 7, 13},
        {14, false, 13, 18},
        {13, true, 7, 13},  // the pivot on the bar itself is not before it
        {30, false, 25, -1},
        {1, false, 3, 7},
    };
    for (const Case& c : cases) {
        int next = -7, pivot = -7;
        EXPECT_EQ(manager_->GetSwingAtBar(1, c.bar, next, pivot), c.low) << c.bar;
        EXPECT_EQ(pivot, c.pivot) << c.bar;
        EXPECT_EQ(next, c.next) << c.bar;
        int chart_next = -7, chart_pivot = -7;
        EXPECT_EQ(chart_->GetSwingAround(1, c.bar, chart_next, chart_pivot), c.low) << "through the chart";
        EXPECT_EQ(chart_pivot, c.pivot);
    }
    // A degree with a single pivot has no swing.
    manager_->lists[3] = PivotsAt(*chart_, {5}, true);
    // The different start values tell the two outputs apart: pivot is set to -1, while next is
    // left as it was, so a caller must not rely on next here.
    int next = -7, pivot = 0;
    EXPECT_FALSE(manager_->GetSwingAtBar(3, 10, next, pivot));
    EXPECT_EQ(pivot, -1);
    EXPECT_EQ(next, -7);

    int start = 0, end = 0;
    bool up = false, down = false;
    manager_->GetPrimarySwingAtBar(10, start, end, up, down);
    EXPECT_EQ(start, 7);
    EXPECT_EQ(end, 13);
    EXPECT_TRUE(up);
    EXPECT_FLOAT_EQ(manager_->GetSwingPercentAtBar(1, 10), (113.0f - 97.0f) / 97.0f * 100.0f);
    // With closes set the swing is measured between closes, 102 at bar 7 and 108 at bar 13, which
    // gives 5.9 % in place of the 16.5 % from low to high.
    manager_->closes = true;
    EXPECT_FLOAT_EQ(manager_->GetSwingPercentAtBar(1, 10), (108.0f - 102.0f) / 102.0f * 100.0f);
}

TEST_F(ManagerTest, SwingRatiosAtABar) {
    // The swing around the bar is divided by the one before it and by the one two before. Bar 14
    // lies in the swing from 113 to 108, length 5, after lengths 16 and 6. A ratio that lacks a
    // swing is 0, and around bar 30 there is no complete swing at all.
    struct Case {
        const char* what;
        int bar;
        double previous, two_back;
    } cases[] = {
        {"both ratios", 14, 5.0 / 16.0, 5.0 / 6.0},
        {"no pivot two back", 10, 16.0 / 6.0, 0},
        {"no pivot after", 30, 0, 0},
    };
    for (const Case& c : cases) {
        double previous = -1, two_back = -1;
        manager_->GetSwingRatiosAtBar(1, c.bar, previous, two_back);
        EXPECT_DOUBLE_EQ(previous, c.previous) << c.what;
        EXPECT_DOUBLE_EQ(two_back, c.two_back) << c.what;
        // The bar labels ask the pane's swings, which answer for the primary degree.
        TChartBoxSwings& pane_swings = *manager_;
        previous = two_back = -1;
        pane_swings.GetSwingRatiosAtBar(c.bar, previous, two_back);
        EXPECT_DOUBLE_EQ(previous, c.previous) << c.what << ", asked by the pane";
        EXPECT_DOUBLE_EQ(two_back, c.two_back) << c.what << ", asked by the pane";
    }
    // A zero divisor: the swing before has no length.
    std::vector<HLC> flat(30, HLC{100, 100, 100});
    auto chart = ChartOf(flat);
    TListManager m;
    // The flat bars put every pivot at 100, so both divisions are 0 / 0, which would give NaN
    // without a check.
    m.lists[1] = PivotsAt(*chart, {3, 7, 13, 18}, true);
    m.AttachToChart(chart.get());
    double previous = -1, two_back = -1;
    m.GetSwingRatiosAtBar(1, 14, previous, two_back);
    EXPECT_EQ(previous, 0);
    EXPECT_EQ(two_back, 0);
}

TEST_F(ManagerTest, SwingDefaults) {
    int bars = 0;
    double pct = 0;
    manager_->GetSwingDefaults(1, bars, pct);
    // Both defaults are the smallest among the swings but the newest, and need not come from one
    // swing: lengths of 4, 6 and 5 bars give 4, and 5.83, 16.49 and 4.42 % give 4.42, rounded to
    // two decimals.
    EXPECT_EQ(bars, 4);
    EXPECT_DOUBLE_EQ(pct, 4.42) << "|108 - 113| / 113, the newest swing left out";
    manager_->lists[1] = PivotsAt(*chart_, {3, 7}, true);
    // Two pivots make one swing, which is the newest and left out, so the fallback of 50 and 50
    // remains.
    manager_->GetSwingDefaults(1, bars, pct);
    EXPECT_EQ(bars, 50);
    EXPECT_EQ(pct, 50);
}

TEST_F(ManagerTest, TheChartPaneQueries) {
    EXPECT_TRUE(manager_->HasPrimarySwings());
    EXPECT_FALSE(manager_->HasReferenceSwings());
    EXPECT_EQ(manager_->GetFirstPrimaryPivot()->GetBarNumber(), 3);
    EXPECT_EQ(manager_->GetLastPrimaryPivot()->GetBarNumber(), 25);
    EXPECT_EQ(manager_->GetPrimaryPivotBefore(Bar(13).Date)->GetBarNumber(), 7);
    EXPECT_EQ(manager_->GetPrimaryPivotAfter(Bar(13).Date)->GetBarNumber(), 18);
    // Unlike FindPivotBefore and FindPivotAfter, which stay at the end pivot, these queries answer
    // with nothing when no pivot lies strictly before or after the date.
    EXPECT_FALSE(manager_->GetPrimaryPivotBefore(Bar(3).Date));
    EXPECT_FALSE(manager_->GetPrimaryPivotAfter(Bar(25).Date));
    const std::optional<TPivot> near = manager_->GetPrimaryPivotNearBar(12);
    ASSERT_TRUE(near);
    EXPECT_EQ(near->GetBarNumber(), 13);
    EXPECT_EQ(near->Price(), 113);
}

// A caller walking the pivots keeps every answer: each stays the pivot it was
// when the next query of the same kind is asked.
TEST_F(ManagerTest, KeptAnswersStayTheirPivots) {
    // The walk ends because each query looks strictly past the date given and, at the last pivot,
    // answers with an empty optional; that empty answer closes the list and is taken off.
    std::vector<std::optional<TPivot>> forward{manager_->GetFirstPrimaryPivot()};
    while (forward.back()) forward.push_back(manager_->GetPrimaryPivotAfter(forward.back()->GetDate()));
    forward.pop_back();
    std::vector<std::optional<TPivot>> backward{manager_->GetLastPrimaryPivot()};
    while (backward.back()) backward.push_back(manager_->GetPrimaryPivotBefore(backward.back()->GetDate()));
    backward.pop_back();
    const int count = manager_->GetPrimaryLastIndex();
    ASSERT_EQ(static_cast<int>(forward.size()), count);
    ASSERT_EQ(static_cast<int>(backward.size()), count);
    // Pivots count from 1 and the vectors from 0: pivot k is at k - 1 in the forward walk and,
    // with the last pivot first, at count - k in the backward one.
    for (int k = 1; k <= count; ++k) {
        const int bar = manager_->GetPivotBar(manager_->PrimaryDegree, k);
        EXPECT_EQ(forward[static_cast<size_t>(k - 1)]->GetBarNumber(), bar) << "pivot " << k;
        EXPECT_EQ(backward[static_cast<size_t>(count - k)]->GetBarNumber(), bar) << "pivot " << k;
    }
    const std::optional<TPivot> near7 = manager_->GetPrimaryPivotNearBar(7);
    const std::optional<TPivot> near25 = manager_->GetPrimaryPivotNearBar(25);
    EXPECT_EQ(near7->GetBarNumber(), 7);
    EXPECT_EQ(near25->GetBarNumber(), 25);
}

TEST_F(ManagerTest, BarLabelsAtTheVisiblePivots) {
    struct TSink : TPivotBarLabelSink {
        std::string added;
        void AddBarLabel(bool high, double, float price) override {
            added += (high ? "H" : "L") + std::to_string(static_cast<int>(price)) + " ";
        }
    } sink;
    pane_->first = 5;
    pane_->last = 30;
    // Bars 5 to 30 leave out pivot 1 at bar 3. The first call adds the lows alone; turning on the
    // second flag adds the highs in bar order, and the degree's last pivot at bar 25 is among
    // them.
    manager_->AddPivotBarLabels(true, false, sink);
    EXPECT_EQ(sink.added, "L97 L108 ");
    sink.added.clear();
    manager_->AddPivotBarLabels(true, true, sink);
    EXPECT_EQ(sink.added, "L97 H113 L108 H125 ");
}

TEST_F(ManagerTest, Colours) {
    manager_->lists[2] = PivotsAt(*chart_, {3, 18}, true);
    manager_->ReferenceDegree = 2;
    struct Case {
        int degree;
        int32_t up, down;
    } cases[] = {
        {1, 0x00AA00, 0x0000BB},  // the pane's swing colours
        {2, 0xCC0000, 0xCC0000},  // the reference colour
        {3, 0x000080, 0x000080},  // maroon
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager_->GetUpSwingColor(c.degree), c.up) << c.degree;
        EXPECT_EQ(manager_->GetDownSwingColor(c.degree), c.down) << c.degree;
    }
    TListManager off_screen;
    EXPECT_EQ(off_screen.GetDownSwingColor(3), 0);
    EXPECT_TRUE(off_screen.Layout(0, 0).empty());
}

// ---- the laid-out swings ----

namespace {

// M3 is a pen move to bar 3, L7w2 a line of width 2 to bar 7, and '4'1 the label 4 with height
// offset 1. The fake pane puts bar i at x = 10 i, so x / 10 is the bar.
std::string Strokes(const TSwingsLayout& layout) {
    std::string out;
    for (const TSwingStroke& s : layout) {
        if (!out.empty()) out += ' ';
        if (s.kind == TSwingStroke::kMove) out += "M" + std::to_string(s.x / 10);
        if (s.kind == TSwingStroke::kLine) out += "L" + std::to_string(s.x / 10) + "w" + std::to_string(s.width);
        if (s.kind == TSwingStroke::kLabel) out += "'" + s.text + "'" + std::to_string(s.height_offset);
    }
    return out;
}

}  // namespace

TEST_F(ManagerTest, LinesWidthsAndColoursByDegree) {
    manager_->lists[2] = PivotsAt(*chart_, {3, 18}, true);
    manager_->lists[3] = PivotsAt(*chart_, {7, 25}, false);
    manager_->ReferenceDegree = 2;
    // Degree 3 has pivots but is not drawn yet. The widths tell the degrees apart: 2 for the
    // primary, 4 for the reference and, further down, 1 for degree 3.
    EXPECT_EQ(Strokes(manager_->Layout(0, 0)), "M3 L7w2 L13w2 L18w2 L25w2 M3 L18w4");
    manager_->ShowAllDegrees = true;
    manager_->ShowDegree(3);
    const TSwingsLayout all = manager_->Layout(0, 0);
    EXPECT_EQ(Strokes(all), "M3 L7w2 L13w2 L18w2 L25w2 M3 L18w4 M7 L25w1");
    EXPECT_EQ(all[1].color, 0x0000BB) << "the leg into a low: the down colour";
    EXPECT_EQ(all[2].color, 0x00AA00) << "the leg into a high: the up colour";
    EXPECT_EQ(all[6].color, 0xCC0000);
    EXPECT_EQ(all[8].color, 0x000080);
    EXPECT_EQ(all[2].y, 1000 - 5 * 113);
    manager_->ReferenceDegree = 1;
    EXPECT_EQ(Strokes(manager_->Layout(0, 0)).substr(0, 10), "M3 L7w2 L1") << "both: drawn as the primary";
    state_.HideSwings();
    EXPECT_TRUE(manager_->Layout(0, 0).empty());
}

TEST_F(ManagerTest, WaveCountLabels) {
    // The pivots are H L H L H L. The last label of a count goes to pivot 5, the one before the
    // newest, and the offset moves it one back. Kind 3 thus labels 3, 4, 5 or 2, 3, 4. Pivot 1
    // gets no label, so with offset 1 kind 4 starts with 2:2. Kinds 0 and 8 write none.
    manager_->lists[1] = PivotsAt(*chart_, {3, 7, 13, 18, 22, 25}, true);
    // "index:label" of the six pivots by wave kind, offsets 0 and 1.
    const char* const kWant[2][9] = {
        {"", "5:1", "4:1 5:2", "3:1 4:2 5:3", "2:1 3:2 4:3 5:4", "4:A 5:B", "4:A 5:B", "3:A 4:B 5:C", ""},
        {"", "4:1", "3:1 4:2", "2:1 3:2 4:3", "2:2 3:3 4:4", "3:A 4:B", "3:A 4:B", "2:A 3:B 4:C", ""},
    };
    const int bars[] = {3, 7, 13, 18, 22, 25};
    for (int offset : {0, 1})
        for (int kind = 0; kind <= 8; ++kind) {
            std::string got;
            for (const TSwingStroke& s : manager_->Layout(kind, offset)) {
                if (s.kind != TSwingStroke::kLabel) continue;
                int index = 0;
                while (bars[index] * 10 != s.x) ++index;
                if (!got.empty()) got += ' ';
                got += std::to_string(index + 1) + ":" + s.text;
                EXPECT_EQ(s.height_offset, index % 2 == 0 ? -2 : 1) << "above highs, below lows";
            }
            EXPECT_EQ(got, kWant[offset][kind]) << "kind " << kind << " offset " << offset;
        }
    manager_->lists[1] = PivotsAt(*chart_, {3, 7, 13}, true);
    EXPECT_EQ(Strokes(manager_->Layout(4, 0)), "M3 L7w2 '4'1 M7 L13w2") << "the pen returns to the pivot";
}

TEST_F(ManagerTest, LinesBreakWhereAPivotCannotBePlaced) {
    manager_->lists[1] = PivotsAt(*chart_, {5}, true);
    EXPECT_EQ(Strokes(manager_->Layout(4, 0)), "M5") << "a single pivot draws no line and no label";

    manager_->lists[1] = PivotsAt(*chart_, {3, 7, 13, 18, 25}, true);
    pane_->first_date = Bar(5).Date;
    EXPECT_EQ(Strokes(manager_->Layout(0, 0)), "M7 L13w2 L18w2 L25w2") << "pivots before the first bar skipped";
    pane_->first_date = 0;
    // The pivot at bar 13 cannot be placed, so the pen lifts after bar 7 and goes down again at
    // 18; joining 7 to 18 would draw a swing that does not exist.
    pane_->refused = {13};
    EXPECT_EQ(Strokes(manager_->Layout(0, 0)), "M3 L7w2 M18 L25w2") << "beyond 32000 pixels the line breaks";
}

// ---- the element ----

TEST_F(ManagerTest, TheSwingsElement) {
    pugi::xml_document doc;
    // Degree 3 has no pivots, so hasReference is 0, yet the chosen degree is saved and read back.
    manager_->ReferenceDegree = 3;
    manager_->SaveToXml(doc.append_child("chartbox"));
    const pugi::xml_node e = doc.child("chartbox").child("swings");
    ASSERT_TRUE(e);
    std::string names;
    for (const pugi::xml_attribute& a : e.attributes()) names += std::string(a.name()) + "=" + a.value() + " ";
    EXPECT_EQ(names, "hasPrimary=1 primaryId=7 hasReference=0 referenceId=0 primaryDegree=1 referenceDegree=3 ");

    TListManager read;
    read.LoadFromXml(e);
    EXPECT_EQ(read.PrimaryDegree, 1);
    EXPECT_EQ(read.ReferenceDegree, 3);
    pugi::xml_document bare;
    pugi::xml_node b = bare.append_child("swings");
    // A degree that is absent or not a number reads as -1 and replaces the 1 and 3 loaded before.
    b.append_attribute("referenceDegree") = "x";
    read.LoadFromXml(b);
    EXPECT_EQ(read.PrimaryDegree, -1);
    EXPECT_EQ(read.ReferenceDegree, -1);
}
