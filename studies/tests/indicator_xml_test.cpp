// The time-study indicators' workspace elements: every tag written back as
// read with values other than the defaults, attributes in their written
// order, and the defaults each tag takes from an element without attributes.
#include "studies/indicator_analyses.h"

#include "studies/momentum_analyses.h"
#include "studies/oscillator_analyses.h"
#include "studies/tests/analysis_fixtures.h"

#include <gtest/gtest.h>

#include <sstream>

namespace indicator_xml_test {

using analysis_fixtures::TAnalysisScene;

// Builds indicators from small XML elements through MakeIndicatorAnalysis, has each write itself
// into a fresh document with WriteToXml, and compares the raw text. Because whole strings are
// compared, attribute order and number formatting matter as much as the values. One test feeds
// complete elements and expects them back unchanged; another feeds nearly empty ones and expects
// the defaults of the tag. The scene supplies the view and the pane handed to the factory, so it
// is declared before the analyses and outlives them.
std::string ElementText(const pugi::xml_node& n) {
    std::ostringstream out;
    n.print(out, "", pugi::format_raw);
    return out.str();
}

// Each element as a workspace holds it; the pane is number 2.
const char* const kElements[] = {
    R"(<stoch windowNumber="2" length="14" k="3" d="4" upperBand="80" lowerBand="20"/>)",
    R"(<qvstoch windowNumber="2" lengthA="14" smoothA1="3" smoothA2="2" movingAverageA="5" drawKA="0" drawDA="1" )"
    R"(lengthB="21" smoothB1="4" smoothB2="3" movingAverageB="6" drawKB="1" drawDB="0" upperBand="75" lowerBand="25"/>)",
    R"(<qvOscillator windowNumber="2" rsiLength="14" ma1Length="3" ma2Length="5" stochLength="10" drawStochRSI="1" )"
    R"(drawMA1StochRSI="0" drawMA2StochRSI="1" rsiLength2="21" ma1Length2="4" ma2Length2="6" stochLength2="12" )"
    R"(drawStochRSI2="0" drawMA1StochRSI2="1" drawMA2StochRSI2="0" upperBand="70" lowerBand="30"/>)",
    R"(<rsi windowNumber="2" length="14" emaLength="9" upperBand="70" lowerBand="30" drawRSI="1" drawEMA="0"/>)",
    R"(<cci windowNumber="2" length1="14" drawCCI1="1" cci1Color="128" cci1Width="2" emaLength="9" drawEMA="0" )"
    R"(emaColor="255" emaWidth="3" length2="20" drawCCI2="0" cci2Color="32768" cci2Width="2" length3="50" )"
    R"(drawCCI3="1" cci3Color="8388608" cci3Width="1" line0Color="8421504" line0Width="2" line100Color="65535" )"
    R"(line100Width="2" line200Color="16711935" line200Width="1" line300Color="0" line300Width="3"/>)",
    R"(<bollP windowNumber="2" length="20" std="2.5" priceType="3" maType="0"/>)",
    R"(<macd windowNumber="2" fast="12" slow="26" signal="9" priceType="3" maType="0"/>)",
    R"(<maosc windowNumber="2" drawSignal="0" fast="5" slow="34" signal="7" priceType="2" maType="0" maLines="1"/>)",
    R"(<roc windowNumber="2" drawCurve="0" drawPriceRatio="0" length="12" drawMA="1" MAlength="6"/>)",
    R"(<dtf windowNumber="2" length="20" min="3" scaler="0.75"/>)",
    R"(<adx windowNumber="2" length="14" reference="25"/>)",
    R"(<di windowNumber="2" length="21"/>)",
    R"(<eco windowNumber="2" candleStickEMA1Length="32" candleStickEMA2Length="12" oscillatorEMA1Length="5" )"
    R"(signalLineEMA1Length="7" drawSignalLine="0"/>)",
    R"(<FrcIndx windowNumber="2" length="13" maType="0" DrawMA="0"/>)",
    R"(<atr windowNumber="2" length="14" drawMA="0" MAlength="8" upperBand="15" lowerBand="12"/>)",
    R"(<hvr windowNumber="2" short1="6" short2="10" long="100" ratio="50" drawShort1="0" drawShort2="1"/>)",
    R"(<bollW windowNumber="2" length="20" std="2" priceType="3" maType="0"/>)",
    R"(<vol windowNumber="2" length="30" drawLine="0"/>)",
    R"(<opInt windowNumber="2" drawLine="0" length="15"/>)",
};

// Reads each element, writes the analysis into an empty document and expects the same characters.
// An ASSERT ends the whole test at the first text that fails to load or gets no analysis, while a
// mismatch in the output is reported and the loop goes on.
TEST(IndicatorXml, EveryTagIsWrittenBackAsItWasRead) {
    TAnalysisScene scene;
    for (const char* text : kElements) {
        pugi::xml_document in;
        ASSERT_TRUE(in.load_string(text)) << text;
        const pugi::xml_node element = in.first_child();
        auto a = MakeIndicatorAnalysis(element.name(), scene.View(), element, &scene.pane);
        ASSERT_NE(a, nullptr) << text;
        EXPECT_EQ(a->GetAnalysisTag(), element.name());
        pugi::xml_document out;
        // WriteToXml returns a node inside out, so the document has to stay alive until the node
        // is printed.
        EXPECT_EQ(ElementText(a->WriteToXml(out)), text);
    }
}

// What each tag writes after reading an element that holds none of its settings.
const char* const kDefaults[][2] = {
    {"stoch", R"(<stoch windowNumber="2" length="1" k="1" d="1" upperBand="1" lowerBand="1"/>)"},
    {"storchRsi",
     R"(<qvOscillator windowNumber="2" rsiLength="1" ma1Length="1" ma2Length="1" stochLength="1" drawStochRSI="1" )"
     R"(drawMA1StochRSI="1" drawMA2StochRSI="1" rsiLength2="1" ma1Length2="1" ma2Length2="1" stochLength2="1" )"
     R"(drawStochRSI2="1" drawMA1StochRSI2="1" drawMA2StochRSI2="1" upperBand="80" lowerBand="20"/>)"},
    {"rsi", R"(<rsi windowNumber="2" length="1" emaLength="1" upperBand="1" lowerBand="1" drawRSI="1" drawEMA="1"/>)"},
    {"bollP", R"(<bollP windowNumber="2" length="1" std="1.1" priceType="1" maType="1"/>)"},
    {"maosc",
     R"(<maosc windowNumber="2" drawSignal="1" fast="1" slow="1" signal="1" priceType="1" maType="1" maLines="0"/>)"},
    {"dtf", R"(<dtf windowNumber="2" length="10" min="1" scaler="1"/>)"},
    {"adx", R"(<adx windowNumber="2" length="10" reference="10"/>)"},
    {"di", R"(<di windowNumber="2" length="10"/>)"},
    {"FrcIndx", R"(<FrcIndx windowNumber="2" length="1" maType="1" DrawMA="1"/>)"},
    {"atr", R"(<atr windowNumber="2" length="10" drawMA="1" MAlength="5" upperBand="10" lowerBand="10"/>)"},
    {"hvr", R"(<hvr windowNumber="2" short1="1" short2="1" long="1" ratio="1" drawShort1="1" drawShort2="1"/>)"},
    {"vol", R"(<vol windowNumber="2" length="1" drawLine="1"/>)"},
    {"opInt", R"(<opInt windowNumber="2" drawLine="1" length="1"/>)"},
};

// Starts from an element without settings and compares the full output. The expected texts hold
// windowNumber="2" although the input has none, so that number comes from the pane and not from
// the element. The tag storchRsi is written back as qvOscillator, which the first table reads
// under its own name.
TEST(IndicatorXml, MissingAttributesTakeEachTagsDefaults) {
    TAnalysisScene scene;
    for (const auto& row : kDefaults) {
        pugi::xml_document in;
        pugi::xml_node element = in.append_child(row[0]);
        // An empty upperBand has to give the default of the tag, for example 80 for storchRsi, 10
        // for atr and 1 for rsi. Tags without bands, such as dtf, ignore it: their expected text
        // has no upperBand.
        element.append_attribute("upperBand") = "";  // unreadable: the default
        auto a = MakeIndicatorAnalysis(row[0], scene.View(), element, &scene.pane);
        ASSERT_NE(a, nullptr) << row[0];
        pugi::xml_document out;
        EXPECT_EQ(ElementText(a->WriteToXml(out)), row[1]) << row[0];
    }
    // For cci the settings are inspected directly instead of the text, and only six of the default
    // colours are checked. The document is declared before the analysis, as its child element is
    // read while the analysis is made.
    pugi::xml_document cci;
    auto c = MakeIndicatorAnalysis("cci", scene.View(), cci.append_child("cci"), &scene.pane);
    // The downcast is not checked at run time; it holds as long as the tag cci makes a
    // TTiCCIAnalysis.
    const auto& s = static_cast<TTiCCIAnalysis&>(*c).GetSettings();
    EXPECT_EQ(s.emaColor, 32768);
    EXPECT_EQ(s.cci2Color, 255);
    EXPECT_EQ(s.cci3Color, 16776960);
    EXPECT_EQ(s.line100Color, 16711680);
    EXPECT_EQ(s.line200Color, 65280);
    EXPECT_EQ(s.line300Color, 12632256);
}

// An average of length 0 cannot be drawn, so reading the element turns drawMA off even though the
// attribute says 1. With MAlength="6" in the first table, the same flag survives.
TEST(IndicatorXml, AnRocAverageOfLengthZeroStaysOff) {
    TAnalysisScene scene;
    pugi::xml_document in;
    in.load_string(R"(<roc drawMA="1" MAlength="0" length="5"/>)");
    auto a = MakeIndicatorAnalysis("roc", scene.View(), in.first_child(), &scene.pane);
    EXPECT_FALSE(static_cast<TTiRocAnalysis&>(*a).GetSettings().drawMA);
    // The element is still the readable roc one, so the null result shows that the tag argument,
    // not the name of the element, selects the class.
    EXPECT_EQ(MakeIndicatorAnalysis("unknown", scene.View(), in.first_child(), &scene.pane), nullptr);
}

}  // namespace indicator_xml_test
