// The dual-time-frame and overbought/oversold rules on synthetic charts, and
// the backtest replay that the dual-time-frame dialog scores a pane with.
#include "core/chart.h"
#include "core/folders.h"
#include "live/alerts.h"
#include "live/tests/alert_test_charts.h"
#include "studies/study.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace alert_backtest_test {

namespace fs = std::filesystem;

// A dialog that hands the alert lifted fast zone limits.
class BacktestFormDouble : public IAlertSetupForm {
public:
    void LoadSetupForm(TAlert&, bool, bool, std::function<void(bool)>) override {}
    void ReadSetupForm(TAlert& alert) override {
        ++reads;
        auto& dual = static_cast<TQVDualTimeFrameMomentumAlert&>(alert);
        dual.FastLowerPct = 0;
        dual.FastUpperPct = 0;
    }
    bool ExecModal() override { return true; }
    void ShowNonModal() override {}
    bool IsShowing() const override { return false; }
    int reads = 0;
};

class AlertBacktestTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("qv_alert_backtest_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "bin");
        UseExeFolder((dir_ / "bin").string() + "/");
    }
    void TearDown() override {
        UseExeFolder("");
        fs::remove_all(dir_);
    }
    TAlert* AddQuiet(TAlertList& list, int kind, const std::string& interval, IBacktestPane* pane = nullptr) {
        TAlertRequest r;
        r.kind = kind;
        r.symbol = "ES";
        r.interval = interval;
        r.formula = "QV Dual Time Frame Momentum Alert";
        r.user_formula = r.formula;
        r.quiet = true;
        r.chart_box = pane;
        TAlert* alert = list.AddAlert(r);
        // What the dialog would give a new alert: the QV.INI defaults.
        if (auto* dual = dynamic_cast<TQVDualTimeFrameMomentumAlert*>(alert)) {
            dual->SetSlowLengths(13, 8, 5, 5, 20, 80);
            dual->SetFastLengths(13, 8, 5, 5, 20, 80);
        }
        if (auto* obos = dynamic_cast<TQVOscOBorOSAlert*>(alert)) {
            obos->RSILength = 13, obos->StochLength = 8, obos->MA1Length = 5, obos->MA2Length = 5;
            obos->LowerPct = 20, obos->UpperPct = 80;
        }
        return alert;
    }
    std::string Path() const { return (dir_ / "alerts.qv").string(); }
    fs::path dir_;
};

TEST_F(AlertBacktestTest, DualTimeFrameSlowChartFollowsTheInterval) {
    struct Row { const char* interval; char slow; };
    const Row rows[] = {{"D", 'W'}, {"d", 'W'}, {"W", 'M'}, {"M", 'Q'}, {"Q", 'Q'}, {"5", 'I'}, {"", 'I'}, {"Y", 'I'}};
    TAlertList list({}, Path());
    for (const Row& row : rows) {
        auto* alert = static_cast<TQVDualTimeFrameMomentumAlert*>(AddQuiet(list, kAlertDualTimeFrame, row.interval));
        ASSERT_NE(alert, nullptr) << row.interval;
        EXPECT_EQ(alert->SlowChartType, row.slow) << row.interval;
        EXPECT_EQ(alert->SlowChartInterval, 60) << row.interval;
        EXPECT_TRUE(alert->CompleteBarOnly && alert->HasBhlOption) << row.interval;
        EXPECT_EQ(alert->CrossoverType, "") << row.interval;
    }
}

TEST_F(AlertBacktestTest, FastCrossoverByZoneLimits) {
    // line 1 now/before (a, b), line 2 now/before (c, d), lower and upper limit.
    struct Row { float a, b, c, d; int lower, upper; int expected; };
    const Row rows[] = {
        {15, 10, 12, 14, 20, 80, 1},    // up from below the lower limit
        {30, 20, 25, 20, 20, 80, 1},    // up from exactly at the limit
        {30, 21, 25, 22, 20, 80, 0},    // up, but from above the lower limit
        {30, 10, 25, 22, 20, 80, 0},    // one line above the lower limit
        {30, 21, 25, 22, 0, 80, 1},     // lower limit lifted
        {30, 21, 25, 22, -5, 80, 1},
        {70, 85, 75, 82, 20, 80, -1},   // down from above the upper limit
        {70, 80, 75, 80, 20, 80, -1},   // down from exactly at the limit
        {70, 78, 75, 77, 20, 80, 0},    // down from below the upper limit
        {70, 78, 75, 77, 20, 0, -1},    // upper limit lifted
        {15, 10, 15, 14, 20, 80, 0},    // touching is no crossing
        {15, 14, 12, 14, 20, 80, 1},    // from level counts as from below
        {15, 15, 12, 14, 20, 80, 0},    // already above before
        {10, 15, 12, 14, 0, 0, -1},     // down with both limits lifted
    };
    for (const Row& r : rows)
        EXPECT_EQ(QVFastCrossover(r.a, r.b, r.c, r.d, r.lower, r.upper), r.expected)
            << r.a << " " << r.b << " " << r.c << " " << r.d << " limits " << r.lower << "/" << r.upper;
}

TEST_F(AlertBacktestTest, SlowStateAndCrossoverAgree) {
    struct Row { const char* state; int crossover; const char* kind; };
    const Row rows[] = {
        {"Bear", -1, "Bearish Reversal"}, {"BullOB", -1, "Bearish Reversal"}, {"Bull", 1, "Bullish Reversal"},
        {"BearOS", 1, "Bullish Reversal"}, {"Bear", 1, ""}, {"BullOB", 1, ""}, {"Bull", -1, ""}, {"BearOS", -1, ""},
        {"Bull", 0, ""}, {"Bear", 0, ""}, {"NA", 1, ""}, {"NA", -1, ""}, {"", 1, ""}, {"", -1, ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(DualTimeFrameReversal(r.state, r.crossover), r.kind) << r.state << " " << r.crossover;
}

TEST_F(AlertBacktestTest, OscillatorExtremesOnRisingAndFallingCharts) {
    // After a sideways stretch a run with no close against it drives both
    // lines to the top (rising) or to the bottom (falling); sideways they
    // stay in between.
    auto run = [](float step) {
        std::vector<float> closes;
        for (int i = 0; i < 40; ++i) closes.push_back(100.f + (i % 2 ? 1.f : -1.f));
        for (int i = 1; i <= 40; ++i)
            closes.push_back(step != 0 ? 100.f + step * static_cast<float>(i) : 100.f + (i % 2 ? 1.f : -1.f));
        return AlertTestChart(closes);
    };
    const auto rising = run(1.f), falling = run(-1.f), sideways = run(0.f);
    struct Row { TChart* chart; int trigger; const char* state; };
    const Row rows[] = {
        {rising.get(), 0, "Overbought"}, {rising.get(), 1, ""}, {rising.get(), 2, "Overbought"}, {rising.get(), 3, ""},
        {falling.get(), 0, ""}, {falling.get(), 1, "Oversold"}, {falling.get(), 2, "Oversold"}, {falling.get(), 3, ""},
        {sideways.get(), 2, ""},
    };
    TAlertList list({}, Path());
    for (const Row& r : rows) {
        auto* alert = static_cast<TQVOscOBorOSAlert*>(AddQuiet(list, kAlertQVOscObOs, "D"));
        alert->OBOSTrigger = r.trigger;
        alert->StateText = "stale";
        const bool hit = *r.state != '\0';
        EXPECT_EQ(alert->Check(r.chart), hit) << r.trigger << " " << r.state;
        EXPECT_EQ(alert->StateText, r.state) << r.trigger;
        if (hit) {
            EXPECT_EQ(alert->HitBarIndex, r.chart->LastBarIndex());
            // A state, not a change: the next test hits again.
            EXPECT_TRUE(alert->Check(r.chart));
        }
    }
}

TEST_F(AlertBacktestTest, ReplayFindsDualTimeFrameReversalsOfBothKinds) {
    const auto chart = AlertTestChart(AlertWaveCloses(900));
    TAlertList list({}, Path());
    auto replay = [&](int lower, int upper) {
        auto* alert = static_cast<TQVDualTimeFrameMomentumAlert*>(AddQuiet(list, kAlertDualTimeFrame, "D"));
        alert->RequireBarHighLow = false;
        alert->FastLowerPct = lower;
        alert->FastUpperPct = upper;
        TBacktestHitList hits;
        alert->BacktestChart(*chart, hits);
        std::set<std::pair<int, int>> found;
        for (int i = 0; i < hits.HitCount(); ++i) found.insert({hits.GetHit(i)->Bar, hits.GetHit(i)->Direction});
        return found;
    };
    const auto lifted = replay(0, 0);
    // The stochastic of the RSI turns near its ends: narrow zones to see them bite.
    const auto zoned = replay(5, 95);
    int longs = 0, shorts = 0;
    for (const auto& [bar, direction] : lifted) {
        EXPECT_GE(bar, 2);
        EXPECT_LE(bar, chart->LastBarIndex());
        (direction == 1 ? longs : shorts)++;
    }
    EXPECT_GT(longs, 0);
    EXPECT_GT(shorts, 0);
    // The zones only take hits away.
    EXPECT_LT(zoned.size(), lifted.size());
    for (const auto& hit : zoned) EXPECT_TRUE(lifted.count(hit)) << "bar " << hit.first;
    // Too few weekly bars for the slow lengths: nothing at all.
    const auto short_chart = AlertTestChart(AlertWaveCloses(150));
    auto* alert = static_cast<TQVDualTimeFrameMomentumAlert*>(AddQuiet(list, kAlertDualTimeFrame, "D"));
    TBacktestHitList none;
    alert->BacktestChart(*short_chart, none);
    EXPECT_EQ(none.HitCount(), 0);
}

TEST_F(AlertBacktestTest, BacktestScoresThePaneAndClearEmptiesIt) {
    const auto chart = AlertTestChart(AlertWaveCloses(900));
    AlertTestPane pane(chart.get());
    TAlertList list({}, Path());
    // An alert made for a pane serves its dialog only: never kept.
    EXPECT_EQ(AddQuiet(list, kAlertDualTimeFrame, "D", &pane), nullptr);
    EXPECT_EQ(list.Count(), 0);

    auto* alert = AddQuiet(list, kAlertDualTimeFrame, "D");
    BacktestFormDouble form;
    // Without a pane nothing runs.
    const TBacktestResult nothing = alert->Backtest(form, 5, 3);
    EXPECT_EQ(form.reads, 0);
    EXPECT_EQ(nothing.hits, 0);
    alert->ClearBacktest();

    alert->BacktestPane = &pane;
    pane.hits.AddHit(1, true);   // an old backtest's hit goes
    const TBacktestResult result = alert->Backtest(form, 5, 3.0);
    EXPECT_EQ(form.reads, 1);
    EXPECT_EQ(pane.repaints, 1);
    EXPECT_EQ(pane.hits.Bars, 5);
    EXPECT_DOUBLE_EQ(pane.hits.Percent, 3.0);
    EXPECT_GT(result.hits, 0);
    EXPECT_EQ(result.hits, pane.hits.HitCount());
    EXPECT_EQ(result.complete, pane.hits.CompleteCount);
    EXPECT_EQ(result.reached, pane.hits.ReachedCount);
    EXPECT_LE(result.reached, result.hits);
    for (int i = 0; i < pane.hits.HitCount(); ++i) EXPECT_NE(pane.hits.GetHit(i)->Bar, 1);
    // A wider goal is reached no more often.
    const TBacktestResult wide = alert->Backtest(form, 5, 50.0);
    EXPECT_EQ(wide.hits, result.hits);
    EXPECT_LE(wide.reached, result.reached);

    alert->ClearBacktest();
    EXPECT_EQ(pane.hits.HitCount(), 0);
    EXPECT_EQ(pane.repaints, 3);
    alert->BacktestPane = nullptr;
}

}  // namespace alert_backtest_test
