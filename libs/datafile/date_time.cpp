// date_time.cpp — date and time checks, arithmetic, and the exports that
// build, split, format and parse dates and times.
#include "libs/datafile/date_time.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>

#include "common/civil_date.h"
#include "libs/datafile/api_lock.h"
#include "libs/datafile/error_codes.h"
#include "libs/datafile/kxdb91.h"
#include "platform/user_keys.h"

namespace kxdb {
namespace {

struct TSettingsStore {
    std::mutex mutex;
    std::optional<TRegionalSettings> set;  // given outright, in place of the user's
    // The user's, as last read, and what they were read from.
    TRegionalSettings user;
    std::string user_locale;
    std::optional<std::filesystem::file_time_type> user_keys_time;
    bool user_read = false;
};
TSettingsStore& Store() {
    static auto* s = new TSettingsStore;  // never destroyed, see api_lock.cpp
    return *s;
}

constexpr int64_t kDayNumberOffset = 719540;  // DaysFromCivil(2000,1,1) + 719540 == 730497

std::string Upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool StartsWithNoCase(const char* text, const std::string& word) {
    if (word.empty()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (text[i] == '\0') return false;
        if (std::toupper(static_cast<unsigned char>(text[i])) !=
            std::toupper(static_cast<unsigned char>(word[i])))
            return false;
    }
    return true;
}

void SkipBlanks(const char*& p) {
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
}

// The whole run of digits at `p`, leading zeros included; `p` moves past it.
// A text without digits there reads as 0 and sets `missing`. False when the
// run's value is above `largest`, the most its field holds (a run too long
// for 64 bits is).
bool ReadNumber(const char*& p, int64_t largest, int64_t& out, bool* missing = nullptr) {
    int64_t v = 0;
    bool fits = true;
    const char* start = p;
    for (; *p && std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        const int digit = *p - '0';
        if (v > (INT64_MAX - digit) / 10) fits = false;
        if (fits) v = v * 10 + digit;
    }
    out = v;
    if (missing) *missing = p == start;
    return fits && v <= largest;
}

// A field the text must hold: digits, no more than `largest`.
bool ReadField(const char*& p, int64_t largest, int64_t& out) {
    bool missing = false;
    return ReadNumber(p, largest, out, &missing) && !missing;
}

// A character of the pattern that is no field: a quoted literal is passed
// over in the text where the text holds it, as is any other character of
// the pattern ('/' and ':' standing for the separators). `i` moves past it.
void SkipLiteral(const std::string& fmt, size_t& i, const TRegionalSettings& rs, const char*& p) {
    if (fmt[i] == '\'') {
        size_t j = i + 1;
        while (j < fmt.size() && fmt[j] != '\'') ++j;
        std::string literal = fmt.substr(i + 1, j - i - 1);
        while (!literal.empty() && literal.front() == ' ') literal.erase(0, 1);
        while (!literal.empty() && literal.back() == ' ') literal.pop_back();
        if (StartsWithNoCase(p, literal)) p += literal.size();
        i = j < fmt.size() ? j + 1 : j;
        return;
    }
    const char c = fmt[i++];
    if (c == ' ') return;
    const std::string shown = c == '/' ? rs.date_separator : c == ':' ? rs.time_separator : std::string(1, c);
    if (StartsWithNoCase(p, shown))
        p += shown.size();
    else if (*p == c)
        ++p;
}

// Whether nothing but blanks is left of the text.
bool AllRead(const char* p) {
    SkipBlanks(p);
    return *p == '\0';
}

bool FitsInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// After a number: the rest of the same letter and a following separator in
// the format; a separator in the text.
void SkipAfterField(const std::string& fmt, size_t& i, char letter, const std::string& sep, const char*& p) {
    while (i < fmt.size() && fmt[i] == letter) ++i;
    if (!sep.empty() && fmt.compare(i, sep.size(), sep) == 0) i += sep.size();
    if (StartsWithNoCase(p, sep)) p += sep.size();
}

constexpr const char* kIntlKey = "Control Panel\\International";
constexpr const char* kYearWindowKey = "Control Panel\\International\\Calendars\\TwoDigitYearMax";

// The separator of a pattern: the first character after its first field
// that is neither a letter nor a quote; `fallback` when there is none.
std::string PatternSeparator(const std::string& pattern, const std::string& fallback) {
    bool quoted = false, after_field = false;
    for (const char c : pattern) {
        if (c == '\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        if (std::isalpha(static_cast<unsigned char>(c))) after_field = true;
        else if (after_field && c != ' ') return std::string(1, c);
    }
    return fallback;
}

bool IsFirstFormatsLocale(const std::string& name) {
    return name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

// The user's settings: the locale's, then the user's own values. A pattern
// of the user's own without its separator key brings its own separator, as
// the locale's pattern does: the formatter writes the pattern's character
// and the parser must find it.
TRegionalSettings ReadUserSettings(const std::string& locale) {
    TRegionalSettings rs = LocaleRegionalSettings(locale);
    auto own = [](const char* name, std::string& value) {
        if (auto v = platform::ReadUserKey(kIntlKey, name); v && !v->empty()) {
            value = *v;
            return true;
        }
        return false;
    };
    const bool own_date = own("sShortDate", rs.short_date);
    if (!own("sDate", rs.date_separator) && own_date)
        rs.date_separator = PatternSeparator(rs.short_date, rs.date_separator);
    const bool own_time = own("sTimeFormat", rs.time_format);
    if (!own("sTime", rs.time_separator) && own_time)
        rs.time_separator = PatternSeparator(rs.time_format, rs.time_separator);
    own("s1159", rs.am);
    own("s2359", rs.pm);
    if (auto v = platform::ReadUserKey(kYearWindowKey, "1")) {
        char* end = nullptr;
        const long year = std::strtol(v->c_str(), &end, 10);
        if (end != v->c_str() && *end == '\0' && year >= 2000 && year <= 2099) rs.two_digit_year_max = static_cast<int>(year);
    }
    return rs;
}

}  // namespace

std::string PatternFromStrftime(const std::string& format) {
    std::string out;
    auto literal = [&](char c) {
        // Letters of the text are quoted, so that none reads as a field.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '\'') out += std::string("'") + c + "'";
        else out += c;
    };
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            literal(format[i]);
            continue;
        }
        char c = format[++i];
        while ((c == 'E' || c == 'O' || c == '-' || c == '_' || c == '0' || c == '^' || c == '#') && i + 1 < format.size())
            c = format[++i];
        switch (c) {
            case 'd': out += "dd"; break;
            case 'e': out += "d"; break;
            case 'm': out += "MM"; break;
            case 'b': case 'h': out += "MMM"; break;
            case 'B': out += "MMMM"; break;
            case 'a': out += "ddd"; break;
            case 'A': out += "dddd"; break;
            case 'y': out += "yy"; break;
            case 'Y': out += "yyyy"; break;
            case 'D': out += "MM/dd/yy"; break;
            case 'F': out += "yyyy-MM-dd"; break;
            case 'H': out += "HH"; break;
            case 'k': out += "H"; break;
            case 'I': out += "hh"; break;
            case 'l': out += "h"; break;
            case 'M': out += "mm"; break;
            case 'S': out += "ss"; break;
            case 'p': case 'P': out += "tt"; break;
            case 'T': out += "HH:mm:ss"; break;
            case 'R': out += "HH:mm"; break;
            case 'r': out += "hh:mm:ss tt"; break;
            case 'n': case 't': out += ' '; break;
            case '%': out += '%'; break;
            default: break;  // nothing a short date or a time of day shows
        }
    }
    return out;
}

TRegionalSettings LocaleRegionalSettings(const std::string& locale) {
    TRegionalSettings rs;
    if (IsFirstFormatsLocale(locale)) return rs;
    locale_t loc = ::newlocale(LC_TIME_MASK, locale.c_str(), static_cast<locale_t>(nullptr));
    if (!loc) return rs;
    auto info = [&](nl_item item) {
        const char* v = ::nl_langinfo_l(item, loc);
        return std::string(v ? v : "");
    };
    if (std::string d = PatternFromStrftime(info(D_FMT)); !d.empty()) rs.short_date = d;
    // A locale whose time of day is "%r" keeps its own 12-hour form.
    std::string t = info(T_FMT);
    if (t == "%r" && !info(T_FMT_AMPM).empty()) t = info(T_FMT_AMPM);
    if (std::string p = PatternFromStrftime(t); !p.empty()) rs.time_format = p;
    rs.date_separator = PatternSeparator(rs.short_date, rs.date_separator);
    rs.time_separator = PatternSeparator(rs.time_format, rs.time_separator);
    // A locale on the 24-hour clock may name no designators; a twelve-hour
    // pattern of the user's own still needs two that tell them apart.
    if (std::string v = info(AM_STR); !v.empty()) rs.am = v;
    if (std::string v = info(PM_STR); !v.empty()) rs.pm = v;
    for (int k = 0; k < 12; ++k) {
        if (std::string v = info(ABMON_1 + k); !v.empty()) rs.month_abbreviations[static_cast<size_t>(k)] = v;
        if (std::string v = info(MON_1 + k); !v.empty()) rs.month_names[static_cast<size_t>(k)] = v;
    }
    for (int k = 0; k < 7; ++k) {
        if (std::string v = info(ABDAY_1 + k); !v.empty()) rs.day_abbreviations[static_cast<size_t>(k)] = v;
        if (std::string v = info(DAY_1 + k); !v.empty()) rs.day_names[static_cast<size_t>(k)] = v;
    }
    ::freelocale(loc);
    return rs;
}

TRegionalSettings RegionalSettings() {
    TSettingsStore& store = Store();
    std::lock_guard<std::mutex> g(store.mutex);
    if (store.set) return *store.set;
    // Read again when the locale or the user's keys changed since.
    const char* current = std::setlocale(LC_TIME, nullptr);
    const std::string locale = current ? current : "C";
    std::optional<std::filesystem::file_time_type> keys_time;
    if (const auto file = platform::UserKeysFile(); !file.empty()) {
        std::error_code ec;
        const auto time = std::filesystem::last_write_time(file, ec);
        if (!ec) keys_time = time;
    }
    if (!store.user_read || locale != store.user_locale || keys_time != store.user_keys_time) {
        store.user = ReadUserSettings(locale);
        store.user_locale = locale;
        store.user_keys_time = keys_time;
        store.user_read = true;
    }
    return store.user;
}
void SetRegionalSettings(const TRegionalSettings& settings) {
    std::lock_guard<std::mutex> g(Store().mutex);
    Store().set = settings;
}
void ResetRegionalSettings() {
    std::lock_guard<std::mutex> g(Store().mutex);
    Store().set.reset();
}

bool IsValidDate(int32_t date) noexcept {
    if (date < 18000101 || date > 22001231) return false;
    return civil::IsValidDate(date / 10000, date / 100 % 100, date % 100);
}

bool IsValidTime(int32_t time, bool with_ticks) noexcept {
    if (time < 0) return false;
    if (with_ticks) return time <= 2359999 && time / 1000 % 100 <= 59;
    return time <= 235959 && time / 100 % 100 <= 59 && time % 100 <= 59;
}

int32_t WindowYear(int32_t y) {
    const int max = RegionalSettings().two_digit_year_max;
    const int pivot = (max >= 2000 && max <= 2099) ? max % 100 : civil::kTwoDigitYearPivot;
    return civil::YearOfTwoDigits(y, pivot);
}

int32_t DayNumber(int32_t date) noexcept {
    return static_cast<int32_t>(civil::DaysFromCivil(date / 10000, static_cast<unsigned>(date / 100 % 100),
                                                     static_cast<unsigned>(date % 100)) +
                                kDayNumberOffset);
}

int32_t DateFromDayNumber(int32_t n) noexcept {
    const auto ymd = civil::CivilFromDays(n - kDayNumberOffset);
    return ymd.year * 10000 + ymd.month * 100 + ymd.day;
}

int DayOfWeek(int32_t date) noexcept {
    const int r = DayNumber(date) % 7;
    return r < 0 ? r + 7 : r;
}

void AddToDateTime(int32_t& date, int32_t& time, int32_t days, int32_t hours, int32_t minutes) noexcept {
    int64_t add_days = days;
    if (hours != 0 || minutes != 0) {
        int64_t total = static_cast<int64_t>(time / 1000 % 100) + (time / 100000 + static_cast<int64_t>(hours)) * 60 + minutes;
        int64_t whole = total / 1440;
        int64_t rest = total % 1440;
        if (rest < 0) { rest += 1440; --whole; }
        add_days += whole;
        time = static_cast<int32_t>((rest / 60) * 100000 + (rest % 60) * 1000 + time % 1000);
    }
    if (add_days != 0) date = DateFromDayNumber(static_cast<int32_t>(DayNumber(date) + add_days));
}

int64_t MinutesBetween(int32_t d1, int32_t t1, int32_t d2, int32_t t2) noexcept {
    auto m = [](int32_t d, int32_t t) {
        return static_cast<int64_t>(DayNumber(d)) * 1440 + (t / 100000) * 60 + t / 1000 % 100;
    };
    return m(d1, t1) - m(d2, t2);
}

namespace {

// Formats by a pattern of the regional settings; false when the buffer is too small.
bool FormatPattern(const std::string& fmt, int y, int mo, int d, int dow, int h, int mi, int s,
                   const TRegionalSettings& rs, std::string& out) {
    out.clear();
    for (size_t i = 0; i < fmt.size();) {
        const char c = fmt[i];
        size_t n = 1;
        while (i + n < fmt.size() && fmt[i + n] == c) ++n;
        char buf[32];
        switch (c) {
            case 'd':
                if (n == 1) std::snprintf(buf, sizeof buf, "%d", d), out += buf;
                else if (n == 2) std::snprintf(buf, sizeof buf, "%02d", d), out += buf;
                else if (n == 3) out += rs.day_abbreviations[static_cast<size_t>(dow)];
                else out += rs.day_names[static_cast<size_t>(dow)];
                break;
            case 'M':
                if (n == 1) std::snprintf(buf, sizeof buf, "%d", mo), out += buf;
                else if (n == 2) std::snprintf(buf, sizeof buf, "%02d", mo), out += buf;
                else if (n == 3) out += rs.month_abbreviations[static_cast<size_t>(mo - 1)];
                else out += rs.month_names[static_cast<size_t>(mo - 1)];
                break;
            case 'y':
                if (n <= 2) std::snprintf(buf, sizeof buf, "%02d", y % 100), out += buf;
                else std::snprintf(buf, sizeof buf, "%04d", y), out += buf;
                break;
            case 'h': case 'H': {
                int hh = h;
                if (c == 'h') { hh = h % 12; if (hh == 0) hh = 12; }
                std::snprintf(buf, sizeof buf, n >= 2 ? "%02d" : "%d", hh);
                out += buf;
                break;
            }
            case 'm': std::snprintf(buf, sizeof buf, n >= 2 ? "%02d" : "%d", mi), out += buf; break;
            case 's': std::snprintf(buf, sizeof buf, n >= 2 ? "%02d" : "%d", s), out += buf; break;
            case 't': {
                const std::string& ampm = h < 12 ? rs.am : rs.pm;
                out += n >= 2 ? ampm : ampm.substr(0, 1);
                break;
            }
            case '\'': {
                size_t j = i + 1;
                while (j < fmt.size() && fmt[j] != '\'') out += fmt[j++];
                i = j < fmt.size() ? j + 1 : j;
                continue;
            }
            case '/': out += rs.date_separator; n = 1; break;
            case ':': out += rs.time_separator; n = 1; break;
            default: out.append(n, c); break;
        }
        i += n;
    }
    return true;
}

// The time pattern without its seconds (and the separator before them).
std::string WithoutSeconds(const std::string& fmt) {
    std::string r = fmt;
    const size_t s = r.find('s');
    if (s == std::string::npos) return r;
    size_t e = s;
    while (e < r.size() && r[e] == 's') ++e;
    size_t b = s;
    while (b > 0 && r[b - 1] != 'm' && r[b - 1] != 'h' && r[b - 1] != 'H') --b;
    r.erase(b, e - b);
    return r;
}

}  // namespace
}  // namespace kxdb

using namespace kxdb;

extern "C" {

int32_t KXDB2_ValidateDate(int32_t date, int32_t full_year) {
    TApiLockGuard lock;
    if (!full_year) {
        if (date <= 0) return kErrDate;
        date += 19000000;
    }
    return IsValidDate(date) ? 0 : kErrDate;
}

int32_t KXDB2_ValidateTime(int32_t time, int32_t with_ticks) {
    TApiLockGuard lock;
    return IsValidTime(time, with_ticks != 0) ? 0 : kErrTime;
}

int32_t KXDB1_MakeKXDBDate(int32_t* date, int32_t month, int32_t day, int32_t year) {
    try {
        TApiLockGuard lock;
        if (!date) return kErrArgument;
        *date = 0;
        if (year >= 0 && year < 100) year = WindowYear(year);
        if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1800 || year > 2200) return kErrDate;
        const int32_t v = year * 10000 + month * 100 + day;
        if (!IsValidDate(v)) return kErrDate;
        *date = v;
        return 0;
    } catch (...) {
        return kErrMemory;
    }
}

int32_t KXDB1_MakeKXDBTime(int32_t* time, int32_t hour, int32_t minute, int32_t ticks) {
    TApiLockGuard lock;
    if (!time) return kErrArgument;
    *time = 0;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || ticks < 0 || ticks > 999) return kErrTime;
    *time = hour * 100000 + minute * 1000 + ticks;
    return 0;
}

int32_t KXDB1_GetDayMonthYear(int16_t* day, int16_t* month, int16_t* year, int32_t date) {
    TApiLockGuard lock;
    if (!day || !month || !year) return kErrArgument;
    *day = *month = *year = 0;
    if (!IsValidDate(date)) return kErrDate;
    *day = static_cast<int16_t>(date % 100);
    *month = static_cast<int16_t>(date / 100 % 100);
    *year = static_cast<int16_t>(date / 10000);
    return 0;
}

int32_t KXDB1_GetHourMinTicks(int16_t* hour, int16_t* minute, int16_t* ticks, int32_t time) {
    TApiLockGuard lock;
    if (!hour || !minute || !ticks) return kErrArgument;
    *hour = *minute = *ticks = 0;
    if (!IsValidTime(time, true)) return kErrTime;
    *hour = static_cast<int16_t>(time / 100000);
    *minute = static_cast<int16_t>(time / 1000 % 100);
    *ticks = static_cast<int16_t>(time % 1000);
    return 0;
}

int32_t KXDB1_FormatDate(char* buffer, uint16_t length, int32_t date) {
    try {
        TApiLockGuard lock;
        if (!buffer || length == 0) return kErrArgument;
        buffer[0] = '\0';
        if (!IsValidDate(date)) return kErrDate;
        const auto rs = RegionalSettings();
        std::string text;
        FormatPattern(rs.short_date, date / 10000, date / 100 % 100, date % 100, (DayOfWeek(date) + 1) % 7, 0, 0,
                      0, rs, text);
        if (text.size() + 1 > length) return kTicksDoNotFit;  // the buffer is too small
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return 0;
    } catch (...) {
        return kErrMemory;
    }
}

int32_t KXDB1_FormatTime(char* buffer, uint16_t length, int32_t time, int32_t show_ticks) {
    try {
        TApiLockGuard lock;
        if (!buffer || length == 0) return kErrArgument;
        buffer[0] = '\0';
        if (!IsValidTime(time, true)) return kErrTime;
        const auto rs = RegionalSettings();
        const int h = time / 100000, m = time / 1000 % 100, ticks = time % 1000;
        std::string text;
        FormatPattern(show_ticks ? rs.time_format : WithoutSeconds(rs.time_format), 2000, 1, 1, 0, h, m, 0, rs,
                      text);
        if (text.size() + 1 > length) return kTicksDoNotFit;
        int32_t result = 0;
        if (show_ticks) {
            const size_t sep = rs.time_separator.empty() ? std::string::npos : text.rfind(rs.time_separator);
            // A pattern without seconds has no place for the ticks: they are
            // left out rather than written over the minutes.
            if (rs.time_format.find('s') == std::string::npos) {
                result = kTicksDoNotFit;
            } else if (text.size() + 1 + 1 >= length) {
                result = kTicksDoNotFit;
            } else if (sep != std::string::npos && sep + rs.time_separator.size() + 2 <= text.size()) {
                char digits[8];
                std::snprintf(digits, sizeof digits, "%03d", ticks);
                text.replace(sep + rs.time_separator.size(), 2, digits);
            }
        }
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return result;
    } catch (...) {
        return kErrMemory;
    }
}

int32_t KXDB1_ParseTimeString(int32_t* time, const char* text) {
    try {
        TApiLockGuard lock;
        if (!time || !text) return kErrArgument;
        *time = 0;
        const auto rs = RegionalSettings();
        const std::string fmt = Upper(rs.time_format);
        // Each field holds no more than its place in HHMMTTT takes, so that
        // none spills into the next; the sum is then checked as a time. The
        // hours and minutes must be there; the seconds may not be, as the
        // formatter leaves them out unless it shows ticks. Text left over
        // that the pattern does not account for makes the time unreadable.
        int64_t hours = 0, minutes = 0, seconds = 0;
        bool am = false, pm = false, t_done = false;
        const char* p = text;
        for (size_t i = 0; i < fmt.size();) {
            SkipBlanks(p);
            const char c = fmt[i];
            if (c == 'H') {
                if (!ReadField(p, 23, hours)) return kErrTime;
                SkipAfterField(fmt, i, c, rs.time_separator, p);
            } else if (c == 'M') {
                if (!ReadField(p, 59, minutes)) return kErrTime;
                SkipAfterField(fmt, i, c, rs.time_separator, p);
            } else if (c == 'S') {
                if (!ReadNumber(p, 999, seconds)) return kErrTime;  // the seconds become the ticks
                SkipAfterField(fmt, i, c, rs.time_separator, p);
            } else if (c == 'T') {
                if (!t_done) {
                    if (StartsWithNoCase(p, rs.pm)) {
                        p += rs.pm.size();
                        pm = true;
                    } else if (StartsWithNoCase(p, rs.am)) {
                        p += rs.am.size();
                        am = true;
                    }
                    t_done = true;
                }
                while (i < fmt.size() && fmt[i] == 'T') ++i;
            } else {
                SkipLiteral(fmt, i, rs, p);
            }
        }
        if (!AllRead(p)) return kErrTime;
        // On the twelve-hour clock 12 AM is midnight and 12 PM noon, whether
        // the designator comes before the hours or after them.
        if (pm && hours < 12) hours += 12;
        if (am && hours == 12) hours = 0;
        const int64_t t = seconds + (minutes + hours * 100) * 1000;
        if (!FitsInt32(t) || !IsValidTime(static_cast<int32_t>(t), true)) return kErrTime;
        *time = static_cast<int32_t>(t);
        return 0;
    } catch (...) {
        return kErrMemory;
    }
}

int32_t KXDB1_ParseDateString(int32_t* date, const char* text) {
    try {
        TApiLockGuard lock;
        if (!date || !text) return kErrArgument;
        *date = 0;
        const auto rs = RegionalSettings();
        const std::string fmt = Upper(rs.short_date);
        // Each field holds no more than its place in YYYYMMDD takes, so that
        // none spills into the next; the sum is then checked as a date. A
        // field the text does not hold, or text left over, makes the date
        // unreadable.
        int64_t day = 0, month = 0, year = 0;
        const char* p = text;
        for (size_t i = 0; i < fmt.size();) {
            SkipBlanks(p);
            const char c = fmt[i];
            if (c == 'D') {
                if (!ReadField(p, 31, day)) return kErrDate;
                SkipAfterField(fmt, i, c, rs.date_separator, p);
            } else if (c == 'M') {
                size_t n = 0;
                while (i + n < fmt.size() && fmt[i + n] == 'M') ++n;
                if (n <= 2) {
                    if (!ReadField(p, 12, month)) return kErrDate;
                } else if (n == 3) {
                    for (int k = 0; k < 12; ++k) {
                        const std::string& name = rs.month_abbreviations[static_cast<size_t>(k)];
                        const char* found = nullptr;
                        for (const char* q = p; *q && !found; ++q)
                            if (StartsWithNoCase(q, name)) found = q;
                        if (found) {
                            month = k + 1;
                            p = found + name.size();
                            break;
                        }
                    }
                }
                SkipAfterField(fmt, i, c, rs.date_separator, p);
            } else if (c == 'Y') {
                if (!ReadField(p, 9999, year)) return kErrDate;
                if (year <= 99) year = WindowYear(static_cast<int32_t>(year));
                SkipAfterField(fmt, i, c, rs.date_separator, p);
            } else if (c == '(') {
                while (i < fmt.size() && fmt[i] != ')') ++i;
                if (i < fmt.size()) ++i;
                if (const char* close = std::strchr(p, ')')) p = close + 1;
            } else {
                SkipLiteral(fmt, i, rs, p);
            }
        }
        if (!AllRead(p)) return kErrDate;
        const int64_t d = day + (month + year * 100) * 100;
        if (!FitsInt32(d) || !IsValidDate(static_cast<int32_t>(d))) return kErrDate;
        *date = static_cast<int32_t>(d);
        return 0;
    } catch (...) {
        return kErrMemory;
    }
}

}  // extern "C"
