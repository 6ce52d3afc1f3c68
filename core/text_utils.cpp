// text_utils.cpp — see text_utils.h.
#include "core/text_utils.h"

#include "common/civil_date.h"
#include "common/number_text.h"
#include "core/date_locale.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

#ifndef QV_VERSION_TEXT
// Used when the build has not defined the version already. It has to be a string literal, as
// GetVersionText appends it to a std::string.
#define QV_VERSION_TEXT "6.0.0.0"
#endif

namespace {

// Changes ASCII letters alone, so the result does not depend on the C locale, and the bytes of
// multi-byte characters pass through as they are.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Converts a text whose decimal separator is already "."; the whole text
// (blanks aside) must be the number.
bool ToDouble(std::string_view s, double& out) { return numtext::Read(Trim(s), out); }

}  // namespace

double StrToFloatAnySep(std::string_view text) {
    double v = 0;
    // The blanks are trimmed for the conversion only; the message quotes the text as the caller
    // gave it.
    if (!numtext::ReadEitherPoint(Trim(text), v))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return v;
}

std::string ExtractNumberText(std::string_view text) {
    std::string out;
    bool dot = false;
    // A minus counts only before anything has been kept: "$-5" gives "-5", but "5-3" gives "53".
    // Later points are dropped while their digits stay, so "1.2.3" gives "1.23".
    for (char c : text) {
        if (IsDigit(c)) {
            out += c;
        } else if (c == '-' && out.empty()) {
            out += c;
        } else if (c == '.' && !dot) {
            dot = true;
            // Puts the zero after a minus already kept: "-.5" becomes "-0.5".
            if (out.empty() || out == "-") out += '0';
            out += c;
        }
    }
    if (out.empty() || out == "-") return "0";
    return out;
}

double ParseNumberText(std::string_view text) {
    std::string t = ExtractNumberText(text);
    // back() needs a non-empty text, and ExtractNumberText returns at least "0". A point left at
    // the end, as in "12.", is cut off before the conversion.
    if (t.back() == '.') t.pop_back();
    double v = 0;
    // Unlike StrToFloatAnySep, a text that cannot be converted gives 0 here and no exception, so a
    // caller cannot tell it from a real zero.
    if (!ToDouble(t, v)) return 0;
    return v;
}

std::string RemoveSpaces(std::string_view text) { return RemoveChar(text, ' '); }

std::string RemoveChar(std::string_view text, char c) {
    std::string out;
    for (char x : text)
        if (x != c) out += x;
    return out;
}

std::string ReplaceChar(std::string_view text, char c, char replacement) {
    std::string out(text);
    std::replace(out.begin(), out.end(), c, replacement);
    return out;
}

// Cuts every character up to code 32, so tabs and line breaks go as well as blanks. The casts to
// unsigned char matter: where char is signed, bytes from 128 up are negative and would be cut like
// blanks.
std::string Trim(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    return std::string(text.substr(b, e - b));
}

void NextToken(std::string& text, std::string_view separators, std::string& token) {
    // Trim also takes tabs, so a tab at the front is gone before the search and gives no empty
    // token, while a comma at the front does give one.
    text = Trim(text);
    size_t pos = text.find_first_of(separators);
    if (pos == std::string::npos) {
        token = text;
        text.clear();
        return;
    }
    token = text.substr(0, pos);
    text.erase(0, pos + 1);
}

FourFields SplitFourFields(std::string_view line) {
    std::string rest(line);
    FourFields f;
    // The list fixes the order in which the fields are filled; whatever follows the fourth is
    // discarded. Each token is trimmed again because NextToken trims only the ends of the whole
    // remaining text: "a ,b" would give "a ". An empty field needs commas: "a,,c" leaves b empty,
    // while "a\t\tc" puts c into b.
    for (std::string* field : {&f.a, &f.b, &f.c, &f.d}) {
        NextToken(rest, "\t,", *field);
        *field = Trim(*field);
    }
    return f;
}

HeadTail SplitAtFirst(std::string_view text, std::string_view separator) {
    // find() reports an empty separator at position 0. Without this test each call would drop one
    // character and return an empty head, and an empty text would make substr(1) throw.
    size_t pos = separator.empty() ? std::string_view::npos : text.find(separator);
    if (pos == std::string_view::npos) return {std::string(text), {}};
    // The tail starts at the separator's second character: for a
    // one-character separator, just after it.
    return {std::string(text.substr(0, pos)), std::string(text.substr(pos + 1))};
}

std::vector<std::string> SplitText(std::string_view text, std::string_view separator) {
    std::vector<std::string> items;
    std::string rest(text);
    // The loop ends because each pass either finds the separator and shortens rest by at least one
    // character, or finds none and gets an empty tail.
    while (!rest.empty()) {
        HeadTail ht = SplitAtFirst(rest, separator);
        items.push_back(std::move(ht.head));
        rest = std::move(ht.tail);
    }
    return items;
}

std::string SplitFirstField(std::string& text, char separator) {
    if (text.size() < 2) return {};
    // Starting at the second character keeps a leading sign out of the search: "-5-10" split at
    // '-' returns "-5" and leaves "10". It also means that a head that is found has at least one
    // character, so an empty result tells the caller that nothing was split.
    size_t pos = text.find(separator, 1);
    if (pos == std::string::npos) return {};
    std::string head = text.substr(0, pos);
    text.erase(0, pos + 1);
    return head;
}

// Not an order to sort by: "a" equals both "ab" and "ac", yet these two differ. An empty text
// equals everything.
int CompareTextPrefix(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (Lower(a[i]) != Lower(b[i])) return Lower(a[i]) < Lower(b[i]) ? -1 : 1;
    return 0;
}

// A text of blanks alone counts as empty.
std::string CommaIfNotEmpty(std::string_view text) { return Trim(text).empty() ? std::string() : std::string(","); }

std::string FileNameNoExt(std::string_view path) {
    size_t slash = path.find_last_of("\\/");
    // The folder goes first, so that a point in a folder's name does not cut the result. A name
    // without a point stays whole, since find() then returns npos, and ".cfg" gives an empty text.
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return std::string(name.substr(0, name.find('.')));
}

// Keeps the low eight bits: 256 gives "0" and -1 gives "255".
std::string ByteToStr(int value) { return std::to_string(value & 0xFF); }

std::string UpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool SameText(std::string_view a, std::string_view b) {
    // The lengths must be compared as well, because CompareTextPrefix alone would call "DAY" and
    // "DAYLIGHT" equal.
    return a.size() == b.size() && CompareTextPrefix(a, b) == 0;
}

std::string GetVersionText() { return std::string("ver ") + QV_VERSION_TEXT; }

// Both ends belong to the range, and they may come in either order.
bool InRangeInt(int value, int a, int b) { return value >= std::min(a, b) && value <= std::max(a, b); }
bool InRangeFloat(double value, double a, double b) { return value >= std::min(a, b) && value <= std::max(a, b); }
void SwapInts(int& a, int& b) { std::swap(a, b); }
void SwapDoubles(double& a, double& b) { std::swap(a, b); }
double LnOf(double x) { return std::log(x); }
double ExpOf(double x) { return std::exp(x); }

double EncodeDate(int year, int month, int day) {
    if (!civil::IsValidDate(year, month, day))
        throw EConvertError("Invalid argument to date encode");
    return static_cast<double>(civil::SerialFromYmd(year, month, day));
}

double EncodeTime(int hour, int minute, int second, int msec) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        throw EConvertError("Invalid argument to time encode");
    return civil::SerialTime(hour, minute, second, msec);
}

int MinutesOfDay(double date_time) {
    auto t = civil::HmsFromSerial(date_time);
    // Seconds are dropped: 13:45:59 gives 13 * 60 + 45 = 825.
    return t.hour * 60 + t.minute;
}

int YearOfDate(double date_time) { return civil::YmdFromSerial(date_time).year; }
int MonthOfDate(double date_time) { return civil::YmdFromSerial(date_time).month; }
int DayOfDate(double date_time) { return civil::YmdFromSerial(date_time).day; }
// Integer division groups the months by three: March gives 2 / 3 + 1 = 1, April 3 / 3 + 1 = 2.
int QuarterOfDate(double date_time) { return (MonthOfDate(date_time) - 1) / 3 + 1; }
// Day 0, 30 December 1899, was a Saturday, so a new week starts at each multiple of 7. Truncation
// goes toward zero, which puts day numbers -6 to 6 all in week 0.
int WeekIndex(double date_time) { return static_cast<int>(civil::SerialDay(date_time) / 7); }

std::string MinutesToTimeStr(int minutes) {
    if (minutes < 0 || minutes >= 1440)
        throw EConvertError("Invalid argument to time encode");
    // Only the minutes are padded to two digits: 65 gives "1:05" and 0 gives "0:00".
    std::string mm = std::to_string(minutes % 60);
    if (mm.size() < 2) mm.insert(0, "0");
    return std::to_string(minutes / 60) + ":" + mm;
}

char DateSeparatorOf(std::string_view date_format) {
    for (char c : date_format) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter) return c;
    }
    return '/';
}

std::string FourDigitYearFormat(std::string_view date_format) {
    std::string out;
    // Never reset, so year letters after the first are dropped wherever they stand: "dd/MM/yy"
    // becomes "dd/MM/yyyy".
    bool done = false;
    for (char c : date_format) {
        if (c == 'y' || c == 'Y') {
            if (!done) out += "yyyy";
            done = true;
        } else {
            out += c;
        }
    }
    return out;
}

std::string NumericShortDateFormat() {
    const std::string& format = CurrentDateLocale().ShortDateFormat;
    // Each part must end at exactly 1. A run of three or more letters adds 2, which spoils the
    // count just as a second run would: "ddd d/M/yyyy" gives days = 3 and falls back to the
    // default format.
    int days = 0, months = 0, years = 0;
    for (size_t i = 0; i < format.size();) {
        const char c = Lower(format[i]);
        size_t run = 1;
        while (i + run < format.size() && Lower(format[i + run]) == c) ++run;
        if (c == 'd') days += run <= 2 ? 1 : 2;          // "ddd" writes the day's name
        else if (c == 'm') months += run <= 2 ? 1 : 2;   // "mmm" the month's
        else if (c == 'y') years += run == 2 || run == 4 ? 1 : 2;
        else if ((c >= 'a' && c <= 'z') || c == '\'' || c == '"') return TDateLocale{}.ShortDateFormat;
        i += run;
    }
    return days == 1 && months == 1 && years == 1 ? format : TDateLocale{}.ShortDateFormat;
}

bool SlashDateDayFirst() {
    const std::string format = NumericShortDateFormat();
    const size_t day = format.find_first_of("dD"), month = format.find_first_of("mM"),
                 year = format.find_first_of("yY");
    // "dd.MM.yyyy" has day 0, month 3 and year 6, so it is day first; in "yyyy-MM-dd" the day
    // comes after the month, so it is not. Testing the year as well rules out a year-first format
    // that puts the day before the month.
    return day < month && year > month;
}

double ParseDigitDate(std::string_view text, std::string_view short_date_format) {
    const auto fail = [&]() { return EConvertError("Invalide Date Time Format: " + std::string(text)); };
    // Equal lengths let the loop below index both texts with the same i.
    if (text.size() != short_date_format.size()) throw fail();
    int day = 0, month = 0, year = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsDigit(text[i])) throw fail();
        int digit = text[i] - '0';
        // Under "yyyymmdd", "20270314" gives 2027, 3 and 14. A digit under any other character of
        // the format must still be a digit but is not used. The year is taken as it stands, so
        // "27" under "yy" is the year 27.
        switch (Lower(short_date_format[i])) {
            case 'd': day = day * 10 + digit; break;
            case 'm': month = month * 10 + digit; break;
            case 'y': year = year * 10 + digit; break;
            default: break;
        }
    }
    if (!civil::IsValidDate(year, month, day)) throw fail();
    return static_cast<double>(civil::SerialFromYmd(year, month, day));
}

double ParseDigitDate(std::string_view text) { return ParseDigitDate(text, CurrentDateLocale().ShortDateFormat); }

namespace {

// The longest of the names that `text` begins with (ASCII letters without
// regard to case), as its position in `names`; -1 when none.
template <size_t N>
int NameAt(std::string_view text, const std::array<std::string, N>& names, size_t& length) {
    int found = -1;
    for (size_t i = 0; i < N; ++i) {
        const std::string& name = names[i];
        // `length` comes in as the longest match so far, possibly from an earlier list, and a name
        // must be longer than that to win. On a tie the earlier name stays.
        if (name.empty() || name.size() > text.size() || name.size() <= length) continue;
        if (SameText(text.substr(0, name.size()), name)) {
            found = static_cast<int>(i);
            length = name.size();
        }
    }
    return found;
}

// A month (1 to 12) or weekday (1 to 7) name at the start of `text` in the
// user's names or the English ones, long or short; 0 when none.
int ReadDateName(std::string_view text, bool month, size_t& length) {
    static const TDateLocale english;
    const TDateLocale& user = CurrentDateLocale();
    // Set once and not between the lists, so that all of them compete for the longest match:
    // "March" beats "Mar" whichever list holds it. The user's names are tried first and so win a
    // tie with the English ones.
    length = 0;
    int found = -1;
    for (const TDateLocale* names : {&user, &english}) {
        int at = month ? NameAt(text, names->LongMonthNames, length) : NameAt(text, names->LongDayNames, length);
        if (at >= 0) found = at;
        at = month ? NameAt(text, names->ShortMonthNames, length) : NameAt(text, names->ShortDayNames, length);
        if (at >= 0) found = at;
    }
    // Turns the position into a number from 1, and -1 into the 0 that means no name.
    return found + 1;
}

}  // namespace

double ParseShortDatePrefix(std::string_view text, std::string_view short_date_format, size_t& end) {
    const auto fail = [&]() { return EConvertError("Invalide Date Time Format: " + std::string(text)); };
    size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    int day = 0, month = 0, year = 0;
    // A part counts as present only when a run has read it. A weekday name does not set has_day,
    // so a format with "dddd" still needs a d or dd run.
    bool has_day = false, has_month = false, has_year = false;
    for (size_t i = 0; i < short_date_format.size();) {
        const char c = Lower(short_date_format[i]);
        size_t run = 1;
        while (i + run < short_date_format.size() && Lower(short_date_format[i + run]) == c) ++run;
        const bool name = (c == 'm' || c == 'd') && run >= 3;
        if (name) {
            // A month written as a name (or as its number), a weekday name skipped.
            size_t length = 0;
            int which = ReadDateName(text.substr(at), c == 'm', length);
            if (which == 0 && c == 'm') {
                which = 0;
                // No name matched, so `length` is 0 and the digits are read from `at`. At most
                // three are taken, and `length` counts them so that `at` can move past them below.
                while (at + length < text.size() && IsDigit(text[at + length]) && length < 3)
                    which = which * 10 + (text[at + length++] - '0');
            }
            if (which == 0) throw fail();
            at += length;
            // A weekday name is only stepped over; it is not compared with the date.
            if (c == 'm') {
                month = which;
                has_month = true;
            }
        } else if (c == 'd' || c == 'm' || c == 'y') {
            size_t digits = 0;
            int value = 0;
            // Digits past the fourth are still consumed and counted but not added, so the value
            // cannot overflow and the check below rejects the run. The format's run length sets no
            // limit: "14" reads under "d". Runs therefore need something between them, as
            // "20270314" under "yyyyMMdd" would go to the year whole.
            for (; at < text.size() && IsDigit(text[at]); ++at, ++digits)
                if (digits < 4) value = value * 10 + (text[at] - '0');
            if (digits == 0 || digits > 4) throw fail();
            (c == 'd' ? day : c == 'm' ? month : year) = value;
            (c == 'd' ? has_day : c == 'm' ? has_month : has_year) = true;
        } else {
            // Separators and other text stand as written; a blank takes any
            // number of blanks.
            for (size_t k = 0; k < run; ++k) {
                // Taken from the format again because c is in lower case, while other text must
                // match exactly.
                const char want = short_date_format[i + k];
                if (want == ' ') {
                    if (at >= text.size() || text[at] != ' ') throw fail();
                    while (at < text.size() && text[at] == ' ') ++at;
                } else {
                    if (at >= text.size() || text[at] != want) throw fail();
                    ++at;
                }
            }
        }
        i += run;
    }
    if (!has_day || !has_month || !has_year || !civil::IsValidDate(year, month, day)) throw fail();
    // Set only on success; when the function throws, the caller's value is untouched.
    end = at;
    return static_cast<double>(civil::SerialFromYmd(year, month, day));
}

double ParseShortDate(std::string_view text, std::string_view short_date_format) {
    size_t end = 0;
    const double date = ParseShortDatePrefix(text, short_date_format, end);
    if (!Trim(text.substr(end)).empty()) throw EConvertError("Invalide Date Time Format: " + std::string(text));
    return date;
}

std::vector<TWrittenDate> WrittenDateReadings(std::string_view text) {
    // The program's own form first: year first with slashes is read so
    // under every locale. Then the user's own form; then the forms other
    // locales write, those that cannot be mistaken for each other before
    // the ambiguous day-first slash form.
    static const char* const kOtherForms[] = {"d.M.yyyy", "M/d/yyyy", "yyyy-M-d", "yyyy.M.d", "d mmm yyyy",
                                              "d-mmm-yyyy", "mmm d yyyy", "d/M/yyyy"};
    // Refuses a form that stops in the middle of a word, as in "2027/03/14x".
    const auto ends_well = [&](size_t at) { return at >= text.size() || text[at] == ' '; };
    std::vector<TWrittenDate> out;
    const auto add = [&](double date, size_t end) {
        // Several forms can give the same result: "3/3/2026" reads alike day first and month first
        // and must count as one reading.
        for (const TWrittenDate& r : out)
            if (r.date == date && r.end == end) return;
        out.push_back({date, end});
    };
    const auto read = [&](std::string_view form, bool four_digit_year) {
        try {
            size_t end = 0;
            const double date = ParseShortDatePrefix(text, form, end);
            // The parser takes the year as written, so "1/2/27" would pass under "M/d/yyyy" as the
            // year 27; the limit of 1000 stops that. The user's own format is read without the
            // limit, since it may write two digits. A form that does not fit throws, which here
            // just means no reading.
            if (ends_well(end) && (!four_digit_year || civil::YmdFromSerial(date).year >= 1000)) add(date, end);
        } catch (const EConvertError&) {
        }
    };
    read("yyyy/M/d", true);
    // A text in the program's own form means that day and no other.
    if (!out.empty()) return out;
    read(CurrentDateLocale().ShortDateFormat, false);
    // A slash date in the order the user types dates in numbers, before the
    // other order (a day-first text that the month-first order cannot read
    // still reads below).
    read(SlashDateDayFirst() ? "d/M/yyyy" : "M/d/yyyy", true);
    // Those forms write the year with four digits.
    for (const char* form : kOtherForms) read(form, true);
    // With "M/d/yyyy" as the user's format, "11/12/2026" gives 12 November and then 11 December,
    // while "13/12/2026" fails month first and gives 13 December alone.
    return out;
}

double ParseWrittenDatePrefix(std::string_view text, size_t& end) {
    const std::vector<TWrittenDate> readings = WrittenDateReadings(text);
    if (readings.empty()) throw EConvertError("Invalide Date Time Format: " + std::string(text));
    end = readings.front().end;
    return readings.front().date;
}

int CompareIntervals(std::string_view a, std::string_view b) {
    // Accepts digits only, as from_chars alone would also take a minus. A number too large for
    // long fails too and is then ordered as a word.
    const auto minutes = [](std::string_view s, long& out) {
        if (s.empty()) return false;
        for (char c : s)
            if (!IsDigit(c)) return false;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && p == s.data() + s.size();
    };
    const auto rank = [](std::string_view s) {
        if (SameText(s, "DAILY")) return 0;
        if (SameText(s, "MONTHLY")) return 2;
        return 1;
    };
    long x = 0, y = 0;
    bool xn = minutes(a, x), yn = minutes(b, y);
    // Compared by value, so "60" comes before "240", and "060" equals "60".
    if (xn && yn) return x < y ? -1 : (x > y ? 1 : 0);
    if (xn) return -1;
    if (yn) return 1;
    if (a == b) return 0;
    // Words other than DAILY and MONTHLY share rank 1, so two different ones give 0. A result of 0
    // therefore does not mean that the texts are the same.
    return rank(a) - rank(b);
}
