// system_date_locale.cpp — see system_date_locale.h.
#include "core/ui/system_date_locale.h"

#include "core/text_utils.h"

std::string DatePatternFromLocaleFormat(const QString& format) {
    std::string out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        if (c == u'd' || c == u'y') out += static_cast<char>(c.unicode());
        else if (c == u'M') out += 'm';  // minutes have a letter of their own in the model's patterns
        else if (c.isLetter()) continue;
        else out += QString(c).toStdString();
    }
    return out;
}

TDateLocale DateLocaleFrom(const QLocale& locale) {
    TDateLocale out;
    // The toolkit's short formats of many locales ("M/d/yy", "dd.MM.yy") keep
    // two digits of the year, which a date written to a file or typed back
    // cannot place in its century: the year is written with four digits,
    // the locale's order and separators kept.
    out.ShortDateFormat = FourDigitYearFormat(DatePatternFromLocaleFormat(locale.dateFormat(QLocale::ShortFormat)));
    for (int m = 1; m <= 12; ++m) {
        out.LongMonthNames[static_cast<size_t>(m - 1)] = locale.monthName(m, QLocale::LongFormat).toStdString();
        out.ShortMonthNames[static_cast<size_t>(m - 1)] = locale.monthName(m, QLocale::ShortFormat).toStdString();
    }
    // The toolkit counts Monday 1 to Sunday 7; the model's names start on Sunday.
    for (int d = 1; d <= 7; ++d) {
        const size_t i = static_cast<size_t>(d % 7);
        out.LongDayNames[i] = locale.dayName(d, QLocale::LongFormat).toStdString();
        out.ShortDayNames[i] = locale.dayName(d, QLocale::ShortFormat).toStdString();
    }
    return out;
}

void InstallSystemDateLocale() { SetDateLocale(DateLocaleFrom(QLocale::system())); }
