// Tests of taking the user's date format and names from a locale.
#include "core/ui/system_date_locale.h"

#include "core/chart.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemDateLocale, LocaleFormatsBecomeModelPatterns) {
    struct Case { const char* format; const char* pattern; };
    const Case cases[] = {
        {"M/d/yy", "m/d/yy"},
        {"dd.MM.yyyy", "dd.mm.yyyy"},
        {"yyyy-MM-dd", "yyyy-mm-dd"},
        {"d MMM yyyy", "d mmm yyyy"},
        {"dd/MM/yyyy 'r.'", "dd/mm/yyyy "},   // quoted text is no pattern
        {"yyyy. M. d.", "yyyy. m. d."},
        {"ddd, d MMM yyyy g", "ddd, d mmm yyyy "},  // letters the model has no use for are dropped
    };
    for (const auto& c : cases)
        EXPECT_EQ(DatePatternFromLocaleFormat(QString::fromUtf8(c.format)), c.pattern) << c.format;
}

TEST(SystemDateLocale, NamesComeFromTheLocaleSundayFirst) {
    const TDateLocale english = DateLocaleFrom(QLocale(QLocale::English, QLocale::UnitedStates));
    const TDateLocale fixed;
    EXPECT_EQ(english.LongMonthNames, fixed.LongMonthNames);
    EXPECT_EQ(english.ShortMonthNames, fixed.ShortMonthNames);
    EXPECT_EQ(english.LongDayNames, fixed.LongDayNames);
    EXPECT_EQ(english.ShortDayNames, fixed.ShortDayNames);

    const QLocale german(QLocale::German, QLocale::Germany);
    const TDateLocale de = DateLocaleFrom(german);
    EXPECT_EQ(de.LongMonthNames[2], german.monthName(3).toStdString());
    EXPECT_EQ(de.LongDayNames[0], german.dayName(7).toStdString()) << "Sunday first";
    EXPECT_EQ(de.LongDayNames[1], german.dayName(1).toStdString());
    EXPECT_EQ(de.ShortDateFormat, "dd.mm.yyyy") << "from " << german.dateFormat(QLocale::ShortFormat).toStdString();

    SetDateLocale(de);
    EXPECT_EQ(FormatDatePattern("dddd mmmm", 39998), german.dayName(6).toStdString() + " " +
                                                         german.monthName(7).toStdString());
    SetDateLocale(TDateLocale{});
}

}  // namespace

namespace system_date_years {

// Whatever the toolkit's short format keeps of the year, the model's pattern
// writes four digits, in the locale's order and with its separators.
TEST(SystemDateLocale, ShortDatesCarryFourDigitYears) {
    struct Case { QLocale::Language language; QLocale::Territory territory; const char* pattern; };
    const Case cases[] = {
        {QLocale::English, QLocale::UnitedStates, "m/d/yyyy"},
        {QLocale::German, QLocale::Germany, "dd.mm.yyyy"},
        {QLocale::English, QLocale::UnitedKingdom, "dd/mm/yyyy"},
        {QLocale::Japanese, QLocale::Japan, "yyyy/mm/dd"},
    };
    for (const auto& c : cases) {
        const QLocale locale(c.language, c.territory);
        EXPECT_EQ(DateLocaleFrom(locale).ShortDateFormat, c.pattern)
            << locale.name().toStdString() << " " << locale.dateFormat(QLocale::ShortFormat).toStdString();
    }
}

}  // namespace system_date_years
