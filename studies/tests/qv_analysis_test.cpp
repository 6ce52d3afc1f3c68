// The chart analysis base: the alert attributes of its element, the value
// box, the bar range, and who frees whom between an analysis and its alert.
#include "studies/qv_analysis.h"

#include "core/iso_date_time.h"
#include "core/tests/recording_log.h"
#include "studies/tests/analysis_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace qv_analysis_test {

using analysis_fixtures::TAnalysisScene;
using analysis_fixtures::TRecordingCanvas;

// Checks how an analysis writes and reads its alert settings, draws its value box, tests its bar
// range and shares its lifetime with an alert. The fakes mirror the two-way link: the list owns
// one alert, the alert's destructor notifies its analysis, and the analysis's destructor removes
// its alert. Deletion can thus start at either end and pass through both destructors, while
// counters show how often each ran. The fixture registers the list before a test body and
// unregisters it afterwards.
class TCountingAlertList;

// An indicator alert that counts its deaths and, like the real one, frees
// its analysis unless the analysis is deleting it.
class TCountingAlert : public IIndicatorAlert {
public:
    TCountingAlert(TQvAnalysis& analysis, int& deaths) : analysis_(analysis), deaths_(deaths) {}
    ~TCountingAlert() override {
        destroying_ = true;
        ++deaths_;
        // This must stay the last statement: the call can run the release handler, which may free
        // the analysis and leave analysis_ dangling. The flag is raised earlier so that
        // IsDestroying already answers true during the call.
        analysis_.AlertDestroyed();
    }
    bool IsTriggered() const override { return triggered; }
    double TriggeredAt() const override { return triggered ? at : 0; }
    std::string TriggerTimeText() const override { return triggered ? "10:37" : ""; }
    void TakeSettings(const std::string& c, const std::string& s, bool e) override {
        comment = c;
        sound = s;
        email = e;
    }
    void Rearm() override { triggered = false; }
    void SetTriggered(const std::string&) override { triggered = true; }
    void RefreshFromAnalysis() override {}
    bool IsDestroying() const override { return destroying_; }

    bool triggered = false;
    double at = 0;
    std::string comment, sound;
    bool email = false;

private:
    TQvAnalysis& analysis_;
    int& deaths_;
    bool destroying_ = false;
};

class TCountingAlertList : public IIndicatorAlertList {
public:
    // The list keeps ownership and hands out a plain pointer. A second request destroys the
    // earlier alert once the new one is built, which notifies the earlier alert's analysis.
    IIndicatorAlert* AddIndicatorAlert(const TIndicatorAlertRequest& r, TQvAnalysis& analysis) override {
        last_request = r;
        alert = std::make_unique<TCountingAlert>(analysis, alert_deaths);
        return alert.get();
    }
    void DeleteAlert(IIndicatorAlert&) override {
        ++deletions;
        alert.reset();
        // The exception leaves after the alert is gone, so a caller that catches it must not touch
        // or delete that alert again.
        if (raise_on_delete) throw std::runtime_error("alert file could not be saved");
    }
    // The user deletes the alert from the list.
    void UserDeletes() { alert.reset(); }

    std::unique_ptr<TCountingAlert> alert;
    TIndicatorAlertRequest last_request;
    int alert_deaths = 0, deletions = 0;
    bool raise_on_delete = false;
};

// An analysis that owns an alert, and counts its own death.
class TAlertingAnalysis : public TQvAnalysis {
public:
    TAlertingAnalysis(TChartView* view, int& deaths) : TQvAnalysis(view), deaths_(deaths) {}
    // Removal happens here rather than in the base destructor, because virtual calls made there no
    // longer reach this class's SupportsAlert. The exception is swallowed since one escaping a
    // destructor would terminate the program.
    ~TAlertingAnalysis() override {
        ++deaths_;
        if (SupportsAlert()) {
            try {
                RemoveAlert();
            } catch (const std::exception&) {
            }
        }
    }
    bool SupportsAlert() const override { return true; }
    std::string GetAnalysisTag() const override { return "alerting"; }

private:
    int& deaths_;
};

class QvAnalysisTest : public ::testing::Test {
protected:
    void SetUp() override { SetIndicatorAlertList(&list); }
    // Analyses are locals of the test bodies, so they are destroyed before this runs and can still
    // reach the list.
    void TearDown() override { SetIndicatorAlertList(nullptr); }
    TCountingAlertList list;
    TAnalysisScene scene;
};

TEST_F(QvAnalysisTest, AlertAttributesAreWrittenOnlyWithAnAlertAndReadWithDefaults) {
    int deaths = 0;
    TAlertingAnalysis a(scene.View(), deaths);
    pugi::xml_document doc;
    pugi::xml_node bare = a.WriteToXml(doc);
    EXPECT_STREQ(bare.name(), "alerting");
    EXPECT_FALSE(bare.first_attribute());

    a.AlertSettings.Sound = "ding.wav";
    a.AlertSettings.Comment = "watch";
    a.AlertSettings.Email = true;
    // The settings are filled in first because creating the alert hands them over to it.
    a.CreateAlert();
    ASSERT_NE(a.Alert(), nullptr);
    EXPECT_EQ(list.alert->comment, "watch");
    EXPECT_TRUE(list.alert->email);
    EXPECT_EQ(list.last_request.scenario, "0");
    // Fired: the time is stored in the one form every locale reads back, not
    // as the user reads it.
    list.alert->triggered = true;
    ASSERT_TRUE(ParseIsoDateTime("2026-12-11 10:37:00", list.alert->at));
    pugi::xml_node with = a.WriteToXml(doc);
    // Both spelling and order count here, as the loop walks the attributes one by one from the
    // first.
    const char* names[] = {"AltertActive", "TriggerTime", "AlertSound", "AlertEmail", "AlertComment"};
    pugi::xml_attribute attr = with.first_attribute();
    for (const char* n : names) {
        ASSERT_TRUE(attr) << n;
        EXPECT_STREQ(attr.name(), n);
        attr = attr.next_attribute();
    }
    EXPECT_STREQ(with.attribute("AltertActive").value(), "0");
    EXPECT_STREQ(with.attribute("TriggerTime").value(), "2026-12-11 10:37:00");

    TAlertingAnalysis b(scene.View(), deaths);
    // Every field starts away from its default, so reading the bare element has to reset each one,
    // not merely leave it alone.
    b.AlertSettings = {true, "x", "y", "z", true};
    b.ReadElementAttributes(bare);
    EXPECT_EQ(b.AlertSettings, TAlertParameters{});
    b.ReadElementAttributes(with);
    // The fields run sound, comment, email, whereas the attributes put email before comment.
    EXPECT_EQ(b.AlertSettings, (TAlertParameters{false, "2026-12-11 10:37:00", "ding.wav", "watch", true}));
}

TEST_F(QvAnalysisTest, EachOfAnalysisAndAlertIsFreedOnceWhicheverGoesFirst) {
    int analysis_deaths = 0;
    {  // The analysis goes first: it deletes its alert, which leaves it alone.
        auto a = std::make_unique<TAlertingAnalysis>(scene.View(), analysis_deaths);
        a->CreateAlert();
        a.reset();
        EXPECT_EQ(analysis_deaths, 1);
        EXPECT_EQ(list.alert_deaths, 1);
        EXPECT_EQ(list.deletions, 1);
    }
    {  // The user deletes the alert: the analysis's owner frees the analysis.
        std::unique_ptr<TAlertingAnalysis> owned = std::make_unique<TAlertingAnalysis>(scene.View(), analysis_deaths);
        owned->SetReleaseHandler([&](TQvAnalysis&) { owned.reset(); });
        owned->CreateAlert();
        // The alert's destructor calls AlertDestroyed, the handler resets owned, and the
        // analysis's destructor calls RemoveAlert while the alert is still being destroyed. That
        // call must not reach DeleteAlert, so deletions stays at 1.
        list.UserDeletes();
        EXPECT_EQ(owned, nullptr);
        EXPECT_EQ(analysis_deaths, 2);
        EXPECT_EQ(list.alert_deaths, 2);
        EXPECT_EQ(list.deletions, 1);
    }
    {  // The deletion raises: the flag is cleared and nothing is freed twice.
        list.raise_on_delete = true;
        auto a = std::make_unique<TAlertingAnalysis>(scene.View(), analysis_deaths);
        a->CreateAlert();
        EXPECT_THROW(a->RemoveAlert(), std::runtime_error);
        EXPECT_FALSE(a->RemovingAlert());
        EXPECT_EQ(a->Alert(), nullptr);
        // The destructor calls RemoveAlert a second time, but the alert pointer is already null,
        // so deletions stays at 2: one from the first block and one from the throwing call.
        a.reset();
        EXPECT_EQ(analysis_deaths, 3);
        EXPECT_EQ(list.alert_deaths, 3);
        EXPECT_EQ(list.deletions, 2);
    }
    {  // Without an alert nothing reaches the list.
        auto a = std::make_unique<TAlertingAnalysis>(scene.View(), analysis_deaths);
        a.reset();
        EXPECT_EQ(list.deletions, 2);
    }
}

TEST_F(QvAnalysisTest, AlertTestIsSuspendedWhileItsWindowIsOpen) {
    struct TTriggered : TAlertingAnalysis {
        using TAlertingAnalysis::TAlertingAnalysis;
        // With the condition constantly true, only the suspension can change what IsAlertHit
        // returns.
        bool AlertTriggered() const override { return true; }
    };
    int deaths = 0;
    TTriggered a(scene.View(), deaths);
    EXPECT_TRUE(a.IsAlertHit());
    a.SuspendAlertTest();
    EXPECT_FALSE(a.IsAlertHit());
    a.ResumeAlertTest();
    EXPECT_TRUE(a.IsAlertHit());
}

TEST_F(QvAnalysisTest, ValueBoxLinesStackInTahomaEightAndRestoreTheFont) {
    TQvAnalysis a(scene.View());
    TRecordingCanvas canvas;
    int y = 5;
    a.DrawValueBox("RSI", "55.00", 0, 0xFF00FF, canvas, y);
    a.DrawValueBox("EMA", "50.00", 0, 0x008000, canvas, y);
    // Each call moves y down by 13 for the next line: 5, then 18, then 31.
    EXPECT_EQ(y, 5 + 2 * 13);
    // Each call draws two texts, label then value, so indexes 0 and 1 belong to RSI and 2 and 3 to
    // EMA.
    ASSERT_EQ(canvas.texts.size(), 4u);
    EXPECT_EQ(canvas.texts[0].text, "  RSI = ");
    EXPECT_EQ(canvas.texts[0].font, "Tahoma");
    EXPECT_EQ(canvas.texts[0].size, 8);
    EXPECT_EQ(canvas.texts[1].x, 6 * 8);
    EXPECT_EQ(canvas.texts[1].color, 0xFF00FF);
    EXPECT_EQ(canvas.texts[2].y, 5 + 13);
    EXPECT_EQ(canvas.font_name, "Arial");
    EXPECT_EQ(canvas.font_size, 10);
    EXPECT_EQ(canvas.pen_style, kAnalysisPenClear);
}

TEST_F(QvAnalysisTest, BaseAnswersItsTagCaptionsAndBarRange) {
    TQvAnalysis a(scene.View());
    EXPECT_EQ(a.GetAnalysisTag(), "TQvAnalysis");
    EXPECT_EQ(a.GetPropertiesCaption(), "Properties...");
    EXPECT_EQ(a.GetDetailsCaption(), "Details...");
    EXPECT_TRUE(a.HasDetails());
    EXPECT_EQ(a.BarCount(), 120);
    // Bar numbers include the count itself: with 120 bars, 120 is the last valid one and 121 is
    // outside.
    EXPECT_TRUE(a.IsBarInRange(120));
    EXPECT_FALSE(a.IsBarInRange(121));
    EXPECT_EQ(a.BarIndexOfDate(scene.chart_pane.chart->GetBar(7).Date), 7);
}

}  // namespace qv_analysis_test
