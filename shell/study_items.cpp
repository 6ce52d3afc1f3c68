// study_items.cpp — see study_items.h.
#include "shell/study_items.h"

#include "core/text_utils.h"

#include <algorithm>

namespace {

// The order here groups the studies under the headings below, which point at items by name, so a
// moved or renamed item can change or break its group. The numbers are unique but do not follow
// the order of the rows; StudyTakesOptionStore looks studies up by them, so a row can move but
// must keep its number. The part of a caption before its first '-' is what StudyNameFromCaption
// returns, so a dash placed earlier in a caption would shorten the study's name.
constexpr TStudyItem kStudies[] = {
    {"FormulaStudyItem", "My Alerts...", 36, false},
    {"mnuStudiesBOOM", "   BOOM - Zovevid (tm)...", 14, false},
    {"mnuStudiesHVR", "   HVR - Historical volatility ratio...", 18, false},
    {"mnuReportHVRIBNR", "   HVR/IBNR - Historical Volatility Ratio w /IB or NR...", 1, false},
    {"mnuStudiesHVRWR", "   HVR/WR - Historical Volatility Ratio w/ WR...", 4, false},
    {"mnuStudiesIBNR", "   IB/NR- Inside Bar and Narrow Range...", 2, false},
    {"IBRNTCStudy", "   IBNR/TC", 24, false},
    {"mnuStudiesNR", "   NR - Narrow Range...", 3, false},
    {"mnuStudiesWRR", "   WRR - Wide Range Reversal...", 5, false},
    {"mnuStudiesGI", "   GI - Reviride'd Idizav (tm)...", 7, false},
    {"mnuStudiesLIZ", "   LIZ - Zeravir (tm)...", 8, false},
    {"mnuStudiesSOUP", "   SOUP - Divoru Dudo Zezu Red (tm)...", 9, false},
    {"RDStudy", "   RD - Reversal Day", 38, false},
    {"KRDStudy", "   KRD - Key Reversal Day", 27, false},
    {"OSRDStudy", "   OSRD - Outside Reversal Day", 29, false},
    {"OSKRDStudy", "   OSKRD -  Outside Key Reversal Day", 30, false},
    {"SDStudy", "   SD - Signal Day", 34, false},
    {"SBRDStudy", "   SBRD - Snap Back Reversal Day", 33, false},
    {"RCDStudy", "   RCD - Reversal Confirmation Day", 32, false},
    {"mnuStudiesGP", "   GP - Gann Pullback...", 13, false},
    {"mnuStudiesGPSTOCHRSI", "   GP/StochRSI REMOVED", 37, true},
    {"mnuStudies180s", "   180s (tm) - Trend Snap Back Reversal...", 10, false},
    {"mnuStudiesOSDTC", "   OSD/TC - Outside Day with Trend Continuation...", 11, false},
    {"mnuStudiesSLING", "   SLING - Slingshots (tm)...", 15, false},
    {"mnuStudiesEB", "   EB - Expansion Breakout (tm)", 16, false},
    {"mnuStudiesEP", "   EP - Expansion Pivots (tm)...", 17, false},
    {"mnuStudiesHVRTBO", "   HVR/TBO - Historical volatility ratio with Trend Breakout...", 19, false},
    {"IR2080Study", "   80/20s - 80/20s (tm) Intraday Reversal", 26, true},
    {"mnuStudiesPctHLR", "   %HLR - Percent High Low Range", 12, true},
    {"W52Study", "   W52 - Fifty-two Week High Low", 35, true},
    {"CandleEveningStarMenuItem", "   Evening Star - Candle", 20, true},
    {"CandleHammerStudyMenuItem", "   Hammer - Candle", 22, true},
    {"CandleHangingManStudy", "   Hanging Man - Candle", 25, true},
    {"CandleInvertedHammerStudyMenuItem", "   Inverted Hammer - Candle", 23, true},
    {"CandleMorningStarStudy", "   Morning Star - Candle", 28, true},
    {"CandleShootingStarStudy", "   Shooting Star - Candle", 31, true},
    {"mnuStudiesHLR", "   HLR - High low reversal...", 6, true},
};

// The second text is the name of the study that opens the group, and must match a name in kStudies
// exactly. "My Alerts..." stands before the first of these and so belongs to no heading. The
// studies from mnuStudiesPctHLR to the end of the table carry the same true flag as their heading.
constexpr TStudyHeading kHeadings[] = {
    {"Trend Continuation or Short-Term Breakout Set-ups ", "mnuStudiesBOOM", false},
    {"Trend Reversal Set-ups ", "mnuStudiesWRR", false},
    {"Trend Continuation Set--ups", "mnuStudiesGP", false},
    // Its group is hidden, so is the heading.
    {"Candles", "mnuStudiesPctHLR", true},
};

// The third text can't be derived from the caption by dropping '&' and the dots: "Moving Average
// P&ct Bands..." goes with "Moving Average Bands". Both have to be kept in step by hand.
constexpr TOverlayItem kOverlays[] = {
    {"mnutiATRBND", "&Keltner Average True Range Bands...", "Keltner  Average True Range Bands"},
    {"mnutiMALIN", "Moving Average Lines...", "Moving Average Lines"},
    {"mnutiDMA", "Dynamic Moving &Average...", "Dynamic Moving Average Bands"},
    {"mnutiMAPCT", "Moving Average P&ct Bands...", "Moving Average Bands"},
    {"mnutiBOLL", "Standard Deviation (&Bollinger) Bands...", "Standard Deviation (Bollinger) Bands"},
};

// The short key in the third column follows no rule from the item's name: mnutiSTORSI goes with
// "qvOscillator" and mnutiBW with "bollW". Keys mix upper and lower case, so copy them exactly.
constexpr TPaneIndicatorItem kPaneIndicators[] = {
    {"mnutiADX", "AD&X...", "adx", false},
    {"mnutiATR", "ATR...", "atr", false},
    {"mnutiDI", "&Directional Indicator...", "di", false},
    {"mnutiDTF", "Dynamic Trend &Filter...", "dtf", false},
    {"mnutiHVR", "Historica&l Volatility Ratio...", "hvr", false},
    {"mnutiMACD", "MACD &Histogram...", "macd", false},
    {"mnutiMAOSC", "Moving Average &Oscillator...", "maosc", false},
    {"mnutiOPINT", "Open &Interest...", "opInt", false},
    {"mnuTiROC", "Rate of &Change...", "roc", false},
    {"mnutiRSI", "&RSI...", "rsi", false},
    {"mnutiECO", "ECO...", "eco", true},
    {"mnutiCCI", "CCI...", "cci", false},
    {"mnutiSTOCH", "Slow &Stochastics...", "stoch", false},
    {"mnutiBW", "Std Dev Bands - &Width...", "bollW", false},
    {"mnutiBP", "Std Dev Bands - &Position...", "bollP", false},
    {"mnutiSTORSI", "QV Oscillator...", "qvOscillator", false},
    {"mnutiDSS", "QV Stochastic...", "qvstoch", false},
    {"mnutiVOL", "&Volume...", "vol", false},
    {"mnuForceIndex", "Elder Force Index...", "FrcIndx", false},
    {"mnuFormulaIndicator", "Formula...", "formula", true},
};

// The studies made without the option store.
constexpr int kWithoutStore[] = {20, 21, 22, 23, 25, 28, 31, 35, 36};

}  // namespace

// This and the three functions below return views of constant tables that last as long as the
// program, so callers may keep a span and no rows are copied.
std::span<const TStudyItem> StudyItems() { return kStudies; }
std::span<const TStudyHeading> StudyHeadings() { return kHeadings; }
std::span<const TOverlayItem> OverlayItems() { return kOverlays; }
std::span<const TPaneIndicatorItem> PaneIndicatorItems() { return kPaneIndicators; }

std::string StudyNameFromCaption(std::string_view caption) {
    const std::size_t dash = caption.find('-');
    // Without a dash, find gives npos and substr takes the whole caption, so "   IBNR/TC" becomes
    // "IBNR/TC" once trimmed.
    std::string name(caption.substr(0, dash));
    // Removes the '&' that marks a menu's shortcut letter, which is no part of the name.
    name.erase(std::remove(name.begin(), name.end(), '&'), name.end());
    // Trimming comes after the cut, as the captions are indented and a space often stands before
    // the dash: "   HVR - Historical volatility ratio..." gives "HVR".
    return Trim(name);
}

// True for a number that is not in the list, even one that no study has: 14 gives true, 36 false.
// A new study therefore takes the store unless its number is added to kWithoutStore.
bool StudyTakesOptionStore(int tag) { return std::find(std::begin(kWithoutStore), std::end(kWithoutStore), tag) == std::end(kWithoutStore); }
