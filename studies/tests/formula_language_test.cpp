// The formula language without its built-ins: operators, keywords and
// constants, literals, the compiler's errors and the formula table's
// definitions, references, deletions and scopes.
#include "studies/formula_compiler.h"
#include "studies/formula_file_editor.h"
#include "studies/formula_table.h"
#include "studies/tests/date_alert_bars.h"

#include "core/date_locale.h"
#include "core/scripted_prompt.h"
#include "core/text_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace formula_language_test {

using formula::EParseError;
using formula::TFormula;
using formula::TVariables;

// Compiles the expression as the definition of a formula named ff and evaluates it. Repeated calls
// on one table redefine that same formula, and a compile error leaves as an exception before there
// is a value.
double ValueOf(TVariables& table, const std::string& expression) {
    return table.AddFormula("ff = " + expression)->GetValue();
}

// The text is the right side of a definition; the value is compared as a double, so truth results
// appear as 1 and 0.
struct OperatorCase {
    const char* text;
    double value;
};

TEST(FormulaOperators, TableOfResults) {
    // The less obvious rows fix the rules. Mod cuts its operands to whole numbers (7.9 Mod 2.5 is
    // 7 Mod 2, so 1) and takes the sign of the left one (-7 Mod 3 is -1). Equal ranks run left to
    // right, also for powers: 2 ^ 3 ^ 2 is 8 ^ 2, so 64. A comparison ranks with plus, so 1 < 2 +
    // 3 is (1 < 2) + 3, which is 4. Any nonzero operand counts as true, and equality has no
    // tolerance.
    const OperatorCase cases[] = {
        {"7 Mod 3", 1},        {"-7 Mod 3", -1},         {"7.9 Mod 2.5", 1},   {"7 Mod -3", 1},
        {"2 = 2.0", 1},        {"0.1 + 0.2 = 0.3", 0},   {"3 AND 0.5", 1},     {"0 OR 0", 0},
        {"2 XOR 3", 0},        {"0 XOR 3", 1},           {"10 - 4 - 3", 3},    {"64 / 4 / 2", 8},
        {"2 ^ 3 ^ 2", 64},     {"1 < 2 + 3", 4},         {"4 ^ 0.5", 2},       {"2 ^ -1", 0.5},
        {"5 ^ 0", 1},          {"2 * 3 + 4 * 5", 26},    {"2 + 3 * 4", 14},    {"(2 + 3) * 4", 20},
        {"3 <> 4", 1},         {"3 NEQ 3", 0},           {"3 >= 3", 1},        {"3 GTEQ 4", 0},
        {"3 <= 2", 0},         {"2 LTEQ 2", 1},          {"2 LT 3", 1},        {"3 EQ 3", 1},
        {"Close", 3},          {"Yesterday", -1},        {"Volume", 5},        {"HLCAvg + OpenInterest", 11},
        {"5 gt 3 and 1", 1},   {"7 mod 3", 1},           {"1 Gt 0 xor 0", 1},  {".5 + +.5", 1},
    };
    TVariables table;
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ValueOf(table, c.text), c.value) << c.text;
    // Only a pair of parentheses: no tokens, and a new formula's value 0.
    TFormula* empty = table.AddFormula("empty = ()");
    EXPECT_TRUE(empty->Tokens().empty());
    EXPECT_DOUBLE_EQ(empty->GetValue(), 0);
}

// Deep nesting needs more pending operands than evaluation keeps at hand.
TEST(FormulaOperators, DeeplyNestedFormulaEvaluates) {
    TVariables table;
    std::string text = "1";
    // While the inner parentheses are worked out, the 2 of the enclosing level waits, so 40 levels
    // leave 40 factors pending. A level turns x into 2x + 1 (1, 3, 7 and so on), ending at 2^41 -
    // 1, which a double holds exactly.
    for (int i = 0; i < 40; ++i) text = "2 * (" + text + " + 1) - 1";
    double expected = 1;
    for (int i = 0; i < 40; ++i) expected = 2 * (expected + 1) - 1;
    EXPECT_DOUBLE_EQ(ValueOf(table, text), expected);
}

TEST(FormulaOperators, ArithmeticFaultsRaise) {
    TVariables table;
    // These faults depend on operand values, so the text must compile and fail at evaluation. 5
    // Mod 0.5 fails because the divisor is cut to 0; in -8 ^ 0.5 the minus belongs to the number,
    // giving the root of a negative; 10 ^ 300 is too large for the whole numbers Mod works on.
    for (const char* text : {"1 / 0", "5 Mod 0", "5 Mod 0.5", "-8 ^ 0.5", "0 ^ -1", "10 ^ 300 Mod 2"}) {
        TFormula* f = nullptr;
        // Compiling has its own try block so that a refused text is reported as such and not taken
        // for the expected evaluation fault; f would still be null then, hence the continue.
        try {
            f = table.AddFormula(std::string("ff = ") + text);
        } catch (const std::exception& e) {
            ADD_FAILURE() << text << " did not compile: " << e.what();
            continue;
        }
        EXPECT_THROW(f->GetValue(), formula::EFormulaMath) << text;
    }
}

TEST(FormulaKeywords, WordsClassesAndConstants) {
    const auto& words = formula::TKeyWords::Instance();
    EXPECT_EQ(words.Words().size(), 28u);
    ASSERT_EQ(words.RegistrationOrder().size(), 28u);
    // The list keeps the spelling used at registration, while the lookups below ignore case.
    EXPECT_EQ(words.RegistrationOrder()[5], "Mod");
    for (const char* w : {"mod", "MOD", "and", "Gt", "xor", "<>", "~"}) EXPECT_NE(words.CreateToken(w, 0), nullptr) << w;
    // The whole word must match: a known word followed by further letters gives null.
    EXPECT_EQ(words.CreateToken("MODX", 0), nullptr);
    const auto mod = words.CreateToken("mod", 0);
    EXPECT_EQ(mod->kind, formula::kTokenOperator);
    EXPECT_EQ(mod->precedence, 2);
    EXPECT_EQ(words.CreateToken("or", 0)->precedence, 1);
    EXPECT_EQ(words.CreateToken(",", 0)->kind, formula::kTokenEndParam);
    EXPECT_EQ(words.CreateToken(formula::kFormulaVarWord, 0)->kind, formula::kTokenFormulaVar);
    // A structural token reports an error when executed.
    formula::TValueStack stack;
    EXPECT_TRUE(words.CreateToken("(", 0)->Execute(stack));

    const auto& constants = formula::NamedConstants();
    // The count and the positions are both checked, so adding, removing or reordering constants
    // has to be matched here.
    ASSERT_EQ(constants.size(), 32u);
    EXPECT_EQ(constants[3].name, "Close");
    EXPECT_EQ(constants[3].value, 3);
    EXPECT_EQ(constants.back().name, "Avg2");
}

TEST(FormulaLiterals, DatesTimesAndNumbers) {
    TVariables table;
    // The last part decides between a date and divisions. Two or four digits make a year, with 03
    // read as 2003, whereas 10/2/3 stays 10 / 2 / 3, about 1.67.
    EXPECT_DOUBLE_EQ(ValueOf(table, "10/2/03"), EncodeDate(2003, 10, 2));
    EXPECT_DOUBLE_EQ(ValueOf(table, "10/2/2003"), EncodeDate(2003, 10, 2));
    EXPECT_DOUBLE_EQ(ValueOf(table, "10/2/3"), 10.0 / 2 / 3);
    EXPECT_DOUBLE_EQ(ValueOf(table, "10/2"), 5);
    // A time is a fraction of a day, so 9:30 is 9.5 / 24, and 12:00AM below is 0.
    const double half_past_nine = EncodeTime(9, 30);
    for (const char* t : {"9:30", "9:30AM", "9:30 AM", "09:30:00", "9:30am"})
        EXPECT_DOUBLE_EQ(ValueOf(table, t), half_past_nine) << t;
    EXPECT_DOUBLE_EQ(ValueOf(table, "1:30PM"), EncodeTime(13, 30));
    EXPECT_DOUBLE_EQ(ValueOf(table, "12:00AM"), 0);
    // A minus right after an operator is taken as the sign of the number: 3 * -5 is -15.
    EXPECT_DOUBLE_EQ(ValueOf(table, "C*-5"), -15);
    EXPECT_DOUBLE_EQ(ValueOf(table, "-5"), -5);

}

// A date the user types follows the order in which a date field shows the
// user's short date, whatever the number of its year's digits: 10/02/2027 is
// 10 February where the day comes first, 2 October where the month does
// (also under C, whose "d MMM yyyy" names its months, so that its fields take
// the program's own month-first order); where that order gives no day, the
// other one. Year first is the program's own form, read so everywhere.
TEST(FormulaLiterals, ATypedSlashDateFollowsTheUsersDateOrder) {
    // Two expected values for one text: the first for users whose short date puts the month first,
    // the second for the others.
    struct Case { const char* text; double month_first, day_first; };
    // With 14 as one of the parts only one order gives a valid month, so both columns hold the
    // same day in those rows.
    const double mar14 = EncodeDate(2027, 3, 14), at = EncodeTime(14, 30);
    const Case cases[] = {
        {"10/02/2027", EncodeDate(2027, 10, 2), EncodeDate(2027, 2, 10)},
        {"10/2/03", EncodeDate(2003, 10, 2), EncodeDate(2003, 2, 10)},
        {"11/12/2026", EncodeDate(2026, 11, 12), EncodeDate(2026, 12, 11)},
        {"(10/02/2027+02:30PM)", EncodeDate(2027, 10, 2) + at, EncodeDate(2027, 2, 10) + at},
        {"3/14/2027", mar14, mar14},
        {"14/3/2027", mar14, mar14},
        {"2027/03/14", mar14, mar14},
        {"2027/02/10", EncodeDate(2027, 2, 10), EncodeDate(2027, 2, 10)},
    };
    // The date locale is shared by the whole process, so it is kept here and put back after the
    // loop; otherwise later tests would read dates in the last user's order.
    const TDateLocale saved = CurrentDateLocale();
    for (const date_alert_bars::TUserDates& user : date_alert_bars::UserDateForms()) {
        SetDateLocale(user.locale);
        // Any other entry in the shared list of users is expected to read the day first, so a new
        // month-first locale there must be added to this condition.
        const bool month_first = std::string(user.name) == "en_US" || std::string(user.name) == "C";
        TVariables table;
        for (const Case& c : cases)
            EXPECT_DOUBLE_EQ(ValueOf(table, c.text), month_first ? c.month_first : c.day_first)
                << user.name << ": " << c.text;
    }
    SetDateLocale(saved);
}

// The date forms a formula's text may hold, read as the day they name under
// every user's short date format: the year-first form the program writes,
// a slash form only one order of day and month reads, the dotted form of
// the day-first locales and the named month of the C locale, blanks removed.
TEST(FormulaLiterals, DatesReadAsTheDayTheyNameUnderEveryLocale) {
    const double day = EncodeDate(2027, 3, 14);
    struct Case { const char* text; double value; };
    // One point makes a number and two make a date: 1.5 stays 1.5, while 1.5.2027 is 1 May under
    // all five formats, even the month-first one. Slash dates here use day 14, which cannot be a
    // month, so the user's order does not matter. A date is a count of days, so adding 1 gives the
    // next day.
    const Case cases[] = {
        {"2027/03/14", day},  {"3/14/2027", day},          {"14.03.2027", day},   {"2027.03.14", day},
        {"14 Mar 2027", day}, {"(2027/03/14+02:30PM)", day + EncodeTime(14, 30)},
        {"(14.03.2027+02:30PM)", day + EncodeTime(14, 30)}, {"(3/14/2027+02:30PM)", day + EncodeTime(14, 30)},
        {"2027/03/14 + 1", day + 1}, {"1.5", 1.5}, {"1.5.2027", EncodeDate(2027, 5, 1)},
        {"14/3/2027", day}, {"(14/3/2027+09:30AM)", day + EncodeTime(9, 30)},
    };
    const TDateLocale saved = CurrentDateLocale();
    for (const char* format : {"M/d/yyyy", "dd.MM.yyyy", "d mmm yyyy", "dd/MM/yyyy", "yyyy-MM-dd"}) {
        // Starts from the saved locale and changes the short date format alone, so a difference in
        // the results can come from nothing else.
        TDateLocale user = saved;
        user.ShortDateFormat = format;
        SetDateLocale(user);
        TVariables table;
        for (const Case& c : cases) EXPECT_DOUBLE_EQ(ValueOf(table, c.text), c.value) << format << ": " << c.text;
    }
    SetDateLocale(saved);
}

// A number with a second decimal point, and a comma written as the decimal
// point, are refused saying so, the marker before the number or the comma,
// never read as another number.
TEST(FormulaCompiler, SecondDecimalPointsAndDecimalCommasAreRefusedWithTheirReason) {
    // The last field is the formula text as the message shows it, with >> in front of the place
    // where compiling stopped.
    struct Case { const char* text; int code; const char* shown; };
    const Case cases[] = {
        {"CL > 1.2.3", 9, "CL > >>1.2.3"},
        {"DT() > 14.03.27", 9, "DT() > >>14.03.27"},
        {"CL > 1,5", 10, "CL > 1>>,5"},
        {"CL > OP, 2", 10, "CL > OP>>, 2"},
    };
    // One table serves all the cases, so a refused definition must leave it able to take the next
    // one.
    TVariables table;
    for (const Case& c : cases) {
        TScriptedPrompt prompt;
        try {
            table.AddFormula(std::string("ff = ") + c.text);
            ADD_FAILURE() << c.text << " compiled";
        } catch (const EParseError& e) {
            EXPECT_EQ(e.code, c.code) << c.text;
        }
        ASSERT_EQ(prompt.messages.size(), 1u) << c.text;
        // The blank after the line break belongs to the formula text: what follows the equal sign
        // in "ff = ..." is kept with its leading space.
        EXPECT_EQ(prompt.messages[0], formula::ParseErrorText(c.code) + "\r\n " + c.shown) << c.text;
    }
    // Ties the two code numbers to their wording; the comparison in the loop takes its text from
    // the same function and would not notice swapped messages.
    EXPECT_NE(formula::ParseErrorText(9).find("more than one decimal point"), std::string::npos);
    EXPECT_NE(formula::ParseErrorText(10).find("decimal point of a number is '.'"), std::string::npos);
    // A date of a date's form that is no day is refused as dates are.
    for (const char* no_day : {"31.02.2027", "2027/02/31", "2027.13.01"})
        EXPECT_THROW(table.AddFormula(std::string("ff = ") + no_day), EConvertError) << no_day;
}

// The last field is the text not yet consumed when the compiler gave up; it is empty when the
// fault shows only at the end.
struct CompileCase {
    const char* text;
    int code;  // 0: compiles
    const char* remaining;
};

TEST(FormulaCompiler, ErrorCodesAndRemainingText) {
    // The remaining text tells when a fault is noticed. 9:3 is no time, since its minutes have one
    // digit, so 9 is read as a number and an operator is expected at ":3". A missing operand, as
    // in "C +", shows after all the text is consumed. C)+(C has as many opening as closing
    // parentheses and still fails. A minus may sign a number but not a name, so -C is refused.
    const CompileCase cases[] = {
        {"1 + 2", 0, ""},  {"-C", 8, "C"},    {"(C", 3, ""},     {"9:3", 1, ":3"},   {"C*-5", 0, ""},
        {"C C", 1, "C"},   {"C + $", 2, "$"}, {"C )", 3, ""},    {"C ,", 10, ","},     {"C +", 5, ""},
        {"C)+(C", 5, ""},    {"C + * C", 5, ""}, {"* C", 8, "C"},  {"((C))", 0, ""},   {"C ~ + 1", 5, ""},
    };
    TVariables table;
    for (const auto& c : cases) {
        TScriptedPrompt prompt;
        try {
            table.AddFormula(std::string("ff = ") + c.text);
            // Reached only when the text compiled, so this fails for a case that expects an error
            // code.
            EXPECT_EQ(c.code, 0) << c.text << " compiled";
            EXPECT_TRUE(prompt.messages.empty()) << c.text;
        } catch (const EParseError& e) {
            EXPECT_EQ(e.code, c.code) << c.text;
            EXPECT_EQ(e.remaining, c.remaining) << c.text;
            EXPECT_EQ(std::string(e.what()), std::string(" ") + c.text) << c.text;
            // A refused formula is both shown to the user, once, and thrown to the caller.
            EXPECT_EQ(prompt.messages.size(), 1u) << c.text;
        }
    }
}

TEST(FormulaCompiler, ErrorDisplayMarksTheRest) {
    // The marker goes where the remaining text begins; with nothing remaining, as in the next
    // check, it ends the line.
    EXPECT_EQ(formula::ParseErrorDisplay(EParseError("CL OP", 1, "OP")),
              "An operator was expected.  See if a keyword or operator or ',' is missing\r\nCL >>OP");
    EXPECT_EQ(formula::ParseErrorDisplay(EParseError("(C", 3, "")),
              "Parentheses don't match.  Try adding or removing a parenthesis.\r\n(C>>");
    EXPECT_EQ(formula::ParseErrorText(6),
              "Formula Execution failure.  This is a system error.  Please notify cusomer service.");
    // A code without a message of its own still gives a text.
    EXPECT_EQ(formula::ParseErrorText(11), "Undefined");
    const std::string long_text(5000, 'x');
    const std::string shown = formula::ParseErrorDisplay(EParseError(long_text, 2, long_text));
    // Message, line break (2), marker (2) and formula text: of the 5000 characters, 999 are shown.
    EXPECT_EQ(shown.size(), formula::ParseErrorText(2).size() + 2 + 2 + 999);
}

TEST(FormulaCompiler, LongestNameLookup) {
    // The result is a position in the list, which need not be sorted, or -1. Case is ignored.
    const std::vector<std::string_view> names = {"LO(", "LO", "Low", "HI", "High", "X#", "X(", "X"};
    using formula::LongestNameMatch;
    EXPECT_EQ(LongestNameMatch(names, "LORH"), 1);  // LO, then RH is left
    EXPECT_EQ(LongestNameMatch(names, "LO(1)"), 0);
    EXPECT_EQ(LongestNameMatch(names, "LOW"), 2);
    // The name may be followed by more text: Low matches and ER is left for the next token.
    EXPECT_EQ(LongestNameMatch(names, "LOWER"), 2);
    EXPECT_EQ(LongestNameMatch(names, "LOX"), 1);
    EXPECT_EQ(LongestNameMatch(names, "HIG"), -1);  // High would go on; the shorter HI is dropped
    // The form with the parenthesis wins over the bare name when the text has one, although the
    // bare name stands later in the list; without it the bare name is found.
    EXPECT_EQ(LongestNameMatch(names, "X(1)"), 6);
    EXPECT_EQ(LongestNameMatch(names, "X>1"), 7);
    EXPECT_EQ(LongestNameMatch(names, "HIGH"), 4);
    EXPECT_EQ(LongestNameMatch(names, "Q"), -1);
    EXPECT_EQ(LongestNameMatch(names, "L"), -1);
}

TEST(FormulaTable, DefinitionsFollowRedefinitionAndRefuseCycles) {
    TVariables table;
    table.AddFormula("B = 5");
    TFormula* a = table.AddFormula("A = B + 1");
    EXPECT_DOUBLE_EQ(a->GetValue(), 6);
    // A refers to B and not to the value B had when A was compiled, so A gives 10 + 1 without
    // being compiled again.
    table.Define("B", "10");
    EXPECT_DOUBLE_EQ(a->GetValue(), 11);
    EXPECT_EQ(a->GetName(), "A");

    TScriptedPrompt prompt;
    try {
        table.AddFormula("A = A + 1");
        ADD_FAILURE() << "a formula naming itself compiled";
    } catch (const EParseError& e) {
        EXPECT_EQ(e.code, 4);
    }
    EXPECT_TRUE(a->Tokens().empty());  // nothing circular is kept
    table.AddFormula("A = B + 1");
    // The circle is indirect here: A already uses B, so B may not use A.
    EXPECT_THROW(table.AddFormula("B = A * 2"), EParseError);
    // The formula stays in the table without tokens; its earlier definition, 10, is not brought
    // back.
    EXPECT_TRUE(table.Find("B")->Tokens().empty());
    // One message for each of the two circular definitions. The malformed texts below fail with a
    // plain runtime error instead of a parse error.
    EXPECT_EQ(prompt.messages.size(), 2u);

    try {
        table.AddFormula("CL > OP");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "This formula lacks an equal sign or a name");
    }
    try {
        table.AddFormula("X =");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "This formula lacks an equal sign or a definition");
    }
}

TEST(FormulaTable, DeletionMovesIndexesAndCutsReferences) {
    TVariables table;
    table.AddFormula("P = 1");
    TFormula* q = table.AddFormula("Q = 2");
    TFormula* r = table.AddFormula("R = Q + 1");
    const int32_t r_index = r->Index();
    table.DeleteFormula(table.Find("P"));
    EXPECT_EQ(table.IndexOf("P"), -1);
    // P stood before R, so R moves down by one. Its reference to Q must still find Q after the
    // move: 2 + 1 is 3.
    EXPECT_EQ(r->Index(), r_index - 1);
    EXPECT_EQ(r->GetName(), "R");
    EXPECT_DOUBLE_EQ(r->GetValue(), 3);
    // A formula whose reference was deleted fails clearly instead of reading freed memory.
    table.DeleteFormula(q);
    try {
        r->GetValue();
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "formula error: Formula Token Error.");
    }
    // Built directly and not through the table, so the table does not hold it and must refuse to
    // delete it.
    TFormula stray(&table, 0);
    try {
        table.DeleteFormula(&stray);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "TVariables.DeleteFormula: index not found for deletion.");
    }
    // R is still in the table at this point, so clearing the user formulas has something to remove
    // and the count must fall to that of the built-in ones.
    const int32_t before = table.Count();
    table.ClearUserFormulas();
    EXPECT_EQ(table.Count(), table.BuiltInCount());
    EXPECT_LT(table.Count(), before);
}

TEST(FormulaTable, ScopedNamesAndFolderLoading) {
    TVariables table;
    // The scoped formula is stored under the byte FF, the scope without its blanks and then the
    // name, so "my file" becomes "myfile".
    table.AddScopedFormula("A = 2", "my file");
    EXPECT_GE(table.IndexOf(std::string(1, '\xFF') + "myfileA"), 0);
    // The bare name A finds the scoped formula, giving 2 + 1. This has to come before the scope is
    // cleared, which removes A.
    EXPECT_DOUBLE_EQ(table.AddFormulaKeepPrefix("B = A + 1")->GetValue(), 3);
    table.ClearScope("myfile");
    EXPECT_EQ(table.IndexOf(std::string(1, '\xFF') + "myfileA"), -1);

    try {
        // No chart has been set on this table, and that is the error reported, not the folder.
        table.LoadFormulaFolder("/nowhere");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Chart Assignment needed first");
    }
    // Writes the folder to a string outside itself, because the editor is handed over to the code
    // that asked for it and the test keeps no pointer to it.
    struct RecordingEditor : formula::TFormulaFileEditor {
        explicit RecordingEditor(std::string* seen) : seen(seen) {}
        void LoadFolder(const std::string& folder) override { *seen = folder; }
        std::string* seen;
    };
    std::string seen;
    auto previous = formula::SetFormulaFileEditorMaker(
        [&seen](TVariables&) { return std::make_unique<RecordingEditor>(&seen); });
    {
        TVariables with_editor;
        // A null chart counts as an assignment: what matters is that the call was made before the
        // folder is loaded.
        with_editor.SetChart(nullptr);
        with_editor.LoadFormulaFolder("Formulas6");
    }
    // The installed maker refers to a local string of this test, so it must be replaced before the
    // test ends. The block above has already destroyed the table that used it.
    formula::SetFormulaFileEditorMaker(previous);
    EXPECT_EQ(seen, "Formulas6");
}

}  // namespace formula_language_test
