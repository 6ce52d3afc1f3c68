/*
 * Keeps a process-wide table from indicator tag to the maker of its option form, beside two fixed
 * tables of form captions and menu items. A menu item carries the tag, and the same tag finds both
 * the maker and the caption. Makers can be installed, replaced or removed at run time, while the
 * fixed tables stay as written. Tags match exactly, including case, as in "opInt".
 */
#include "chart/ui/indicator_option_forms.h"

#include <map>

namespace {

std::map<std::string, TIndicatorOptionFormMaker>& Forms() {
    static std::map<std::string, TIndicatorOptionFormMaker> forms;
    return forms;
}

struct TFormCaption {
    const char* tag;
    const char* caption;
};

// Form titles are worded apart from the menu text: "bollW" is "Bollinger Bands - Width" here and
// "Std Dev Bands - &Width..." in the menu.
constexpr TFormCaption kCaptions[] = {
    {"adx", "ADX"},
    {"atr", "ATR"},
    {"di", "Directional Indicator"},
    {"dtf", "Dynamic Trend Filter"},
    {"hvr", "Historical Volatility Ratio"},
    {"opInt", "Open Interest"},
    {"macd", "MACD Histogram"},
    {"maosc", "Moving Avg Oscillator"},
    {"roc", "Rate of Change"},
    {"rsi", "Relative Strength Index"},
    {"eco", "Ergodic Candlestick Oscillator"},
    {"cci", "Commodity Channel Index"},
    {"qvstoch", "QV Stochastic"},
    {"stoch", "Slow Stochastic"},
    {"qvOscillator", "QV Oscillator"},
    {"bollP", "Bollinger Bands - Position"},
    {"bollW", "Bollinger Bands - Width"},
    {"FrcIndx", "Elder Force Index"},
    {"vol", "Volume"},
};

}  // namespace

// An empty maker erases the entry instead of being stored, so a maker found later can be called
// without testing it.
void InstallIndicatorOptionForm(const std::string& tag, TIndicatorOptionFormMaker maker) {
    if (maker)
        Forms()[tag] = std::move(maker);
    else
        Forms().erase(tag);
}

// The pointer leads into the map: installing other tags leaves it valid, but removing this tag or
// clearing the table makes it dangle.
const TIndicatorOptionFormMaker* FindIndicatorOptionForm(const std::string& tag) {
    auto it = Forms().find(tag);
    return it == Forms().end() ? nullptr : &it->second;
}

void ClearIndicatorOptionForms() { Forms().clear(); }

std::string IndicatorFormCaption(const std::string& tag) {
    for (const TFormCaption& c : kCaptions)
        if (tag == c.tag) return c.caption;
    return {};
}

const std::vector<TIndicatorMenuItem>& IndicatorMenuItems() {
    static const std::vector<TIndicatorMenuItem> items = {
        {"mnutiADX5", "ADX2", "AD&X...", "adx", ""},
        {"mnutiATR5", "ATR2", "ATR...", "atr", ""},
        {"mnutiDI5", "DI2", "&Directional Indicator...", "di", ""},
        {"mnutiDTF5", "DTF2", "Dynamic Trend &Filter...", "dtf", ""},
        {"mnutiHVR5", "HVR2", "Historica&l Volatility Ratio...", "hvr", ""},
        {"mnutiMACD5", "MACD2", "MACD &Histogram...", "macd", ""},
        {"mnutiMAOSC5", "MAOSC2", "Moving Average &Oscillator...", "maosc", ""},
        {"mnutiOPINT5", "OPINT2", "Open &Interest...", "opInt", ""},
        {"mnutiROC5", "ROC2", "Rate of &Change...", "roc", ""},
        {"mnutiRSI5", "RSI2", "&RSI...", "rsi", ""},
        {"mnutiCCI5", "CCI2", "CCI...", "cci", "Commodity Channel Index"},
        {"mnutiSTOCH5", "STOCH2", "Slow &Stochastics...", "stoch", ""},
        {"mnutiBOLLW5", "BOLLW2", "Std Dev Bands - &Width...", "bollW", ""},
        {"mnutiBOLLP5", "BOLLP2", "Std Dev Bands - &Position...", "bollP", ""},
        {"mnutiQVOSC5", "QVOSC2", "QV Oscillator...", "qvOscillator", ""},
        {"mnutiQVSTOCH5", "QVSTOCH2", "QV Stochastic...", "qvstoch", ""},
        {"mnutiVOL5", "VOL2", "&Volume...", "vol", ""},
        {"ForceIndex2", "ForceIndex1", "Elder Force Index...", "FrcIndx", ""},
    };
    return items;
}
