#include "core/chart.h"

#include "core/date_locale.h"
#include "core/log.h"
#include "core/swing_source.h"
#include "core/tests/chart_fixtures.h"
#include "core/tests/recording_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <vector>

using namespace fixtures;

namespace {

class TFixedSwings : public TSwingSource {
public:
    bool GetSwingAtBar(int degree, int bar, int& next, int& pivot) override {
        next = bar + degree;
        pivot = bar - 1;
        return true;
    }
};

std::vector<std::string> LoggedErrors(const TRecordingLog& log) {
    std::vector<std::string> errors;
    for (const auto& [level, text] : log.lines)
        if (level == kLogError) errors.push_back(text);
    return errors;
}

std::unique_ptr<TChart> Daily(int n) { return TChart::CreateFromBars('D', 2, Weekdays(Day(2009, 3, 2), n)); }

}  // namespace

TEST(Chart, BarAccessClampsAndLogsOnlyRealFailures) {
    TRecordingLog log;
    auto chart = Daily(10);
    EXPECT_EQ(chart->LastBarIndex(), 10);
    EXPECT_EQ(chart->TotalBarCount(), 20);
    EXPECT_EQ(chart->GetBar(0).Number, 1);
    EXPECT_EQ(chart->GetBar(-5).Number, 1);
    EXPECT_EQ(chart->GetBar(500).Number, 20);
    EXPECT_EQ(chart->GetLastBar().Number, 10);
    EXPECT_TRUE(LoggedErrors(log).empty());

    TChart empty;
    EXPECT_EQ(empty.LastBarIndex(), 0);
    EXPECT_EQ(&empty.GetBar(3), &PlaceholderBar());
    EXPECT_EQ(&empty.GetLastBar(), &PlaceholderBar());
    EXPECT_TRUE(LoggedErrors(log).empty()) << "nothing to report without bars";
    EXPECT_EQ(&chart->BarList()->GetBar(21), &PlaceholderBar());
    EXPECT_EQ(LoggedErrors(log), std::vector<std::string>{"Invalid bar request"});
}

TEST(Chart, FindsBarsByDate) {
    auto chart = Daily(10);   // 2 to 13 March 2009
    struct Case { double t; int index; };
    const Case cases[] = {
        {Day(2009, 1, 1), 1},
        {Day(2009, 3, 2), 1},
        {Day(2009, 3, 4) + 0.99, 3},      // any time of a day with a bar
        {Day(2009, 3, 10) + 0.2, 7},
        {Day(2009, 3, 7), 5},            // Saturday: nearer the Friday
        {Day(2009, 3, 8) + 0.6, 6},      // Sunday afternoon: nearer the Monday
        {Day(2010, 1, 1), 20},           // beyond the future bars
    };
    for (const auto& c : cases) EXPECT_EQ(chart->FindBarIndex(c.t), c.index) << c.t;

    const TBar* b = chart->GetBarAtOrBefore(Day(2009, 3, 7));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Number, 5);
    EXPECT_EQ(chart->GetBarAtOrBefore(Day(2011, 1, 1))->Number, 10);
    EXPECT_EQ(TChart().GetBarAtOrBefore(Day(2011, 1, 1)), nullptr);
    EXPECT_DOUBLE_EQ(chart->GetBarNearDate(Day(2009, 3, 3)).Date, Day(2009, 3, 3));
}

// A spread whose prices all lie below 0: bar i has high -i, low -i-2 and
// close -i-1; its future bars copy the last close (-6), inside bar 5's range.
TEST(Chart, HighLowRangesClampToTheBarsAndStartFromTheFirstEntry) {
    std::vector<TBar> bars;
    for (int i = 1; i <= 5; ++i)
        bars.push_back(Bar(Day(2009, 3, 1 + i), -i - 1.0f, -i * 1.0f, -i - 2.0f, -i - 1.0f));
    auto chart = TChart::CreateFromBars('D', 2, bars);
    ASSERT_EQ(chart->TotalBarCount(), 10);
    EXPECT_FLOAT_EQ(chart->GetHighestHigh(), -1);
    EXPECT_FLOAT_EQ(chart->GetLowestLow(), -7);

    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    struct Case { int from, to; float high, low; };
    const Case cases[] = {
        {1, 5, -1, -7},
        {2, 4, -2, -6},
        {3, 3, -3, -5},
        {-1000000000, 3, -1, -5},   // before the first bar: from bar 1
        {4, 2000000000, -4, -7},    // past the last entry: to the last future bar
        {kMin, kMax, -1, -7},
        {4, 2, -1e8f, 1e8f},        // reversed: the start values
        {11, 20, -1e8f, 1e8f},      // wholly past the entries
        {kMin, 0, -1e8f, 1e8f},     // wholly before them
    };
    for (const auto& c : cases) {
        float hi = 0, lo = 0;
        chart->GetHighLowBetween(c.from, c.to, hi, lo);
        EXPECT_FLOAT_EQ(hi, c.high) << c.from << ".." << c.to;
        EXPECT_FLOAT_EQ(lo, c.low) << c.from << ".." << c.to;
    }
    float hi = 0, lo = 0;
    TChart().GetHighLowBetween(1, 5, hi, lo);
    EXPECT_FLOAT_EQ(hi, -1e8f) << "a chart without bars";
    EXPECT_FLOAT_EQ(lo, 1e8f);
}

TEST(Chart, ChangesExtremesAndBands) {
    auto chart = Daily(10);   // close 101 + i, open 100 + i
    EXPECT_FLOAT_EQ(chart->GetNetChange(1), 1);
    EXPECT_FLOAT_EQ(chart->GetNetChange(5), 1);
    EXPECT_FLOAT_EQ(chart->GetUpClose(5), 1);
    EXPECT_FLOAT_EQ(chart->GetDownClose(5), 0);
    EXPECT_FLOAT_EQ(chart->GetUpClose(1), 0);
    float hi, lo;
    chart->GetHighLowBetween(2, 4, hi, lo);
    EXPECT_FLOAT_EQ(hi, 105);
    EXPECT_FLOAT_EQ(lo, 100);
    chart->GetHighLowBetween(4, 2, hi, lo);
    EXPECT_FLOAT_EQ(hi, -1e8f);
    EXPECT_FLOAT_EQ(lo, 1e8f);
    EXPECT_FLOAT_EQ(chart->GetHighestHigh(), 111);
    EXPECT_TRUE(chart->PriceBandTouched(Day(2009, 3, 2), 104.5f, Day(2009, 3, 6), 104.2f));
    EXPECT_FALSE(chart->PriceBandTouched(Day(2009, 3, 2), 150, Day(2009, 3, 6), 140));

    // Intraday: the change is against the last bar of the day before.
    std::vector<TBar> bars = {Bar(At(2009, 3, 2, 10, 0), 1, 1, 1, 5), Bar(At(2009, 3, 2, 11, 0), 1, 1, 1, 7),
                              Bar(At(2009, 3, 3, 10, 0), 1, 1, 1, 6), Bar(At(2009, 3, 3, 11, 0), 1, 1, 1, 9)};
    auto intraday = TChart::CreateFromBars('I', 2, bars);
    EXPECT_FLOAT_EQ(intraday->GetNetChange(4), 2);
    EXPECT_FLOAT_EQ(intraday->GetNetChange(2), 2) << "all earlier bars share the day: against bar 1";
}

TEST(Chart, LiveUpdates) {
    auto chart = Daily(10);
    EXPECT_TRUE(chart->AddProvisionalBar());
    EXPECT_FALSE(chart->AddProvisionalBar());
    EXPECT_EQ(chart->LastBarIndex(), 11);
    EXPECT_DOUBLE_EQ(chart->GetLastBar().Date, Day(2009, 3, 16));
    EXPECT_EQ(chart->TotalBarCount(), 21);
    chart->RemoveProvisionalBar();
    EXPECT_EQ(chart->LastBarIndex(), 10);
    EXPECT_EQ(chart->TotalBarCount(), 20);

    TBar src = Bar(0, 0, 0, 0, 200, 77);
    chart->UpdateLastBar(src, false, false);
    EXPECT_FLOAT_EQ(chart->GetLastBar().Close, 200);
    EXPECT_FLOAT_EQ(chart->GetLastBar().High, 200) << "a close above the high raises it";
    EXPECT_FLOAT_EQ(chart->GetLastBar().Volume, 77);
    TBar wider = Bar(0, 0, 300, 50, 120);
    chart->UpdateLastBar(wider, false, true);
    EXPECT_FLOAT_EQ(chart->GetLastBar().High, 300);
    EXPECT_FLOAT_EQ(chart->GetLastBar().Low, 50);
    TBar replacement = Bar(Day(2009, 3, 13), 1, 2, 0.5f, 1.5f);
    replacement.Number = 99;
    chart->ReplaceLastBar(replacement);
    EXPECT_EQ(chart->GetLastBar().Number, 10);
    EXPECT_FLOAT_EQ(chart->GetLastBar().Close, 1.5f);
}

TEST(Chart, IntervalNameAndRequests) {
    auto chart = Daily(3);
    EXPECT_EQ(chart->GetInterval(), "D");
    EXPECT_EQ(chart->GetIntervalMinutes(), 0);
    EXPECT_FALSE(chart->IsLive());
    EXPECT_EQ(chart->GetDataFeed(), 0);
    EXPECT_FALSE(chart->MatchesRequest("12"));
    EXPECT_NE(chart->ChartId(), Daily(3)->ChartId());
    auto intraday = TChart::CreateFromBars('I', 2, {Bar(At(2009, 3, 2, 10, 0), 1, 1, 1, 1),
                                                    Bar(At(2009, 3, 2, 10, 15), 1, 1, 1, 1),
                                                    Bar(At(2009, 3, 2, 10, 30), 1, 1, 1, 1)});
    EXPECT_EQ(intraday->GetIntervalText(), "15");
    EXPECT_EQ(intraday->GetIntervalMinutes(), -1);
}

TEST(Chart, SwingsAreAskedOnlyWhenAttached) {
    auto chart = Daily(5);
    int next = 0, pivot = 0;
    EXPECT_FALSE(chart->GetSwingAround(1, 3, next, pivot));
    EXPECT_EQ(next, -1);
    EXPECT_EQ(pivot, -1);
    TFixedSwings swings;
    chart->AttachSwings(&swings);
    EXPECT_TRUE(chart->HasSwings());
    EXPECT_TRUE(chart->GetSwingAround(2, 3, next, pivot));
    EXPECT_EQ(next, 5);
    EXPECT_EQ(pivot, 2);
    chart.reset();   // the swings are not the chart's to free
}

// Date texts follow the installed date locale: the fixed English one unless
// the program installs the user's; a date from a damaged file is written as
// the nearest day of the calendar.
TEST(Chart, DateTextsFollowTheInstalledLocale) {
    struct Case { const char* pattern; double date; const char* english; const char* other; };
    const Case cases[] = {
        {"ddd d-mmm-yyyy", Day(2009, 1, 5), "Mon 5-Jan-2009", "lun. 5-janv.-2009"},
        {"dddd d mmmm yy", Day(2009, 7, 4), "Saturday 4 July 09", "samedi 4 juillet 09"},
        {"dd/mm/yyyy h:nn", At(2009, 12, 31, 9, 5), "31/12/2009 9:05", "31/12/2009 9:05"},
        {"d-mmm-yyyy", std::numeric_limits<double>::quiet_NaN(), "30-Dec-1899", "30-déc.-1899"},
        {"d-mmm-yyyy", 1e300, "31-Dec-9999", "31-déc.-9999"},
        {"d-mmm-yyyy", -1e300, "1-Jan-0001", "1-janv.-0001"},
    };
    TDateLocale other;
    other.ShortDateFormat = "dd.mm.yyyy";
    other.LongMonthNames = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                            "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
    other.ShortMonthNames = {"janv.", "févr.", "mars", "avr.", "mai", "juin",
                             "juil.", "août",  "sept.", "oct.", "nov.", "déc."};
    other.LongDayNames = {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};
    other.ShortDayNames = {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."};
    auto chart = TChart::CreateFromBars('D', 2, {Bar(At(2009, 1, 5, 14, 30), 1, 1, 1, 1)});

    for (const auto& c : cases) EXPECT_EQ(FormatDatePattern(c.pattern, c.date), c.english) << c.pattern;
    EXPECT_EQ(chart->FormatBarDateTime(1), "1/5/2009 14:30");

    SetDateLocale(other);
    for (const auto& c : cases) EXPECT_EQ(FormatDatePattern(c.pattern, c.date), c.other) << c.pattern;
    EXPECT_EQ(chart->FormatBarDateTime(1), "05.01.2009 14:30") << "the user's short date format";

    TDateLocale partial;  // a gap keeps the English value
    partial.ShortDateFormat.clear();
    partial.LongMonthNames[0].clear();
    SetDateLocale(partial);
    EXPECT_EQ(FormatDatePattern("mmmm", Day(2009, 1, 5)), "January");
    EXPECT_EQ(chart->FormatBarDateTime(1), "1/5/2009 14:30");
    SetDateLocale(TDateLocale{});
}

// The texts of a chart hold at most 20 characters, cut by characters and
// never inside one: under a German locale "März" takes five bytes, and an
// intraday long date keeps its time's last digit, so 15:50 and 15:55 differ.
TEST(Chart, TextsAreCutByCharactersNeverInsideOne) {
    TDateLocale de;
    de.ShortMonthNames[2] = "März";
    de.ShortDayNames[5] = "Fr.";
    SetDateLocale(de);
    auto intraday = TChart::CreateFromBars('I', 2, {Bar(At(2020, 3, 27, 15, 50), 1, 1, 1, 1),
                                                    Bar(At(2020, 3, 27, 15, 55), 1, 1, 1, 1),
                                                    Bar(At(2020, 3, 27, 16, 0), 1, 1, 1, 1)});
    EXPECT_EQ(intraday->FormatBarLongDate(1), "27-März-20 Fr. 15:50");
    EXPECT_EQ(intraday->FormatBarLongDate(2), "27-März-20 Fr. 15:55");
    EXPECT_EQ(intraday->FormatBarLongDate(3), "27-März-20 Fr. 16:00");
    // Longer than 20 characters: the names give way, each letter whole, and
    // the time stays.
    de.ShortDayNames[5] = "Frühjahrstag";
    SetDateLocale(de);
    EXPECT_EQ(intraday->FormatBarLongDate(1), "27-März-20 Frü 15:50");
    de.ShortMonthNames[2] = "€€€€€€€€€€€€€€€€€€€€";
    de.ShortDayNames[5] = "Fr.";
    SetDateLocale(de);
    EXPECT_EQ(intraday->FormatBarLongDate(1), "27-€€€€€-20 Fr 15:50");
    SetDateLocale(TDateLocale{});
}

namespace {

// The characters of a UTF-8 text.
size_t CharactersOf(const std::string& text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

// The names of the user's language can make a date text longer than its
// 20 characters ("22-Sept.-26 Di. 15:50" has 21): the names are shortened,
// no more than needed, and every digit of the date and the time stays, so
// the bars of 15:50 and 15:55 never read alike; the dots of abbreviations
// go first, then the day's letters, and two months never read alike (juin
// and juil., mars beside mar. for Tuesday). Each text of a chart with names
// in it keeps to the rule, and a name has one form in every text of the
// pattern: the one its widest text needs, so a Tuesday reads alike at 9:50
// and at 15:20, and in May as in June.
TEST(Chart, LongNamesGiveWayToTheTime) {
    TDateLocale de;
    de.ShortMonthNames = {"Jan.", "Feb.", "März", "Apr.", "Mai", "Juni", "Juli", "Aug.", "Sept.", "Okt.", "Nov.", "Dez."};
    de.ShortDayNames = {"So.", "Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa."};
    TDateLocale fr;
    fr.ShortMonthNames = {"janv.", "févr.", "mars", "avr.", "mai", "juin",
                          "juil.", "août", "sept.", "oct.", "nov.", "déc."};
    fr.ShortDayNames = {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."};
    struct Case { const char* name; const TDateLocale* names; int month; int day; const char* first; const char* second; };
    const TDateLocale english;
    const Case cases[] = {
        {"C", &english, 9, 22, "22-Sep-26 Tue 15:50", "22-Sep-26 Tue 15:55"},
        {"de", &de, 9, 22, "22-Sept-26 Di. 15:50", "22-Sept-26 Di. 15:55"},
        {"de", &de, 3, 27, "27-März-26 Fr. 15:50", "27-März-26 Fr. 15:55"},
        {"fr", &fr, 9, 22, "22-sept-26 mar 15:50", "22-sept-26 mar 15:55"},
        {"fr", &fr, 1, 27, "27-janv-26 mar 15:50", "27-janv-26 mar 15:55"},
        {"fr", &fr, 5, 27, "27-mai-26 mer 15:50", "27-mai-26 mer 15:55"},
        {"fr", &fr, 8, 27, "27-août-26 jeu 15:50", "27-août-26 jeu 15:55"},
        {"fr", &fr, 6, 24, "24-juin-26 mer 15:50", "24-juin-26 mer 15:55"},
        {"fr", &fr, 7, 22, "22-juil-26 mer 15:50", "22-juil-26 mer 15:55"},
        {"fr", &fr, 3, 24, "24-mars-26 mar 15:50", "24-mars-26 mar 15:55"},
    };
    for (const Case& c : cases) {
        SetDateLocale(*c.names);
        auto chart = TChart::CreateFromBars('I', 2, {Bar(At(2026, c.month, c.day, 15, 50), 1, 1, 1, 1),
                                                     Bar(At(2026, c.month, c.day, 15, 55), 1, 1, 1, 1),
                                                     Bar(At(2026, c.month, c.day, 16, 0), 1, 1, 1, 1)});
        EXPECT_EQ(chart->FormatBarLongDate(1), c.first) << c.name << " " << c.month;
        EXPECT_EQ(chart->FormatBarLongDate(2), c.second) << c.name << " " << c.month;
        EXPECT_EQ(chart->FormatLongDate(chart->GetBar(1).Date), c.first) << c.name << " " << c.month;
        // Every month of the year, on a day and at an hour of two digits;
        // no two months read alike.
        std::set<std::string> months;
        for (int m = 1; m <= 12; ++m) {
            const std::string text = chart->FormatLongDate(At(2026, m, 28, 23, 59));
            EXPECT_TRUE(text.ends_with(" 23:59")) << c.name << " " << text;
            EXPECT_TRUE(text.starts_with("28-")) << c.name << " " << text;
            EXPECT_NE(text.find("-26 "), std::string::npos) << c.name << " " << text;
            EXPECT_LE(CharactersOf(text), 20u) << c.name << " " << text;
            months.insert(text.substr(3, text.find("-26 ") - 3));
        }
        EXPECT_EQ(months.size(), 12u) << c.name;
        // The same day at a one-digit and at a two-digit hour: its names alike.
        const std::string morning = chart->FormatLongDate(At(2026, c.month, c.day, 9, 50));
        const std::string afternoon = chart->FormatLongDate(At(2026, c.month, c.day, 15, 20));
        EXPECT_EQ(morning, std::string(c.first).substr(0, std::string(c.first).size() - 5) + "9:50") << c.name;
        EXPECT_EQ(afternoon, std::string(c.first).substr(0, std::string(c.first).size() - 5) + "15:20") << c.name;
    }
    // Long names everywhere: the day-first texts and the medium date keep their digits too.
    TDateLocale wide;
    wide.ShortMonthNames[8] = "Septembre";
    wide.ShortDayNames[2] = "Dienstag";
    SetDateLocale(wide);
    auto daily = TChart::CreateFromBars('D', 2, {Bar(At(2026, 9, 22, 0, 0), 1, 1, 1, 1)});
    EXPECT_EQ(daily->FormatLongDate(At(2026, 9, 22, 0, 0)), "Di 22-Septembre-2026");
    EXPECT_EQ(daily->FormatMediumDate(At(2026, 9, 22, 0, 0)), "Dien 22-Septembre-26");
    EXPECT_EQ(daily->FormatBarDate(1), "22Septembre26");
    EXPECT_EQ(daily->FormatBarDateLabel(1), "22Septembre26");
    SetDateLocale(TDateLocale{});
}

TEST(Chart, Texts) {
    auto chart = TChart::CreateFromBars('D', -5, {Bar(Day(2009, 1, 5), 97.5f, 98, 97, 97.75f)});
    EXPECT_EQ(chart->FormatCloseText(1), "C 97`24");
    EXPECT_EQ(chart->FormatRangeText(1), "R 1`00");
    EXPECT_EQ(chart->FormatBarDate(1), "5Jan09");
    EXPECT_EQ(chart->FormatLongDate(Day(2009, 1, 5)), "Mon 5-Jan-2009");
    EXPECT_EQ(chart->FormatMediumDate(Day(2009, 1, 5)), "Mon 5-Jan-09");
    EXPECT_EQ(chart->FormatTimeLabel(At(2009, 1, 5, 9, 5)), "5Ja9:05");
    EXPECT_EQ(chart->FormatBarDateTime(1), "1/5/2009");
    EXPECT_EQ(MonthCode(8), "Ag");
    EXPECT_EQ(MonthCode(13), "");
    EXPECT_EQ(chart->GetPriceScale(), 32);
    EXPECT_DOUBLE_EQ(chart->GetPriceStep(), 1.0 / 32);
    EXPECT_LE(chart->FormatPrice(true, false, -1.0e9f).size(), 20u);
}

// Near 99700 a single float steps by 1/128: prices between two grid prices
// of a four-decimal chart are written from their double, and a bar's own
// single-float price reads as it is stored.
TEST(Chart, PricesAreWrittenFromTheirDouble) {
    auto chart = TChart::CreateFromBars('D', 4, {Bar(Day(2009, 1, 5), 99700, 99700.0078125f, 99700, 99700)});
    struct Case { double price; const char* text; };
    const Case cases[] = {
        {99700.0, "99700.0000"},        {99700.002, "99700.0020"}, {99700.004, "99700.0040"},
        {99700.005, "99700.0050"},      {99700.006, "99700.0060"}, {99700.008, "99700.0080"},
        {99700.01, "99700.0100"},       {-99700.005, "-99700.0050"},
    };
    for (const auto& c : cases) EXPECT_EQ(chart->FormatPrice(false, false, c.price), c.text) << c.price;
    EXPECT_EQ(chart->FormatHighText(1), "H 99700.0078");
}
