// demo_formula_libraries.cpp — see demo_formula_libraries.h.
//
// Each formula is kept as clause text, as the formula editors write it: the
// fixed words of a formula as fixed-string clauses (their formula text and
// the words shown for them), and a period the user may change as an integer
// clause of at least 1. The formula language reads its operators left to
// right at one level, so every comparison joined by AND has its parentheses.
#include "studies/demo_formula_libraries.h"

#include "platform/file_lookup.h"
#include "studies/formula_clauses.h"
#include "studies/formula_list.h"

#include <filesystem>

namespace demo_formula_libraries {

// Builds three starter libraries of formulas and writes the ones a folder does not hold yet. The
// item builders join fixed words and editable periods into one clause text and pair it with a
// caption, a description and a group. Three functions gather such items, one function for each
// library. The writer walks a table of file names and these functions, so a library's items are
// built just when its file is missing, and a file already there is left alone.
std::string Words(const std::string& formula, const std::string& shown) {
    return clauses::EncodeFixedStringClause(formula, shown);
}

// The value "1" is the clause's lower bound: the integer control reads it as a spin range of 1 to
// 9999, so Period(20) shows 20 and cannot be set to 0 there.
std::string Period(int bars) { return clauses::EncodeClause(clauses::kIntegerClause, std::to_string(bars), "1"); }

// The high above the highest high of the bars before it.
TFormulaItem NewHigh(const std::string& caption, const std::string& group, int bars, const std::string& unit) {
    // With bars = 20 the pieces join to "HI > HH(20, 1)". The closing 1 starts the window one bar
    // back; a window holding the bar itself could not have a highest high below the bar's own
    // high.
    return TFormulaItem(caption, "The high is above the highest high of the " + std::to_string(bars) + " " + unit +
                                     " before",
                        group,
                        Words("HI > HH(", "the high is above the highest high of the ") + Period(bars) +
                            Words(", 1)", " " + unit + " before"),
                        false, false, "");
}

// The close above the highest close of the bars before it.
TFormulaItem NewClosingHigh(const std::string& caption, const std::string& group, int bars, const std::string& unit) {
    // The same shape on closes: 260 bars give "CL > HC(260, 1)", again with the bar's own close
    // kept out of the window.
    return TFormulaItem(caption, "The close is above the highest close of the " + std::to_string(bars) + " " + unit +
                                     " before",
                        group,
                        Words("CL > HC(", "the close is above the highest close of the ") + Period(bars) +
                            Words(", 1)", " " + unit + " before"),
                        true, false, "");
}

// The close above its simple moving average.
TFormulaItem CloseAboveAverage(const std::string& caption, const std::string& group, int bars,
                               const std::string& unit) {
    // The period alone is editable here; the tail ", C, 0, 0)" is fixed wording, so a changed
    // period leaves the rest of the call as it is.
    return TFormulaItem(caption, "The close is above its " + std::to_string(bars) + "-" + unit + " simple average",
                        group,
                        Words("CL > MA(", "the close is above its ") + Period(bars) +
                            Words(", C, 0, 0)", "-" + unit + " simple average"),
                        true, false, "");
}

// The close crossing up through its simple moving average on this bar.
TFormulaItem CloseCrossesAverage(const std::string& caption, const std::string& group, int bars,
                                 const std::string& unit) {
    // The period stands twice in this formula, so it is written into the fixed words. Two integer
    // clauses could be edited apart, and the two bars would then be compared with different
    // averages.
    const std::string n = std::to_string(bars);
    // A cross needs both halves: above now, and at or below one bar ago. With the average at 50 on
    // both bars, closes of 50 and 50.5 are a cross, while 50.2 and 50.5 are not.
    return TFormulaItem(caption, "The close crossed above its " + n + "-" + unit + " simple average", group,
                        Words("(CL > MA(" + n + ", C, 0, 0)) AND (Bar(C, 1) <= MA(" + n + ", C, 0, 1))",
                              "the close crossed above its " + n + "-" + unit + " simple average"),
                        true, false, "");
}

// An oscillator crossing a level, up or down, on this bar.
TFormulaItem RsiCrosses(const std::string& caption, const std::string& group, int length, int level, bool up) {
    const std::string n = std::to_string(length), l = std::to_string(level);
    // The last argument of RSI is the bar offset, 0 for this bar and 1 for the one before. For
    // level 30 upwards, 30 then 31 counts and 31 then 32 does not; downwards the equal case also
    // belongs to the bar before.
    const std::string formula = up ? "(RSI(" + n + ", 0) > " + l + ") AND (RSI(" + n + ", 1) <= " + l + ")"
                                   : "(RSI(" + n + ", 0) < " + l + ") AND (RSI(" + n + ", 1) >= " + l + ")";
    const std::string shown = "the " + n + "-bar RSI crossed " + (up ? "above " : "below ") + l;
    return TFormulaItem(caption, "The " + n + "-bar RSI crossed " + (up ? "above " : "below ") + l, group,
                        Words(formula, shown), true, false, "");
}

TFormulaItem StochasticCrosses(const std::string& caption, const std::string& group) {
    // Both lines are compared on both bars, so %K staying above %D gives no hit. The lengths are
    // fixed words because they occur four times and have to agree.
    return TFormulaItem(caption, "The 14-bar stochastic %K crossed above its %D", group,
                        Words("(STOCHK(14, 3, 3, 0) > STOCHD(14, 3, 3, 0)) AND "
                              "(STOCHK(14, 3, 3, 1) <= STOCHD(14, 3, 3, 1))",
                              "the 14-bar stochastic %K crossed above its %D"),
                        true, false, "");
}

std::vector<TFormulaItem> AlertsMenu() {
    return {NewHigh("New 20-bar high", "New Highs", 20, "bars"),
            CloseAboveAverage("Close above 50-bar average", "Averages", 50, "bar"),
            CloseCrossesAverage("Close crosses above 50-bar average", "Averages", 50, "bar"),
            RsiCrosses("RSI crosses above 30", "Oscillators", 14, 30, true),
            RsiCrosses("RSI crosses below 70", "Oscillators", 14, 70, false),
            StochasticCrosses("Stochastic %K crosses above %D", "Oscillators")};
}

std::vector<TFormulaItem> DailyScan() {
    // The 52-week line counts trading days: 52 weeks of 5 days make 260 bars.
    return {NewHigh("New 20-day high", "New Highs", 20, "days"),
            NewClosingHigh("New 52-week closing high", "New Highs", 260, "days"),
            CloseAboveAverage("Close above 50-day average", "Averages", 50, "day"),
            CloseAboveAverage("Close above 200-day average", "Averages", 200, "day"),
            CloseCrossesAverage("Close crosses above 50-day average", "Averages", 50, "day"),
            RsiCrosses("RSI crosses above 30", "Oscillators", 14, 30, true),
            RsiCrosses("RSI crosses below 70", "Oscillators", 14, 70, false),
            StochasticCrosses("Stochastic %K crosses above %D", "Oscillators")};
}

std::vector<TFormulaItem> WeeklyScan() {
    // The week counts mirror the daily library, since 10 weeks of 5 days are 50 days and 40 weeks
    // are 200.
    return {NewHigh("New 13-week high", "New Highs", 13, "weeks"),
            NewHigh("New 52-week high", "New Highs", 52, "weeks"),
            CloseAboveAverage("Close above 10-week average", "Averages", 10, "week"),
            CloseAboveAverage("Close above 40-week average", "Averages", 40, "week"),
            RsiCrosses("RSI crosses above 30", "Oscillators", 14, 30, true),
            RsiCrosses("RSI crosses below 70", "Oscillators", 14, 70, false)};
}

}  // namespace demo_formula_libraries

// The files are handled one after another, each tested for on its own, so a folder holding one
// library still gets the other two. A second call on the same folder returns an empty list.
std::vector<std::string> WriteDemoFormulaLibraries(const std::string& formulas_folder) {
    namespace fs = std::filesystem;
    namespace dfl = demo_formula_libraries;
    const fs::path folder = platform::ResolvePathNoCase(platform::NativeSeparators(formulas_folder));
    std::error_code ec;
    // This overload reports through the error code and does not throw. A folder that could not be
    // made therefore shows up at the save below.
    fs::create_directories(folder, ec);
    // The table holds function pointers, not ready lists, so the items of a library that is
    // skipped are not built.
    const std::pair<const char*, std::vector<TFormulaItem> (*)()> libraries[] = {
        {kDefaultFormulasFile, &dfl::AlertsMenu},
        {kDailyScanFile, &dfl::DailyScan},
        {kWeeklyScanFile, &dfl::WeeklyScan},
    };
    std::vector<std::string> written;
    for (const auto& [name, items] : libraries) {
        // The name is compared without regard to case; on a file system that tells case apart, an
        // exact test would put a second library beside one named "Formulas.XML".
        if (platform::FindInFolderNoCase(folder, name)) continue;
        TFormulaList list((folder / name).string());
        // The returned vector lives until the loop ends and nobody else holds it, so its items can
        // be moved out.
        for (TFormulaItem& item : items()) list.Add(std::move(item));
        list.SaveToFile();
        // The path is noted after the save, so a save that throws is not counted as written.
        written.push_back(list.Path());
    }
    return written;
}
