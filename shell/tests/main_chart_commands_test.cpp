// The main window's study, indicator, swing, report, backtest and chart-aid
// commands on a real chart window inside the real main window, offscreen,
// with recording studies and a recording report manager in place of the
// subsystems that bring them: the study items, "Erase current item", the
// Indicators menu's check marks and switches, the degree buttons, DTP and
// CPP, the wave bands and their anchor, and a stored histogram in a pane.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/histogram_makers.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/global_options.h"
#include "core/ini_access.h"
#include "core/qv_ini_file.h"
#include "core/swings_rec.h"
#include "shell/base/main_chart_services.h"
#include "shell/base/pending_forms.h"
#include "shell/base/study_services.h"
#include "shell/study_items.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "swings/swings.h"
#include "swings/tests/swing_fixtures.h"
#include "swings/ui/swings_plugin.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// What the recording studies saw.
struct TStudyLog {
    std::vector<int> made, freed;
    std::vector<bool> had_store;
    int computed = 0;
};
TStudyLog g_studies;

class TRecordingStudy : public IStudy {
public:
    TRecordingStudy(int tag, bool confirm) : tag_(tag), confirm_(confirm) { g_studies.made.push_back(tag); }
    ~TRecordingStudy() override { g_studies.freed.push_back(tag_); }
    bool HasOptionForm() const override { return true; }
    bool EditOptionsIfAny(QWidget*) override { return confirm_; }
    void Recompute(TQvChartBox&) override { ++g_studies.computed; }
    int tag_;
    bool confirm_;
};

class TMainChartCommandsTest : public TMainWindowChartFixture {
protected:
    void SetUp() override {
        RegisterSwings();
        TMainWindowChartFixture::SetUp();
        g_studies = {};
        StudyServices().make_study = [this](int tag, TQVIniFile* store) -> std::unique_ptr<IStudy> {
            if (tag == 12 || tag == 6) return nullptr;   // the tags without a study
            g_studies.had_store.push_back(store != nullptr);
            if (store) {
                EXPECT_EQ(store->Section(), "StudyOptions");
            }
            return std::make_unique<TRecordingStudy>(tag, confirm_);
        };
    }
    void TearDown() override {
        StudyServices() = TStudyServices{};
        PendingForms().ReportManager.Clear();
        PendingForms().OpenSwings.Clear();
        SetHistogramAnalysisMaker(nullptr);
        TMainWindowChartFixture::TearDown();
    }
    QAction* Item(QMenu* menu, const char* name) const {
        QAction* a = menu->findChild<QAction*>(name);
        EXPECT_TRUE(a) << name;
        return a;
    }
    QMenu* Setups() const { return main_->CommandMenu(TCommandId::StudiesMenuItem); }
    QMenu* Indicators() const { return main_->CommandMenu(TCommandId::Indicators1); }
    QAbstractButton* Button(TCommandId id) const { return qobject_cast<QAbstractButton*>(main_->CommandWidget(id)); }
    bool confirm_ = true;
};

}  // namespace

TEST(StudyItems, NamesComeFromTheCaptionBeforeItsDash) {
    const struct {
        const char* caption;
        const char* name;
    } cases[] = {{"   IB/NR- Inside Bar and Narrow Range...", "IB/NR"},
                 {"   IBNR/TC", "IBNR/TC"},
                 {"My Alerts...", "My Alerts..."},
                 {"   BOOM - Zovevid (tm)...", "BOOM"},
                 {"&Keltner - x", "Keltner"}};
    for (const auto& c : cases) EXPECT_EQ(StudyNameFromCaption(c.caption), c.name) << c.caption;
    // The candles, the fifty-two-week, formula and tag-21 studies take no store.
    for (int tag : {20, 21, 22, 23, 25, 28, 31, 35, 36}) EXPECT_FALSE(StudyTakesOptionStore(tag)) << tag;
    for (int tag : {1, 2, 13, 24, 38}) EXPECT_TRUE(StudyTakesOptionStore(tag)) << tag;
}

// A study item makes the study of its tag with the option store, runs its
// options and computes it; a tag without a study frees the previous one and
// leaves none; Cancel leaves the new study without hits.
TEST_F(TMainChartCommandsTest, StudyItemsReplaceThePanesStudy) {
    int erased = 0;
    StudyServices().erase_hits = [&](TQvChartBox&) { ++erased; };
    Item(Setups(), "mnuStudiesIBNR")->trigger();
    EXPECT_EQ(g_studies.made, (std::vector<int>{2}));
    EXPECT_EQ(g_studies.had_store, (std::vector<bool>{true}));
    EXPECT_EQ(g_studies.computed, 1);
    EXPECT_EQ(PaneStudyName(*box_), "IB/NR");
    EXPECT_NE(PaneStudy(*box_), nullptr);

    Item(Setups(), "mnuStudiesPctHLR")->trigger();
    EXPECT_EQ(g_studies.freed, (std::vector<int>{2}));
    EXPECT_EQ(PaneStudy(*box_), nullptr);
    EXPECT_EQ(g_studies.computed, 1);

    confirm_ = false;
    Item(Setups(), "mnuStudiesGP")->trigger();
    EXPECT_EQ(g_studies.made.back(), 13);
    EXPECT_EQ(g_studies.computed, 1) << "cancelled options compute nothing";
    EXPECT_NE(PaneStudy(*box_), nullptr) << "the study stays on the pane";
    EXPECT_EQ(PaneStudyName(*box_), "GP");
    EXPECT_EQ(erased, 1) << "cancelled options leave no hits, not the previous study's";

    Item(Setups(), "CandleHammerStudyMenuItem")->trigger();
    EXPECT_EQ(g_studies.had_store.back(), false);

    const int before = erased;
    Item(Setups(), "mnuStudiesErase")->trigger();
    EXPECT_EQ(PaneStudy(*box_), nullptr);
    EXPECT_EQ(PaneStudyName(*box_), "");
    EXPECT_EQ(erased, before + 1);
}

// The Setups menu as the user sees it: the trade scanner and Erase first,
// then My Alerts and the studies under their headings; the hidden candle
// group shows neither its items nor its heading.
TEST_F(TMainChartCommandsTest, SetupsMenuShowsItsOrder) {
    QStringList shown;
    for (QAction* a : Setups()->actions())
        if (a->isVisible()) shown << (a->isSeparator() ? QString("-") : a->text());
    const QStringList head = {"QV Trade Scanner...", "Erase current item", "-", "My Alerts...",
                              "Trend Continuation or Short-Term Breakout Set-ups ", "   BOOM - Zovevid (tm)..."};
    EXPECT_EQ(shown.mid(0, head.size()), head) << shown.join('|').toStdString();
    const qsizetype reversal = shown.indexOf("Trend Reversal Set-ups ");
    ASSERT_GT(reversal, 0);
    EXPECT_EQ(shown.value(reversal - 1), "   NR - Narrow Range...");
    EXPECT_EQ(shown.value(reversal + 1), "   WRR - Wide Range Reversal...");
    const qsizetype continuation = shown.indexOf("Trend Continuation Set--ups");
    ASSERT_GT(continuation, reversal);
    EXPECT_EQ(shown.value(continuation + 1), "   GP - Gann Pullback...");
    EXPECT_EQ(shown.back(), "   HVR/TBO - Historical volatility ratio with Trend Breakout...");
    EXPECT_FALSE(shown.contains("Candles"));
    for (QAction* a : Setups()->actions())
        if (a->text() == "Candles" || a->text().startsWith("Trend ")) {
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        }
}

// Opening the Indicators menu checks the overlays with a visible line: Bollinger
// bands whose lines are all hidden stay unchecked.
TEST_F(TMainChartCommandsTest, IndicatorsMenuChecksOverlaysWithVisibleLines) {
    StudyServices().overlay_has_visible_lines = [](TQvChartBox&, int which) { return which == 1; };
    QMenu* menu = Indicators();
    QMetaObject::invokeMethod(menu, "aboutToShow");
    EXPECT_TRUE(Item(menu, "mnutiMALIN")->isChecked());
    EXPECT_FALSE(Item(menu, "mnutiBOLL")->isChecked());

    // The overlay item runs its dialog for the pane.
    int shown = 0;
    StudyServices().overlay_dialogs[4].Fill([&](QWidget*, TQvChartBox& pane) -> std::unique_ptr<QDialog> {
        EXPECT_EQ(&pane, box_);
        ++shown;
        return nullptr;
    });
    Item(menu, "mnutiBOLL")->trigger();
    EXPECT_EQ(shown, 1);
}

// The two "Show last values" items each switch and write their own option.
TEST_F(TMainChartCommandsTest, TwoShowLastValuesSwitchesWriteTheirOwnKeys) {
    const bool pane_values = GlobalOptions().ShowIndicatorValues;
    const bool chart_values = GlobalOptions().ShowChartIndicatorValues;
    QList<QAction*> switches;
    for (QAction* a : Indicators()->actions())
        if (a->text() == "Show last values") switches.push_back(a);
    ASSERT_EQ(switches.size(), 2);
    switches[0]->trigger();   // among the price overlays
    EXPECT_EQ(GlobalOptions().ShowChartIndicatorValues, !chart_values);
    EXPECT_EQ(GlobalOptions().ShowIndicatorValues, pane_values);
    EXPECT_EQ(ReadMainIniBool("options", "ShowChartIndicatorValues", chart_values), !chart_values);
    switches[1]->trigger();   // below the pane indicators
    EXPECT_EQ(GlobalOptions().ShowIndicatorValues, !pane_values);
    EXPECT_EQ(ReadMainIniBool("options", "ShowIndicatorValues", pane_values), !pane_values);
    GlobalOptions().ShowIndicatorValues = pane_values;
    GlobalOptions().ShowChartIndicatorValues = chart_values;
}

// HI flips whether the pane draws its price overlays.
TEST_F(TMainChartCommandsTest, HideIndicatorsFlipsThePanesOverlays) {
    ASSERT_TRUE(box_->ShowOverlayAnalyses);
    main_->CommandAction(TCommandId::HideIndicatorsAction)->trigger();
    EXPECT_FALSE(box_->ShowOverlayAnalyses);
    main_->CommandAction(TCommandId::HideIndicatorsAction)->trigger();
    EXPECT_TRUE(box_->ShowOverlayAnalyses);
}

// DTP and CPP store their report type before the report manager opens.
TEST_F(TMainChartCommandsTest, ReportsStoreTheLastReportBeforeTheManagerOpens) {
    std::vector<int> seen;
    PendingForms().ReportManager.Fill([&]() -> QWidget* {
        seen.push_back(ReadMainIniInteger("Sets", "LastReport", -1));
        return nullptr;
    });
    for (TCommandId id : {TCommandId::DTPAction, TCommandId::FTBAction, TCommandId::CTPAction, TCommandId::CPPAction})
        main_->CommandAction(id)->trigger();
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
}

// ST twice: degree 1 becomes the primary degree, then is cleared.
TEST_F(TMainChartCommandsTest, DegreeButtonPressedTwiceSelectsThenClears) {
    main_->CommandAction(TCommandId::AutoSwingsAction)->trigger();
    ASSERT_TRUE(box_->HasAutoSwings());
    ASSERT_TRUE(box_->SwingsManager());
    // Whatever the switch chose, the primary degree is not 1 before ST.
    if (box_->SwingsManager()->GetPrimaryDegree() == 1) main_->SelectPrimaryDegree(2);
    ASSERT_NE(box_->SwingsManager()->GetPrimaryDegree(), 1);
    Button(TCommandId::Primary1Button)->click();
    EXPECT_EQ(box_->SwingsManager()->GetPrimaryDegree(), 1);
    Button(TCommandId::Primary1Button)->click();
    EXPECT_EQ(box_->SwingsManager()->GetPrimaryDegree(), -1);
    if (box_->SwingsManager()->GetReferenceDegree() == 3) main_->SelectReferenceDegree(3);
    main_->SelectReferenceDegree(3);
    EXPECT_EQ(box_->SwingsManager()->GetReferenceDegree(), 3);
}

// Reference swings chosen through the manual Reference button are loaded
// and the button stays down; a second click unloads them without asking
// again. (The reference panel shows their name once the swings offer the
// panels their status.)
TEST_F(TMainChartCommandsTest, ReferenceButtonLoadsThenUnloadsReferenceSwings) {
    TChart& chart = *box_->GetChart();
    const int32_t chart_no = chart.ChartNumber();
    TSwingParams p;
    p.MinBars = 2;
    p.SwingPct = 5;
    TSwings primary(chart, TSwingsRec::Create(chart_no, 'D', p), swing_fixtures::PivotsAt(chart, {20, 40, 60}, true));
    const int32_t primary_no = primary.SaveAs(chart_no, "major");
    TSwings reference(chart, TSwingsRec::Create(chart_no, 'D', p),
                      swing_fixtures::PivotsAt(chart, {10, 30, 50, 70}, false));
    const int32_t reference_no = reference.SaveAs(chart_no, "minor");
    ASSERT_GT(primary_no, 0);
    ASSERT_GT(reference_no, 0);
    box_->UseManualSwings();
    box_->SelectPrimarySwings(primary_no);
    main_->UpdateCommandStates();

    std::vector<bool> asked;   // the role each "Open Swings" was asked for
    PendingForms().OpenSwings.Fill([&](QWidget*, int chart_asked, bool primary_role) -> std::optional<int> {
        EXPECT_EQ(chart_asked, chart_no);
        asked.push_back(primary_role);
        return reference_no;
    });
    QAbstractButton* button = Button(TCommandId::ManualReferenceButton);
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isVisible() && button->isEnabled());
    button->click();
    EXPECT_EQ(asked, (std::vector<bool>{false}));
    ASSERT_TRUE(box_->HasReferenceSwings());
    std::string name;
    PaneSwingsManager(*box_)->GetReferenceName(name);
    EXPECT_EQ(name, "minor");
    EXPECT_TRUE(button->isChecked());

    button->click();
    EXPECT_FALSE(box_->HasReferenceSwings());
    EXPECT_TRUE(box_->HasPrimarySwings());
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(asked.size(), 1u);
}

// A band button toggles its band; the two anchors set where the bands count from.
TEST_F(TMainChartCommandsTest, WaveBandButtonsAndTheirAnchor) {
    Button(TCommandId::WaveBandButton)->click();
    const bool w4 = box_->IsWaveBandVisible(2);
    Button(TCommandId::W4BandButton)->click();
    EXPECT_EQ(box_->IsWaveBandVisible(2), !w4);
    Button(TCommandId::WaveBandsOnMarkerPivotButton)->click();
    EXPECT_TRUE(box_->WaveBandsFollowMarker());
    EXPECT_FALSE(Button(TCommandId::WaveBandsOnLastConfirmedPivotButton)->isChecked());
    Button(TCommandId::WaveBandsOnLastConfirmedPivotButton)->click();
    EXPECT_FALSE(box_->WaveBandsFollowMarker());
    EXPECT_FALSE(Button(TCommandId::WaveBandsOnMarkerPivotButton)->isChecked());
    main_->ShowWaveBand(5);
    EXPECT_TRUE(box_->IsWaveBandVisible(5));
}

namespace {

class THistogram : public TTimeStudyAnalysis {
public:
    explicit THistogram(int number) : number_(number) {}
    std::string Tag() const override { return "histogram"; }
    int HistogramNumber() const override { return number_; }
    void Recompute() override {}
    void Paint(TCanvas&, TQvTimeStudyBox&) override {}
    pugi::xml_node WriteXml(pugi::xml_node parent) const override { return parent.append_child("histogram"); }
    int number_;
};

}  // namespace

// A stored histogram shown in a pane answers IsHistogramShown.
TEST_F(TMainChartCommandsTest, StoredHistogramShownInAPaneIsKnownAsShown) {
    SetHistogramAnalysisMaker([](TChartView&, int number, TQvTimeStudyBox&) {
        return std::make_unique<THistogram>(number);
    });
    EXPECT_FALSE(main_->IsHistogramShown(7));
    main_->ShowHistogram(0, 7);
    EXPECT_TRUE(main_->IsHistogramShown(7));
    EXPECT_FALSE(main_->IsHistogramShown(8));
}

// A report's histogram built through the main window's services goes into
// the pane asked for in place of its analysis, and is returned; without a
// chart window nothing is built.
TEST_F(TMainChartCommandsTest, ReportHistogramReplacesThePanesAnalysis) {
    ASSERT_EQ(MainChartServices(), main_.get());
    int built = 0;
    auto build = [&built](int number) {
        return [&built, number](TChartView&, TQvTimeStudyBox&) {
            ++built;
            return std::make_unique<THistogram>(number);
        };
    };
    TTimeStudyAnalysis* first = MainChartServices()->ShowReportHistogram(0, build(11));
    ASSERT_NE(first, nullptr);
    const int index = window_->TimeStudies().PaneCount();   // the new pane comes last
    TQvTimeStudyBox* pane = window_->TimeStudies().PaneAt(index);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->Analysis(), first);
    EXPECT_TRUE(main_->IsHistogramShown(11));

    TTimeStudyAnalysis* second = MainChartServices()->ShowReportHistogram(index, build(12));
    EXPECT_EQ(window_->TimeStudies().PaneCount(), index) << "the same pane, not a new one";
    EXPECT_EQ(pane->Analysis(), second);
    EXPECT_FALSE(main_->IsHistogramShown(11));
    EXPECT_TRUE(main_->IsHistogramShown(12));

    main_->ScreenManager()->CloseWorkspace(false);
    QApplication::processEvents();
    window_ = nullptr;
    EXPECT_EQ(MainChartServices()->ShowReportHistogram(0, build(13)), nullptr);
    EXPECT_EQ(built, 2);
}
