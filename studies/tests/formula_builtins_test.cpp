// The built-in functions of the formula language on a 60-bar chart: the
// registration order, bar fields, the two indicator forms, crossovers, the
// expression functions, every failure text and the day studies through a
// fake study.
#include "studies/formula_day_study.h"
#include "studies/formula_functions.h"
#include "studies/formula_table.h"

#include "core/scripted_prompt.h"
#include "studies/bar_range.h"
#include "studies/tests/series_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace formula_builtins_test {

using formula::TFormula;
using formula::TVariables;

// Tests that count from 0 use indexes 0 to 59, while the chart numbers the same bars 1 to 60.
constexpr int kBuiltinsBars = 60;

// Binds a fresh formula table to a fresh chart for each test, so names and cached series defined
// in one test cannot reach another.
class FormulaBuiltins : public ::testing::Test {
protected:
    void SetUp() override {
        chart = series_fixtures::WavyChart(kBuiltinsBars);
        table.SetChart(chart.get());
    }
    // The formula's value at a 0-based bar index.
    double At(TFormula* f, int index) {
        // The current bar must be set before the value is read, because a formula takes its bar
        // from the table. Index 20 stands for chart bar 21.
        table.SetCurrentBar(index);
        return f->GetValue();
    }
    // Catches failures from compiling and from evaluating alike, and returns the exception's text.
    // A caller can thus compare one string without knowing at which of the two stages the formula
    // was refused.
    std::string FailureOf(const std::string& definition, int index = kBuiltinsBars - 1) {
        try {
            TFormula* f = table.AddFormula(definition);
            At(f, index);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "(no failure)";
    }
    // Declared before the table, so it is destroyed after it: the table keeps only a raw pointer
    // to this chart.
    std::unique_ptr<TChart> chart;
    TVariables table;
};

TEST_F(FormulaBuiltins, RegisteredInOrderWithTheirCounts) {
    // Positions run from 0 to 131. A function's name includes its opening parenthesis, a plain
    // field such as OP has none, and "!(" marks the cached form. The two forms are separate
    // entries, and MAOSC has only the cached one. MA( reports a count of 0, although evaluating it
    // with too few parameters is an error.
    ASSERT_EQ(table.BuiltInCount(), 132);
    EXPECT_EQ(table.NameAt(0), "Sum(");
    EXPECT_EQ(table.NameAt(14), "OP");
    EXPECT_EQ(table.NameAt(47), "RD!(");
    EXPECT_EQ(table.NameAt(54), "MA!(");
    EXPECT_EQ(table.NameAt(90), "RD(");
    EXPECT_EQ(table.NameAt(131), "RSIMaCrossover(");
    EXPECT_EQ(table.IndexOf("MAOSC("), -1);
    EXPECT_GE(table.IndexOf("MAOSC!("), 0);
    EXPECT_EQ(table.Find("BH(")->CheckCount(), -1);
    EXPECT_EQ(table.Find("TurnDn(")->CheckCount(), -1);
    EXPECT_EQ(table.Find("QVOSCCrossover2!(")->ParamCount(), -11);
    EXPECT_EQ(table.Find("MA(")->ParamCount(), 0);
}

// A code of 0 means the text compiles. Otherwise remaining is the part the compiler had not
// consumed when it stopped, and prompts is the number of messages shown on the way out.
struct BuiltinCompileCase {
    const char* text;
    int code;
    const char* remaining;
    size_t prompts;
};

TEST_F(FormulaBuiltins, CompilerTable) {
    // Blanks do not separate names. "L OR H" is read as LORH: LO is taken first and RH is left
    // over, whereas "LO OR HI" splits into LO, OR and HI. A call may lack its closing parenthesis,
    // a plain group may not. A minus is accepted before a number, as in C*-5, but not before a
    // name. CL OP alone shows one message; inside two Abs calls it shows three.
    const BuiltinCompileCase cases[] = {
        {"L OR H", 1, "RH", 1},          {"LO OR HI", 0, "", 0},        {"CL > OP", 0, "", 0},
        {"CL>OP", 0, "", 0},             {"MA(C,10", 0, "", 0},         {"Not(Range(1,0,2))", 3, "", 2},
        {"Abs(Abs(CL OP))", 1, "OP", 3}, {"CL(1) + HI(2)", 0, "", 0},   {"-C", 8, "C", 1},
        {"(C", 3, "", 1},                {"9:3", 1, ":3", 1},           {"C*-5", 0, "", 0},
    };
    for (const auto& c : cases) {
        // A new prompt for each row starts the message count at zero.
        TScriptedPrompt prompt;
        try {
            table.AddFormula(std::string("ff = ") + c.text);
            // Reached only when AddFormula did not throw, so a row that expects an error code
            // fails here instead of passing unnoticed.
            EXPECT_EQ(c.code, 0) << c.text;
        } catch (const formula::EParseError& e) {
            EXPECT_EQ(e.code, c.code) << c.text;
            EXPECT_EQ(e.remaining, c.remaining) << c.text;
        }
        EXPECT_EQ(prompt.messages.size(), c.prompts) << c.text;
    }
    TScriptedPrompt prompt;
    EXPECT_THROW(table.AddFormula("ff =CL OP"), formula::EParseError);
    ASSERT_EQ(prompt.messages.size(), 1u);
    // The message repeats the formula with >> placed before the first part that could not be read,
    // here OP after a complete CL.
    EXPECT_EQ(prompt.messages[0],
              "An operator was expected.  See if a keyword or operator or ',' is missing\r\nCL >>OP");
    // The same tokens with or without blanks.
    EXPECT_EQ(table.AddFormula("a = CL > OP")->Tokens().size(), table.AddFormula("b = CL>OP")->Tokens().size());
}

TEST_F(FormulaBuiltins, BarFieldsReadTheCurrentBarOrBarsBack) {
    struct FieldCase {
        const char* text;
        int back;
        double (*read)(const TBar&);
    };
    const FieldCase cases[] = {
        {"CL", 0, [](const TBar& b) { return double(b.Close); }},
        {"CL(0)", 0, [](const TBar& b) { return double(b.Close); }},
        {"Bar(Close)", 0, [](const TBar& b) { return double(b.Close); }},
        {"CL(1)", 1, [](const TBar& b) { return double(b.Close); }},
        {"Bar(Close, 1)", 1, [](const TBar& b) { return double(b.Close); }},
        {"OP", 0, [](const TBar& b) { return double(b.Open); }},
        {"HI(2)", 2, [](const TBar& b) { return double(b.High); }},
        {"LO", 0, [](const TBar& b) { return double(b.Low); }},
        {"VO", 0, [](const TBar& b) { return double(b.Volume); }},
        {"Bar(Volume)", 0, [](const TBar& b) { return double(b.Volume); }},
        {"OI", 0, [](const TBar& b) { return double(b.OpenInterest); }},
        {"DT", 0, [](const TBar& b) { return b.Date; }},
        {"Bar(HL)", 0, [](const TBar& b) { return (double(b.High) + b.Low) / 2; }},
    };
    for (const auto& c : cases) {
        TFormula* f = table.AddFormula(std::string("ff = ") + c.text);
        // Index i is bar i + 1, and going back takes that many bars off: HI(2) at index 20 reads
        // bar 19. The smallest index, 5, leaves room for the largest step back in the table.
        for (int i : {5, 20, 59}) EXPECT_DOUBLE_EQ(At(f, i), c.read(chart->GetBar(i + 1 - c.back))) << c.text << " " << i;
    }
    // One level: ((CL > OP) AND HI) > LO.
    TFormula* level = table.AddFormula("ff = CL > OP AND HI > LO");
    // AND and the comparisons share one precedence and group from the left, so the last comparison
    // sets the outcome of the AND against LO. Two independent comparisons need their own
    // parentheses.
    TFormula* grouped = table.AddFormula("gg = ((CL > OP) AND HI) > LO");
    for (int i = 0; i < kBuiltinsBars; ++i) EXPECT_EQ(At(level, i), At(grouped, i)) << i;
    // Index 30 is bar 31. DT(3) gives the date three bars earlier, and BARNUMBER turns that date
    // back into bar 28.
    EXPECT_DOUBLE_EQ(At(table.AddFormula("ff = BARNUMBER(DT(3))"), 30), 28);
}

TEST_F(FormulaBuiltins, CallAndCachedFormsAgree) {
    struct FormCase {
        const char* plain;
        const char* cached;
    };
    const FormCase cases[] = {
        {"MA(10, Close, 0, 0)", "MA!(10)"},
        {"EMA(10, Close, 0, 0)", "EMA!(10)"},
        {"RSI(14, 0)", "RSI!(14)"},
        {"ATR(10, 0)", "ATR!(10)"},
        {"STOCHK(14, 3, 3, 0)", "STOCHK!(14, 3, 3)"},
        {"QVOSC(14, 10, 3, 3, 0)", "QVOSC!(14, 10, 3, 3)"},
        {"BOLU(20, 2, C, 0, 0)", "BOLU!(20, 2)"},
        {"BOLL(20, 2, C, 0, 0)", "BOLL!(20, 2)"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each row gets its own name, X1, X2 and so on, so the cached series stay apart and X1 can
        // still be read after the loop.
        const std::string x = "X" + std::to_string(++n);
        TFormula* plain = table.AddFormula(std::string("p = ") + c.plain);
        TFormula* defining = table.AddFormula(x + " = " + c.cached);
        // Evaluating the definition is what binds the name to the cached series, and it yields 0
        // rather than an indicator value. This has to come before the next formula, which refers
        // to that name.
        EXPECT_DOUBLE_EQ(defining->GetValue(), 0) << c.cached;
        TFormula* cached = table.AddFormula("q = " + x);
        bool some_value = false;
        // Starts at the first bar, so the two forms must also agree where the indicator has too
        // few bars.
        for (int i = 0; i < kBuiltinsBars; ++i) {
            const double v = At(plain, i);
            EXPECT_DOUBLE_EQ(v, At(cached, i)) << c.cached << " at " << i;
            some_value = some_value || v != 0;
        }
        // Guards the comparison above: two forms that both gave zeros throughout would agree as
        // well.
        EXPECT_TRUE(some_value) << c.cached;
    }
    // The average is the mean of the last ten closes.
    TFormula* average = table.AddFormula("q = X1");
    double sum = 0;
    // Bars 51 to 60, the ten that end at the last bar.
    for (int b = kBuiltinsBars - 9; b <= kBuiltinsBars; ++b) sum += chart->GetClose(b);
    EXPECT_NEAR(At(average, kBuiltinsBars - 1), sum / 10, 1e-3);
}

TEST_F(FormulaBuiltins, CachedFormBindsItsNamesAndReadsBarsBack) {
    TFormula* defining = table.AddFormula("X = MA!(10)");
    defining->GetValue();
    // One definition binds three names: X for the current bar, X( for bars back, and X#. They are
    // added together and, further down, deleted together.
    EXPECT_GE(table.IndexOf("X#"), 0);
    EXPECT_GE(table.IndexOf("X("), 0);
    EXPECT_GE(table.IndexOf("X"), 0);
    TFormula* now = table.AddFormula("a = X");
    TFormula* back = table.AddFormula("b = X(1)");
    // The average of ten has its first value at index 9. Starting at 11 keeps both the current
    // read and the read one bar back past that point.
    for (int i = 11; i < kBuiltinsBars; ++i) EXPECT_DOUBLE_EQ(At(back, i), At(now, i - 1)) << i;

    // A scan starts at the series' first value: bar 10 of an average of ten.
    TFormula* above = table.AddFormula("ff = X > 0");
    above->GetValue();
    // Ten closes are complete after nine earlier bars, hence 9. The scan takes this as its first
    // 0-based index, which is bar 10, and marks bars 10 to 60: 60 - 9 = 51 hits.
    EXPECT_EQ(table.Series()->LookBack(), 9);
    std::vector<formula::TFormulaHit> hits;
    EXPECT_TRUE(table.ScanFormula(*above, hits));
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().bar, 10);
    EXPECT_EQ(hits.size(), static_cast<size_t>(kBuiltinsBars - 9));

    // Deleting X takes X, X( and X# together; a later formula still evaluates.
    const int32_t count = table.Count();
    table.DeleteFormula(table.Find("X"));
    EXPECT_EQ(table.IndexOf("X"), -1);
    EXPECT_EQ(table.IndexOf("X("), -1);
    EXPECT_EQ(table.IndexOf("X#"), -1);
    EXPECT_EQ(table.Count(), count - 3);
    TFormula* later = table.AddFormula("later = CL(1) + 1");
    EXPECT_DOUBLE_EQ(At(later, 30), chart->GetClose(30) + 1.0);
    EXPECT_EQ(later->GetName(), "later");
    EXPECT_THROW(At(now, 30), std::runtime_error);  // its reference is gone

    // Binding a new chart recomputes the cached series on its next read.
    TFormula* y = table.AddFormula("Y = MA!(5)");
    y->GetValue();
    TFormula* y_back = table.AddFormula("yb = Y(0)");
    const double before = At(y_back, 20);
    auto other = series_fixtures::WavyChart(40);
    table.SetChart(other.get());
    double sum = 0;
    // Index 20 is bar 21, so an average of five covers bars 17 to 21 of the new chart.
    for (int b = 17; b <= 21; ++b) sum += other->GetClose(b);
    EXPECT_NEAR(At(y_back, 20), sum / 5, 1e-3);
    EXPECT_NEAR(before, sum / 5, 1e-3);  // same bars at the start of both charts
}

TEST_F(FormulaBuiltins, CurrentBarAndScanQuestions) {
    table.SetCurrentBar(30);
    table.SetCurrentBar(-1);
    // A negative index does not move the current bar. It only raises the unavailable flag, and the
    // position stays at 30.
    EXPECT_TRUE(table.Series()->Unavailable());
    EXPECT_EQ(table.Series()->Current(), 30);

    TFormula* failing = table.AddFormula("ff = 1 / (CL - CL)");
    TScriptedPrompt prompt;
    prompt.Answer(kMrNo);
    std::vector<formula::TFormulaHit> hits;
    // A scan starts at the look-back index, so 1 makes it begin with bar 2. It is set again before
    // each scan because evaluating formulas and scanning can leave a different value behind.
    table.Series()->SetLookBack(1);
    // Every bar fails the same way: No is asked once and covers the rest.
    EXPECT_FALSE(table.ScanFormula(*failing, hits));
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].text, "Floating point division by zero\r\nDo you want to quit now?");
    EXPECT_EQ(prompt.questions[0].buttons, kBtnYes | kBtnNo);
    EXPECT_FALSE(table.Series()->Unavailable());
    // The next scan asks afresh.
    prompt.Answer(kMrNo);
    table.Series()->SetLookBack(1);
    EXPECT_FALSE(table.ScanFormula(*failing, hits));
    EXPECT_EQ(prompt.questions.size(), 2u);

    // Bars before the data are skipped without a question.
    TFormula* early = table.AddFormula("gg = CL(5) > 0");
    table.Series()->SetLookBack(1);
    EXPECT_TRUE(table.ScanFormula(*early, hits));
    EXPECT_EQ(prompt.questions.size(), 2u);
    // CL(5) first has a bar to read at bar 6; bars 2 to 5 were passed over. The earlier scans
    // failed on each bar and added no hits, so the front entry comes from this one.
    EXPECT_EQ(hits.front().bar, 6);
}

// A window reaching before the first bar fails on each early bar with one
// message: No once, and the scan goes on to mark the later bars; Yes stops
// the scan at the first failing bar.
TEST_F(FormulaBuiltins, ScanAsksOnceForTheSameMessage) {
    // The first equals sign defines ff and the second compares, so the formula is true where a
    // bar's high is the highest of the last 20.
    TFormula* highest = table.AddFormula("ff = HH(20) = HI");
    std::vector<int> expected;
    for (int bar = 20; bar <= kBuiltinsBars; ++bar) {
        int32_t at = 0;
        // The window of 20 ending at a bar starts 19 bars earlier, so bar 20 is the first that
        // fits, starting at bar 1. An exact comparison works because the maximum is one of the
        // highs themselves.
        if (MaxPrice(*chart, bar - 19, 20, at) == chart->GetHigh(bar)) expected.push_back(bar);
    }
    ASSERT_FALSE(expected.empty());
    const std::string question = "Index > 1 called from MaxPrice\r\nDo you want to quit now?";

    TScriptedPrompt prompt;
    prompt.Answer(kMrNo);
    std::vector<formula::TFormulaHit> hits;
    table.Series()->SetLookBack(1);
    EXPECT_TRUE(table.ScanFormula(*highest, hits));
    // The scan starts at bar 2, so bars 2 to 19 fail with this same text: eighteen failures, one
    // question.
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].text, question);
    std::vector<int> marked;
    for (const auto& h : hits) marked.push_back(h.bar);
    EXPECT_EQ(marked, expected);

    prompt.Answer(kMrYes);
    hits.clear();
    table.Series()->SetLookBack(1);
    // Yes ends the scan at its first failing bar, before bar 20 can be reached, so it returns
    // false with no hits.
    EXPECT_FALSE(table.ScanFormula(*highest, hits));
    ASSERT_EQ(prompt.questions.size(), 2u);
    EXPECT_EQ(prompt.questions[1].text, question);
    EXPECT_TRUE(hits.empty());
}

TEST_F(FormulaBuiltins, ExpressionFunctions) {
    // Taking 1000 off turns closes below 1000 into negative values, which would expose a maximum
    // that starts from 0. Index 29 is bar 30, so the window of five is bars 26 to 30.
    TFormula* highest = table.AddFormula("ff = HST(CL - 1000, 5)");
    double expected = -1e300;
    for (int b = 26; b <= 30; ++b) expected = std::max(expected, chart->GetClose(b) - 1000.0);
    EXPECT_NEAR(At(highest, 29), expected, 1e-3);
    // The function evaluates its expression on earlier bars and must put the current bar back
    // where it was, or the rest of the formula would read the wrong bar.
    EXPECT_EQ(table.Series()->Current(), 29);
    TFormula* lowest = table.AddFormula("ff = LST(LO, 3, 1)");
    // The third parameter shifts the window back: at bar 30, three bars ending one bar earlier are
    // bars 27 to 29.
    EXPECT_NEAR(At(lowest, 29), std::min({chart->GetLow(27), chart->GetLow(28), chart->GetLow(29)}), 1e-4);

    TFormula* turn = table.AddFormula("ff = (TurnUp(CL)) AND (CL > OP)");
    // A turn needs three closes. At index 2 they are those of bars 3, 2 and 1, so no earlier index
    // can be checked.
    for (int i = 2; i < kBuiltinsBars; ++i) {
        const float a = chart->GetClose(i + 1), b = chart->GetClose(i), c = chart->GetClose(i - 1);
        const bool up = a > b && b < c;
        EXPECT_EQ(At(turn, i), (up && chart->GetClose(i + 1) > chart->GetOpen(i + 1)) ? 1 : 0) << i;
    }
    TFormula* sum = table.AddFormula("ff = Sum(Close, 3)");
    EXPECT_NEAR(At(sum, 10), double(chart->GetClose(9)) + chart->GetClose(10) + chart->GetClose(11), 1e-3);
    EXPECT_DOUBLE_EQ(At(table.AddFormula("ff = NR(4)"), 30), IsNarrowRange(*chart, 31, 4) ? 1 : 0);
    EXPECT_DOUBLE_EQ(At(table.AddFormula("ff = Range(CL, LO, HI)"), 30), 1);
    // The terms are 1 + 2 + 0.5 + 0.5 = 4: Not(0) is 1, and both twelve hours and 720 minutes are
    // half a day.
    EXPECT_DOUBLE_EQ(At(table.AddFormula("ff = Not(0) + Abs(-2) + Hours(12) + Minutes(720)"), 30), 4);
    EXPECT_NEAR(At(table.AddFormula("ff = PCTRange(Close)"), 30),
                (chart->GetClose(31) - chart->GetLow(31)) / (chart->GetHigh(31) - chart->GetLow(31)) * 100, 1e-3);
}

TEST_F(FormulaBuiltins, FailureTexts) {
    TScriptedPrompt prompt;
    // The first parameter selects the kind of result, from 0 to 3, so 5 is refused.
    EXPECT_EQ(FailureOf("ff = MACrossover(5, 10, Close, 0, 20, Close, 0, 0)"),
              "MaCrossover result must be Either, Up, Dn or Signed");
    EXPECT_EQ(FailureOf("ff = QVStocKDCrossover(7, 5, 3, 3, 3, 0, 0, 1, 0)"),
              "QVOSCCrossover2 result must be Either, Up, Dn or Signed");
    EXPECT_EQ(FailureOf("ff = PCTRange(High)"), "Open and Close are the only acceptable parameters for PctRange.");
    // Index 4 is bar 5, and a window of ten ending there would start before bar 1.
    EXPECT_EQ(FailureOf("ff = HH(10)", 4), "Index > 1 called from MaxPrice");
    EXPECT_EQ(FailureOf("ff = LC(10)", 4), "Index > 1 called from MinClose");
    // A call is named by its function, not by the formula that holds it.
    EXPECT_EQ(FailureOf("ff = MA(10)"), "MA requires 4 parameters.");
    EXPECT_EQ(FailureOf("ff = NR"), "NR requires 1 parameters.");
    // A decimal comma inside a call cuts the number into two parameters.
    const std::string comma = " It was given 2: a ',' separates parameters, so the decimal point of a number is '.', "
                              "as in 1.5.";
    EXPECT_EQ(FailureOf("ff = ABS(-1,5) > 1"), "Abs requires 1 parameters." + comma);
    EXPECT_EQ(FailureOf("ff = Not(0,5)"), "Not requires 1 parameters." + comma);
    EXPECT_EQ(FailureOf("ff = ABS(-1.5) > 1"), "(no failure)");
    EXPECT_EQ(FailureOf("ff = NR(4)"), "(no failure)");
    EXPECT_EQ(FailureOf("ff = HST(CL, -1)"), "Function HST: BarsBack parameter must be a positive number");
    EXPECT_EQ(FailureOf("ff = LST(CL, 1000)"), "Function LST: BarsBack parameter exceed valid bars in the file");
    EXPECT_EQ(FailureOf("ff = BOLU(20, 2, 2, 0, 0)"),
              "Close, HL and HLC are the only valid price types for the Bollinger indicator.");
    EXPECT_EQ(FailureOf("ff = MACDHisto(0, 12, 26, 9, 0, 0)"),
              "Close, C, HL, and HLC are the only valid types for the MACDHisto indicator.");
    // A cached form binds its names before it reads its parameters.
    EXPECT_EQ(FailureOf("b1 = ADX!(1, 2)"), "ADX! requires 1 parameters." + comma);
    // Evaluating the definition binds b2 without looking at the price type, so it succeeds. The
    // wrong type is reported only when another formula reads b2.
    EXPECT_EQ(FailureOf("b2 = MAOSC!(2, 5, 10, 0)"), "(no failure)");
    EXPECT_EQ(FailureOf("b3 = b2"), "Close, C, HL, and HLC are the only valid types for the MAOsc indicator.");
    EXPECT_EQ(FailureOf("ff = QVOSCCrossover1(0, 14, 10, 3, 3, 5, 1, 0, 0, 1, 0)"),
              "ResultLine parameter must be: Raw, Avg1 or Avg2");
    // The reported number is the 0-based index asked for: 59 - 100 = -41 here, and 20 - 100 = -80
    // in the next check.
    EXPECT_EQ(FailureOf("ff = CL(100)"), "Series Bar Number out of Range: -41");
    EXPECT_EQ(FailureOf("ff = MACrossover(0, 3, C, 0, 6, C, 0, 100)", 20), "Series Bar Number out of Range: -80");
    EXPECT_TRUE(prompt.messages.empty());

    // The moving averages and crossovers show a bar out of range and give 0.
    EXPECT_DOUBLE_EQ(At(table.AddFormula("ff = MA(10, C, 0, 100)"), 20), 0);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0],
              "Series Bar Number out of Range: -80\r\nMoving Average Offset or BarNumber out of range in ff");
    // The sixth parameter is the number of bars to search. Going 30 bars back from index 20 runs
    // past the start of the data, so a message is shown and the value is 0.
    EXPECT_DOUBLE_EQ(At(table.AddFormula("gg = RSIMaCrossover(0, 6, 3, 0, 0, 30, 0)"), 20), 0);
    ASSERT_EQ(prompt.messages.size(), 2u);
    EXPECT_EQ(prompt.messages[1], "Crossover: Offset, Include or BarNumber out of range in gg");

    struct LibraryCase {
        const char* definition;
        const char* text;
    };
    const LibraryCase failing[] = {
        {"ff = MA(10, C, 0, 0)", "Moving average failed"},
        {"ff = DblMA(5, 10, C, 0, 0)", "Double Moving average failed"},
        {"ff = ATR(10, 0)", "ATR failed"},
        {"ff = RSI(14, 0)", "RSI failed"},
        {"ff = STOCHK(14, 3, 3, 0)", "StochK failed"},
        {"ff = MACrossover(0, 3, C, 0, 6, C, 0, 0)", "Crossover: Short Moving average failed"},
        {"ff = RSIMaCrossover(0, 14, 5, 0, 0, 1, 0)", "RSIMa in Crossover failed"},
    };
    // Must come after the checks that need working indicators. While this object lives the
    // calculations themselves fail, so parameters that are otherwise valid give the failure texts
    // in the table.
    series_fixtures::TFailingLibrary library;
    for (const auto& c : failing) EXPECT_EQ(FailureOf(c.definition), c.text) << c.definition;
}

TEST_F(FormulaBuiltins, CrossoverKindsIncludeBelowAndAbove) {
    // The RSI and its average at every bar, read through the language.
    TFormula* rsi_f = table.AddFormula("r = RSI(6, 0)");
    TFormula* sig_f = table.AddFormula("s = RSIMA(6, 3, 0)");
    std::vector<float> rsi(kBuiltinsBars), sig(kBuiltinsBars);
    for (int i = 0; i < kBuiltinsBars; ++i) {
        rsi[i] = static_cast<float>(At(rsi_f, i));
        sig[i] = static_cast<float>(At(sig_f, i));
    }
    // An independent model of the crossover rule. It walks from the oldest bar of the search
    // window to the current one and returns the first crossing it meets: with include 3 at index
    // 20 it tries 18, 19, then 20, so an older crossing wins over a newer one. Lines that were
    // equal on the previous bar count as crossing in either direction.
    auto expected = [&](int i, int include, float below, float above) {
        for (int n = std::max(include - 1, 0); n >= 0; --n) {
            const int at = i - n;
            const float s1 = rsi[at], p1 = rsi[at - 1], s2 = sig[at], p2 = sig[at - 1];
            int r = 0;
            if (s1 > s2 && !(p1 > p2)) r = 1;
            else if (s1 < s2 && p1 >= p2) r = -1;
            // An upward crossing is dropped if either line stood above the limit on the previous
            // bar. With a limit of 50, a previous value of 52 rejects it and exactly 50 does not;
            // a limit of 0 switches the test off. Downward crossings mirror this with the other
            // limit.
            if (r == 1 && below > 0 && (p1 > below || p2 > below)) r = 0;
            if (r == -1 && above > 0 && (p1 < above || p2 < above)) r = 0;
            if (r != 0) return r;
        }
        return 0;
    };
    struct CrossCase {
        int kind, include;
        float below, above;
    };
    const CrossCase cases[] = {{3, 1, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}, {2, 1, 0, 0},
                               {3, 3, 0, 0}, {3, 1, 50, 0}, {3, 1, 0, 50}, {3, 2, 60, 40}};
    int hits = 0;
    for (const auto& c : cases) {
        char text[128];
        std::snprintf(text, sizeof text, "ff = RSIMaCrossover(%d, 6, 3, %g, %g, %d, 0)", c.kind, c.below, c.above,
                      c.include);
        TFormula* f = table.AddFormula(text);
        // The longest search in the table is 3 bars and needs one bar more before it, so the
        // earliest value read is at index 12.
        for (int i = 15; i < kBuiltinsBars; ++i) {
            const int signed_result = expected(i, c.include, c.below, c.above);
            // Kind 3 keeps the sign, 0 accepts either direction, 1 only upward and 2 only downward
            // crossings, the last three giving 1 or 0.
            const double want = c.kind == 3 ? signed_result
                                : c.kind == 0 ? (signed_result != 0)
                                : c.kind == 1 ? (signed_result == 1)
                                              : (signed_result == -1);
            EXPECT_DOUBLE_EQ(At(f, i), want) << text << " at " << i;
            if (c.kind == 3 && signed_result != 0) {
                ++hits;
                // The text belongs to the latest evaluation, so it has to be read before another
                // bar is evaluated.
                EXPECT_EQ(table.CrossoverText(), signed_result == 1 ? "Bullish Reversal" : "Bearish Reversal");
            }
        }
    }
    // Without at least one crossing the text check above would never have run.
    EXPECT_GT(hits, 0);
}

// A day study that finds a result on every fifth bar, recording what it was made for.
struct FakeDayStudy : formula::IFormulaDayStudy {
    bool HasResultAt(const TChart&, int32_t bar) override { return bar % 5 == 0; }
};

TEST_F(FormulaBuiltins, DayStudiesThroughTheirInterface) {
    // Checked before a maker is installed: until then, evaluating a day study fails with this
    // text.
    EXPECT_EQ(FailureOf("ff = RD(1, 0)"), "Day studies are not built yet");
    std::vector<std::pair<formula::TDayStudyKind, int32_t>> made;
    auto previous = formula::SetFormulaDayStudyMaker([&made](formula::TDayStudyKind kind, int32_t degree) {
        made.emplace_back(kind, degree);
        return std::make_unique<FakeDayStudy>();
    });
    TFormula* plain = table.AddFormula("ff = KRD(2, 1)");
    // The second parameter goes one bar back. Index 10 is bar 11, so the study is asked about bar
    // 10, a multiple of five; index 11 asks about bar 11.
    EXPECT_DOUBLE_EQ(At(plain, 10), 1);  // bar 10
    EXPECT_DOUBLE_EQ(At(plain, 11), 0);
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.back().first, formula::TDayStudyKind::KRD);
    EXPECT_EQ(made.back().second, 2);
    table.AddFormula("D = RCD!(3)")->GetValue();
    TFormula* bound = table.AddFormula("gg = D");
    TFormula* back = table.AddFormula("back1 = D(1)");
    // The bound name reads the current bar, so index 14 asks about bar 15. D(1) at index 15 is bar
    // 16 less one, the same bar 15.
    EXPECT_DOUBLE_EQ(At(bound, 14), 1);
    EXPECT_DOUBLE_EQ(At(back, 15), 1);
    EXPECT_EQ(made.back().first, formula::TDayStudyKind::RCD);
    EXPECT_EQ(made.back().second, 3);
    // The installed maker refers to the local list made, so the previous maker goes back before
    // that list is destroyed.
    formula::SetFormulaDayStudyMaker(previous);
}

}  // namespace formula_builtins_test

namespace formula_builtins_test {

// Malformed texts give an error, at compilation or at evaluation, and never
// crash or read past a list.
TEST_F(FormulaBuiltins, MalformedTextsGiveErrors) {
    std::string nested;
    for (int i = 0; i < 100; ++i) nested += "Abs(";
    nested += "1";
    std::string long_sum;
    while (long_sum.size() < 10000) long_sum += "CL+";
    // The split literal "\xFF" "F" is deliberate C++: written together, the F would be read as
    // another hexadecimal digit of the escape.
    const std::string texts[] = {
        "((CL)",       "CL))",           "(CL))+(",     ",",           "CL,OP",        "(,)",
        "+ CL",        "CL +",           "* CL -",      "CL > > OP",   "",             "   ",
        "\xFF",        "\xFF" "F",       "\xFF" "L + 1", "CL \xFF",    "MA(,,,)",      "Not()",
        "Range(1,2)",  "NR",             "HH",          "1/0",         "HST(CL, 1E9)",  "12:99",
        "13/45/2003",  "99:99:99",       nested,        long_sum,      std::string(10000, '('),
        std::string(10000, '9') + "+",   "ATR!(",       "OP(Abs(",
    };
    TScriptedPrompt prompt;
    for (const std::string& text : texts) {
        bool failed = false;
        try {
            TFormula* f = table.AddFormula("ff = " + text);
            // Some texts, such as 1/0 or NR, may compile and fail only here. Index 0 adds the case
            // with no earlier bars.
            At(f, 30);
            At(f, 0);
        } catch (const std::exception&) {
            failed = true;
        }
        EXPECT_TRUE(failed) << "no error for '" << text.substr(0, 40) << "'";
        // Removes whatever the text managed to define, so the next one starts with the built-ins
        // alone. The pointer f must not be used after this.
        table.ClearUserFormulas();
    }
}

// A scan runs formulas that read bars, literals and cached series many bars
// at a time; it must give the hits, questions and final state of evaluating
// bar by bar.
TEST(FormulaScan, GivesWhatEvaluatingEachBarGives) {
    constexpr int kScanBars = 150;  // several blocks of bars and a part block
    auto chart = series_fixtures::WavyChart(kScanBars);
    struct ScanRow {
        const char* setup;
        const char* formula;
    };
    const ScanRow rows[] = {
        {nullptr, "ff = CL > OP AND HI > LO"},
        {nullptr, "ff = (CL - LO) / (HI - LO + 0.01) * 100 > 50"},
        {nullptr, "ff = (CL > (HI + LO) / 2) OR (VO + OI > 1300)"},
        {nullptr, "ff = (DT Mod 7) - TI * 24 >= 3"},
        {nullptr, "ff = 2 ^ ((CL - OP) / 4) XOR (HI - LO > 3)"},
        {nullptr, "ff = 1 / (CL > OP)"},  // raises on every bar that closes at or below its open
        {"X = MA!(20)", "ff = CL > X"},
        {"X = MA!(20)", "ff = X < CL"},    // the bar read after the series clears its flag
        {"X = EMA!(8)", "ff = (X - CL) / (HI - LO) > 0.2"},
        {"X = MA!(10, Close, 3)", "ff = X > CL"},  // shifted: the first bars are out of range
        {"X = DblMA!(5, 12)", "ff = X > 100 AND X(1) < X"},
        {"X = RSI!(14)", "ff = X > 50"},
    };
    for (const ScanRow& row : rows) {
        const std::string text = std::string(row.setup ? row.setup : "") + " / " + row.formula;
        // A new table for each row keeps the name X, its series and the look-back of one row out
        // of the next.
        TVariables table;
        table.SetChart(chart.get());
        // The definition must be evaluated first, since that binds X for the row's formula.
        if (row.setup) table.AddFormula(row.setup)->GetValue();
        TFormula* f = table.AddFormula(row.formula);
        std::vector<formula::TFormulaHit> expected;
        int failures = 0;
        std::vector<std::string> failure_texts;   // a scan asks once for each
        double last_value = 0;
        TScriptedPrompt prompt;  // every question answered Cancel: the scan goes on
        // Builds the reference bar by bar. It starts at index 1 because the scan below, with a
        // look-back of 1, also begins at bar 2.
        for (int i = 1; i < kScanBars; ++i) {
            table.SetCurrentBar(i);
            try {
                last_value = f->GetValue();
                // A nonzero value is a hit only while the series are available, and hits carry the
                // chart's numbering, hence i + 1.
                if (last_value != 0 && !table.Series()->Unavailable()) expected.push_back({i + 1, 1});
            } catch (const std::exception& e) {
                // A failure on an unavailable bar is not counted, because the scan skips such bars
                // without asking.
                if (table.Series()->Unavailable()) continue;
                ++failures;
                if (std::find(failure_texts.begin(), failure_texts.end(), e.what()) == failure_texts.end())
                    failure_texts.push_back(e.what());
            }
        }
        const int32_t offset = table.Series()->Offset(), look_back = table.Series()->LookBack();
        const size_t messages = prompt.messages.size();
        table.SetChart(chart.get());  // the series are computed again on the scan's first bars
        f->GetValue();
        // Moves the bar and offset away from where the loop left them, so the checks on the final
        // state show that the scan sets them itself and does not merely inherit them.
        table.SetCurrentBar(3);
        table.Series()->SetOffset(-2);
        table.Series()->SetLookBack(1);
        std::vector<formula::TFormulaHit> hits;
        EXPECT_EQ(table.ScanFormula(*f, hits), !expected.empty()) << text;
        EXPECT_EQ(hits.size(), expected.size()) << text;
        // The size check above does not stop the test, so the loop is held to the shorter list.
        for (size_t h = 0; h < std::min(hits.size(), expected.size()); ++h)
            EXPECT_EQ(hits[h].bar, expected[h].bar) << text;
        EXPECT_EQ(prompt.questions.size(), failure_texts.size()) << text;
        // The prompt has collected both passes, so the second must have shown as many messages as
        // the first.
        EXPECT_EQ(prompt.messages.size(), 2 * messages) << text;
        EXPECT_EQ(table.Series()->Current(), kScanBars - 1) << text;
        EXPECT_EQ(table.Series()->Offset(), offset) << text;
        EXPECT_EQ(table.Series()->LookBack(), look_back) << text;
        EXPECT_FALSE(table.Series()->Unavailable()) << text;
        // After a failure last_value may come from an earlier bar, so the stored result is
        // compared only for rows without failures.
        if (failures == 0) {
            EXPECT_DOUBLE_EQ(f->Value(), last_value) << text;
        }
    }
}

// Each bar read clears the unavailable flag that a series read before it
// set, in the order the formula reads them.
TEST_F(FormulaBuiltins, BarReadsAfterASeriesReadCountForTheScan) {
    table.AddFormula("X = MA!(10)")->GetValue();
    std::vector<formula::TFormulaHit> series_last, bar_last;
    table.Series()->SetLookBack(1);
    // Here the series is read last, so its unavailable flag still stands on bars 2 to 9 and the
    // first hit is bar 10. With the operands swapped, CL is read last and clears the flag, so bar
    // 2 already counts.
    table.ScanFormula(*table.AddFormula("ff = CL > X"), series_last);
    table.Series()->SetLookBack(1);
    table.ScanFormula(*table.AddFormula("gg = X < CL"), bar_last);
    ASSERT_FALSE(series_last.empty());
    ASSERT_FALSE(bar_last.empty());
    EXPECT_EQ(series_last.front().bar, 10);
    EXPECT_EQ(bar_last.front().bar, 2);
}

}  // namespace formula_builtins_test
