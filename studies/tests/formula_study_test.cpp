// The formula study's scan: the up bars of a small chart after the
// look-back, an empty formula, and one that does not compile.
#include "studies/formula_study.h"

#include "core/chart.h"
#include "core/scripted_prompt.h"
#include "core/tests/chart_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace formula_study_test {

using fixtures::Bar;
using fixtures::Day;

// Ten daily bars; bars 1, 3, 4, 7 and 10 close above their open.
std::unique_ptr<TChart> FormulaStudyChart(std::vector<int>& up_bars) {
    std::vector<TBar> bars;
    const bool up[] = {true, false, true, true, false, false, true, false, false, true};
    for (int i = 0; i < 10; ++i) {
        const float open = 100.0f + static_cast<float>(i);
        const float close = up[i] ? open + 2 : open - 2;
        bars.push_back(Bar(Day(2024, 3, 4) + i, open, open + 3, open - 3, close));
        if (up[i] && i > 0) up_bars.push_back(i + 1);  // the look-back skips bar 1
    }
    return TChart::CreateFromBars('D', 2, bars);
}

TEST(FormulaStudyScan, MarksTheBarsWhereTheFormulaHolds) {
    std::vector<int> up_bars;
    const auto chart = FormulaStudyChart(up_bars);
    std::vector<formula::TFormulaHit> hits{{99, 1}};
    EXPECT_EQ(ScanFormulaStudy(chart.get(), "CL > OP", hits), 4);
    std::vector<int> marked;
    for (const auto& h : hits) marked.push_back(h.bar);
    EXPECT_EQ(marked, up_bars);

    // A look-back of one more bar: the close above the one before.
    EXPECT_EQ(ScanFormulaStudy(chart.get(), "CL > CL(1)", hits), 6);
}

TEST(FormulaStudyScan, EmptyOrBrokenFormulasMarkNothing) {
    std::vector<int> up_bars;
    const auto chart = FormulaStudyChart(up_bars);
    std::vector<formula::TFormulaHit> hits{{3, 1}, {5, 1}};
    EXPECT_EQ(ScanFormulaStudy(chart.get(), "", hits), 0);
    EXPECT_EQ(hits.size(), 2u);  // left as it was

    TScriptedPrompt prompt;
    EXPECT_EQ(ScanFormulaStudy(chart.get(), "CL > * (", hits), 0);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(ScanFormulaStudy(nullptr, "CL > OP", hits), 0);
}

}  // namespace formula_study_test
