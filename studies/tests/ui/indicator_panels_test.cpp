// The option panels of the time-study indicators on the offscreen platform.
// Every panel is driven through a real chart window (400 daily bars) as a
// user would: the chart popup's Indicators item, the pane's "Properties..."
// and its "Technical Indicators" items; then the edges of single panels on
// bare panes over charts of a chosen number of bars.
#include "chart/tests/ui/demo_chart_window.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/indicator_option_forms.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/ini_access.h"
#include "core/qv_desk_ini.h"
#include "core/scripted_prompt.h"
#include "core/ui/number_field.h"
#include "studies/indicator_analyses.h"
#include "studies/ui/indicator_panel_table.h"
#include "studies/ui/indicator_panels_osc.h"
#include "studies/ui/indicator_panels_single.h"
#include "studies/ui/time_study_adapter.h"
#include "tools/tests/ui/shots.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace indicator_panels_test {

// The attributes of an element, by name.
std::map<std::string, std::string> AttributesOf(const pugi::xml_node& element) {
    std::map<std::string, std::string> a;
    for (const pugi::xml_attribute& at : element.attributes()) a[at.name()] = at.value();
    // The window number says where the pane sits, not how the indicator is set, so it is dropped
    // and elements written by different panes can be compared. Being a map, the result ignores
    // attribute order, but values compare as text: "2.5" and "2.50" would differ.
    a.erase("windowNumber");
    return a;
}

// Lets a test hold its expected settings as a literal element. The names and values are copied
// into strings, so the map outlives the document parsed here.
std::map<std::string, std::string> AttributesOf(const char* text) {
    pugi::xml_document doc;
    doc.load_string(text);
    return AttributesOf(doc.first_child());
}

// The element a pane's analysis writes; empty when it holds none.
std::map<std::string, std::string> PaneAttributes(TQvTimeStudyBox* pane, std::string* tag = nullptr) {
    // Asks the analysis to write itself into a throwaway document, so a comparison covers what
    // would be saved rather than internal state. With no pane or no analysis `tag` is left as it
    // was, and callers that start from an empty string then fail their tag check.
    if (!pane || !pane->Analysis()) return {};
    pugi::xml_document doc;
    const pugi::xml_node e = pane->Analysis()->WriteXml(doc);
    if (tag) *tag = e.name();
    return AttributesOf(e);
}

// The keys of a section of QvDesk.Ini, sorted.
std::vector<std::string> SectionKeys(const std::string& section) {
    // Reads the file anew at each call, so it sees what a panel has just written. The sort is by
    // character code, capitals before small letters, and the lists in kPanels must follow it: for
    // the ATR "Length" comes before "drawMA".
    std::vector<std::string> keys;
    for (const auto& [key, value] : TIniFile(TQvDeskIni().Path()).ReadSection(section)) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Puts the analysis of a saved element into a pane.
void ShowElement(TQvTimeStudyBox& pane, TChartView& view, const char* text) {
    // The document and the lambda's references live only as long as this call, so the factory must
    // not be kept for later use. The function returns void because the ASSERT macros need a plain
    // return.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text)) << text;
    const pugi::xml_node e = doc.first_child();
    pane.SetAnalysis(std::make_unique<TTimeStudyAnalysisAdapter>(pane, [&](TTimeStudyPaneLink* link) {
        return MakeIndicatorAnalysis(e.name(), &view, e, link);
    }));
    ASSERT_NE(pane.Analysis(), nullptr);
}

// Finds a control by type and object name at any depth below the widget. It reports a missing one
// with EXPECT, since ASSERT cannot be used in a function that returns a value; the name in the
// message tells which control it was.
template <class T>
T* Control(QWidget& w, const char* name) {
    auto* c = w.findChild<T*>(name);
    EXPECT_TRUE(c) << name;
    return c;
}

// Looks through two layers: the pane holds an adapter, and the adapter holds the indicator. Null
// means no pane, no analysis or another kind of indicator, so a test that asserts the result
// checks the kind as well. The pointer is borrowed and a rebuild replaces the object, so fetch it
// again after each change to a control.
template <class A>
const A* AnalysisIn(TQvTimeStudyBox* pane) {
    auto* adapter = pane ? dynamic_cast<TTimeStudyAnalysisAdapter*>(pane->Analysis()) : nullptr;
    return adapter ? dynamic_cast<const A*>(adapter->Analysis()) : nullptr;
}

struct PanelCase {
    const char* tag;
    // Object name of the action that opens the panel with a new pane. Where it is null, WithPanel
    // calls the chart window's command instead.
    const char* chart_item;
    // Object name of the action that opens the panel on an existing pane. It acts on the pane
    // whose popup was opened last, so PopUp has to come first.
    const char* pane_item;
    const char* caption;
    const char* section;
    // Compared with the whole section, so a key too many fails just as a missing one does.
    std::vector<std::string> keys;   // sorted
    const char* defaults;            // what an analysis built with no section writes
    // Must come back unchanged from the panel's controls, so it can hold only values those
    // controls can express. The bollW row has std="1" because that panel builds with one deviation
    // whatever the element says, and the cci widths are 1 or 3, the two states of a "Thick" box.
    const char* own;                 // an analysis of the panel's own class, not at the defaults
};

// One row for each tag the panel table knows, 19 in all; a new panel needs a row here and a new
// count in the last test. The "vol" and "opInt" rows name the same section, so a row cannot count
// on finding its section untouched by an earlier one.
const PanelCase kPanels[] = {
    {"rsi", "mnutiRSI5", "RSI2", "Relative Strength Index", "RSI",
     {"DrawEMA", "DrawRSI", "EMALength", "LowerBand", "RSILength", "UpperBand"},
     R"(<rsi length="13" emaLength="5" upperBand="80" lowerBand="20" drawRSI="1" drawEMA="0"/>)",
     R"(<rsi length="21" emaLength="9" upperBand="70" lowerBand="30" drawRSI="0" drawEMA="1"/>)"},
    {"stoch", "mnutiSTOCH5", "STOCH2", "Slow Stochastic", "STOCH", {"D", "K", "Length", "LowerBand", "UpperBand"},
     R"(<stoch length="13" k="3" d="3" upperBand="70" lowerBand="30"/>)",
     R"(<stoch length="14" k="4" d="2" upperBand="75" lowerBand="25"/>)"},
    {"qvOscillator", "mnutiQVOSC5", "QVOSC2", "QV Oscillator", "STOCHRSI",
     {"DrawMA1StochRSI", "DrawMA1StochRSI2", "DrawMA2StochRSI", "DrawMA2StochRSI2", "DrawStochRSI", "DrawStochRSI2",
      "LowerBand", "MA1Length", "MA1Length2", "MA2Length", "MA2Length2", "RSILength", "RSILength2",
      "StochasticLength", "StochasticLength2", "UpperBand"},
     R"(<qvOscillator rsiLength="13" ma1Length="5" ma2Length="5" stochLength="8" drawStochRSI="1" drawMA1StochRSI="0"
        drawMA2StochRSI="0" rsiLength2="21" ma1Length2="8" ma2Length2="8" stochLength2="13" drawStochRSI2="1"
        drawMA1StochRSI2="0" drawMA2StochRSI2="0" upperBand="80" lowerBand="20"/>)",
     R"(<qvOscillator rsiLength="14" ma1Length="3" ma2Length="4" stochLength="9" drawStochRSI="0" drawMA1StochRSI="1"
        drawMA2StochRSI="1" rsiLength2="22" ma1Length2="6" ma2Length2="7" stochLength2="12" drawStochRSI2="0"
        drawMA1StochRSI2="1" drawMA2StochRSI2="1" upperBand="85" lowerBand="15"/>)"},
    {"qvstoch", "mnutiQVSTOCH5", "QVSTOCH2", "QV Stochastic", "QVStoch",
     {"DrawDA", "DrawDB", "DrawKA", "DrawKB", "LengthA", "LengthB", "LowerBand", "MovAvgA", "MovAvgB", "SmoothA1",
      "SmoothA2", "SmoothB1", "SmoothB2", "UpperBand"},
     R"(<qvstoch lengthA="8" smoothA1="5" smoothA2="3" movingAverageA="8" drawKA="1" drawDA="1" lengthB="8"
        smoothB1="5" smoothB2="3" movingAverageB="8" drawKB="1" drawDB="1" upperBand="80" lowerBand="20"/>)",
     R"(<qvstoch lengthA="9" smoothA1="4" smoothA2="2" movingAverageA="7" drawKA="0" drawDA="1" lengthB="21"
        smoothB1="6" smoothB2="4" movingAverageB="5" drawKB="1" drawDB="0" upperBand="75" lowerBand="25"/>)"},
    // The chart window's menus have no item of their own for it: the main window's Indicators item opens it.
    {"eco", nullptr, nullptr, "Ergodic Candlestick Oscillator", "ECO",
     {"CandleStickEMA1Length", "CandleStickEMA2Length", "DrawSignalLine", "OscillatorEMALength",
      "SignalLineEMALength"},
     R"(<eco candleStickEMA1Length="13" candleStickEMA2Length="13" oscillatorEMA1Length="13"
        signalLineEMA1Length="13" drawSignalLine="1"/>)",
     R"(<eco candleStickEMA1Length="8" candleStickEMA2Length="21" oscillatorEMA1Length="5"
        signalLineEMA1Length="3" drawSignalLine="0"/>)"},
    {"cci", "mnutiCCI5", "CCI2", "Commodity Channel Index", "CCI",
     {"CCI1Color", "CCI1Thick", "CCI2Color", "CCI2Thick", "CCI3Color", "CCI3Thick", "CCILength1", "CCILength2",
      "CCILength3", "DrawCCI1", "DrawCCI2", "DrawCCI3", "DrawEMA", "EMAColor", "EMALength", "EMAThick",
      "Line0Color", "Line0Thick", "Line100Color", "Line100Thick", "Line200Color", "Line200Thick", "Line300Color",
      "Line300Thick"},
     R"(<cci length1="13" drawCCI1="1" cci1Color="0" cci1Width="1" emaLength="5" drawEMA="0" emaColor="32768"
        emaWidth="1" length2="8" drawCCI2="1" cci2Color="255" cci2Width="1" length3="5" drawCCI3="1"
        cci3Color="16776960" cci3Width="1" line0Color="0" line0Width="1" line100Color="16711680" line100Width="1"
        line200Color="65280" line200Width="1" line300Color="12632256" line300Width="1"/>)",
     R"(<cci length1="14" drawCCI1="0" cci1Color="128" cci1Width="3" emaLength="9" drawEMA="1" emaColor="8388608"
        emaWidth="3" length2="20" drawCCI2="0" cci2Color="32896" cci2Width="1" length3="50" drawCCI3="0"
        cci3Color="8421376" cci3Width="3" line0Color="8388736" line0Width="3" line100Color="16711935"
        line100Width="1" line200Color="65535" line200Width="3" line300Color="8421504" line300Width="1"/>)"},
    {"roc", "mnutiROC5", "ROC2", "Rate of Change", "ROC", {"DrawCurve", "DrawMA", "DrawPriceRatio", "Length", "MALength"},
     R"(<roc drawCurve="1" drawPriceRatio="0" length="5" drawMA="0" MAlength="5"/>)",
     R"(<roc drawCurve="0" drawPriceRatio="1" length="12" drawMA="1" MAlength="8"/>)"},
    {"hvr", "mnutiHVR5", "HVR2", "Historical Volatility Ratio", "HVR",
     {"DrawShort1", "DrawShort2", "Long", "Ratio", "Short1", "Short2"},
     R"(<hvr short1="6" short2="10" long="100" ratio="50" drawShort1="1" drawShort2="0"/>)",
     R"(<hvr short1="5" short2="12" long="120" ratio="40" drawShort1="0" drawShort2="1"/>)"},
    {"dtf", "mnutiDTF5", "DTF2", "Dynamic Trend Filter", "DTF", {"Length", "Min", "Scaler"},
     R"(<dtf length="21" min="2" scaler="0.2"/>)", R"(<dtf length="30" min="4" scaler="0.4"/>)"},
    {"di", "mnutiDI5", "DI2", "Directional Indicator", "DI", {"Length"}, R"(<di length="14"/>)", R"(<di length="20"/>)"},
    {"adx", "mnutiADX5", "ADX2", "ADX", "ADX", {"Length", "Reference"}, R"(<adx length="14" reference="30"/>)",
     R"(<adx length="18" reference="25"/>)"},
    {"atr", "mnutiATR5", "ATR2", "ATR", "ATR", {"Length", "drawMA", "lowerBand", "maLength", "upperBand"},
     R"(<atr length="14" drawMA="1" MAlength="10" upperBand="10" lowerBand="10"/>)",
     R"(<atr length="20" drawMA="0" MAlength="7" upperBand="15" lowerBand="5"/>)"},
    {"vol", "mnutiVOL5", "VOL2", "Volume", "OpInt", {"DrawLine", "Length"}, R"(<vol length="21" drawLine="1"/>)",
     R"(<vol length="30" drawLine="0"/>)"},
    {"opInt", "mnutiOPINT5", "OPINT2", "Open Interest", "OpInt", {"DrawLine", "Length"},
     R"(<opInt drawLine="1" length="21"/>)", R"(<opInt drawLine="0" length="40"/>)"},
    {"macd", "mnutiMACD5", "MACD2", "MACD Histogram", "MACD", {"Fast", "MovAvType", "PriceType", "Signal", "Slow"},
     R"(<macd fast="5" slow="34" signal="5" priceType="1" maType="1"/>)",
     R"(<macd fast="12" slow="26" signal="9" priceType="2" maType="0"/>)"},
    {"bollW", "mnutiBOLLW5", "BOLLW2", "Bollinger Bands - Width", "BollingerWidth", {"Length", "MovAvType", "PriceType"},
     R"(<bollW length="21" std="1" priceType="0" maType="0"/>)",
     R"(<bollW length="30" std="1" priceType="2" maType="1"/>)"},
    {"bollP", "mnutiBOLLP5", "BOLLP2", "Bollinger Bands - Position", "BollingerPosition",
     {"Length", "MovAvType", "PriceType", "STD"}, R"(<bollP length="21" std="2" priceType="0" maType="0"/>)",
     R"(<bollP length="30" std="2.5" priceType="1" maType="1"/>)"},
    {"FrcIndx", "ForceIndex2", "ForceIndex1", "Elder Force Index", "ForceIndex", {"DrawMA", "Length", "MovAvType"},
     R"(<FrcIndx length="21" maType="0" DrawMA="1"/>)", R"(<FrcIndx length="13" maType="1" DrawMA="0"/>)"},
    {"maosc", "mnutiMAOSC5", "MAOSC2", "Moving Avg Oscillator", "MAOSC",
     {"DrawMAlines", "DrawSignal", "Fast", "MovAvType", "PriceType", "Signal", "Slow"},
     R"(<maosc drawSignal="0" fast="5" slow="34" signal="5" priceType="0" maType="1" maLines="0"/>)",
     R"(<maosc drawSignal="1" fast="8" slow="20" signal="3" priceType="2" maType="0" maLines="0"/>)"},
};

// Gives the chart window the real panels to open. The registered forms are reached through free
// functions and so outlast a fixture object, which is why they are cleared before installing and
// again at the end.
class IndicatorPanelsInChartWindow : public TDemoChartWindowTest {
protected:
    IndicatorPanelsInChartWindow() {
        ClearIndicatorOptionForms();
        InstallIndicatorPanels();
    }
    ~IndicatorPanelsInChartWindow() override {
        // The windows go first, while the forms they may open are still registered; only then is
        // the registration cleared.
        host_.CloseAll();
        ClearIndicatorOptionForms();
    }
    // Opens a pane's popup so that its items act on that pane.
    static void PopUp(TChartChildWindow& w, TQvTimeStudyBox& pane) {
        // The signal stands in for a right click and its handlers run before emit returns. What
        // counts is the pane the popup was opened for, so the menu itself is hidden at once and is
        // not in the way when an action is triggered. This needs a menu shown without blocking.
        emit pane.customContextMenuRequested(QPoint(5, 5));
        if (auto* menu = w.findChild<QMenu*>("TimeStudyPopUpMenu")) menu->hide();
    }
    // Triggers a menu item (none: the chart window's command the main
    // window's Indicators items call, on pane `pane_number`) and lets `act`
    // work the panel it opens.
    static void WithPanel(TChartChildWindow& w, const char* item, int pane_number, const PanelCase& c,
                          std::function<void(QDialog&)> act) {
        // Without an item the command gets the pane number directly: 0 makes a new pane, 1 takes
        // the first existing one. With an item the number is not used, as the action itself knows
        // which pane it is for.
        if (!item) {
            WithPanel([&] { w.ShowIndicatorOptions(pane_number, c.tag); }, c.caption, act);
            return;
        }
        QAction* action = w.findChild<QAction*>(item);
        ASSERT_TRUE(action) << item;
        WithPanel([action] { action->trigger(); }, c.caption, act);
    }
    // The handler has to be set before start(), because a modal panel keeps start() from returning
    // until it is closed. So `act` must close the dialog by some means, be it a button, Esc or
    // close(). The handler refers to locals of this function, which is fine as long as it runs
    // inside start().
    static void WithPanel(std::function<void()> start, const std::string& caption, std::function<void(QDialog&)> act) {
        // Set only after `act` has run on a dialog. Without it a menu item that opens nothing
        // would pass, as none of the checks inside `act` would be reached.
        bool acted = false;
        WhenModalShown([&](QWidget* w) {
            auto* d = qobject_cast<QDialog*>(w);
            if (!d) return;
            EXPECT_EQ(d->windowTitle().toStdString(), caption);
            act(*d);
            acted = true;
        });
        start();
        EXPECT_TRUE(acted) << caption;
    }
};

TEST_F(IndicatorPanelsInChartWindow, EveryPanelFromItsMenusAsAUserDrivesIt) {
    // One window serves all the rows, so each row has to leave it without time-study panes. The
    // steps within a row build on each other too: the section saved by the first OK and the pane
    // it leaves are used by all that follows.
    TChartChildWindow* w = OpenBeta();
    ASSERT_TRUE(w);
    TTimeStudyManager& studies = w->TimeStudies();
    TChartView& view = w->ChartBox()->View();
    for (const PanelCase& c : kPanels) {
        SCOPED_TRACE(c.tag);
        // The defaults show only when nothing is saved, and the key check below needs a section
        // written by this panel alone. The "opInt" row would otherwise start with what "vol" saved
        // in "OpInt".
        TIniFile(TQvDeskIni().Path()).EraseSection(c.section);

        // No section: the new pane shows the defaults as the panel comes up; OK writes exactly the panel's keys.
        WithPanel(*w, c.chart_item, 0, c, [&](QDialog& d) {
            // The pane is already there while the panel is still open, so the user sees the
            // indicator before pressing OK. Panes are numbered from 1.
            ASSERT_EQ(studies.PaneCount(), 1);
            std::string tag;
            const auto shown = PaneAttributes(studies.PaneAt(1), &tag);
            EXPECT_EQ(tag, c.tag);
            // Goes through the expected attributes, so one that the analysis writes beyond them is
            // not reported here. A missing one reads as "(none)", which gives a plain failure
            // message where at() would throw.
            for (const auto& [name, value] : AttributesOf(c.defaults))
                EXPECT_EQ(shown.count(name) ? shown.at(name) : "(none)", value) << name;
            SaveShot(&d, (std::string("panel-") + c.tag).c_str());
            Control<QPushButton>(d, "OKButton")->click();
        });
        ASSERT_EQ(studies.PaneCount(), 1);
        // OK keeps the pane and writes the section, and since it was erased above, these are
        // exactly the keys this panel stores.
        EXPECT_EQ(SectionKeys(c.section), c.keys);

        // A pane holding the panel's own analysis fills the controls from it: rebuilt from them, it is the same.
        // Cancel puts back the very analysis the pane held.
        TQvTimeStudyBox* pane = studies.PaneAt(1);
        ShowElement(*pane, view, c.own);
        // Kept to compare addresses. The panel sets this object aside while it is open and hands
        // it back on Cancel, so it is not freed in between and a different address below does mean
        // a newly built analysis.
        const TTimeStudyAnalysis* held = pane->Analysis();
        PopUp(*w, *pane);
        WithPanel(*w, "Properties1", 1, c, [&](QDialog& d) {
            // The attributes are the same though the object is new: the settings went from the
            // element into the controls and from there into the rebuilt analysis without loss. A
            // control that rounds or drops a value shows up here.
            EXPECT_EQ(PaneAttributes(studies.PaneAt(1)), AttributesOf(c.own));
            EXPECT_NE(studies.PaneAt(1)->Analysis(), held) << "the panel rebuilt the indicator as it showed";
            Control<QPushButton>(d, "CancelButton")->click();
        });
        ASSERT_EQ(studies.PaneCount(), 1) << "Cancel took the existing pane away";
        EXPECT_EQ(studies.PaneAt(1)->Analysis(), held);
        EXPECT_EQ(PaneAttributes(studies.PaneAt(1)), AttributesOf(c.own));

        // A pane holding another kind gets this panel's indicator while the panel is up; Esc puts the other back
        // with its settings and its tab's caption, and saves nothing.
        const char* other = std::string(c.tag) == "adx" ? R"(<di length="20"/>)" : R"(<adx length="18" reference="25"/>)";
        // The pane must hold a kind other than the row's own, so the "adx" row uses the DI and the
        // rest use the ADX.
        ShowElement(*pane, view, other);
        pane->RepaintNow();  // its title on its tab
        const std::string caption = studies.PaneCaption(pane);
        // Makes sure the caption is really the indicator's before it is used for comparison; two
        // empty captions would match as well. From "<adx ..." mid(1, 2) skips the bracket and
        // gives "ad", in capitals "AD", which the caption has to begin with.
        ASSERT_EQ(QString::fromStdString(caption).left(2), QString(other).mid(1, 2).toUpper()) << "the pane's own title";
        PopUp(*w, *pane);
        // Taken after the first OK has written the section, so the checks below compare against a
        // filled list. Only key names are compared, not their values.
        const std::vector<std::string> keys_before = SectionKeys(c.section);
        WithPanel(*w, c.pane_item, 1, c, [&](QDialog& d) {
            std::string tag;
            PaneAttributes(studies.PaneAt(1), &tag);
            EXPECT_EQ(tag, c.tag);
            // The key goes to the control that has the focus, as it would from a keyboard, so a
            // field that swallowed Esc would be noticed. The dialog gets it only if nothing inside
            // has the focus.
            QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Escape);
        });
        ASSERT_EQ(studies.PaneCount(), 1) << "Esc took the existing pane away";
        EXPECT_EQ(PaneAttributes(studies.PaneAt(1)), AttributesOf(other));
        // Restoring the analysis is not enough: the tab must show its title again too, not that of
        // the indicator shown meanwhile.
        EXPECT_EQ(studies.PaneCaption(pane), caption);
        EXPECT_EQ(SectionKeys(c.section), keys_before);

        // The close box leaves the existing pane with what was built, and saves nothing.
        PopUp(*w, *pane);
        WithPanel(*w, c.pane_item, 1, c, [&](QDialog& d) { d.close(); });
        ASSERT_EQ(studies.PaneCount(), 1);
        // Here the close box differs from Esc and Cancel: the pane keeps the panel's indicator and
        // the former one is not put back.
        EXPECT_EQ(studies.PaneAt(1)->Analysis()->Tag(), c.tag);
        EXPECT_EQ(SectionKeys(c.section), keys_before);

        // A pane made for the panel goes with Cancel.
        WithPanel(*w, c.chart_item, 0, c, [&](QDialog& d) {
            // The existing pane and the one made for this panel. Cancel removes the new one, as it
            // had nothing to go back to, and leaves the other.
            EXPECT_EQ(studies.PaneCount(), 2);
            Control<QPushButton>(d, "CancelButton")->click();
        });
        EXPECT_EQ(studies.PaneCount(), 1);
        // Brings the window back to no panes; the next row expects its first panel to make the
        // count 1.
        studies.ClosePane(studies.PaneAt(1));
    }
}

// A bare pane under a chart pane of `bars` daily bars, outside a chart window.
class IndicatorPanelEdges : public ::testing::Test, public TTestBase {
protected:
    // Each call makes a fresh chart box and pane and points the members at them. The earlier pair
    // is not deleted but stays with window_, so a panel opened on it remains usable while the test
    // goes on with another number of bars.
    void UseBars(int bars) {
        chart_box_ = new TQvChartBox(&window_);
        pane_ = new TQvTimeStudyBox(&window_);
        pane_->SetChartBox(chart_box_);
        chart_box_->SetChart(TChart::CreateFromBars('D', 2, fixtures::Weekdays(fixtures::Day(2024, 1, 1), bars)));
    }
    // The panel of a tag attached to the pane, and shown (which builds).
    std::unique_ptr<TTimeWindowIndicatorBaseForm> Open(const std::string& tag, bool show = true) {
        // The panel has window_ as Qt parent and is also held by the returned pointer. That works
        // because the pointer is a local of the test and goes before window_ does; deleting a
        // child takes it off its parent's list.
        auto panel = MakeIndicatorPanel(tag, &window_);
        panel->AttachToWindow(nullptr, pane_);
        // Left unshown, a panel has its ranges and values filled in but has built nothing, which
        // is enough for tests that only read controls.
        if (show) panel->show();
        return panel;
    }

    // Owns the boxes below as their Qt parent, so the raw pointers are never deleted by hand.
    QWidget window_;
    TQvChartBox* chart_box_ = nullptr;
    TQvTimeStudyBox* pane_ = nullptr;
    // Takes the messages a panel would show and keeps them in order. They add up over the whole
    // test, so the expected sizes are running totals and not counts per step.
    TScriptedPrompt prompt_;
};

TEST_F(IndicatorPanelEdges, RateOfChangeWithoutSectionAndItsRatioChoice) {
    UseBars(100);
    auto panel = Open("roc");
    const auto* roc = AnalysisIn<TTiRocAnalysis>(pane_);
    ASSERT_TRUE(roc);
    EXPECT_EQ(roc->GetSettings().length, 5);
    EXPECT_FALSE(roc->GetSettings().drawPriceRatio);
    EXPECT_TRUE(roc->GetSettings().drawCurve);
    EXPECT_FALSE(roc->GetSettings().drawMA);
    // The click alone rebuilds the indicator, so the pointer fetched above is not used after it
    // and the analysis is looked up again.
    Control<QRadioButton>(*panel, "RatioRadio")->click();
    ASSERT_TRUE(AnalysisIn<TTiRocAnalysis>(pane_));
    EXPECT_TRUE(AnalysisIn<TTiRocAnalysis>(pane_)->GetSettings().drawPriceRatio) << "rebuilt at once";
    Control<QPushButton>(*panel, "OKButton")->click();
    // The fallback of 0 is the opposite of the expected value, so the check fails if OK did not
    // write the key.
    EXPECT_EQ(TQvDeskIni().ReadInteger("ROC", "DrawPriceRatio", 0), 1);
}

TEST_F(IndicatorPanelEdges, VolumeAndOpenInterestShareTheirDefaults) {
    UseBars(100);
    auto opint = Open("opInt");
    // Both panels save to the section "OpInt". The 34 stored by the open interest panel is
    // therefore what the volume panel starts with, in place of its own 21.
    Control<QSpinBox>(*opint, "LengthEdit")->setValue(34);
    Control<QPushButton>(*opint, "OKButton")->click();
    auto vol = Open("vol", false);
    EXPECT_EQ(Control<QSpinBox>(*vol, "LengthEdit")->value(), 34);
}

TEST_F(IndicatorPanelEdges, MacdSumsAgainstTheBars) {
    // The default lengths 5, 34 and 5 add up to 44, too many for 40 bars although each one alone
    // would fit. With 45 bars, further down, the same defaults are accepted.
    UseBars(40);
    auto panel = Open("macd");
    EXPECT_EQ(pane_->Analysis(), nullptr);
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_EQ(prompt_.messages[0], "Settings exceeds number of bars.");
    // The default type is 1, so this is a real change and makes the panel try again. The type has
    // no part in the sum, so the refusal is repeated.
    Control<QComboBox>(*panel, "MATypeCombo")->setCurrentIndex(0);
    EXPECT_EQ(prompt_.messages.size(), 2u) << "every change tells it";
    // OK tries once more, tells it a third time and stays open, and nothing reaches the file.
    Control<QPushButton>(*panel, "OKButton")->click();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(prompt_.messages.size(), 3u);
    EXPECT_TRUE(SectionKeys("MACD").empty());

    // The refused panel is still open on the old pane; the new one works on a pane of its own. The
    // message total stays at 3, so the second opening was accepted without a word.
    UseBars(45);
    auto fits = Open("macd");
    const auto* macd = AnalysisIn<TTiMACDAnalysis>(pane_);
    ASSERT_TRUE(macd);
    EXPECT_EQ(macd->GetSettings().slow, 34);
    EXPECT_EQ(macd->GetSettings().priceType, 1);
    EXPECT_EQ(prompt_.messages.size(), 3u);
}

TEST_F(IndicatorPanelEdges, AtrBandValues) {
    UseBars(100);
    auto panel = Open("atr");
    // Stays valid for the comparison after the length is cleared, as that step must not rebuild.
    // It is not used once a new length has been typed.
    const TTimeStudyAnalysis* built = pane_->Analysis();
    ASSERT_TRUE(AnalysisIn<TTIATRAnalysis>(pane_));
    // The MA length cleared: nothing is built and nothing is said.
    Control<QLineEdit>(*panel, "MALengthEdit")->clear();
    EXPECT_EQ(pane_->Analysis(), built);
    EXPECT_TRUE(prompt_.messages.empty());
    // OK refuses it, naming the box, and writes nothing.
    Control<QLineEdit>(*panel, "MALengthEdit")->setText("5");
    Control<QLineEdit>(*panel, "UpperEdit")->setText("x");
    // An ofstream does not create folders, so the path has to exist first. The file is then filled
    // by hand with one ATR key and a foreign section, so that a partial save or a rewrite of the
    // rest would change its text.
    std::filesystem::create_directories(std::filesystem::path(TQvDeskIni().Path()).parent_path());
    { std::ofstream(TQvDeskIni().Path()) << "[ATR]\nLength=14\n\n[Other]\nKey=1\n"; }
    // Reads the raw bytes, so even a changed line ending counts as a write.
    auto file_text = [] {
        std::ifstream in(TQvDeskIni().Path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    const std::string before = file_text();
    Control<QPushButton>(*panel, "OKButton")->click();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(file_text(), before);
    EXPECT_TRUE(Control<QLabel>(*panel, "RangeReportLabel")->text().startsWith("Upper"));
    // Unchecking "MA Band" rebuilds without the band, whatever the boxes hold.
    // (The new analysis may take the freed one's address: its settings tell them apart.)
    ASSERT_TRUE(AnalysisIn<TTIATRAnalysis>(pane_)->GetSettings().drawMA);
    // The upper box still holds "x", which stopped OK a moment ago, yet the rebuild goes through:
    // with the band off its values are not read for the drawing and the analysis gets -1 instead.
    Control<QCheckBox>(*panel, "MABandCheckBox")->click();
    const auto* atr = AnalysisIn<TTIATRAnalysis>(pane_);
    ASSERT_TRUE(atr);
    EXPECT_FALSE(atr->GetSettings().drawMA);
    EXPECT_EQ(atr->GetSettings().upperBand, -1);
    // With the band off OK still keeps only whole numbers of the boxes: a
    // blank or a decimal length is refused by name, never stored as -1.
    Control<QLineEdit>(*panel, "UpperEdit")->setText("10");
    // Three ways to be no usable length: blank, a decimal with a comma, and a whole number that is
    // too small.
    for (const char* typed : {"", "12,5", "0"}) {
        Control<QLineEdit>(*panel, "MALengthEdit")->setText(typed);
        // Counted after the text is set, so the one message expected below is the one OK gives.
        const size_t told = prompt_.messages.size();
        Control<QPushButton>(*panel, "OKButton")->click();
        EXPECT_TRUE(panel->isVisible()) << typed;
        EXPECT_EQ(file_text(), before) << typed;
        ASSERT_EQ(prompt_.messages.size(), told + 1) << typed;
        EXPECT_NE(prompt_.messages.back().find("\"MA Length\""), std::string::npos) << prompt_.messages.back();
    }
    Control<QLineEdit>(*panel, "MALengthEdit")->setText("12");
    Control<QPushButton>(*panel, "OKButton")->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(TQvDeskIni().ReadString("ATR", "maLength", ""), "12");
}

TEST_F(IndicatorPanelEdges, RsiOnTenBars) {
    UseBars(10);
    auto panel = Open("rsi");
    auto* rsi_length = Control<QSpinBox>(*panel, "RSILengthEdit");
    auto* ema_length = Control<QSpinBox>(*panel, "EMALengthEdit");
    // The largest length is one less than the bars, 10 - 1 = 9. The default RSI length of 13 is
    // cut to that, while the average's 5 fits as it is.
    EXPECT_EQ(rsi_length->maximum(), 9);
    EXPECT_EQ(ema_length->maximum(), 9);
    EXPECT_EQ(rsi_length->value(), 9);
    EXPECT_EQ(ema_length->value(), 5);
    // Both fields are within their own range, but together 9 + 5 = 14 is more than ten bars allow.
    // With the RSI length at 4 the sum is 9 and the indicator is built.
    EXPECT_EQ(pane_->Analysis(), nullptr);
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_EQ(prompt_.messages[0], "Settings exceeds number of bars.");
    rsi_length->setValue(4);
    EXPECT_TRUE(AnalysisIn<TTiRSIAnalysis>(pane_));
}

TEST_F(IndicatorPanelEdges, AnEntryOutOfRangeIsNamedAndBuildsNothing) {
    UseBars(100);
    auto panel = Open("rsi");
    panel->activateWindow();
    // Typing and Tab depend on keyboard focus, which a window has only once it is active; without
    // the wait the keys could come too early.
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    const TTimeStudyAnalysis* built = pane_->Analysis();
    ASSERT_TRUE(built);
    auto* field = Control<QSpinBox>(*panel, "RSILengthEdit");
    field->selectAll();
    // The selected number is replaced by "1", which is below the minimum of 2 but may be the start
    // of a longer number. The panel reports it and keeps the indicator that was showing.
    QTest::keyClicks(field, "1");
    EXPECT_EQ(pane_->Analysis(), built);
    EXPECT_EQ(Control<QLabel>(*panel, "RangeReportLabel")->text().toStdString(),
              "\"1\" does not fit \"RSI Length\": it takes a whole number from 2 to 99.");
    // The field now reads "15", a valid length, but it counts only when the field is left.
    // Building at each key would show indicators for half-typed numbers.
    QTest::keyClicks(field, "5");
    EXPECT_EQ(pane_->Analysis(), built) << "built before the number was given";
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(AnalysisIn<TTiRSIAnalysis>(pane_));
    EXPECT_EQ(AnalysisIn<TTiRSIAnalysis>(pane_)->GetSettings().length, 15);
    EXPECT_TRUE(Control<QLabel>(*panel, "RangeReportLabel")->isHidden());
}

// Every field of every panel, typed digit by digit up to a text it refuses
// ("99999" in "RSI Length") and then left by Tab: the pane keeps what it
// showed all along, never an indicator built from the first digits. The
// field given its own number again builds that same indicator.
TEST_F(IndicatorPanelEdges, ARefusedTextChangesNothingInAnyPanel) {
    // Enough bars for the defaults of all the panels, so each one starts with an indicator that a
    // refused text could spoil.
    UseBars(400);
    for (const std::string& tag : IndicatorPanelTags()) {
        SCOPED_TRACE(tag);
        auto panel = Open(tag);
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
        const auto shown = PaneAttributes(pane_);
        ASSERT_FALSE(shown.empty());
        int walked = 0;
        for (QLineEdit* text : panel->findChildren<QLineEdit*>()) {
            // The spin boxes' own line edits. (The ATR's band boxes have a
            // rule of their own that refuses no text.)
            auto* spin = qobject_cast<QAbstractSpinBox*>(text->parentWidget());
            QWidget* field = spin;
            // Leaves out plain line edits, which have no spin box as parent, and fields a user
            // could not type into because they are greyed or hidden.
            if (!spin || !field->isEnabled() || !field->isVisible()) continue;
            const QString name = field->objectName();
            QString refused;
            // The maximum with a 9 behind it: 399 becomes "3999". The first digits "3", "39" and
            // "399" can be valid numbers on the way, and it is these that must not be built.
            if (auto* i = qobject_cast<QSpinBox*>(spin)) refused = QString::number(i->maximum()) + "9";
            if (auto* d = qobject_cast<QDoubleSpinBox*>(spin)) refused = QString::number(d->maximum()) + "9";
            // The text of a spin box includes its suffix, which has to go before the number is
            // typed back. It is read as a property because QAbstractSpinBox itself has no suffix
            // function.
            const QString kept = spin->text().remove(spin->property("suffix").toString());
            field->setFocus();
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            for (QChar c : refused) {
                QTest::keyClicks(field, QString(c));
                ASSERT_EQ(PaneAttributes(pane_), shown) << name.toStdString() << " <- '" << text->text().toStdString() << "'";
            }
            QTest::keyClick(field, Qt::Key_Tab);
            // Lets the event loop run, so that a rebuild put off until after the focus change
            // would have happened before the comparison.
            QTest::qWait(1);
            ASSERT_EQ(PaneAttributes(pane_), shown) << name.toStdString() << " left with '" << text->text().toStdString() << "'";
            field->setFocus();
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            // Typing the old number back must lead to the same settings, which shows that the
            // refused text left nothing behind in the field.
            QTest::keyClicks(field, kept);
            QTest::keyClick(field, Qt::Key_Tab);
            QTest::qWait(1);
            ASSERT_EQ(PaneAttributes(pane_), shown) << name.toStdString() << " given '" << kept.toStdString() << "' again";
            ++walked;
        }
        // If the fields were no longer found, the loop would check nothing and still pass; this
        // makes it fail.
        EXPECT_GT(walked, 0);
        // Closes this panel before the next tag's panel is attached to the same pane.
        panel->reject();
    }
}

TEST_F(IndicatorPanelEdges, QvOscillatorSecondSetAndPresets) {
    UseBars(60);
    auto panel = Open("qvOscillator");
    ASSERT_TRUE(AnalysisIn<TTiStochRSIAnalysis>(pane_));
    // Oscillator 2 hidden still counts: 40 + 8 + 8 + 13 = 69 does not fit in 59.
    Control<QCheckBox>(*panel, "Osc2CheckBox")->click();
    const auto second_set = [](const TQVOscillatorSettings& s) {
        return std::vector<int>{s.rsiLength2, s.stochLength2, s.ma1Length2, s.ma2Length2};
    };
    const auto* before = AnalysisIn<TTiStochRSIAnalysis>(pane_);
    ASSERT_TRUE(before);
    // The values are copied out because the analysis behind `before` may be replaced by the next
    // change. They are the defaults 21, 13, 8 and 8, whose sum of 50 fits.
    const std::vector<int> shown_before = second_set(before->GetSettings());
    Control<QSpinBox>(*panel, "RSILength2Edit")->setValue(40);
    // Refused: the pane still shows the settings it had.
    const auto* kept = AnalysisIn<TTiStochRSIAnalysis>(pane_);
    ASSERT_TRUE(kept);
    EXPECT_EQ(second_set(kept->GetSettings()), shown_before);
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_EQ(prompt_.messages[0], "Settings exceeds number of bars.");
    // "21 13  8  8" with "QV Osc 2" chosen: only the second set changes.
    Control<QRadioButton>(*panel, "Settings2Radio")->click();
    // The button names the four lengths in the order RSI, stochastic, first and second average,
    // and the radio button decides which set receives them. The first set keeps its 13, 8, 5 and
    // 5.
    Control<QPushButton>(*panel, "Preset21Button")->click();
    const auto* osc = AnalysisIn<TTiStochRSIAnalysis>(pane_);
    ASSERT_TRUE(osc);
    // The panel shows the preset in place of the refused 40, and so does the pane.
    EXPECT_EQ(Control<QSpinBox>(*panel, "RSILength2Edit")->value(), 21);
    const TQVOscillatorSettings& s = osc->GetSettings();
    EXPECT_EQ((std::vector<int>{s.rsiLength, s.stochLength, s.ma1Length, s.ma2Length}), (std::vector<int>{13, 8, 5, 5}));
    EXPECT_EQ((std::vector<int>{s.rsiLength2, s.stochLength2, s.ma1Length2, s.ma2Length2}),
              (std::vector<int>{21, 13, 8, 8}));
    // The preset changes lengths only: oscillator 2, hidden at the start of the test, stays
    // hidden. No second message appears either, as the new sum of 50 is within the limit again.
    EXPECT_FALSE(s.drawStochRSI2);
    EXPECT_EQ(prompt_.messages.size(), 1u);
}

TEST_F(IndicatorPanelEdges, QvStochasticLimitsFollowTheBars) {
    const struct {
        int bars, limit;
    } cases[] = {{500, 498}, {50, 48}, {2, 1}};
    // The limit here is two less than the bars, 500 - 2 = 498 and 50 - 2 = 48, and never below the
    // minimum: two bars would give 0 and get 1. The band's maximum of 99 does not depend on the
    // bars.
    for (const auto& c : cases) {
        UseBars(c.bars);
        auto panel = Open("qvstoch", false);
        for (const char* name : {"LengthAEdit", "SmoothA1Edit", "SmoothA2Edit", "MovAvgAEdit", "LengthBEdit",
                                 "SmoothB1Edit", "SmoothB2Edit", "MovAvgBEdit"}) {
            auto* spin = Control<QSpinBox>(*panel, name);
            EXPECT_EQ(spin->maximum(), c.limit) << c.bars << " bars, " << name;
            EXPECT_EQ(spin->minimum(), 1) << c.bars << " bars, " << name;
        }
        EXPECT_EQ(Control<QSpinBox>(*panel, "UpperBandEdit")->maximum(), 99);
    }
}

TEST_F(IndicatorPanelEdges, CciThickBoxesRoundTrip) {
    UseBars(100);
    // One line has width 3 and the rest have 1, so a box wired to the wrong line, or a panel that
    // ignores the pane's analysis, would be caught.
    ShowElement(*pane_, chart_box_->View(),
                R"(<cci length1="13" drawCCI1="1" cci1Color="0" cci1Width="1" emaLength="5" drawEMA="0"
                   emaColor="32768" emaWidth="1" length2="8" drawCCI2="1" cci2Color="255" cci2Width="1" length3="5"
                   drawCCI3="1" cci3Color="16776960" cci3Width="1" line0Color="0" line0Width="1"
                   line100Color="16711680" line100Width="1" line200Color="65280" line200Width="3"
                   line300Color="12632256" line300Width="1"/>)");
    auto panel = Open("cci");
    EXPECT_TRUE(Control<QCheckBox>(*panel, "Line200ThickCheckBox")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(*panel, "Line100ThickCheckBox")->isChecked());
    const auto* cci = AnalysisIn<TTiCCIAnalysis>(pane_);
    ASSERT_TRUE(cci);
    // Checks the way back too: the ticked box becomes width 3 in the rebuilt analysis and the
    // unticked one width 1.
    EXPECT_EQ(cci->GetSettings().line200Width, 3);
    EXPECT_EQ(cci->GetSettings().line100Width, 1);
}

TEST_F(IndicatorPanelEdges, ForceIndexGreysItsAverage) {
    UseBars(100);
    auto panel = Open("FrcIndx");
    auto* length = Control<QSpinBox>(*panel, "LengthEdit");
    auto* type = Control<QComboBox>(*panel, "MATypeCombo");
    EXPECT_TRUE(length->isEnabled());
    // The average is on by default, so this click turns it off. Its length and type are greyed,
    // and the index itself is still built.
    Control<QCheckBox>(*panel, "DrawMACheckBox")->click();
    EXPECT_FALSE(length->isEnabled());
    EXPECT_FALSE(type->isEnabled());
    ASSERT_TRUE(AnalysisIn<TTIForceIndexAnalysis>(pane_));
    EXPECT_FALSE(AnalysisIn<TTIForceIndexAnalysis>(pane_)->GetSettings().DrawMA);
}

TEST_F(IndicatorPanelEdges, BollingerWidthAlwaysTakesOneDeviation) {
    UseBars(100);
    ShowElement(*pane_, chart_box_->View(), R"(<bollW length="30" std="2.5" priceType="1" maType="1"/>)");
    auto panel = Open("bollW");
    const auto* w = AnalysisIn<TTiBollingerWidthAnalysis>(pane_);
    ASSERT_TRUE(w);
    // The 30 shows that the panel did read the pane's element, so the deviation of 1 below comes
    // from the panel and not from falling back to defaults.
    EXPECT_EQ(w->GetSettings().length, 30);
    EXPECT_FLOAT_EQ(w->GetSettings().std, 1.0f);
}

TEST_F(IndicatorPanelEdges, TheTableKnowsEveryIndicatorTagExactly) {
    EXPECT_EQ(IndicatorPanelTags().size(), 19u);
    // Tags match by exact case, and an unknown one gives a null pointer instead of an exception,
    // so a caller has to check the result.
    EXPECT_EQ(MakeIndicatorPanel("RSI", nullptr), nullptr);
    EXPECT_EQ(MakeIndicatorPanel("histogram", nullptr), nullptr);
    // With no parent given, the returned pointer is the panel's sole owner.
    auto panel = MakeIndicatorPanel("vol", nullptr);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->windowTitle().toStdString(), "Volume");
    EXPECT_EQ(panel->HelpContext(), 1140);
}

}  // namespace indicator_panels_test
