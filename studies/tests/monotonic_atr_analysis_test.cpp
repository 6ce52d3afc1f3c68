// The trailing ATR stop: its workspace element (written back as read, the
// defaults of an empty element, a start date in the short form of older
// workspaces), the stop values on a small chart, the formula texts and
// captions, when the alert condition holds, the line and its last value,
// and the alert registered with the stop and removed with it.
#include "studies/monotonic_atr_analysis.h"

#include "core/chart.h"
#include "core/iso_date_time.h"
#include "core/price_array.h"
#include "studies/tests/analysis_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

namespace monotonic_atr_analysis_test {

using analysis_fixtures::TRecordingCanvas;
using series_fixtures::THLC;

// An alert that records what the analysis asks of it.
class TAtrTestAlert : public IIndicatorAlert {
public:
    TAtrTestAlert(TQvAnalysis& analysis, int& deaths) : analysis_(analysis), deaths_(deaths) {}
    ~TAtrTestAlert() override {
        destroying_ = true;
        ++deaths_;
        analysis_.AlertDestroyed();
    }
    bool IsTriggered() const override { return triggered; }
    // What the real alert reads of the stored form; any other text fired it now.
    double TriggeredAt() const override {
        double at = 0;
        return !triggered ? 0 : ParseIsoDateTime(trigger_time, at) ? at : 1;
    }
    std::string TriggerTimeText() const override { return triggered ? trigger_time : std::string(); }
    void TakeSettings(const std::string& c, const std::string& s, bool e) override {
        comment = c;
        sound = s;
        email = e;
    }
    void Rearm() override {
        triggered = false;
        trigger_time.clear();
        ++rearms;
    }
    void SetTriggered(const std::string& t) override {
        triggered = true;
        trigger_time = t.empty() ? "now" : t;
    }
    void RefreshFromAnalysis() override { formula = analysis_.GetAlertFormulaText(); }
    bool IsDestroying() const override { return destroying_; }

    bool triggered = false;
    std::string trigger_time, comment, sound, formula;
    bool email = false;
    int rearms = 0;

private:
    TQvAnalysis& analysis_;
    int& deaths_;
    bool destroying_ = false;
};

class TAtrTestAlertList : public IIndicatorAlertList {
public:
    IIndicatorAlert* AddIndicatorAlert(const TIndicatorAlertRequest& r, TQvAnalysis& analysis) override {
        request = r;
        alert = std::make_unique<TAtrTestAlert>(analysis, alert_deaths);
        return alert.get();
    }
    void DeleteAlert(IIndicatorAlert&) override {
        ++deletions;
        alert.reset();
    }
    std::unique_ptr<TAtrTestAlert> alert;
    TIndicatorAlertRequest request;
    int alert_deaths = 0, deletions = 0;
};

// Ten weekday bars from 1 March 2021 whose lows step by one (10 11 12 13
// 12 11 12 13 14 15), each two wide and closing in its middle, so every
// true range is 2; the last bar as given.
std::unique_ptr<TChart> AtrStepChart(THLC last = {17, 15, 16}) {
    std::vector<THLC> prices;
    for (float low : {10, 11, 12, 13, 12, 11, 12, 13, 14}) prices.push_back({low + 2, low, low + 1});
    prices.push_back(last);
    return series_fixtures::HLCChart(prices);
}

class MonotonicATRAnalysis : public ::testing::Test {
protected:
    void SetUp() override {
        SetIndicatorAlertList(&list_);
        pane_.chart = AtrStepChart();
        pane_.view.SetRange(1, 10);
    }
    void TearDown() override { SetIndicatorAlertList(nullptr); }

    // A stop from bar 4 with ATR(2) and factor 1.
    TMonotonicATRSettings FromBar4(bool bull) const {
        return {2, 1.0, pane_.chart->GetBar(4).Date, bull};
    }
    std::unique_ptr<TTIMonotonicATRAnalysis> Make(const TMonotonicATRSettings& s, TAlertParameters p = {}) {
        p.Active = true;
        return std::make_unique<TTIMonotonicATRAnalysis>(&pane_.view, s, p, false);
    }
    std::unique_ptr<TTIMonotonicATRAnalysis> FromText(const char* text) {
        pugi::xml_document in;
        EXPECT_TRUE(in.load_string(text)) << text;
        return TTIMonotonicATRAnalysis::CreateForXml(&pane_.view, in.first_child());
    }
    static std::string Written(TQvAnalysis& a) {
        pugi::xml_document out;
        std::ostringstream s;
        a.WriteToXml(out).print(s, "", pugi::format_raw);
        return s.str();
    }

    TAtrTestAlertList list_;
    TFakePane pane_{600, 300};
};

TEST_F(MonotonicATRAnalysis, ElementIsWrittenBackAsReadWithItsAlertState) {
    const char* kElements[] = {
        R"(<monotonicATR AltertActive="1" TriggerTime="" AlertSound="ding.wav" AlertEmail="1" )"
        R"(AlertComment="watch it" length="14" factor="2.5" startBar="2021-03-04 00:00:00" isBull="1"/>)",
        R"(<monotonicATR AltertActive="0" TriggerTime="2021-03-12 15:30:00" AlertSound="" AlertEmail="0" )"
        R"(AlertComment="" length="2" factor="1" startBar="2021-03-05 10:15:00" isBull="0"/>)",
    };
    for (const char* text : kElements) {
        auto a = FromText(text);
        EXPECT_EQ(Written(*a), text);
    }
    // The second element re-created its alert fired at the stored time.
    auto a = FromText(kElements[1]);
    ASSERT_TRUE(list_.alert);
    EXPECT_TRUE(list_.alert->triggered);
    EXPECT_EQ(list_.alert->trigger_time, "2021-03-12 15:30:00");
    EXPECT_EQ(list_.alert->rearms, 0);
}

TEST_F(MonotonicATRAnalysis, MissingAttributesTakeTheDefaultsAndOlderStartDatesStillRead) {
    const TMonotonicATRSettings defaults{10, 1.0, 0, true};
    pugi::xml_document doc;
    EXPECT_EQ(TTIMonotonicATRAnalysis::ReadSettings(doc.append_child("monotonicATR")), defaults);

    struct TStartCase {
        const char* text;
        double date;
    };
    const TStartCase kStarts[] = {
        {"2021-03-04 14:30:00", fixtures::At(2021, 3, 4, 14, 30)},
        {"3/4/2021 14:30", fixtures::At(2021, 3, 4, 14, 30)},   // the short date and time of an older workspace
        {"3/4/2021", fixtures::Day(2021, 3, 4)},
        {"not a date", 0},
    };
    for (const TStartCase& c : kStarts) {
        pugi::xml_document d;
        pugi::xml_node e = d.append_child("monotonicATR");
        e.append_attribute("startBar") = c.text;
        EXPECT_NEAR(TTIMonotonicATRAnalysis::ReadSettings(e).StartBar, c.date, 1e-6) << c.text;
    }
    // Read from an older workspace, the stop is written back in the one form.
    auto a = FromText(R"(<monotonicATR length="2" startBar="3/4/2021 14:30"/>)");
    EXPECT_NE(Written(*a).find(R"(startBar="2021-03-04 14:30:00")"), std::string::npos) << Written(*a);
}

TEST_F(MonotonicATRAnalysis, StopTrailsThePricesAndNeverRetreats) {
    struct TStopCase {
        bool bull;
        std::vector<float> stops;   // bars 5..10
    };
    const TStopCase kStops[] = {
        {true, {11, 11, 11, 11, 11, 12}},    // previous low - 2, never lower
        {false, {16, 16, 15, 15, 15, 15}},   // previous high + 2, never higher
    };
    for (const TStopCase& c : kStops) {
        auto a = Make(FromBar4(c.bull));
        ASSERT_TRUE(a->Valid()) << c.bull;
        ASSERT_EQ(a->Series()->FirstValid(), 5);
        for (int bar = 5; bar <= 10; ++bar)
            EXPECT_FLOAT_EQ(a->Series()->GetValue(bar), c.stops[static_cast<size_t>(bar - 5)])
                << (c.bull ? "bull" : "bear") << " bar " << bar;
    }
    // Longer than the chart, or starting at the last bar: nothing to draw.
    EXPECT_FALSE(Make({11, 1.0, pane_.chart->GetBar(4).Date, true})->Valid());
    EXPECT_FALSE(Make({2, 1.0, pane_.chart->GetBar(10).Date, true})->Valid());
}

TEST_F(MonotonicATRAnalysis, FormulaTextAndCaptionFollowTheDirection) {
    auto bull = Make({10, 2.0, pane_.chart->GetBar(4).Date, true});
    EXPECT_EQ(bull->GetAlertFormulaText(), "low <= Prev low - 2.00 * ATR(10)");
    EXPECT_EQ(bull->GetAlertCaption(), "ATR (Bull)");
    EXPECT_EQ(bull->GetAlertNamePrefix(), "Trailing ATR ");
    auto bear = Make({3, 1.5, pane_.chart->GetBar(4).Date, false});
    EXPECT_EQ(bear->GetAlertFormulaText(), "high >= Prev high + 1.50 * ATR(3)");
    EXPECT_EQ(bear->GetAlertCaption(), "ATR (Bear)");
    // The alert took the formula; a change of settings hands it the new one.
    bear->SetParameters({3, 2.25, pane_.chart->GetBar(4).Date, true});
    EXPECT_EQ(list_.alert->formula, "low <= Prev low - 2.25 * ATR(3)");
}

TEST_F(MonotonicATRAnalysis, AlertHoldsWhenTheLastBarReachesThePreviousStop) {
    // The stop in force for bar 10 is bar 9's: 11 (bull) and 15 (bear).
    struct TTriggerCase {
        const char* name;
        bool bull;
        THLC last;
        bool hit;
    };
    const TTriggerCase kCases[] = {
        {"bull: low at the stop", true, {14, 11, 13}, true},
        {"bull: low under the stop, closed above it", true, {14, 10.5f, 13.5f}, true},
        {"bull: low above the stop", true, {14, 11.5f, 13}, false},
        {"bear: high at the stop", false, {15, 13, 14}, true},
        {"bear: high over the stop", false, {16, 13, 14}, true},
        {"bear: high under the stop", false, {14.5f, 13, 14}, false},
    };
    for (const TTriggerCase& c : kCases) {
        pane_.chart = AtrStepChart(c.last);
        auto a = Make(FromBar4(c.bull));
        EXPECT_EQ(a->AlertTriggered(), c.hit) << c.name;
        EXPECT_EQ(a->IsAlertHit(), c.hit) << c.name;
        a->SuspendAlertTest();
        EXPECT_FALSE(a->IsAlertHit()) << c.name << ": suspended";
    }
    // A bear stop that starts one bar before the last has no stop in force
    // for the last bar yet.
    pane_.chart = AtrStepChart({30, 28, 29});
    EXPECT_FALSE(Make({2, 1.0, pane_.chart->GetBar(9).Date, false})->AlertTriggered());
    // Fewer than three bars never trigger.
    pane_.chart = series_fixtures::HLCChart({{12, 10, 11}, {9, 7, 8}});
    pane_.view.SetRange(1, 2);
    EXPECT_FALSE(Make({1, 1.0, pane_.chart->GetBar(1).Date, true})->AlertTriggered());
}

TEST_F(MonotonicATRAnalysis, PaintsTheLineAndItsLastValueBesideIt) {
    for (bool bull : {true, false}) {
        auto a = Make(FromBar4(bull));
        TRecordingCanvas canvas;
        a->Paint(canvas);
        const auto line = canvas.InColor(kBgrFuchsia);
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.front().style, kAnalysisPenSolid);
        ASSERT_EQ(canvas.texts.size(), 1u);
        const auto& label = canvas.texts.front();
        const float last = a->Series()->GetValue(10);
        EXPECT_EQ(label.text, a->PriceText(last));
        EXPECT_EQ(label.color, kBgrFuchsia);
        const int x = pane_.view.TimeToX(pane_.view.GetBarXValue(10));
        const int y = pane_.view.PriceToY(last);
        EXPECT_EQ(label.x + 6 * static_cast<int>(label.text.size()), x) << "right edge at the last bar";
        EXPECT_EQ(label.y, bull ? y + 6 : y - 13) << (bull ? "under a bull stop" : "over a bear stop");
        EXPECT_EQ(canvas.font_color, 0) << "the font colour is restored";
        // No values at the cursor.
        int row = 0;
        a->ShowValuesAt(10, canvas, row);
        EXPECT_EQ(row, 0);
    }
}

TEST_F(MonotonicATRAnalysis, AlertIsRegisteredWithTheStopAndGoesWithIt) {
    TAlertParameters p;
    p.Sound = "ding.wav";
    p.Comment = "stop hit";
    p.Email = true;
    auto a = Make(FromBar4(true), p);
    ASSERT_TRUE(list_.alert);
    EXPECT_EQ(list_.request.interval, "D");
    EXPECT_EQ(list_.request.scenario, "0");
    EXPECT_EQ(list_.alert->rearms, 1) << "an active alert is re-armed";
    EXPECT_EQ(list_.alert->formula, "low <= Prev low - 1.00 * ATR(2)");
    EXPECT_EQ(list_.alert->sound, "ding.wav");
    EXPECT_EQ(list_.alert->comment, "stop hit");
    EXPECT_TRUE(list_.alert->email);

    // Destroying the stop deletes its alert once and tells the pane once.
    int told = 0;
    a->SetDestroyHandler([&](TQvAnalysis&) { ++told; });
    a.reset();
    EXPECT_EQ(list_.deletions, 1);
    EXPECT_EQ(list_.alert_deaths, 1);
    EXPECT_EQ(told, 1);

    // Deleting the alert in the list has the owner free the stop, once.
    auto b = Make(FromBar4(false));
    int released = 0;
    b->SetReleaseHandler([&](TQvAnalysis& x) {
        ++released;
        EXPECT_EQ(&x, b.get());
        b.reset();
    });
    list_.alert.reset();
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(b);
    EXPECT_EQ(list_.deletions, 1) << "the alert was not deleted a second time";
}

}  // namespace monotonic_atr_analysis_test
