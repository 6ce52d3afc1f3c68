// Tests of the chart pane's swings operations on a chart window opened from
// the demo tables: the kind a pane starts with, switching to manual swings
// through the "Swing updates" question, selecting swing files, and pivot
// editing at the hot bar, the marker and by click.
#include "chart/tests/ui/demo_charts.h"
#include "chart/tests/ui/fake_shell_host.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"
#include "chart/ui/chart_box_swings_kinds.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_kind.h"
#include "chart/ui/hot_bar.h"
#include "chart/line_set.h"
#include "chart/ui/markee.h"
#include "core/folders.h"
#include "core/ui/tests/qt_test_support.h"
#include "swings/atr_swings.h"
#include "swings/manual_swings.h"
#include "swings/pivot_list.h"
#include "swings/tests/ui/swings_chart_fixture.h"
#include "swings/ui/swings_plugin.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// "(bar)(type)" of each pivot.
std::string Describe(const TPivotList& list) {
    // Pivots count from 1 up to and including Count(). A pivot of type H on bar 12 adds "12H ", so
    // two lists compare equal as text when bars and types agree in order; prices are not compared.
    // An empty list gives an empty string.
    std::string out;
    for (int i = 1; i <= list.Count(); ++i)
        out += std::to_string(list.GetPivot(i).GetBarNumber()) + list.GetPivot(i).Type() + ' ';
    return out;
}

// Stands in for the user at the "Swing updates" question: it returns the scripted `ok`, counts how
// often it was asked, and keeps whether the caller had a reference set. A test that leaves `ok`
// alone answers Cancel.
class TScriptedUpdates : public TSwingUpdatesPrompt {
public:
    bool ok = false;
    int asked = 0;
    bool had_reference = false;
    bool AskSwingUpdates(int& primary_bars, double& primary_pct, bool has_reference, int& reference_bars,
                         double& reference_pct) override {
        ++asked;
        had_reference = has_reference;
        // The four numbers all differ, so a caller that swapped primary and reference would be
        // caught. They are filled in on Cancel too; only the return value tells the answers apart.
        primary_bars = 2;
        primary_pct = 1.5;
        reference_bars = 3;
        reference_pct = 2.5;
        return ok;
    }
};

class ChartBoxSwingsTest : public TSwingsChartTest {
protected:
    void SetUp() override {
        TSwingsChartTest::SetUp();
        // The prompt is installed by address, so a test can set updates_.ok later and the next
        // question already answers with it.
        SetSwingUpdatesPrompt(&updates_);
    }
    // Asks for the manager anew on each call, because switching between automatic and manual
    // swings changes which one the pane has.
    int LastPrimaryBar() { return Manager()->GetPivotBar(Manager()->PrimaryDegree, Manager()->GetPrimaryLastIndex()); }

    TScriptedUpdates updates_;
};

}  // namespace

TEST_F(ChartBoxSwingsTest, APaneStartsAutomaticAndCancelLeavesItSo) {
    ASSERT_NE(Manager(), nullptr);
    EXPECT_TRUE(box_->HasAutoSwings());
    EXPECT_FALSE(box_->HasManualSwings());
    EXPECT_EQ(Manager()->GetKind(), kAutoSwingsKind);
    EXPECT_TRUE(box_->HasPrimarySwings());
    EXPECT_EQ(box_->GetAutoSwings(), box_->SwingsManager());

    // Every editing operation asks first; Cancel changes nothing.
    const int pivots = Manager()->GetPrimaryLastIndex();
    // The three calls below cover the three ways to edit: reading the hot bar's pivot, toggling
    // it, and a key at the marker. Three questions in all show that a Cancel is not remembered for
    // the next operation.
    box_->HotBar().Number = 100;
    EXPECT_FALSE(box_->PivotAtHotBar(true));
    box_->TogglePivotAtHotBar(true, 1.0f);
    box_->EditPivotAtMarker('.', true);
    EXPECT_EQ(updates_.asked, 3);
    EXPECT_TRUE(updates_.had_reference);
    EXPECT_TRUE(box_->HasAutoSwings());
    EXPECT_EQ(Manager()->GetPrimaryLastIndex(), pivots);
    // Counts the swing sets in the database folder: a cancelled conversion must leave none behind.
    EXPECT_EQ(CountSwingSets(GetDbFolder(), 3), 0);
}

TEST_F(ChartBoxSwingsTest, OkConvertsToUnsavedManualSwingsWithTheSamePivots) {
    // The automatic pivot bars are copied first, since after the conversion Manager() is a
    // different object with manual swings.
    std::vector<int> automatic;
    for (int i = 1; i <= Manager()->GetPrimaryLastIndex(); ++i)
        automatic.push_back(Manager()->GetPivotBar(Manager()->PrimaryDegree, i));
    updates_.ok = true;
    EXPECT_TRUE(box_->ConfirmManualSwings());
    ASSERT_TRUE(box_->HasManualSwings());
    auto* manual = dynamic_cast<TManualSwings*>(Manager());
    ASSERT_NE(manual, nullptr);
    ASSERT_TRUE(manual->HasPrimary() && manual->HasReference());
    std::vector<int> converted;
    // Degree 1 is the primary set of manual swings and degree 2 the reference set, as the two
    // minimum-bar checks further down also rely on.
    for (int i = 1; i <= manual->LastPivotIndex(1); ++i) converted.push_back(manual->GetPivotBar(1, i));
    EXPECT_EQ(converted, automatic);
    std::string name;
    manual->GetPrimaryName(name);
    EXPECT_EQ(name, "unsaved");
    EXPECT_FALSE(manual->PrimaryHasFile());
    // The answers given at the question arrive in the new sets: 2 bars for the primary and 3 for
    // the reference, as TScriptedUpdates wrote them.
    EXPECT_EQ(manual->GetUpdateMinBars(1), 2);
    EXPECT_EQ(manual->GetUpdateMinBars(2), 3);
    EXPECT_EQ(CountSwingSets(GetDbFolder(), 3), 0) << "the temporary files are gone";
    // Confirming again returns true without a question, so the count below stays at 1.
    EXPECT_TRUE(box_->ConfirmManualSwings()) << "manual swings need no question";
    EXPECT_EQ(updates_.asked, 1);
}

TEST_F(ChartBoxSwingsTest, ATemporaryFileNeverReplacesAUserFileOfThatName) {
    // The user's file takes the name of the conversion's temporary one, but holds the reference
    // pivots, so its content can be told from what else might be written there.
    const int32_t users = Manager()->SaveReferenceAs("tempPri");
    ASSERT_GT(users, 0);
    const std::string kept = Describe(TPivotList::CreateFromTable(GetDbFolder(), users, *box_->GetChart()));
    // A precondition of the last check: if both lists read the same, an overwritten user file
    // would go unnoticed.
    ASSERT_NE(kept, Describe(TPivotList::CreateFromTable(GetDbFolder(), -7, *box_->GetChart())));
    updates_.ok = true;
    ASSERT_TRUE(box_->ConfirmManualSwings());
    // The name must still lead to the same number, no second set may remain, and the pivots must
    // be unchanged. Any one of these alone would miss a file deleted and written again.
    EXPECT_EQ(FindSwingSet(GetDbFolder(), 3, "tempPri"), users);
    EXPECT_EQ(CountSwingSets(GetDbFolder(), 3), 1);
    EXPECT_EQ(Describe(TPivotList::CreateFromTable(GetDbFolder(), users, *box_->GetChart())), kept)
        << "the user's pivots as they were";
}

TEST_F(ChartBoxSwingsTest, SelectingAndEditingManualSwings) {
    // Two swing files of the chart, made from its automatic degrees.
    const int32_t primary_no = Manager()->SavePrimaryAs("short");
    const int32_t reference_no = Manager()->SaveReferenceAs("long");
    ASSERT_GT(primary_no, 0);
    ASSERT_GT(reference_no, 0);

    // The script still answers Cancel here, so the switch to manual swings can only work if no
    // question is asked.
    box_->SelectPrimarySwings(primary_no);
    ASSERT_TRUE(box_->HasManualSwings());
    EXPECT_EQ(updates_.asked, 0) << "selecting a file switches without converting";
    EXPECT_EQ(Manager()->GetPrimarySwingsNo(), primary_no);
    EXPECT_EQ(box_->Marker().BarIndex(), LastPrimaryBar()) << "the marker on the last pivot";
    box_->SelectReferenceSwings(reference_no);
    EXPECT_EQ(Manager()->GetReferenceSwingsNo(), reference_no);

    auto* manual = dynamic_cast<TManualSwings*>(Manager());
    ASSERT_NE(manual, nullptr);
    struct Case {
        const char* what;
        bool primary;
        std::function<void()> act;
        int bar;
        bool pivot_after;
    };
    // The bars are fixed before any case runs, because the first case deletes the last pivot and
    // LastPrimaryBar() would then give another bar.
    const int last = LastPrimaryBar();
    const int free_bar = last - 1;
    const int ref_last = manual->GetPivotBar(2, manual->LastPivotIndex(2));
    // The cases depend on their order. Selecting the primary file left the marker on `last`, so
    // the first deletes there and the second adds at the same place; the third sets the hot bar
    // that the fourth uses again. The lambdas capture by reference and must run while these locals
    // live.
    Case cases[] = {
        {"'.' at the marker deletes the primary pivot", true, [&] { box_->EditPivotAtMarker('.', true); }, last,
         false},
        {"'h' at the marker adds it back", true, [&] { box_->EditPivotAtMarker('h', true); }, last, true},
        {"the hot bar toggles a pivot on", true,
         [&] {
             box_->HotBar().Number = free_bar;
             box_->TogglePivotAtHotBar(true, box_->GetChart()->GetHigh(free_bar) + 1);
         },
         free_bar, true},
        {"and off again", true, [&] { box_->TogglePivotAtHotBar(true, 0); }, free_bar, false},
        {"the reference set by the marker", false,
         [&] {
             // The marker still stands on the primary pivot, so it has to be moved to the
             // reference set's last pivot before the edit, which passes false to choose that set.
             box_->Marker().MoveTo(&box_->GetChart()->GetBar(ref_last));
             box_->EditPivotAtMarker('.', false);
         },
         ref_last, false},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(manual->IsPivotAtBar(c.primary, c.bar), c.pivot_after) << c.what;
    }
    // The last case removed the reference pivot on this bar, so the hot bar finds none there.
    box_->HotBar().Number = ref_last;
    EXPECT_FALSE(box_->PivotAtHotBar(false));
    // The primary pivots are back on the bars they started from, one deleted and added again, one
    // added and removed, yet the set still counts as modified.
    EXPECT_TRUE(manual->IsPrimaryModified());
    EXPECT_TRUE(box_->PrimarySwingsModified());
}

TEST_F(ChartBoxSwingsTest, AClickInPivotEditingModeTogglesAPivot) {
    const int32_t no = Manager()->SavePrimaryAs("daily");
    box_->SelectPrimarySwings(no);
    auto* manual = dynamic_cast<TManualSwings*>(Manager());
    ASSERT_NE(manual, nullptr);
    // The clicked bar must lie in the visible range, and the repaint comes before BarToX and
    // PriceToPixel are used to find the click point.
    box_->View().SetRange(300, 400);
    box_->RepaintNow();
    // Two bars before the last pivot; the assertion below makes sure that the first click has to
    // add a pivot rather than remove one.
    const int bar = LastPrimaryBar() - 2;
    ASSERT_FALSE(manual->IsPivotAtBar(true, bar));
    window_->SetMouseMode(kMouseSwingEdit);
    const QPoint at(box_->BarToX(bar), box_->PriceToPixel(box_->GetChart()->GetLow(bar)));
    QTest::mouseClick(box_, Qt::LeftButton, {}, at);
    EXPECT_TRUE(manual->IsPivotAtBar(true, bar));
    // The same point again: the second click takes away what the first one added.
    QTest::mouseClick(box_, Qt::LeftButton, {}, at);
    EXPECT_FALSE(manual->IsPivotAtBar(true, bar));
}

TEST_F(ChartBoxSwingsTest, ReplaceSwingsAndTheKindInTheWorkspace) {
    // Switching to manual swings without choosing a file leaves the pane with no primary set until
    // ReplaceSwings makes one.
    box_->UseManualSwings();
    ASSERT_TRUE(box_->HasManualSwings());
    EXPECT_FALSE(box_->HasPrimarySwings());
    TSwingParams p;
    p.MinBars = 3;
    p.SwingPct = 4;
    box_->ReplaceSwings(3, 'D', true, p);
    ASSERT_TRUE(box_->HasPrimarySwings());
    EXPECT_EQ(box_->Marker().BarIndex(), LastPrimaryBar());

    pugi::xml_document saved;
    window_->WriteContent(saved.append_child("chart"));
    EXPECT_STREQ(saved.child("chart").child("chartbox").attribute("swings").value(), "manual");
    // The saved element is loaded into a second window, so what it shows comes from the XML and
    // not from the state of the first.
    auto* again = new TChartChildWindow;
    host_.AdoptWindow(again);
    std::string reason;
    ASSERT_TRUE(again->LoadChartElement(saved.child("chart"), true, reason)) << reason;
    EXPECT_TRUE(again->ChartBox()->HasManualSwings());
    // An unsaved set is written as number 0 and does not come back.
    EXPECT_FALSE(again->ChartBox()->HasPrimarySwings());

    box_->UseAutoSwings();
    EXPECT_TRUE(box_->HasAutoSwings());
    // The document is emptied first: a second "chart" appended beside the old one would leave
    // child("chart") finding the old element, still marked "manual".
    saved.reset();
    window_->WriteContent(saved.append_child("chart"));
    EXPECT_STREQ(saved.child("chart").child("chartbox").attribute("swings").value(), "atr");
}

// The shown pivots become bar labels in the pane's one bar-label set, made
// on the first use: the rising demo chart has a low pivot first and a high
// pivot last.
TEST_F(ChartBoxSwingsTest, LabelSwingsPutsBarLabelsOnThePivots) {
    // The counts below need exactly two pivots, one of each type, so that each call adds a single
    // label.
    ASSERT_EQ(Manager()->GetPrimaryLastIndex(), 2);
    box_->View().SetRange(1, 400);
    ASSERT_EQ(box_->Lines().FindBarLabelSet(), nullptr);
    box_->LabelSwings(true, false);
    TBarLabelSet* labels = box_->Lines().FindBarLabelSet();
    ASSERT_NE(labels, nullptr);
    ASSERT_EQ(labels->Count(), 1);
    box_->LabelSwings(false, true);
    // The second call must add to the set made by the first and not make another, hence the
    // comparison of pointers.
    EXPECT_EQ(box_->Lines().FindBarLabelSet(), labels);
    ASSERT_EQ(labels->Count(), 2);
    EXPECT_LT(labels->GetLine(0)->Point1.Date, labels->GetLine(1)->Point1.Date);
}
