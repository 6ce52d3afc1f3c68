// Clause texts: the builders read back through the clause models, the
// decode table of the kinds, placeholders, and texts that are cut short or
// nested without end.
#include "studies/formula_clauses.h"

#include "core/date_locale.h"
#include "common/tests/comma_locale.h"
#include "core/tests/chart_fixtures.h"
#include "studies/tests/date_alert_bars.h"

#include <gtest/gtest.h>

#include <string>

namespace formula_clauses_test {

using namespace clauses;  // NOLINT: the test reads as the clause vocabulary
using fixtures::At;
using fixtures::Day;

TDecodedClauses Decoded(const std::string& text) { return DecodeClauseText(text); }

// Prices and numbers in clauses are written and read with "." under every locale.
class ClauseNumbers : public NumbersUnderLocale {};
INSTANTIATE_TEST_SUITE_P(Locales, ClauseNumbers, ::testing::ValuesIn(kNumberLocales), LocaleTestName);

struct DecodeCase {
    const char* what;
    std::string clause_text;
    const char* formula;
    const char* display;
};

TEST_P(ClauseNumbers, DecodeTable) {
    const DecodeCase cases[] = {
        {"bar price close", EncodeBarPriceClause("close"), "cl", "close"},
        {"compare >=", EncodeCompareClause(">="), " GTEQ ", ">="},
        {"compare <=", EncodeCompareClause("<="), " LTEQ ", "<="},
        {"compare > as given", EncodeCompareClause(" > "), " > ", " > "},
        {"selection chosen", EncodeSelectionClause("under", "over;1,under;2"), "2", "under"},
        {"selection falls back", EncodeSelectionClause("sideways", "over;1,under;2"), "1", "sideways"},
        {"selection without formulas", EncodeSelectionClause("b", "a,b"), "b", "b"},
        {"over/under 0", EncodeOverUnderClause(0), "0", "either"},
        {"over/under 1", EncodeOverUnderClause(1), "1", "up"},
        {"over/under 2", EncodeOverUnderClause(2), "2", "down"},
        {"price between", EncodePriceBetweenClause("<", "<", 2, 101.25, 102.5), "range(CL(),101.25,102.5)",
         "101.25<P<102.50"},
        {"price between reversed", EncodePriceBetweenClause(">", ">", 2, 102.5, 101.25),
         "range(CL(),101.25,102.5)", "102.50>P>101.25"},
        {"price", EncodePriceClause(2, 99.5), "99.5", "99.50"},
        {"fixed string", EncodeFixedStringClause("(CL+OP)/2", "midpoint"), "(CL+OP)/2", "midpoint"},
        {"fixed time type", EncodeFixedTimeTypeClause(true), "DT()", "time"},
        {"date", EncodeTimeClause(false, Day(2003, 1, 2)), "2003/01/02", "1/2/2003"},
        {"date and time", EncodeTimeClause(true, At(2003, 1, 2, 22, 30)), "(2003/01/02+10:30PM)", "1/2/2003 22:30"},
        {"time between", EncodeTimeBetweenClause("<", "<", false, Day(2003, 1, 2), Day(2003, 2, 1)),
         "range(DT(),2003/01/02,2003/02/01)", "1/2/2003<T<2/1/2003"},
        {"time between with time", EncodeTimeBetweenClause("<", "<", true, At(2003, 1, 2, 9, 5), Day(2003, 2, 1)),
         "range(DT(),(2003/01/02+09:05AM),(2003/02/01+12:00AM))", "1/2/2003 09:05<T<2/1/2003 00:00"},
        {"time and price, as drawn objects pass them",
         EncodeTimeAndPriceBetweenClause(false, 2, 110, 100, Day(2003, 2, 1), Day(2003, 1, 2)),
         "range(DT(),2003/01/02,2003/02/01) and range(CL(),100,110)", "(1/2/2003< T <2/1/2003) AND (100.00< P <110.00)"},
        {"integer", EncodeIntegerClause("14"), "14", "14"},
        {"price type code H", EncodePriceTypeCodeClause("high", "H"), "hl", "high"},
        {"price type code other letter", EncodePriceTypeCodeClause("low", "Z"), "l", "low"},
        {"real", EncodeRealClause(2.5), "2.5", "2.5"},
        {"price in cents", EncodePriceClause(2, 41.63f), "41.63", "41.63"},
        {"price in 32nds", EncodePriceClause(-5, 97.5), "97.5", "97`16"},
        {"price in 256ths", EncodePriceClause(-8, 5.25), "5.25", "5 1/4"},
        {"binary operator shows nothing", EncodeClause(kBinaryOperatorClause, "and", "x"), "", ""},
        {"a kind without a control is dropped",
         EncodeClause(8, "lost", "") + EncodeClause(kPlainTextClause, "bar(", "") + EncodeClause(99, "x", "") +
             EncodeIntegerClause("3"),
         "3", "3"},
        {"text between clauses is ignored", "junk" + EncodeIntegerClause("4") + "more" + EncodeOverUnderClause(1),
         "41", "4up"},
        {"a whole alert", EncodeBarPriceClause("high") + EncodeCompareClause(">") + EncodePriceClause(2, 10),
         "hi>10", "high>10.00"},
    };
    for (const DecodeCase& c : cases) {
        const TDecodedClauses d = Decoded(c.clause_text);
        EXPECT_EQ(d.formula, c.formula) << c.what;
        EXPECT_EQ(d.display, c.display) << c.what;
        EXPECT_EQ(d.error, "") << c.what;
    }
}

// Each builder's text read into clause models and written again is the same
// text (the real clause in its shortest form).
TEST_P(ClauseNumbers, EveryBuilderRoundTrips) {
    const std::string texts[] = {
        EncodeFixedStringClause("CL > OP", "up bar"),
        EncodeBarPriceClause("low"),
        EncodePriceClause(-3, 101.375),
        EncodeCompareClause("<="),
        EncodeTimeClause(true, At(2010, 12, 31, 0, 15)),
        EncodeFixedTimeTypeClause(false),
        EncodePriceBetweenClause("<", "<=", 2, 1.5, 2.75),
        EncodeTimeBetweenClause("<", "<", true, At(2010, 1, 4, 13, 0), At(2010, 1, 5, 9, 30)),
        EncodeTimeAndPriceBetweenClause(true, 2, 5, 6, At(2010, 1, 4, 13, 0), At(2010, 1, 5, 9, 30)),
        EncodeIntegerClause("9999"),
        EncodePriceTypeCodeClause("hlc", "D"),
        EncodeOverUnderClause(2),
        EncodeRealClause(0.1),
        EncodeSelectionClause("over", "over;1,under;2"),
        EncodeClause(kCompareClause, ">", "") + EncodeRealClause(-3.25) + EncodeIntegerClause("7"),
    };
    for (const std::string& text : texts) {
        TClauseList list;
        list.SetClauseText(text);
        EXPECT_FALSE(list.Controls().empty());
        EXPECT_EQ(list.GetClauseText(), text) << DecodeClauseText(text).display;
    }
    EXPECT_EQ(FormatClauseDateTime(true, At(2003, 1, 2, 10, 30)), "(2003/01/02+10:30AM)");
    EXPECT_EQ(FormatClauseDateTime(false, At(2003, 1, 2, 10, 30)), "2003/01/02");
    EXPECT_DOUBLE_EQ(ParseClauseDate("1/2/2003 12:05AM"), At(2003, 1, 2, 0, 5));
    EXPECT_DOUBLE_EQ(ParseClauseDate("1/2/2003 12:05pm"), At(2003, 1, 2, 12, 5));
    EXPECT_DOUBLE_EQ(ParseClauseDate("1/2/2003 17:45"), At(2003, 1, 2, 17, 45));
}

TEST(FormulaClauses, EditsChangeAllThreeTexts) {
    TClauseList list;
    list.SetClauseText(EncodeBarPriceClause("close") + EncodeCompareClause(">") +
                       EncodePriceBetweenClause("<", "<", 2, 1, 2));
    std::vector<TClauseControl*> labels;
    for (const auto& c : list.Controls()) c->CollectLabels(labels);
    ASSERT_EQ(labels.size(), 7u);
    EXPECT_EQ(labels[0]->EditorInfo().items, (std::vector<std::string>{"open", "high", "low", "close"}));
    EXPECT_EQ(labels[0]->EditorInfo().current, 3);
    EXPECT_EQ(labels[1]->EditorInfo().width, 40);
    EXPECT_FALSE(labels[4]->Editable());  // the "P"
    EXPECT_EQ(labels[2]->EditorInfo().kind, TClauseEditorKind::kPrice);
    EXPECT_EQ(labels[2]->EditorInfo().width, 65);

    labels[0]->EndEdit({0, "open", 0});
    labels[1]->EndEdit({3, ">=", 0});
    labels[6]->EndEdit({-1, "", 3.5});
    EXPECT_EQ(list.GetFormulaText(), "op GTEQ range(CL(),1,3.5)");
    EXPECT_EQ(list.GetDisplayText(), "open>=1.00<P<3.50");
    EXPECT_EQ(DecodeClauseText(list.GetClauseText()).formula, "op GTEQ range(CL(),1,3.5)");
}

// A price near 99700 in a four-decimal chart (a cross-hair's price alert) is
// written, and edited, from its double: a single float would write 99700.0078.
TEST(FormulaClauses, PricesKeepTheirDouble) {
    TClauseList list;
    list.SetClauseText(EncodeBarPriceClause("close") + EncodeCompareClause(">") + EncodePriceClause(4, 99700.005));
    EXPECT_EQ(list.GetDisplayText(), "close>99700.0050");
    std::vector<TClauseControl*> labels;
    for (const auto& c : list.Controls()) c->CollectLabels(labels);
    ASSERT_EQ(labels.size(), 3u);
    ASSERT_EQ(labels[2]->EditorInfo().kind, TClauseEditorKind::kPrice);
    EXPECT_DOUBLE_EQ(labels[2]->EditorInfo().number, 99700.005);
    labels[2]->EndEdit({-1, "", 99700.0061});
    EXPECT_EQ(list.GetDisplayText(), "close>99700.0061");
}

TEST(FormulaClauses, PlaceholdersAreFilled) {
    const std::string text = EncodePriceClause(2, 1) + std::string(1, kClauseNumberMark) + "x" +
                             std::string(1, kClauseNumberMark);
    const std::string filled = ReplaceClauseNumber(text, 7);
    EXPECT_EQ(filled.find(kClauseNumberMark), std::string::npos);
    EXPECT_EQ(filled.substr(filled.size() - 3), "7x7");
}

// Cut short, nested without end, a date that is not one: a clear error and
// no crash.
TEST(FormulaClauses, BadClauseTextsGiveAnError) {
    const std::string unterminated = EncodeIntegerClause("5") + "\x01\x11" "6\x08" "0";
    TDecodedClauses d = Decoded(unterminated);
    EXPECT_EQ(d.formula, "5");
    EXPECT_NE(d.error, "");

    std::string nested;
    for (int i = 0; i < 200000; ++i) nested += '\x01';
    d = Decoded(nested);
    EXPECT_EQ(d.formula, "");
    EXPECT_NE(d.error, "");

    d = Decoded(EncodeClause(kTimeClause, "not a date", "F"));
    EXPECT_EQ(d.formula, "");
    EXPECT_NE(d.error, "");
    d = Decoded(EncodeClause(kTimeClause, "1/2/2003 25:00", "T"));
    EXPECT_NE(d.error, "");
    EXPECT_EQ(Decoded("").formula, "");
}

// A price that cannot be read is refused naming the clause, as a date is,
// rather than read as 0 and tested as "close > 0" on every bar.
TEST_P(ClauseNumbers, APriceThatIsNoPriceIsRefusedNamingTheClause) {
    for (const char* bad : {"1,5", "41,63", "abc", "", "5 1/0"}) {
        const std::string message = std::string("The price clause '") + bad + "' is not a price.";
        const std::string sep(1, kClausePartMark);
        const std::string texts[] = {
            EncodeBarPriceClause("close") + EncodeCompareClause(">") + EncodeClause(kPriceClause, bad, "2"),
            EncodeClause(kPriceBetweenClause, std::string(bad) + sep + "2" + sep + "<" + sep + "<", "2"),
            EncodeClause(kTimeAndPriceBetweenClause, "1/2/2003" + sep + "2/1/2003" + sep + "F" + sep + "1" + sep + bad +
                                                         sep + "2", ""),
        };
        for (const std::string& text : texts) {
            const TDecodedClauses d = Decoded(text);
            EXPECT_EQ(d.formula, "") << "'" << bad << "'";
            EXPECT_EQ(d.error, message) << "'" << bad << "'";
        }
    }
}

// ---- dates under the user's locale ----

using date_alert_bars::TUserDates;
using date_alert_bars::WrittenUnder;

class ClauseDates : public ::testing::TestWithParam<TUserDates> {
protected:
    void SetUp() override {
        saved_ = CurrentDateLocale();
        SetDateLocale(GetParam().locale);
    }
    void TearDown() override { SetDateLocale(saved_); }
    TDateLocale saved_;
};
INSTANTIATE_TEST_SUITE_P(Locales, ClauseDates, ::testing::ValuesIn(date_alert_bars::UserDateForms()),
                         [](const ::testing::TestParamInfo<TUserDates>& info) { return std::string(info.param.name); });

// The formula of a time, time-between and time-and-price clause carries the
// one date form the language reads whatever the locale, and the alert fires
// exactly on the bars past the date (inside the range, its bounds held),
// daily and intraday.
TEST_P(ClauseDates, TimeAndRangeAlertsFireWhenTheirDatePasses) {
    using date_alert_bars::DatesWhere;
    using date_alert_bars::HitDates;
    const double day = Day(2027, 3, 14), end = Day(2027, 3, 24);
    const auto daily = date_alert_bars::DailyBars(Day(2027, 3, 1), Day(2027, 4, 9));
    const std::string time_alert = DecodeClauseText(EncodeFixedTimeTypeClause(false) + EncodeCompareClause(">") +
                                                    EncodeTimeClause(false, day)).formula;
    EXPECT_EQ(time_alert, "DT()>2027/03/14");
    EXPECT_EQ(HitDates(*daily, time_alert), DatesWhere(*daily, [&](double d) { return d > day; }));
    // range() holds its bounds.
    const auto inside = [&](double d) { return d >= day && d <= end; };
    const std::string range_alert = DecodeClauseText(EncodeTimeBetweenClause("<", "<", false, day, end)).formula;
    EXPECT_EQ(HitDates(*daily, range_alert), DatesWhere(*daily, inside)) << range_alert;
    // The wave band's price-time range: the prices of the test chart's bars
    // lie between 100 and 200.
    const std::string band = DecodeClauseText(EncodeTimeAndPriceBetweenClause(false, 2, 200, 100, end, day)).formula;
    EXPECT_EQ(HitDates(*daily, band), DatesWhere(*daily, inside)) << band;

    const double at = At(2027, 3, 14, 14, 30);
    const auto intraday = date_alert_bars::HalfHourBars(day, 9, 18);
    const std::string intraday_alert = DecodeClauseText(EncodeFixedTimeTypeClause(true) + EncodeCompareClause(">") +
                                                        EncodeTimeClause(true, at)).formula;
    EXPECT_EQ(intraday_alert, "DT()>(2027/03/14+02:30PM)");
    EXPECT_EQ(HitDates(*intraday, intraday_alert), DatesWhere(*intraday, [&](double d) { return d > at; }));
}

// A clause text stored under any of the locales, now or by an earlier build
// in the writer's short date, reads back under this one as the date it
// meant, and shows it in this user's short date.
TEST_P(ClauseDates, ClausesStoredUnderAnotherLocaleReadAsTheirDate) {
    const double day = Day(2027, 3, 14), at = At(2027, 3, 14, 14, 30);
    for (const TUserDates& writer : date_alert_bars::UserDateForms()) {
        const std::string now = WrittenUnder(writer.locale, [&] { return EncodeTimeClause(false, day); });
        EXPECT_EQ(now, EncodeClause(kTimeClause, "2027/03/14", "F")) << writer.name;
        EXPECT_EQ(WrittenUnder(writer.locale, [&] { return EncodeTimeClause(true, at); }),
                  EncodeClause(kTimeClause, "2027/03/14 02:30PM", "T"))
            << writer.name;
        EXPECT_EQ(Decoded(now).display, ClauseDateText(day, false, false)) << writer.name;
        const std::string time = date_alert_bars::EarlierTimeClause(writer.locale, false, day);
        TDecodedClauses d = Decoded(time);
        EXPECT_EQ(d.error, "") << writer.name;
        EXPECT_EQ(d.formula, "2027/03/14") << writer.name;
        EXPECT_EQ(d.display, ClauseDateText(day, false, false)) << writer.name;
        const std::string with_time = date_alert_bars::EarlierTimeClause(writer.locale, true, at);
        d = Decoded(with_time);
        EXPECT_EQ(d.formula, "(2027/03/14+02:30PM)") << writer.name;
        EXPECT_EQ(d.display, ClauseDateText(at, true, false)) << writer.name;
        const std::string band = WrittenUnder(
            writer.locale, [&] { return EncodeTimeAndPriceBetweenClause(true, 2, 110, 100, at + 1, at); });
        d = Decoded(band);
        EXPECT_EQ(d.formula, "range(DT(),(2027/03/14+02:30PM),(2027/03/15+02:30PM)) and range(CL(),100,110)")
            << writer.name;
    }
}

// The dates of a clause text kept by an earlier build, turned into the one
// stored form: a date whose order of day and month is not known takes the
// day the formula stored beside it names year first, else the reader's
// order; a time keeps its form; a text already stored so, or one that does
// not read, stays as it is.
TEST_P(ClauseDates, EarlierClauseDatesSettleIntoTheStoredForm) {
    // A slash date of no known order is read in the order the reader types
    // dates in numbers, as the reader's formula beside it reads it: day
    // first under the day-first short dates, with slashes or with dots;
    // month first where the short date names its months.
    const bool day_first = std::string(GetParam().name) == "fr_FR" || std::string(GetParam().name) == "de_DE";
    const std::string mark(1, kClausePartMark);
    struct Case { std::string text, formula, settled; size_t dates; };
    // dates: how many the clauses hold.
    const Case cases[] = {
        {EncodeClause(kTimeClause, "11/12/2026", "F"), "DT()>2026/11/12", EncodeClause(kTimeClause, "2026/11/12", "F"), 1},
        {EncodeClause(kTimeClause, "12/11/2026", "F"), "DT()>2026/11/12", EncodeClause(kTimeClause, "2026/11/12", "F"), 1},
        {EncodeClause(kTimeClause, "11/12/2026", "F"), "DT()>11/12/2026",
         EncodeClause(kTimeClause, day_first ? "2026/12/11" : "2026/11/12", "F"), 1},
        {EncodeClause(kTimeClause, "12.11.2026 02:30PM", "T"), "",
         EncodeClause(kTimeClause, "2026/11/12 02:30PM", "T"), 1},
        {EncodeClause(kTimeBetweenClause, "11/12/2026 09:30" + mark + "11/20/2026 16:00" + mark + "<" + mark + "<", "T"),
         "range(DT(),(2026/11/12+09:30AM),(2026/11/20+04:00PM))",
         EncodeClause(kTimeBetweenClause, "2026/11/12 09:30" + mark + "2026/11/20 16:00" + mark + "<" + mark + "<", "T"), 2},
        {EncodeClause(kTimeClause, "2026/11/12", "F"), "", EncodeClause(kTimeClause, "2026/11/12", "F"), 1},
        {EncodeClause(kTimeClause, "abc", "F"), "", EncodeClause(kTimeClause, "abc", "F"), 0},
        {EncodeFixedStringClause("CL", "close") + EncodeClause(kTimeClause, "1/2/2003", "F"), "",
         EncodeFixedStringClause("CL", "close") + EncodeClause(kTimeClause, day_first ? "2003/02/01" : "2003/01/02", "F"),
         1},
    };
    for (const Case& c : cases) {
        const TSettledClauses settled = SettleClauseDates(c.text, c.formula);
        EXPECT_EQ(settled.text, c.settled) << c.formula;
        EXPECT_EQ(settled.dates.size(), c.dates) << c.formula;
        // Read again, a settled text stays.
        EXPECT_EQ(SettleClauseDates(settled.text, "").text, settled.text) << c.formula;
    }
}

// The order of day and month a file's slash dates show: a day or a month
// above 12 tells it, when no other date says otherwise; and a date of no
// known order of its own takes it.
TEST_P(ClauseDates, AFilesOtherDatesTellTheOrderOfAnAmbiguousOne) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SlashOrderOf(V{"time>11/12/2026", "range(DT(),11/12/2026,11/20/2026)"}), TSlashOrder::kMonthFirst);
    EXPECT_EQ(SlashOrderOf(V{"time>12/11/2026", "x", "20/11/2026 10:00:00"}), TSlashOrder::kDayFirst);
    EXPECT_EQ(SlashOrderOf(V{"11/12/2026", "1/2/2003"}), TSlashOrder::kUnknown);
    EXPECT_EQ(SlashOrderOf(V{"20/11/2026", "11/20/2026"}), TSlashOrder::kUnknown);
    EXPECT_EQ(SlashOrderOf(V{"2026/11/20", "120/11/2026", "20/11/20267", "99/11/2026"}), TSlashOrder::kUnknown);
    const std::string written = EncodeClause(kTimeClause, "11/12/2026", "F");
    EXPECT_EQ(SettleClauseDates(written, "", TSlashOrder::kMonthFirst).text, EncodeClause(kTimeClause, "2026/11/12", "F"));
    EXPECT_EQ(SettleClauseDates(written, "", TSlashOrder::kDayFirst).text, EncodeClause(kTimeClause, "2026/12/11", "F"));
    // A year-first formula beside it says more than the file.
    EXPECT_EQ(SettleClauseDates(written, "DT()>2026/12/11", TSlashOrder::kMonthFirst).text,
              EncodeClause(kTimeClause, "2026/12/11", "F"));
}

// A condition's shown text written under any locale shows the clauses'
// dates in this user's short date, each once, the rest as it stands; a
// date it does not name, or one inside a longer number, stays.
TEST_P(ClauseDates, AShownConditionFollowsTheClausesDates) {
    const double nov12 = Day(2026, 11, 12), nov20 = At(2026, 11, 20, 16, 0);
    const std::vector<TSettledDate> dates{{"2026/11/12", nov12, false, false}, {"2026/11/20", nov20, true, false}};
    const std::string a = ClauseDateText(nov12, false, false), b = ClauseDateText(nov20, false, false);
    struct Case { std::string shown, followed; };
    const Case cases[] = {
        {"11/12/2026<T<11/20/2026 16:00", a + "<T<" + b + " 16:00"},
        {"12/11/2026<T<20/11/2026 16:00", a + "<T<" + b + " 16:00"},
        {"12.11.2026<T<20.11.2026 16:00", a + "<T<" + b + " 16:00"},
        {"12 Nov 2026<T<20 Nov 2026 16:00", a + "<T<" + b + " 16:00"},
        {"2026/11/12<T<2026/11/20 16:00", a + "<T<" + b + " 16:00"},
        {"My caption", "My caption"},
        {"111/12/20267", "111/12/20267"},
    };
    for (const Case& c : cases) EXPECT_EQ(FollowClauseDates(c.shown, dates), c.followed) << c.shown;
}

// A trend line's alert names its anchor's bar by date inside BarNumber():
// the bar of that date, not the first bar.
TEST_P(ClauseDates, ADateInsideAFormulaNamesItsBar) {
    const auto daily = date_alert_bars::DailyBars(Day(2027, 3, 1), Day(2027, 4, 9));
    std::string why;
    const std::vector<double> hits = date_alert_bars::HitDates(
        *daily, "BarNumber(" + FormatClauseDateTime(false, Day(2027, 3, 15)) + ") = 11", &why);
    EXPECT_EQ(why, "");
    EXPECT_EQ(daily->GetBar(11).Date, Day(2027, 3, 15));
    EXPECT_EQ(hits.size(), static_cast<size_t>(daily->LastBarIndex()));
}

}  // namespace formula_clauses_test
