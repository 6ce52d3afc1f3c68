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
    EXPECT_EQ(de.ShortDateFormat, DatePatternFromLocaleFormat(german.dateFormat(QLocale::ShortFormat)));

    SetDateLocale(de);
    EXPECT_EQ(FormatDatePattern("dddd mmmm", 39998), german.dayName(6).toStdString() + " " +
                                                         german.monthName(7).toStdString());
    SetDateLocale(TDateLocale{});
}

}  // namespace
