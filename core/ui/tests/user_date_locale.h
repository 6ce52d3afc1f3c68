// user_date_locale.h — a window test run as a user of one of three locales
// runs the program: the C library's locale (LC_ALL), the toolkit's default
// locale and the model's date texts (the short date every date field of the
// user's own shows and reads, the names of months and days) all of that
// locale, as start-up installs them. "C" is the plain POSIX locale.
#pragma once
#include "common/tests/comma_locale.h"
#include "core/date_locale.h"
#include "core/ui/system_date_locale.h"

#include <QLocale>
#include <QString>

#include <clocale>
#include <memory>
#include <string>

// The locales every typed date is tried under: month first, day first, and
// the plain one.
inline constexpr const char* kDateLocales[] = {"C", "en_US.UTF-8", kCommaLocale};

class TUserDateLocale {
public:
    explicit TUserDateLocale(const char* name)
        : c_library_(std::make_unique<TScopedLocale>(LC_ALL, name)), saved_(CurrentDateLocale()) {
        const std::string n = name;
        locale_ = n == "C" ? QLocale::c() : QLocale(QString::fromStdString(n.substr(0, n.find('.'))));
        QLocale::setDefault(locale_);
        SetDateLocale(DateLocaleFrom(locale_));
    }
    ~TUserDateLocale() {
        SetDateLocale(saved_);
        QLocale::setDefault(saved_default_);
    }
    TUserDateLocale(const TUserDateLocale&) = delete;
    TUserDateLocale& operator=(const TUserDateLocale&) = delete;

    const QLocale& Locale() const { return locale_; }
    bool Is(const char* language) const { return locale_.name().startsWith(QString::fromLatin1(language)); }

private:
    QLocale saved_default_;
    std::unique_ptr<TScopedLocale> c_library_;
    TDateLocale saved_;
    QLocale locale_;
};
