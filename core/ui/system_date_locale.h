// system_date_locale.h — the user's date format and month and day names taken
// from the system locale and installed for the model's date texts at start-up.
#pragma once
#include "core/date_locale.h"

#include <QLocale>
#include <QString>

// A date format of the toolkit ("dd.MM.yy") in the model's pattern letters
// ("dd.mm.yy"): days, months and years kept, quoted text and every other
// letter dropped, separators copied.
std::string DatePatternFromLocaleFormat(const QString& format);
// The short date format of a locale, its year always of four digits, and its
// names.
TDateLocale DateLocaleFrom(const QLocale& locale);
// Installs the system locale's values (SetDateLocale).
void InstallSystemDateLocale();
