/*
 * Feeds the text, number, date and interval helpers from tables of inputs with their expected
 * results, and from lists of bad texts that must raise EConvertError. Several date helpers read
 * the user's locale, which SetDateLocale sets for the whole process. The tests that change it
 * therefore put a default TDateLocale back, or later tests would read dates by the wrong format
 * and month names.
 */
#include "core/text_utils.h"

#include "core/chart.h"
#include "core/date_locale.h"

#include <gtest/gtest.h>

#include <limits>

struct AnySepCase { const char* text; double value; };
// Point and comma give the same value, and blanks around the number or a leading plus do no harm.
const AnySepCase kAnySep[] = {
    {"1.5", 1.5}, {"1,5", 1.5}, {"  2.25  ", 2.25}, {"-2", -2.0}, {"+3,75", 3.75},
};

TEST(Numbers, AcceptEitherDecimalSeparator) {
    for (const auto& c : kAnySep)
        EXPECT_DOUBLE_EQ(StrToFloatAnySep(c.text), c.value) << "text '" << c.text << "'";
    // A text with both separators is refused rather than read as grouped thousands. The hex forms
    // are here because strtod would take them: "0x10" would give 16.
    for (const char* bad : {"1,234.5", "", "  ", "abc", "1.2.3", "1e", "0x10", "-0X1,8"})
        EXPECT_THROW(StrToFloatAnySep(bad), EConvertError) << "text '" << bad << "'";
}

TEST(Numbers, ExtractAndParseNumberText) {
    // Here the comma is dropped as grouping, while StrToFloatAnySep takes a comma as the decimal
    // separator.
    EXPECT_EQ(ExtractNumberText("$1,234.50"), "1234.50");
    // A minus that is not in front is dropped and the digits join up, so this is no subtraction.
    EXPECT_EQ(ExtractNumberText("5-3"), "53");
    // With no digit at all the result is "0", and a bare decimal point gets a zero in front, so
    // the text stays a readable number.
    EXPECT_EQ(ExtractNumberText("-"), "0");
    EXPECT_EQ(ExtractNumberText(".5"), "0.5");
    EXPECT_DOUBLE_EQ(ParseNumberText("-.5"), -0.5);
    // Text without a number gives 0 and no exception, so a caller can't tell it from a real zero.
    EXPECT_DOUBLE_EQ(ParseNumberText("abc"), 0.0);
    EXPECT_DOUBLE_EQ(ParseNumberText("7."), 7.0);
}

TEST(Text, TokensAndSplits) {
    std::string text = "  12, 5", token;
    // NextToken cuts the token and its separator off the front of text. The token comes back
    // trimmed, but the rest keeps its blank (" 5"). When no separator is left, the last token
    // takes everything and text becomes empty, which can end a caller's loop.
    NextToken(text, ",", token);
    EXPECT_EQ(token, "12");
    EXPECT_EQ(text, " 5");
    NextToken(text, ",", token);
    EXPECT_EQ(token, "5");
    EXPECT_EQ(text, "");

    // Empty fields count at the front and in the middle but not after a last separator: ",a,"
    // gives two fields, not three. An empty text gives no field at all.
    EXPECT_EQ(SplitText("a,,b", ","), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(SplitText(",a,", ","), (std::vector<std::string>{"", "a"}));
    EXPECT_TRUE(SplitText("", ",").empty());
    auto ht = SplitAtFirst("key=>value", "=>");
    EXPECT_EQ(ht.head, "key");
    EXPECT_EQ(ht.tail, ">value");  // the tail starts at the separator's second character

    // Tab and comma both separate here, the blanks around a field go, and a field the text lacks
    // is empty.
    auto f = SplitFourFields("20090704\t Fourth ,Red");
    EXPECT_EQ(f.a, "20090704");
    EXPECT_EQ(f.b, "Fourth");
    EXPECT_EQ(f.c, "Red");
    EXPECT_EQ(f.d, "");

    std::string line = "ab|cd|e";
    EXPECT_EQ(SplitFirstField(line, '|'), "ab");
    EXPECT_EQ(line, "cd|e");
    // With the separator in first place the field is empty and the line is left whole, unlike
    // "ab|cd|e", which loses its first field. A second call would give the same answer.
    std::string one = "|x";
    EXPECT_EQ(SplitFirstField(one, '|'), "");
    EXPECT_EQ(one, "|x");

    // Only as many characters as the second text has are compared, and case is ignored, so "DAI"
    // matches "Daily".
    EXPECT_EQ(CompareTextPrefix("Daily", "DAI"), 0);
    EXPECT_NE(CompareTextPrefix("Weekly", "DAI"), 0);
    // The name is cut at its first dot, not its last, so ".v2" goes too. The backslash counts as a
    // folder separator on any platform.
    EXPECT_EQ(FileNameNoExt("c:\\qv\\sets\\fib.v2.TCR"), "fib");
    // Only the low eight bits are kept: 257 - 256 = 1.
    EXPECT_EQ(ByteToStr(257), "1");
    EXPECT_EQ(CommaIfNotEmpty("  "), "");
    EXPECT_EQ(RemoveSpaces(" a b "), "ab");
}

TEST(Dates, PartsAndFormats) {
    // A date is a count of days with the time of day as its fraction; 15:30 is minute 15 * 60 + 30
    // = 930 of 1440.
    const double d = EncodeDate(2009, 7, 4) + EncodeTime(15, 30);
    EXPECT_EQ(YearOfDate(d), 2009);
    EXPECT_EQ(MonthOfDate(d), 7);
    EXPECT_EQ(DayOfDate(d), 4);
    EXPECT_EQ(QuarterOfDate(d), 3);
    EXPECT_EQ(MinutesOfDay(d), 930);
    // Weeks are blocks of seven days from day 0, which is 30 December 1899. 6 January 1900 is day
    // 7, so it opens week 1.
    EXPECT_EQ(WeekIndex(0.0), 0);
    EXPECT_EQ(WeekIndex(EncodeDate(1900, 1, 6)), 1);
    // 545 is 9 * 60 + 5: the hour is not padded, the minutes are. 1440 would be 24:00 and is
    // refused, so 1439 is the last minute accepted.
    EXPECT_EQ(MinutesToTimeStr(545), "9:05");
    EXPECT_THROW(MinutesToTimeStr(1440), EConvertError);
    EXPECT_EQ(DateSeparatorOf("dd.MM.yyyy"), '.');
    // A format without any separator falls back to the slash.
    EXPECT_EQ(DateSeparatorOf("ddMMyy"), '/');
    EXPECT_EQ(FourDigitYearFormat("M/d/yy"), "M/d/yyyy");
    EXPECT_EQ(FourDigitYearFormat("yy-MM-dd"), "yyyy-MM-dd");
}

TEST(Dates, ParseDigitDate) {
    EXPECT_DOUBLE_EQ(ParseDigitDate("07042009", "MMddyyyy"), EncodeDate(2009, 7, 4));
    // A slash, a missing digit and month 13 all fail. The slashed text is refused even with the
    // format it fits, since this parser takes digits alone.
    for (const char* bad : {"7/4/2009", "0704200", "13012009"}) {
        try {
            ParseDigitDate(bad, bad[1] == '/' ? "M/d/yyyy" : "MMddyyyy");
            ADD_FAILURE() << bad;
        } catch (const EConvertError& e) {
            // The message is compared letter for letter, which EXPECT_THROW can't do; hence the
            // try block, with ADD_FAILURE for the case that nothing is thrown.
            EXPECT_EQ(std::string(e.what()), std::string("Invalide Date Time Format: ") + bad);
        }
    }
}

TEST(Dates, ParseShortDateTakesTheFieldsInTheFormatsOrder) {
    struct Case { const char* text; const char* format; double date; };
    // Day and month differ, so a swap of the two would show as 1 March.
    const Case good[] = {
        {"1/3/2022", "M/d/yyyy", EncodeDate(2022, 1, 3)},
        {" 03.01.2022 ", "dd.MM.yyyy", EncodeDate(2022, 1, 3)},
        {"2022-01-03", "yyyy-MM-dd", EncodeDate(2022, 1, 3)},
    };
    for (const Case& c : good) EXPECT_DOUBLE_EQ(ParseShortDate(c.text, c.format), c.date) << c.text;
    // In turn: nothing, a field too few, a field too many, month 13, a letter, separators other
    // than the format's, and a five-digit year.
    for (const char* bad : {"", "1/3", "1/3/2022/4", "13/1/2022", "1/x/2022", "1-3-2022", "1/3/20222"})
        EXPECT_THROW(ParseShortDate(bad, "M/d/yyyy"), EConvertError) << "'" << bad << "'";
}

// A format that names its months (the C locale's "d mmm yyyy") reads what
// FormatDatePattern writes with it, with the user's names or the English.
TEST(Dates, ParseShortDateReadsMonthNames) {
    // The names stand in calendar order, January first, because a name's place gives the month.
    // Some short names end in a dot, which must not upset the split into fields.
    TDateLocale german;
    german.ShortMonthNames = {"Jan.", "Feb.", "März", "Apr.", "Mai", "Juni", "Juli", "Aug.", "Sept.", "Okt.", "Nov.", "Dez."};
    german.LongMonthNames = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                             "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    struct Case { const char* text; const char* format; double date; };
    // English names work beside the German ones, in any case and with doubled blanks. A plain
    // number may stand where the format names the month.
    const Case good[] = {
        {"3 Mar 2027", "d mmm yyyy", EncodeDate(2027, 3, 3)},
        {"14 march 2027", "d mmmm yyyy", EncodeDate(2027, 3, 14)},
        {"14  Dec  2027", "d mmm yyyy", EncodeDate(2027, 12, 14)},
        {"14 März 2027", "d mmm yyyy", EncodeDate(2027, 3, 14)},
        {"14 Sept. 2027", "d mmm yyyy", EncodeDate(2027, 9, 14)},
        {"14 3 2027", "d mmm yyyy", EncodeDate(2027, 3, 14)},
        {"14-Mar-2027", "dd-mmm-yyyy", EncodeDate(2027, 3, 14)},
        {"Sun 14 Mar 2027", "ddd d mmm yyyy", EncodeDate(2027, 3, 14)},
    };
    SetDateLocale(german);
    for (const Case& c : good) EXPECT_DOUBLE_EQ(ParseShortDate(c.text, c.format), c.date) << c.text;
    // "Mrz" is in neither language's list. The others lack a blank or the year, carry extra text,
    // have the wrong order, or name a day February doesn't have.
    for (const char* bad : {"3 Mrz 2027", "3Mar 2027", "3 Mar", "3 Mar 2027 x", "Mar 3 2027", "31 Feb 2027"})
        EXPECT_THROW(ParseShortDate(bad, "d mmm yyyy"), EConvertError) << "'" << bad << "'";
    // Put back before the loop below, whose ASSERT leaves the test at the first failure and would
    // otherwise leave the German names set for later tests.
    SetDateLocale(TDateLocale{});
    // What the writer writes reads back, every day of a year.
    for (double d = EncodeDate(2027, 1, 1); d < EncodeDate(2028, 1, 1); ++d)
        ASSERT_DOUBLE_EQ(ParseShortDate(FormatDatePattern("d mmm yyyy", d), "d mmm yyyy"), d);
}

// A date written under some locale's short date reads back under any other,
// and where it ends is told, so a time of day may follow it.
TEST(Dates, ParseWrittenDatePrefixReadsEveryLocalesForm) {
    struct Case { const char* user_format; const char* text; double date; size_t end; };
    const double day = EncodeDate(2027, 3, 14);
    // The end is the index just after the date: in "14.03.2027 02:30PM" it is 10, the blank before
    // the time. A number above 12 can't be a month, so "3/14/2027" and "14/03/2027" read alike
    // under either order. Only a text such as "05/06/2027" depends on the user's format.
    const Case cases[] = {
        {"M/d/yyyy", "3/14/2027", day, 9},       {"dd.MM.yyyy", "3/14/2027", day, 9},
        {"M/d/yyyy", "14.03.2027", day, 10},     {"d mmm yyyy", "14.03.2027 02:30PM", day, 10},
        {"dd.MM.yyyy", "14 Mar 2027 14:30", day, 11}, {"M/d/yyyy", "2027-03-14", day, 10},
        {"dd/MM/yyyy", "14/03/2027", day, 10},   {"M/d/yyyy", "14/03/2027", day, 10},
        {"dd/MM/yyyy", "05/06/2027", EncodeDate(2027, 6, 5), 10},
        {"M/d/yyyy", "05/06/2027", EncodeDate(2027, 5, 6), 10},
        // A slash date under a user who types dates with dots, day first,
        // reads day first too, as that user's date field reads it; under a
        // user whose short date names its months, month first, as the field
        // shows dates there.
        {"dd.MM.yyyy", "05/06/2027", EncodeDate(2027, 6, 5), 10},
        {"d mmm yyyy", "05/06/2027", EncodeDate(2027, 5, 6), 10},
        {"yyyy-MM-dd", "05/06/2027", EncodeDate(2027, 5, 6), 10},
    };
    for (const Case& c : cases) {
        TDateLocale user;
        user.ShortDateFormat = c.user_format;
        SetDateLocale(user);
        size_t end = 0;
        EXPECT_DOUBLE_EQ(ParseWrittenDatePrefix(c.text, end), c.date) << c.user_format << " '" << c.text << "'";
        EXPECT_EQ(end, c.end) << c.user_format << " '" << c.text << "'";
    }
    size_t end = 0;
    // These run under the last case's format. A letter directly after the year spoils the date,
    // and a one-digit year is not taken.
    for (const char* bad : {"", "14", "14.03", "3/14/2027x", "1.2.3", "32.1.2027", "tomorrow"})
        EXPECT_THROW(ParseWrittenDatePrefix(bad, end), EConvertError) << "'" << bad << "'";
    SetDateLocale(TDateLocale{});
}

TEST(Dates, ParseDigitDateReadsTheUsersShortDateFormat) {
    TDateLocale user;
    // Without a format argument the locale's short date decides: day first makes "04072009" 4
    // July, where month first would give 7 April.
    user.ShortDateFormat = "ddMMyyyy";
    SetDateLocale(user);
    EXPECT_DOUBLE_EQ(ParseDigitDate("04072009"), EncodeDate(2009, 7, 4));
    EXPECT_THROW(ParseDigitDate("07042009x"), EConvertError);
    SetDateLocale(TDateLocale{});
    EXPECT_THROW(ParseDigitDate("7/4/2009"), EConvertError) << "English M/d/yyyy: a '/' is no digit";
}

// Date parts of a damaged date are those of the nearest day of the calendar.
TEST(Dates, PartsOfDatesOutsideTheCalendar) {
    struct Case { double date; int year, month, day, week, minutes; };
    // Not-a-number counts as day 0. Anything past the calendar is held to its first day, -693593,
    // or its last, 2958465. Half a day past the start of the last day is still inside it, so
    // 2958465.5 keeps its 720 minutes. The week is an integer division that drops the remainder
    // towards zero, also for negative days: -693593 / 7 is -99084.
    const Case cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), 1899, 12, 30, 0, 0},
        {std::numeric_limits<double>::infinity(), 9999, 12, 31, 2958465 / 7, 0},
        {1e300, 9999, 12, 31, 2958465 / 7, 0},
        {-1e300, 1, 1, 1, -693593 / 7, 0},
        {2958465.5, 9999, 12, 31, 2958465 / 7, 720},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(YearOfDate(c.date), c.year) << c.date;
        EXPECT_EQ(MonthOfDate(c.date), c.month) << c.date;
        EXPECT_EQ(DayOfDate(c.date), c.day) << c.date;
        EXPECT_EQ(WeekIndex(c.date), c.week) << c.date;
        EXPECT_EQ(MinutesOfDay(c.date), c.minutes) << c.date;
    }
}

TEST(Intervals, CompareOrdersMinutesThenDailyToMonthly) {
    std::vector<std::string> v = {"60", "15", "MONTHLY", "DAILY", "WEEKLY"};
    // CompareIntervals answers below, at or above zero, while std::sort needs a strict "less
    // than", hence the test against zero. Plain text order would put MONTHLY before WEEKLY.
    std::sort(v.begin(), v.end(), [](const std::string& a, const std::string& b) { return CompareIntervals(a, b) < 0; });
    EXPECT_EQ(v, (std::vector<std::string>{"15", "60", "DAILY", "WEEKLY", "MONTHLY"}));
    // The bounds may come in either order: 5 lies between 10 and 1.
    EXPECT_TRUE(InRangeInt(5, 10, 1));
    EXPECT_FALSE(InRangeFloat(10.5, 1, 10));
}
