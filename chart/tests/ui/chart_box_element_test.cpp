// The chart pane's "chartbox" element on the offscreen platform: a pane with
// its view, spread, tick-bar settings and drawn objects written and read into
// a second pane, which writes the same bytes; then elements as older builds,
// other machines and broken files leave them: a date-text first bar, live
// charts with and without permission and with the [Livedata] caps, a chart
// renumbered or gone from the portfolio, the swings kind, garbled attributes.
#include "chart/chart_overlay.h"
#include "chart/trend.h"
#include "chart/line_set.h"
#include "chart/tests/ui/demo_charts.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_swings_kinds.h"
#include "chart/ui/markee.h"
#include "chart/tests/fake_swings.h"
#include "core/date_locale.h"
#include "core/global_options.h"
#include "core/open_chart_dialog.h"
#include "core/prompt.h"
#include "core/tests/recording_log.h"
#include "core/scripted_prompt.h"
#include "core/text_utils.h"
#include "core/ui/tests/qt_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>

namespace {

std::string Raw(const pugi::xml_node& n) {
    std::ostringstream s;
    n.print(s, "", pugi::format_raw);
    return s.str();
}

// Records what a live chart was asked for and makes none.
class TRecordingFactory : public TLiveChartFactory {
public:
    TRecordingFactory() : previous_(LiveChartFactory()) { SetLiveChartFactory(this); }
    ~TRecordingFactory() override { SetLiveChartFactory(previous_); }
    bool ServesFeed(int feed) const override { return feed == kFeedESignal || feed == kFeedBroker; }
    std::unique_ptr<TChart> CreateLiveChart(const TLiveChartRequest& request, TLiveChartWindow*, int& result) override {
        asked.push_back(request);
        result = -1;
        return nullptr;
    }
    std::unique_ptr<TChart> CreateBrokerChart(const TBrokerContract&, const std::string&, std::function<void()>,
                                              TLiveChartWindow*, int& result) override {
        result = -1;
        return nullptr;
    }
    std::unique_ptr<TChart> RestoreBrokerChart(const pugi::xml_node&, const std::string& symbol,
                                               const std::string& bar_size, std::function<void()>, TLiveChartWindow*,
                                               int& result) override {
        broker_asked.push_back(symbol + " " + bar_size);
        result = -1;
        return nullptr;
    }
    std::vector<TLiveChartRequest> asked;
    std::vector<std::string> broker_asked;

private:
    TLiveChartFactory* previous_;
};

// Fake swings that know their kind, so the pane can tell manual from automatic.
class TKindSwings : public TFakeSwings {
public:
    explicit TKindSwings(int kind) : TFakeSwings({120, 250, 390}), kind_(kind) {}
    int GetKind() override { return kind_; }

private:
    int kind_;
};

class ChartBoxElement : public ::testing::Test, public TTestBase {
protected:
    ChartBoxElement() : charts_(root_) {
        RegisterChartBoxLines();
        RegisterChartOverlays();
        window_.resize(600, 400);
        from_ = new TQvChartBox(&window_);
        to_ = new TQvChartBox(&window_);
        from_->setGeometry(0, 0, 600, 400);
        to_->setGeometry(0, 0, 600, 400);
        window_.show();
    }
    ~ChartBoxElement() override { ChartBoxSwingsKinds().make = previous_make_; }

    // The element read into the second pane.
    bool Read(const std::string& text, bool load_live = false) {
        doc_.reset();
        EXPECT_TRUE(doc_.load_string(text.c_str())) << text;
        symbol_ = "not cleared";
        return to_->ReadElement(doc_.child("chartbox"), load_live, symbol_);
    }

    TDemoCharts charts_;
    QWidget window_;
    TQvChartBox* from_;
    TQvChartBox* to_;
    pugi::xml_document doc_;
    std::string symbol_;
    std::function<std::unique_ptr<TChartBoxSwings>(TQvChartBox&, int)> previous_make_ = ChartBoxSwingsKinds().make;
};

}  // namespace

TEST_F(ChartBoxElement, APaneWrittenAndReadIsTheSameAndWritesTheSameBytes) {
    TSpreadRequest spread;
    spread.is_spread = true;
    spread.dir = charts_.data.string();
    spread.file = "GAMMA CO";
    spread.chart_name = "Gamma";
    spread.vendor = "CSI";
    spread.operation = '-';
    spread.factor1 = 2.5;
    ASSERT_EQ(from_->OpenChart(3, 'D', spread), 0);
    from_->View().SetRange(100, 250);
    from_->View().TopMargin = 9;
    from_->View().BottomMargin = 5;
    from_->SetGrid(true);
    from_->SetLogScale(true);
    from_->FreezeAt(12.125f, 99.5f);
    from_->Request.tick_bars = {false, true, true, 7, 55};
    const TChart& chart = *from_->GetChart();
    auto trend = std::make_unique<TTrend>(from_->View(), TChartPoint{chart.GetBar(120).Date, 30.5f, 0, 0});
    trend->Point2 = {chart.GetBar(200).Date, 40.25f, 0, 0};
    from_->Lines().Add(std::move(trend));
    from_->Overlays().SetBaseChart(&chart);
    TChartOverlay* gamma = from_->Overlays().Add(1, 'D');
    ASSERT_NE(gamma, nullptr);
    gamma->ShiftTime(-3);
    gamma->SetBarType(kBarCandles);
    gamma->SetVisible(false);

    pugi::xml_document first;
    from_->WriteElement(first);
    const pugi::xml_node e = first.child("chartbox");
    // The attributes in their order, a frozen scale with three decimals.
    std::vector<std::string> names;
    for (pugi::xml_attribute a : e.attributes()) names.emplace_back(a.name());
    EXPECT_EQ(names, (std::vector<std::string>{
                         "firstVisibleBar", "lastVisibleBar", "topMargin", "bottomMargin", "grid", "freezeScale",
                         "freezeScaleMin", "freezeScaleMax", "live", "chartNumber", "chartType", "name", "vendor",
                         "dir", "file", "firstBarF", "barCount", "requestByDays", "numberOfDays", "isTraining",
                         "trainingLastBar", "isSpread", "spreadDir", "spreadFile", "spreadChartName", "spreadVendor",
                         "spreadOperation", "spreadFactor1", "spreadFactor2", "spreadFactor3", "swings",
                         "logScale"}));
    EXPECT_STREQ(e.attribute("freezeScaleMin").value(), "12.125");
    EXPECT_STREQ(e.attribute("freezeScaleMax").value(), "99.500");
    EXPECT_STREQ(e.first_child().name(), "tamtick");

    ASSERT_TRUE(to_->ReadElement(e, false, symbol_));
    EXPECT_EQ(symbol_, to_->GetChart()->GetName()) << "the chart's name, for a failure's message";
    EXPECT_EQ(to_->Request.chart_number, 3);
    EXPECT_EQ(to_->GetChartCaption(), from_->GetChartCaption());
    EXPECT_EQ(to_->GetChart()->LastBarIndex(), chart.LastBarIndex());
    EXPECT_EQ(to_->GetChart()->GetLastBar().Close, chart.GetLastBar().Close) << "the spread's prices";
    EXPECT_EQ(to_->View().FirstVisibleBar, 100);
    EXPECT_EQ(to_->View().LastVisibleBar, 250);
    EXPECT_EQ(to_->View().TopMargin, 9);
    EXPECT_EQ(to_->View().BottomMargin, 5);
    EXPECT_TRUE(to_->GridShown());
    EXPECT_TRUE(to_->IsLogScale());
    EXPECT_TRUE(to_->FreezeScale);
    EXPECT_FLOAT_EQ(to_->FrozenHigh, 99.5f);
    EXPECT_EQ(to_->Request.tick_bars.bars, 7);
    EXPECT_EQ(to_->Request.tick_bars.extend_percent, 55);
    EXPECT_TRUE(to_->Request.tick_bars.evening_session);
    ASSERT_EQ(to_->Lines().Count(), 1);
    ASSERT_EQ(to_->Overlays().Count(), 1);
    const TChartOverlay& overlay = *to_->Overlays().Item(0);
    EXPECT_EQ(overlay.BaseChart(), to_->GetChart());
    EXPECT_EQ(overlay.Chart()->GetName(), "Gamma");
    EXPECT_EQ(overlay.TimeShift(), -3);
    EXPECT_EQ(overlay.BarType(), kBarCandles);
    EXPECT_FALSE(overlay.Visible());

    pugi::xml_document second;
    to_->WriteElement(second);
    EXPECT_EQ(Raw(second), Raw(first));
}

TEST_F(ChartBoxElement, AnOlderElementLoadsFromItsDateTextInTheUsersOrder) {
    const TDateLocale english = CurrentDateLocale();
    TDateLocale user = english;
    user.ShortDateFormat = "dd.MM.yy";   // the texts were written with four-digit years all the same
    SetDateLocale(user);
    const bool ok = Read(R"(<chartbox chartNumber="3" chartType="D" firstBar="01.06.2022"/>)");
    SetDateLocale(english);
    ASSERT_TRUE(ok);
    EXPECT_EQ(CurrentDateLocale().ShortDateFormat, english.ShortDateFormat);
    EXPECT_DOUBLE_EQ(to_->GetChart()->GetFirstBarDate(), EncodeDate(2022, 6, 1));
    EXPECT_EQ(symbol_, "") << "cleared";
}

TEST_F(ChartBoxElement, LiveElementsNeedPermissionAndAreCappedByTheLivedataLimits) {
    TRecordingFactory factory;
    const std::string live = R"(<chartbox live="1" symbol="ESZ6" interval="5" allSessions="1" dataFeed="2"
        chartType="I" barCount="5000" requestByDays="1" numberOfDays="90"/>)";
    EXPECT_FALSE(Read(live, false));
    EXPECT_EQ(symbol_, "ESZ6") << "handed back for the failure's message";
    EXPECT_TRUE(factory.asked.empty());

    TGlobalOptions& o = GlobalOptions();
    const TGlobalOptions kept = o;
    o.LimitLiveBarsOnLoad = true;
    o.MaxBars = 300;
    o.MaxDays = 20;
    EXPECT_FALSE(Read(live, true)) << "the factory makes no chart";
    o.LimitLiveBarsOnLoad = false;
    EXPECT_FALSE(Read(live, true));
    EXPECT_FALSE(Read(R"(<chartbox live="1" symbol="ESZ6" chartType="I"/>)", true)) << "no interval";
    o = kept;
    ASSERT_EQ(factory.asked.size(), 2u);
    const TLiveChartRequest& capped = factory.asked[0];
    EXPECT_EQ(capped.symbol, "ESZ6");
    EXPECT_EQ(capped.interval, "5");
    EXPECT_EQ(capped.data_feed, kFeedESignal);
    EXPECT_EQ(capped.chart_type, 'I');
    EXPECT_TRUE(capped.all_sessions);
    EXPECT_TRUE(capped.request_by_days);
    EXPECT_EQ(capped.bar_count, 300);
    EXPECT_EQ(capped.number_of_days, 20);
    EXPECT_EQ(factory.asked[1].bar_count, 5000);
    EXPECT_EQ(factory.asked[1].number_of_days, 90);
    EXPECT_TRUE(factory.broker_asked.empty());
}

// The feed an element names opens its chart: the broker's charts from the
// broker, an element naming none from the data manager's feed.
TEST_F(ChartBoxElement, ALiveElementOpensFromTheFeedItNames) {
    TRecordingFactory factory;
    struct Case {
        const char* feed;
        bool broker;
    };
    const Case cases[] = {{R"(dataFeed="3")", true}, {R"(dataFeed="2")", false}, {"", false}};
    for (const Case& c : cases) {
        factory.asked.clear();
        factory.broker_asked.clear();
        const std::string element = std::string(R"(<chartbox live="1" symbol="ES" interval="5 mins" chartType="I" )") +
                                    c.feed + "/>";
        EXPECT_FALSE(Read(element, true)) << element;
        EXPECT_EQ(factory.broker_asked, c.broker ? std::vector<std::string>{"ES 5 mins"} : std::vector<std::string>{})
            << element;
        EXPECT_EQ(factory.asked.size(), c.broker ? 0u : 1u) << element;
    }
}

TEST_F(ChartBoxElement, AChartLostUnderItsNumberIsFoundByNameVendorAndFileOrTheUserIsTold) {
    TChartRec beta = TChartRec::CreateByKey(charts_.db, 3);
    beta.Delete(charts_.db);
    beta.Insert(charts_.db);
    const int32_t renumbered = beta.GetKey();
    ASSERT_NE(renumbered, 3);
    const std::string element = R"(<chartbox chartNumber="3" chartType="D" name="Beta" vendor="CSI" dir=")" +
                                charts_.data.string() + R"(" file="BETA CO"/>)";
    TScriptedPrompt prompt;
    TRecordingLog log;
    ASSERT_TRUE(Read(element));
    EXPECT_EQ(to_->Request.chart_number, renumbered);
    EXPECT_EQ(to_->GetChart()->GetName(), "Beta");
    const std::pair<int, std::string> warning{
        kLogWarning, "Original chart for \"Beta\" was probably removed and replaced in your portfolio.\r"
                     "Corrections have been made in your workspace.\rBe sure to save this workspace to keep this "
                     "correction."};
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), warning), 1);
    EXPECT_TRUE(prompt.messages.empty());

    beta.Delete(charts_.db);
    EXPECT_FALSE(Read(element));
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0],
              "Cannot find chart \"Beta\" in your portfolio.\n\rThe original chart was \"BETA CO\" in folder \"" +
                  charts_.data.string() +
                  "\".\n\rType: \"D\" Vendor: \"CSI\"\n\r\n\r1) You can add the chart to a portfolio and then try "
                  "to load this workspace again,\n\r2) or you can select a different chart from your existing "
                  "porfolios.");
}

// A stored ratio or product whose factors leave it no price (a workspace
// written by hand or by an older build) opens no chart of zeros: the pane
// stays empty and the name it reports says which factor is at fault.
TEST_F(ChartBoxElement, AStoredSpreadWhoseFactorsLeaveNoPriceIsToldAndNotShown) {
    struct Case { const char* op; const char* factors; const char* why; };
    const Case cases[] = {
        {"/", R"(spreadFactor1="2" spreadFactor2="1" spreadFactor3="0")",
         "\"Factor 3\" is 0: the ratio would divide every price by 0."},
        {"*", R"(spreadFactor1="1" spreadFactor2="0" spreadFactor3="1")",
         "\"Factor 2\" is 0: every price of the product would be 0."},
        {"/", R"(spreadFactor1="1" spreadFactor2="1" spreadFactor3="-3")",
         "\"Factor 3\" is -3.000: a factor runs from 0.000 to 999999.999."},
        {"/", R"(spreadFactor1="2" spreadFactor2="1" spreadFactor3="1")", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factors);
        const std::string element = R"(<chartbox chartNumber="3" chartType="D" name="Beta" vendor="CSI" dir=")" +
                                    charts_.data.string() + R"(" file="BETA CO" isSpread="1" spreadDir=")" +
                                    charts_.data.string() +
                                    R"(" spreadFile="GAMMA CO" spreadChartName="Gamma" spreadVendor="CSI" )"
                                    R"(spreadOperation=")" + c.op + R"(" )" + c.factors + "/>";
        TScriptedPrompt prompt;
        TRecordingLog log;
        if (!c.why) {
            ASSERT_TRUE(Read(element));
            EXPECT_GT(to_->GetChart()->LastBarIndex(), 0);
            continue;
        }
        EXPECT_FALSE(Read(element));
        EXPECT_EQ(to_->GetChart(), nullptr);
        EXPECT_EQ(symbol_, std::string("Beta: ") + c.why);
    }
}

namespace {

// The "Load a Data File" dialog as a user who picks one chart works it.
class TPickingDialog final : public TOpenChartDialog {
public:
    explicit TPickingDialog(int32_t chart_no) : chart_no_(chart_no) {}
    int ShowModal() override { return kMrOk; }
    int32_t GetChartNo() override { return chart_no_; }

private:
    int32_t chart_no_;
};

}  // namespace

// The saved chart is gone; the user picks another whose data file is
// missing: the pane tells the chart picked, the one it stands in for, and
// the missing file, not the saved chart's name alone.
TEST_F(ChartBoxElement, AChartPickedForALostOneTellsItsMissingFile) {
    TChartRec::CreateByKey(charts_.db, 3).Delete(charts_.db);
    const std::string element = R"(<chartbox chartNumber="3" chartType="D" name="Beta" vendor="CSI" dir=")" +
                                charts_.data.string() + R"(" file="BETA CO"/>)";
    // Gamma (chart 1) is the third item of the price folder.
    const std::filesystem::path missing = charts_.data / "f003.dta";
    ASSERT_TRUE(std::filesystem::remove(missing));
    SetOpenChartDialogMaker([] { return std::make_unique<TPickingDialog>(1); });
    TScriptedPrompt prompt;
    prompt.Answer(kMrYes);  // select a chart from the portfolios
    EXPECT_FALSE(Read(element));
    SetOpenChartDialogMaker(nullptr);
    EXPECT_EQ(symbol_, "Gamma (chosen in place of \"Beta\"): Unable to open file. It may be missing or corrupted: " +
                           missing.string());
    EXPECT_EQ(to_->GetChart(), nullptr);

    // Without a pick the saved name is all there is to tell.
    EXPECT_FALSE(Read(element));
    EXPECT_EQ(symbol_, "Beta");
}

TEST_F(ChartBoxElement, TheSwingsAttributeChoosesTheManagerWithoutAChildAndTheMarkerGoesToItsLastPivot) {
    ChartBoxSwingsKinds().make = [](TQvChartBox&, int kind) { return std::make_unique<TKindSwings>(kind); };
    ASSERT_TRUE(Read(R"(<chartbox chartNumber="3" chartType="D" swings="manual"/>)"));
    EXPECT_TRUE(to_->HasManualSwings());
    ASSERT_TRUE(Read(R"(<chartbox chartNumber="3" chartType="D"/>)"));
    EXPECT_TRUE(to_->HasAutoSwings()) << "missing reads as atr";
    EXPECT_EQ(to_->Marker().Number, 390) << "the marker on the last primary pivot";
}

// Unreadable attributes take their defaults, an overlay of a chart the
// portfolio lost asks the chart's own question, and the chart still loads
// with the rest of its children.
TEST_F(ChartBoxElement, GarbledAttributesTakeTheirDefaults) {
    TScriptedPrompt prompt;   // declines to pick another chart
    ASSERT_TRUE(Read(R"(<chartbox firstVisibleBar="x" lastVisibleBar="" topMargin="abc" bottomMargin="1e99"
        grid="maybe" freezeScale="yes" freezeScaleMin="1..2" chartNumber="3" chartType="D" firstBarF="nope"
        barCount="zz" isTraining="?" isSpread="q" spreadOperation="" spreadFactor1="bad" logScale="-"
        firstBar="31/31/31"><tamtick bars="many" extendPct="%"/>
        <chartOverlays><chartOverlay chartNumber="99" chartType="D"/><chartOverlay chartNumber="1" timeShift="?"
        visible="x" barType=""/></chartOverlays></chartbox>)"));
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].text.rfind("Could not find specified chart", 0), 0u) << prompt.questions[0].text;
    ASSERT_EQ(to_->Overlays().Count(), 1) << "the overlay whose chart is there";
    // The other kept as stored, in its place.
    pugi::xml_document written;
    to_->WriteElement(written);
    const pugi::xml_node overlays = written.child("chartbox").child("chartOverlays");
    EXPECT_EQ(Raw(overlays.first_child()), "<chartOverlay chartNumber=\"99\" chartType=\"D\"/>");
    EXPECT_STREQ(overlays.last_child().attribute("chartNumber").value(), "1");
    EXPECT_EQ(to_->Overlays().Item(0)->TimeShift(), 0);
    EXPECT_TRUE(to_->Overlays().Item(0)->Visible());
    EXPECT_EQ(to_->Overlays().Item(0)->BarType(), kBarOHLC);
    EXPECT_EQ(to_->View().TopMargin, 7);
    EXPECT_EQ(to_->View().BottomMargin, 4);
    EXPECT_FALSE(to_->GridShown());
    EXPECT_FALSE(to_->FreezeScale);
    EXPECT_FLOAT_EQ(to_->FrozenLow, 0);
    EXPECT_FALSE(to_->IsLogScale());
    EXPECT_FALSE(to_->IsTraining());
    EXPECT_FALSE(to_->Request.spread.is_spread);
    EXPECT_EQ(to_->Request.spread.operation, ' ');
    EXPECT_DOUBLE_EQ(to_->Request.spread.factor1, 1);
    EXPECT_EQ(to_->Request.tick_bars.bars, 1);
    EXPECT_EQ(to_->Request.tick_bars.extend_percent, 90);
    EXPECT_EQ(to_->GetChart()->LastBarIndex(), 400) << "no first bar: the last bars";
}

// The frozen range as files carry it: -1 and -1 (or values that cannot be
// read) is a range not taken yet, which the pane takes from the bars it
// shows; any other pair, a spread's below -1 too, is held. A range not taken
// is written back as -1 and -1.
TEST_F(ChartBoxElement, FrozenRangeTakenOrNot) {
    struct Case { const char* attributes; bool taken; float low; const char* written_low; };
    const Case cases[] = {
        {R"(freezeScaleMin="-1.000" freezeScaleMax="-1.000")", false, 0, "-1.000"},
        {R"(freezeScaleMin="-7.250" freezeScaleMax="-1.000")", true, -7.25f, "-7.250"},
        {R"(freezeScaleMin="-30.000" freezeScaleMax="-12.500")", true, -30, "-30.000"},
        {R"(freezeScaleMin="x" freezeScaleMax="5")", false, 0, "-1.000"},
        {"", false, 0, "-1.000"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Read(std::string(R"(<chartbox freezeScale="1" chartNumber="1" chartType="D" )") + c.attributes +
                         "/>"))
            << c.attributes;
        EXPECT_EQ(to_->FrozenRangeTaken, c.taken) << c.attributes;
        if (c.taken) {
            EXPECT_FLOAT_EQ(to_->FrozenLow, c.low) << c.attributes;
        }
        pugi::xml_document written;
        to_->WriteElement(written);
        EXPECT_STREQ(written.child("chartbox").attribute("freezeScaleMin").value(), c.written_low) << c.attributes;
    }
}
