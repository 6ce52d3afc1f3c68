// The price-pane lines and bands: their workspace elements (every set
// written back as read, the defaults of an element without attributes), the
// Bollinger sets computed, drawn and shown only when switched on, the
// moving-average offset, the percent bands' band type, the dynamic bands
// stopping at a failed set, and the chart pane's slots running them in
// order with failures logged by tag.
#include "studies/price_analysis_slots.h"
#include "studies/price_band_analyses.h"

#include "core/log.h"
#include "studies/tests/analysis_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace price_band_analyses_test {

using analysis_fixtures::TAnalysisScene;
using analysis_fixtures::TRecordingCanvas;

// Checks the price-pane bands at three levels: as XML text, as computed series with their drawn
// segments and value lines, and as occupants of the pane's slots. The XML tests go from text to
// analysis and back through small helpers and compare whole strings. The series tests fill a Sets
// array, construct the analysis, which computes at once, and then compare Paint and ValueLines
// with the numbers in SeriesOf. The slot tests use stub analyses that record calls or throw,
// together with a log that collects lines while it is in scope.
std::string BandElementText(const pugi::xml_node& n) {
    std::ostringstream out;
    n.print(out, "", pugi::format_raw);
    return out.str();
}

// Returns null both for text that does not parse and for a tag the factory does not make. The
// parsed document ends with this function, so the analysis must have taken all it needs from the
// element while being constructed.
std::unique_ptr<TQvAnalysis> BandFromText(TAnalysisScene& scene, const char* text) {
    pugi::xml_document in;
    if (!in.load_string(text)) return nullptr;
    return MakePriceBandAnalysis(in.first_child().name(), scene.View(), in.first_child());
}

// The local document lives until the text has been copied out, so the result does not depend on
// it.
std::string WrittenText(TQvAnalysis& a) {
    pugi::xml_document out;
    return BandElementText(a.WriteToXml(out));
}

// Each element has at least one draw flag on, since the test also expects visible lines. Lengths
// differ between the sets of an element, so a reader or writer that mixes up two sets changes the
// text. Negative offsets (-3 and -2) are covered too.
const char* const kBandElements[] = {
    R"(<ma drawLine1="1" length1="34" offset1="0" priceType1="3" maType1="0" color1="16711680" style1="0" )"
    R"(drawLine2="0" length2="21" offset2="2" priceType2="1" maType2="1" color2="255" style2="0" )"
    R"(drawLine3="1" length3="13" offset3="-3" priceType3="6" maType3="0" color3="32768" style3="0" )"
    R"(drawLine4="1" length4="5" offset4="5" priceType4="7" maType4="1" color4="16711935" style4="2"/>)",
    R"(<trma drawBand1="1" drawMiddle1="0" atr1="14" length1="20" upperFacter1="2.5" lowerFacter1="2.25" )"
    R"(maType1="1" bandColor1="8421376" bandStyle1="0" middleColor1="8421376" middleStyle1="2" )"
    R"(drawBand2="0" drawMiddle2="1" atr2="10" length2="30" upperFacter2="1.5" lowerFacter2="1.75" )"
    R"(maType2="0" bandColor2="32768" bandStyle2="0" middleColor2="32768" middleStyle2="2"/>)",
    R"(<dma drawBand1="1" drawMiddle1="1" length1="13" scaler1="0.2" upperFacter1="1" lowerFacter1="1.5" )"
    R"(bandColor1="16711680" bandStyle1="0" middleColor1="16711680" middleStyle1="2" )"
    R"(drawBand2="0" drawMiddle2="0" length2="8" scaler2="0.3" upperFacter2="2" lowerFacter2="2.5" )"
    R"(bandColor2="255" bandStyle2="0" middleColor2="255" middleStyle2="2"/>)",
    R"(<maPercent drawBand1="1" drawMiddle1="0" length1="21" offset1="3" upperFacter1="1.5" lowerFacter1="1.25" )"
    R"(priceType1="6" maType1="1" bandType1="0" bandColor1="16711680" bandStyle1="0" middleColor1="16711680" )"
    R"(middleStyle1="2" drawBand2="1" drawMiddle2="1" length2="13" offset2="-2" upperFacter2="4" lowerFacter2="3" )"
    R"(priceType2="7" maType2="0" bandType2="1" bandColor2="255" bandStyle2="0" middleColor2="255" middleStyle2="2"/>)",
    R"(<bollinger drawBand1="1" drawMiddle1="0" length1="21" std1="2" priceType1="0" maType1="0" bandColor1="255" )"
    R"(bandStyle1="0" middleColor1="255" middleStyle1="2" drawBand2="0" drawMiddle2="1" length2="20" std2="2.5" )"
    R"(priceType2="1" maType2="1" bandColor2="16711680" bandStyle2="0" middleColor2="16711680" middleStyle2="2" )"
    R"(drawBand3="1" drawMiddle3="1" length3="10" std3="1.5" priceType3="2" maType3="0" bandColor3="32768" )"
    R"(bandStyle3="0" middleColor3="32768" middleStyle3="2" drawBand4="0" drawMiddle4="0" length4="30" std4="3" )"
    R"(priceType4="0" maType4="0" bandColor4="16711935" bandStyle4="0" middleColor4="16711935" middleStyle4="2" )"
    R"(drawBand5="1" drawMiddle5="0" length5="15" std5="0.5" priceType5="0" maType5="1" bandColor5="16776960" )"
    R"(bandStyle5="0" middleColor5="16776960" middleStyle5="2" drawBand6="0" drawMiddle6="0" length6="40" )"
    R"(std6="1" priceType6="0" maType6="0" bandColor6="128" bandStyle6="0" middleColor6="128" middleStyle6="2" )"
    R"(drawBand7="1" drawMiddle7="0" length7="50" std7="2.75" priceType7="2" maType7="0" bandColor7="0" )"
    R"(bandStyle7="0" middleColor7="0" middleStyle7="2" drawBand8="0" drawMiddle8="1" length8="8" std8="1.25" )"
    R"(priceType8="0" maType8="0" bandColor8="709370" bandStyle8="0" middleColor8="709370" middleStyle8="2"/>)",
};

// The output must match character for character, so a new or moved attribute has to be changed in
// kBandElements as well.
TEST(PriceBandAnalyses, EveryTagIsWrittenBackAsItWasRead) {
    TAnalysisScene scene;
    for (const char* text : kBandElements) {
        auto a = BandFromText(scene, text);
        ASSERT_NE(a, nullptr) << text;
        EXPECT_TRUE(a->HasVisibleLines()) << text;
        EXPECT_EQ(WrittenText(*a), text);
    }
    // The text parses, so the null comes from the factory: rsi is not one of its tags.
    EXPECT_EQ(BandFromText(scene, "<rsi/>"), nullptr);
}

// A missing flag is off; the Keltner, dynamic and percent bands take the
// defaults and fixed colours of their dialogs, set 2 its own.
const char* const kBandDefaults[][2] = {
    {"ma",
     R"(<ma drawLine1="1" length1="1" offset1="1" priceType1="0" maType1="0" color1="16711935" style1="0" )"
     R"(drawLine2="1" length2="1" offset2="1" priceType2="0" maType2="0" color2="16711935" style2="0" )"
     R"(drawLine3="1" length3="1" offset3="1" priceType3="0" maType3="0" color3="16711935" style3="0" )"
     R"(drawLine4="1" length4="1" offset4="1" priceType4="0" maType4="0" color4="16711935" style4="0"/>)"},
    {"trma",
     R"(<trma drawBand1="0" drawMiddle1="0" atr1="20" length1="20" upperFacter1="2.5" lowerFacter1="2.5" )"
     R"(maType1="1" bandColor1="8421376" bandStyle1="0" middleColor1="8421376" middleStyle1="2" )"
     R"(drawBand2="0" drawMiddle2="0" atr2="20" length2="20" upperFacter2="1.5" lowerFacter2="1.5" )"
     R"(maType2="1" bandColor2="32768" bandStyle2="0" middleColor2="32768" middleStyle2="2"/>)"},
    {"dma",
     R"(<dma drawBand1="0" drawMiddle1="0" length1="13" scaler1="0.2" upperFacter1="1" lowerFacter1="1" )"
     R"(bandColor1="16711680" bandStyle1="0" middleColor1="16711680" middleStyle1="2" )"
     R"(drawBand2="0" drawMiddle2="0" length2="8" scaler2="0.2" upperFacter2="1" lowerFacter2="1" )"
     R"(bandColor2="255" bandStyle2="0" middleColor2="255" middleStyle2="2"/>)"},
    {"maPercent",
     R"(<maPercent drawBand1="0" drawMiddle1="0" length1="21" offset1="0" upperFacter1="1" lowerFacter1="1" )"
     R"(priceType1="3" maType1="0" bandType1="0" bandColor1="16711680" bandStyle1="0" middleColor1="16711680" )"
     R"(middleStyle1="2" drawBand2="0" drawMiddle2="0" length2="13" offset2="0" upperFacter2="1" lowerFacter2="1" )"
     R"(priceType2="3" maType2="0" bandType2="0" bandColor2="255" bandStyle2="0" middleColor2="255" middleStyle2="2"/>)"},
};

// Compares the full text written for a bare element. The four ma lines come out switched on,
// whereas the band and middle flags of the other three tags come out as 0.
TEST(PriceBandAnalyses, AnElementWithoutAttributesTakesTheDefaults) {
    TAnalysisScene scene;
    for (const auto& c : kBandDefaults) {
        const std::string empty = std::string("<") + c[0] + "/>";
        auto a = BandFromText(scene, empty.c_str());
        ASSERT_NE(a, nullptr) << c[0];
        EXPECT_EQ(WrittenText(*a), c[1]);
    }
    // Bollinger: every set off, length 3, 2 deviations, teal in dashes.
    auto b = BandFromText(scene, "<bollinger/>");
    ASSERT_NE(b, nullptr);
    // The node e is only a handle into this document, so out must stay in scope for all the checks
    // below.
    pugi::xml_document out;
    const pugi::xml_node e = b->WriteToXml(out);
    // Attribute names count from 1, unlike the set arrays, which count from 0. A missing attribute
    // reads as an empty string in pugixml and so fails the comparison instead of passing
    // unnoticed.
    for (int n = 1; n <= 8; ++n) {
        const std::string k = std::to_string(n);
        EXPECT_STREQ(e.attribute(("drawBand" + k).c_str()).value(), "0");
        EXPECT_STREQ(e.attribute(("length" + k).c_str()).value(), "3");
        EXPECT_STREQ(e.attribute(("std" + k).c_str()).value(), "2");
        EXPECT_STREQ(e.attribute(("bandColor" + k).c_str()).value(), "8421376");
        EXPECT_STREQ(e.attribute(("bandStyle" + k).c_str()).value(), "1");
    }
}

// Eight sets that differ in colour alone. The draw flags keep their initial values, which the
// tests rely on being off. As no colour occurs twice, a painted segment can be traced back to its
// set, for example 0x008000 to set 3 and 0 to set 7.
TTIBollingerAnalysis::Sets BollingerOff() {
    TTIBollingerAnalysis::Sets sets;
    const int32_t colors[8] = {0x0000FF, 0xFF0000, 0x008000, 0xFF00FF, 0xFFFF00, 0x000080, 0, 0x0AD6FA};
    for (int i = 0; i < 8; ++i) {
        sets[i].length = 21;
        sets[i].bandColor = sets[i].middleColor = colors[i];
    }
    return sets;
}

// Sets 3 and 7 are indexes 2 and 6. Leaving a gap before, between and after them shows that sets
// are skipped one by one and that the rest keep their order.
TEST(PriceBandAnalyses, BollingerSetsThreeAndSevenAloneAreComputedDrawnAndShownInOrder) {
    TAnalysisScene scene;
    auto sets = BollingerOff();
    sets[2].drawBand = true;
    sets[6].drawBand = sets[6].drawMiddle = true;
    TTIBollingerAnalysis a(scene.View(), sets);
    EXPECT_TRUE(a.Valid());
    for (int i = 0; i < 8; ++i) {
        const bool on = i == 2 || i == 6;
        // A set that is off gets no series at all and its built flag stays false, yet the analysis
        // as a whole is valid.
        EXPECT_EQ(a.SeriesOf(i).Exist(), on) << "set " << i + 1;
        EXPECT_EQ(a.GetSets()[i].built, on) << "set " << i + 1;
    }
    TRecordingCanvas canvas;
    a.Paint(canvas);
    ASSERT_FALSE(canvas.segments.empty());
    // The first and last segments give the painting order, and the loop after them rules out a
    // segment from any of the six sets that are off.
    EXPECT_EQ(canvas.segments.front().color, 0x008000);   // set 3 first
    EXPECT_EQ(canvas.segments.back().color, 0);           // set 7 last
    for (const auto& s : canvas.segments) EXPECT_TRUE(s.color == 0x008000 || s.color == 0);
    // There is one entry for each set that is on, in set order, so entry 0 belongs to set 3 and
    // entry 1 to set 7.
    const auto lines = a.ValueLines(100);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].label, "Boll");
    EXPECT_EQ(lines[0].color, 0x008000);
    EXPECT_EQ(lines[1].color, 0);
    // Set 3 shows its two bands, set 7 the middle line between them.
    EXPECT_EQ(std::count(lines[0].text.begin(), lines[0].text.end(), ','), 1);
    // Two prices need one comma and three need two. The count relies on PriceText writing no comma
    // of its own.
    EXPECT_EQ(std::count(lines[1].text.begin(), lines[1].text.end(), ','), 2);
    const TBandSeries& b = a.SeriesOf(6);
    EXPECT_EQ(lines[1].text, a.PriceText(b.upper->GetValue(100)) + "," + a.PriceText(b.middle->GetValue(100)) +
                                 "," + a.PriceText(b.lower->GetValue(100)));
    // Before the first computed value the sets show nothing.
    EXPECT_TRUE(a.ValueLines(5).empty());
}

// An occupied slot is not enough for something to be saved: with all eight sets off, the slots
// neither paint the analysis nor write an element for it.
TEST(PriceBandAnalyses, BollingerWithNoSetOnIsNotValidAndNotSaved) {
    TAnalysisScene scene;
    TPriceAnalysisSlots slots;
    slots.Set(TPriceSlot::kBollingerBands, std::make_unique<TTIBollingerAnalysis>(scene.View(), BollingerOff()));
    // The slots own the analysis; this pointer is borrowed and stays good only while the slot
    // keeps it.
    auto* a = static_cast<TTIBollingerAnalysis*>(slots.Get(TPriceSlot::kBollingerBands));
    EXPECT_FALSE(a->Valid());
    EXPECT_FALSE(a->HasVisibleLines());
    TRecordingCanvas canvas;
    slots.Paint(canvas);
    EXPECT_TRUE(canvas.segments.empty());
    pugi::xml_document doc;
    slots.WriteXml(doc.append_child("indicators"));
    EXPECT_FALSE(doc.child("indicators").first_child());
}

// The offset moves the display and not the data: the series keeps each average at the bar where it
// was computed, and both ValueLines and Paint apply the shift.
TEST(PriceBandAnalyses, AMovingAverageLineWithOffsetFiveShowsTheAverageFiveBarsBefore) {
    TAnalysisScene scene;
    TTIMovingAverageLineAnalysis::Sets sets;
    // Switch all four lines off first, so that the one set below is the only one to give a value
    // entry.
    for (auto& s : sets) s.drawLine = false;
    // The values are given by position and depend on the order of the fields. After the two flags
    // come length 10, offset 5 and price type 3, which is the close, as the sum below confirms.
    sets[0] = {false, true, 10, 5, 3, 0, 0xFF0000, 0};
    TTIMovingAverageLineAnalysis a(scene.View(), sets);
    const TPriceArray& line = *a.SeriesOf(0).middle;
    ASSERT_EQ(line.FirstValid(), 10);
    // The close average of bars 1..10 lies at bar 10 of the series.
    double sum = 0;
    for (int i = 1; i <= 10; ++i) sum += scene.chart_pane.chart->GetBar(i).Close;
    EXPECT_NEAR(line.GetValue(10), sum / 10, 1e-3);
    // Bars 10 to 14 look back to bars 5 to 9, which lie before the first value at bar 10. The
    // entry is still there with four blanks as its text, whereas a Bollinger set without a value
    // gives no entry.
    for (int bar = 10; bar < 15; ++bar) {
        const auto lines = a.ValueLines(bar);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].label, "MA1");
        EXPECT_EQ(lines[0].text, "    ") << "bar " << bar;
    }
    // 15 - 5 = 10, the first bar with a value; the next check does the same with 60 - 5 = 55.
    EXPECT_EQ(a.ValueLines(15)[0].text, a.PriceText(line.GetValue(10)));
    EXPECT_EQ(a.ValueLines(60)[0].text, a.PriceText(line.GetValue(55)));
    // Drawn five bars to the right: its first point is over bar 15.
    TRecordingCanvas canvas;
    a.Paint(canvas);
    ASSERT_FALSE(canvas.segments.empty());
    TChartView& view = *scene.View();
    // The shift is added to the x value of the bar before it is turned into pixels, while the
    // height is still that of the unshifted bar 10.
    EXPECT_EQ(canvas.segments.front().x1, view.TimeToX(view.GetBarXValue(10) + 5));
    EXPECT_EQ(canvas.segments.front().y1, view.PriceToY(line.GetValue(10)));
}

// Both sets get the same factor of 5, and only the band type decides whether it scales the average
// or is added to it.
TEST(PriceBandAnalyses, ThePercentBandTypeDecidesHowTheFactorsApply) {
    TAnalysisScene scene;
    TTIMovingAveragePercentAnalysis::Sets sets{TMAPercentBandSet::Default(1), TMAPercentBandSet::Default(2)};
    sets[0].drawBand = sets[1].drawBand = true;
    sets[0].upperFacter = sets[1].upperFacter = 5;
    sets[0].lowerFacter = sets[1].lowerFacter = 5;
    // Equal lengths keep the band type as the difference under test.
    sets[1].length = sets[0].length;
    sets[0].bandType = 0;   // percent: 1.05 and 0.95 of the middle line
    sets[1].bandType = 1;   // points: 5 above and below
    // UpperArgument turns the factor into what the band calculation takes: 1 + 5 / 100 = 1.05 for
    // percent, and the plain 5 for points.
    EXPECT_FLOAT_EQ(sets[0].UpperArgument(), 1.05f);
    EXPECT_FLOAT_EQ(sets[1].UpperArgument(), 5.0f);
    TTIMovingAveragePercentAnalysis a(scene.View(), sets);
    ASSERT_TRUE(a.Valid());
    const TBandSeries& pct = a.SeriesOf(0);
    const TBandSeries& pts = a.SeriesOf(1);
    for (int bar : {30, 90}) {
        // The middle series is there to read although only the bands were switched on, because the
        // upper and lower bands are derived from it.
        const float m = pct.middle->GetValue(bar);
        EXPECT_NEAR(pct.upper->GetValue(bar), m * 1.05f, 1e-3);
        EXPECT_NEAR(pct.lower->GetValue(bar), m * 0.95f, 1e-3);
        EXPECT_NEAR(pts.upper->GetValue(bar), pts.middle->GetValue(bar) + 5, 1e-3);
        EXPECT_NEAR(pts.lower->GetValue(bar), pts.middle->GetValue(bar) - 5, 1e-3);
    }
    // The bands only: upper and lower joined by ",".
    const auto lines = a.ValueLines(90);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].label, "MAband");
    // With the middle line off, its price is left out of the text even though its series exists.
    EXPECT_EQ(lines[0].text, a.PriceText(pct.upper->GetValue(90)) + "," + a.PriceText(pct.lower->GetValue(90)));
}

// The sets are computed in order and a failure ends the run, so a set that would work by itself
// stays empty when an earlier one fails.
TEST(PriceBandAnalyses, DynamicBandsStopAtTheFirstSetThatFails) {
    TAnalysisScene scene(60);
    TTIDynamicMovingAverageAnalysis::Sets sets{TDyMABandSet::Default(1), TDyMABandSet::Default(2)};
    sets[0].drawBand = sets[1].drawBand = true;
    sets[0].length = 500;   // longer than the chart
    TTIDynamicMovingAverageAnalysis failing(scene.View(), sets);
    EXPECT_FALSE(failing.Valid());
    // Set 2 is on and keeps its default length; it has no series only because set 1 failed before
    // it.
    EXPECT_FALSE(failing.SeriesOf(1).Exist());
    TRecordingCanvas canvas;
    // Painting and asking for values must both be harmless on an analysis that is not valid: they
    // give no segments and no entries.
    failing.Paint(canvas);
    EXPECT_TRUE(canvas.segments.empty());
    EXPECT_TRUE(failing.ValueLines(50).empty());
    // The same second set is computed after a first one that works, even
    // when the first is off.
    sets[0].length = 13;
    sets[0].drawBand = false;
    TTIDynamicMovingAverageAnalysis working(scene.View(), sets);
    EXPECT_TRUE(working.Valid());
    // Unlike the Bollinger bands, a set that is off is computed here all the same; the flag only
    // keeps it out of the value lines, which is why a single entry is expected below.
    EXPECT_TRUE(working.SeriesOf(0).Exist());
    EXPECT_TRUE(working.SeriesOf(1).Exist());
    ASSERT_EQ(working.ValueLines(50).size(), 1u);
    EXPECT_EQ(working.ValueLines(50)[0].label, "Dyma");
}

// Before the first value the Keltner entry stays in the list with a text of 13 blanks, where the
// Bollinger bands drop the entry and the moving-average line uses four blanks.
TEST(PriceBandAnalyses, KeltnerShowsThirteenBlanksOutsideItsValues) {
    TAnalysisScene scene;
    TTITrueRangeMovingAverageAnalysis::Sets sets{TTrueRangeBandSet::Default(1), TTrueRangeBandSet::Default(2)};
    sets[0].drawBand = true;
    TTITrueRangeMovingAverageAnalysis a(scene.View(), sets);
    ASSERT_TRUE(a.Valid());
    // Using at(0) makes an empty list throw and fail the test, where an unchecked index would read
    // past the end.
    EXPECT_EQ(a.ValueLines(3).at(0).text, std::string(13, ' '));
    const TBandSeries& b = a.SeriesOf(0);
    // The three prices are joined by blanks and not commas, and the middle one is included
    // although the test switches on drawBand alone. The percent bands leave it out in the same
    // situation.
    EXPECT_EQ(a.ValueLines(100).at(0).text, a.PriceText(b.upper->GetValue(100)) + " " +
                                                 a.PriceText(b.middle->GetValue(100)) + " " +
                                                 a.PriceText(b.lower->GetValue(100)));
    // 0x808000 is 8421376, the bandColor1 that the trma defaults above write.
    EXPECT_EQ(a.ValueLines(100).at(0).color, 0x808000);
}

// An analysis whose every step fails, to see the slots log it and go on.
class TFailingBandAnalysis : public TQvAnalysis {
public:
    // No view is needed, since the overrides never touch one. Paint is left to the base class, and
    // the slot test does not paint again once this stub is in place.
    TFailingBandAnalysis() : TQvAnalysis(nullptr) {}
    std::string GetAnalysisTag() const override { return "failing"; }
    void Recompute() override { throw std::runtime_error("no bars"); }
    void DisplayValues(int, TAnalysisCanvas&, int&) override { throw std::runtime_error("no value"); }
    // True for whatever bar is asked, so a range check cannot keep the throwing DisplayValues from
    // being reached.
    bool IsBarInRange(int) const override { return true; }
};

// Records the order in which the slots reach their analyses.
class TOrderAnalysis : public TQvAnalysis {
public:
    // All the stubs append to the same vector, which makes the order across slots visible. It is
    // held by reference and must therefore outlive them; the test declares it before the slots.
    TOrderAnalysis(std::string tag, std::vector<std::string>& calls)
        : TQvAnalysis(nullptr), tag_(std::move(tag)), calls_(calls) {}
    std::string GetAnalysisTag() const override { return tag_; }
    void Paint(TAnalysisCanvas&) override { calls_.push_back("paint " + tag_); }
    void DisplayValues(int, TAnalysisCanvas&, int& y) override {
        calls_.push_back("value " + tag_);
        // One step per call, so the final y tells how many analyses were asked to show a value.
        ++y;
    }
    bool IsBarInRange(int) const override { return true; }
    void Recompute() override { calls_.push_back("refresh " + tag_); }

private:
    std::string tag_;
    std::vector<std::string>& calls_;
};

class TBandLogLines : public TLog {
public:
    // Installs itself as the log and remembers the one it replaced; the destructor puts that back.
    // Nested instances must therefore end in the reverse order of their creation, as scopes do.
    TBandLogLines() { previous_ = SetLog(this); }
    ~TBandLogLines() override { SetLog(previous_); }
    void AddLine(int level, std::string_view text, bool) override {
        // The text is copied because the view may not outlast the call. The level goes in front,
        // so a line at level 0 starts with "0 ".
        lines.push_back(std::to_string(level) + " " + std::string(text));
    }
    std::vector<std::string> lines;

private:
    TLog* previous_;
};

// First fills every slot with a recording stub to fix the order of calls, then replaces one with a
// stub that throws, to show that a failure is logged and the remaining slots still run.
TEST(PriceAnalysisSlots, RunInThePaneOrdersAndLogFailuresByTag) {
    std::vector<std::string> calls;
    TPriceAnalysisSlots slots;
    // The tag of each stub is its slot number, so the recorded calls read directly as slot
    // indexes.
    for (int i = 0; i < kPriceSlotCount; ++i)
        slots.Set(static_cast<TPriceSlot>(i), std::make_unique<TOrderAnalysis>(std::to_string(i), calls));
    TRecordingCanvas canvas;
    slots.Paint(canvas);
    int y = 0;
    slots.ShowValues(10, 10, canvas, y);
    // Bar 10 is also the last bar, so all eight slots show a value and y goes from 0 to 8.
    EXPECT_EQ(y, 8);
    // With bar 11 and a last bar of 10, only slot 0 is asked, which takes y from 8 to 9.
    slots.ShowValues(11, 10, canvas, y);   // beyond the last bar: the lines alone
    EXPECT_EQ(y, 9);
    // Painting follows the slot numbers, but values are shown in the order 0, 3, 1, 2, 5, 6, 7, 4.
    // The closing "value 0" comes from the second ShowValues call.
    const std::vector<std::string> expected = {
        "paint 0", "paint 1", "paint 2", "paint 3", "paint 4", "paint 5", "paint 6", "paint 7",
        "value 0", "value 3", "value 1", "value 2", "value 5", "value 6", "value 7", "value 4", "value 0"};
    EXPECT_EQ(calls, expected);

    TBandLogLines log;
    calls.clear();
    // Setting an occupied slot replaces its stub, which leaves seven that record.
    slots.Set(TPriceSlot::kKeltnerBands, std::make_unique<TFailingBandAnalysis>());
    slots.Recompute();
    y = 0;
    slots.ShowValues(10, 10, canvas, y);
    // One line for each failing step, made of the level, the kind of step, the tag of the analysis
    // and the message of the exception.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"0 Exception in Indicator: failing - no bars",
                                                   "0 Exception in Indicator Display: failing - no value"}));
    // Seven refreshes and seven values make 14, so neither exception ended the loop over the
    // slots.
    EXPECT_EQ(calls.size(), 14u);   // the seven others refreshed and shown
    EXPECT_EQ(TPriceAnalysisSlots::SlotOfTag("bollinger"), 5);
    // A tag that has no slot gives -1, so callers must test for it before using the result as an
    // index.
    EXPECT_EQ(TPriceAnalysisSlots::SlotOfTag("rsi"), -1);
}

}  // namespace price_band_analyses_test
