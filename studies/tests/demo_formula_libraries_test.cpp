// The sample formula libraries of a new installation: the three files laid
// out in menu groups, every formula read back from its clause text and run
// on a chart, periods editable as numbers, and a user's own file kept.
#include "studies/demo_formula_libraries.h"

#include "studies/formula_clauses.h"
#include "studies/formula_list.h"
#include "studies/formula_table.h"
#include "studies/tests/formula_folder_fixture.h"
#include "studies/tests/series_fixtures.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace demo_formula_libraries_test {

class DemoFormulaLibraries : public TFormulaFolderTest {};

TEST_F(DemoFormulaLibraries, ThreeLibrariesOfGroupedFormulasThatRunOnAChart) {
    const std::vector<std::string> written = WriteDemoFormulaLibraries(dir_.string() + "/");
    EXPECT_EQ(written.size(), 3u);
    // Enough bars before the first one read for the longest look-back (a year).
    const auto chart = series_fixtures::WavyChart(600);
    for (const char* file : {kDefaultFormulasFile, kDailyScanFile, kWeeklyScanFile}) {
        TFormulaList list(PathOf(file));
        ASSERT_GE(list.Count(), 5) << file;
        std::vector<std::string> groups;
        list.GetGroups(groups);
        EXPECT_EQ(groups, (std::vector<std::string>{"New Highs", "Averages", "Oscillators"})) << file;
        std::set<std::string> captions;
        for (int i = 0; i < list.Count(); ++i) {
            const std::string& caption = list.GetCaption(i);
            EXPECT_TRUE(captions.insert(caption).second) << file << ": " << caption << " twice";
            EXPECT_FALSE(list.GetHint(i).empty()) << caption;
            const clauses::TDecodedClauses decoded = clauses::DecodeClauseText(list.GetSyntaxFormula(i));
            ASSERT_TRUE(decoded.error.empty()) << caption << ": " << decoded.error;
            EXPECT_FALSE(decoded.display.empty()) << caption;
            // The formula compiles and runs on every bar to a truth value.
            formula::TVariables table;
            table.SetChart(chart.get());
            formula::TFormula* f = nullptr;
            ASSERT_NO_THROW(f = table.AddFormula("ff = " + decoded.formula)) << caption << ": " << decoded.formula;
            for (int bar = 300; bar < 600; ++bar) {
                table.SetCurrentBar(bar);
                double v = -1;
                ASSERT_NO_THROW(v = f->GetValue()) << caption << " at " << bar;
                ASSERT_TRUE(v == 0 || v == 1) << caption << " at " << bar << ": " << v;
            }
        }
    }
    // A crossing is both of its comparisons on the bar, not a left-to-right
    // chain of them.
    {
        TFormulaList list(PathOf(kDailyScanFile));
        const int index = list.IndexOfFormula("Averages", "Close crosses above 50-day average");
        ASSERT_GE(index, 0);
        formula::TVariables table;
        table.SetChart(chart.get());
        formula::TFormula* crossing =
            table.AddFormula("ff = " + clauses::DecodeClauseText(list.GetSyntaxFormula(index)).formula);
        formula::TFormula* now = table.AddFormula("above_now = CL - MA(50, C, 0, 0)");
        formula::TFormula* before = table.AddFormula("above_before = Bar(C, 1) - MA(50, C, 0, 1)");
        int crossings = 0;
        for (int bar = 300; bar < 600; ++bar) {
            table.SetCurrentBar(bar);
            const bool expected = now->GetValue() > 0 && before->GetValue() <= 0;
            EXPECT_EQ(crossing->GetValue() != 0, expected) << "bar " << bar;
            crossings += expected;
        }
        EXPECT_GT(crossings, 0) << "the wavy chart crosses";
    }
    // A period is a number the clause editor changes; the formula follows.
    TFormulaList daily(PathOf(kDailyScanFile));
    clauses::TClauseList clauses_of_first;
    clauses_of_first.SetClauseText(daily.GetSyntaxFormula(0));
    bool edited = false;
    for (const auto& c : clauses_of_first.Controls())
        if (c->EditorInfo().kind == clauses::TClauseEditorKind::kSpin) {
            EXPECT_EQ(c->EditorInfo().minimum, 1);
            clauses::TClauseEditResult r;
            r.number = 55;
            c->EndEdit(r);
            edited = true;
        }
    ASSERT_TRUE(edited);
    EXPECT_EQ(clauses_of_first.GetFormulaText(), "HI > HH(55, 1)");
}

TEST_F(DemoFormulaLibraries, AUsersLibraryIsKeptWhateverItsCase) {
    Write("dailyscan.XML", "<QV4><formulas/></QV4>");
    const std::vector<std::string> written = WriteDemoFormulaLibraries(dir_.string());
    EXPECT_EQ(written.size(), 2u);
    EXPECT_EQ(Read("dailyscan.XML"), "<QV4><formulas/></QV4>");
    EXPECT_FALSE(std::filesystem::exists(dir_ / kDailyScanFile));
    const std::string before = Read(kWeeklyScanFile);
    EXPECT_TRUE(WriteDemoFormulaLibraries(dir_.string()).empty());
    EXPECT_EQ(Read(kWeeklyScanFile), before);
}

}  // namespace demo_formula_libraries_test
