// The formula study: the up bars of a small chart after the look-back, an
// empty formula, one that does not compile, and the chooser's OK and Cancel.
#include "studies/formula_study.h"
#include "studies/study_table.h"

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

std::vector<int> FormulaStudyBars(const THits& hits) {
    std::vector<int> bars;
    for (int i = 0; i < hits.Count(); ++i) bars.push_back(hits.Item(i).Bar);
    return bars;
}

TEST(FormulaStudy, MarksTheBarsWhereTheFormulaHolds) {
    std::vector<int> up_bars;
    const auto chart = FormulaStudyChart(up_bars);
    const std::unique_ptr<TStudy> made = CreateStudy(36, nullptr);
    ASSERT_NE(made, nullptr);
    auto& study = dynamic_cast<TFormulaStudy&>(*made);
    EXPECT_EQ(study.Name(), "FRM");
    EXPECT_EQ(study.Description(), "Formula");
    EXPECT_EQ(study.Evaluate(*chart, 3), nullptr);

    THits hits;
    hits.Add(99, 1);
    study.FormulaText = "CL > OP";
    EXPECT_EQ(study.Scan(*chart, 1, 10, hits), 4);
    EXPECT_EQ(FormulaStudyBars(hits), up_bars);
    // One bar back: the close above the one before.
    study.FormulaText = "CL > CL(1)";
    EXPECT_EQ(study.Scan(*chart, 1, 10, hits), 6);
}

TEST(FormulaStudy, EmptyOrBrokenFormulasMarkNothing) {
    std::vector<int> up_bars;
    const auto chart = FormulaStudyChart(up_bars);
    TFormulaStudy study;
    THits hits;
    hits.Add(3, 1);
    hits.Add(5, 1);
    EXPECT_EQ(study.Scan(*chart, 1, 10, hits), 0);
    EXPECT_EQ(hits.Count(), 2);  // left as it was

    TScriptedPrompt prompt;
    study.FormulaText = "CL > * (";
    EXPECT_EQ(study.Scan(*chart, 1, 10, hits), 0);
    EXPECT_EQ(hits.Count(), 0);
}

TEST(FormulaStudy, TheChooserSetsBothTextsOnlyOnOk) {
    TFormulaStudy study;
    EXPECT_FALSE(study.EditOptionsIfAny(nullptr));  // no chooser installed
    bool ok = false;
    std::string seen = "unset";
    const TFormulaChooser previous = SetFormulaChooser([&](QWidget*, std::string& clause, std::string& formula) {
        seen = clause;
        clause = "clauses";
        formula = "CL > OP";
        return ok;
    });
    EXPECT_FALSE(study.EditOptionsIfAny(nullptr));
    EXPECT_EQ(seen, "");
    EXPECT_EQ(study.FormulaText, "");
    ok = true;
    EXPECT_TRUE(study.EditOptionsIfAny(nullptr));
    EXPECT_EQ(study.ClauseText, "clauses");
    EXPECT_EQ(study.FormulaText, "CL > OP");
    SetFormulaChooser(previous);
}

}  // namespace formula_study_test
