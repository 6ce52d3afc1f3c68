// date_list.cpp — reading and writing date lists. Every field of a list may
// come from a hand-edited or damaged file: numbers are read digit by digit
// with a cap on their length, so no text overflows a field, and a line that
// cannot be read is reported and skipped.
#include "tools/date_list.h"

#include "common/civil_date.h"
#include "common/utf8_text.h"
#include "core/text_utils.h"
#include "platform/file_replace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace {

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A run of 1 to `max_digits` ASCII digits as a number.
std::optional<int> SmallNumber(std::string_view text, size_t max_digits) {
    if (text.empty() || text.size() > max_digits) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (!IsAsciiDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A year as written: one or two digits are placed in the one two-digit-year
// window whatever the pattern's letters ("6/15/26" is 2026 under yyyy too),
// four are the year itself; three digits are no year anyone writes.
std::optional<int> WrittenYear(int year, size_t written_digits) {
    if (written_digits >= 1 && written_digits <= 2) return civil::YearOfTwoDigits(year);
    if (written_digits == 4) return year;
    return std::nullopt;
}

std::optional<double> SerialOf(int year, int month, int day) {
    if (!civil::IsValidDate(year, month, day)) return std::nullopt;
    return static_cast<double>(civil::SerialFromYmd(year, month, day));
}

std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

// A date whose fields are cut at `separator`, each field of the pattern named
// by its first letter (d, m or y in either case).
std::optional<double> ParseSeparatedDate(std::string_view text, std::string_view pattern, char separator) {
    const std::vector<std::string_view> fields = SplitAt(text, separator);
    const std::vector<std::string_view> letters = SplitAt(pattern, separator);
    if (fields.size() != letters.size() || fields.size() != 3) return std::nullopt;
    int day = 0, month = 0, year = 0;
    bool seen_d = false, seen_m = false, seen_y = false;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (letters[i].empty()) return std::nullopt;
        const char kind = LowerAscii(letters[i].front());
        const std::optional<int> value = SmallNumber(fields[i], kind == 'y' ? 4 : 2);
        if (!value) return std::nullopt;
        if (kind == 'd' && !seen_d) {
            day = *value, seen_d = true;
        } else if (kind == 'm' && !seen_m) {
            month = *value, seen_m = true;
        } else if (kind == 'y' && !seen_y) {
            const std::optional<int> written = WrittenYear(*value, fields[i].size());
            if (!written) return std::nullopt;
            year = *written, seen_y = true;
        } else {
            return std::nullopt;
        }
    }
    return SerialOf(year, month, day);
}

// A date of digits only, as long as the pattern; the digits under the
// pattern's d, m and y letters make day, month and year.
std::optional<double> ParseDigitOnlyDate(std::string_view text, std::string_view pattern) {
    if (text.size() != pattern.size()) return std::nullopt;
    int day = 0, month = 0, year = 0;
    size_t day_digits = 0, month_digits = 0, year_digits = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsAsciiDigit(text[i])) return std::nullopt;
        const int digit = text[i] - '0';
        switch (LowerAscii(pattern[i])) {
            case 'd': day = day * 10 + digit, ++day_digits; break;
            case 'm': month = month * 10 + digit, ++month_digits; break;
            case 'y': year = year * 10 + digit, ++year_digits; break;
            default: break;
        }
        if (day_digits > 2 || month_digits > 2 || year_digits > 4) return std::nullopt;
    }
    const std::optional<int> written = WrittenYear(year, year_digits);
    if (!written) return std::nullopt;
    return SerialOf(*written, month, day);
}

// "H:mm", "H:mm:ss", either followed by "AM" or "PM" with or without a blank.
std::optional<double> ParseTimeOfDay(std::string_view text) {
    bool am = false, pm = false;
    if (text.size() >= 2) {
        const std::string suffix{LowerAscii(text[text.size() - 2]), LowerAscii(text.back())};
        am = suffix == "am", pm = suffix == "pm";
        if (am || pm) {
            text.remove_suffix(2);
            while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
        }
    }
    const std::vector<std::string_view> parts = SplitAt(text, ':');
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    const std::optional<int> hour = SmallNumber(parts[0], 2);
    const std::optional<int> minute = parts[1].size() == 2 ? SmallNumber(parts[1], 2) : std::nullopt;
    const std::optional<int> second = parts.size() == 3 ? (parts[2].size() == 2 ? SmallNumber(parts[2], 2)
                                                                                  : std::nullopt)
                                                        : std::optional<int>(0);
    if (!hour || !minute || !second || *minute > 59 || *second > 59) return std::nullopt;
    int h = *hour;
    if (am || pm) {
        if (h < 1 || h > 12) return std::nullopt;
        h = (h % 12) + (pm ? 12 : 0);
    } else if (h > 23) {
        return std::nullopt;
    }
    return (h * 3600 + *minute * 60 + *second) / 86400.0;
}

// The date and the optional time after the first blank, the date read by
// `date`.
template <class DateReader>
std::optional<double> ParseDateAndTime(std::string_view text, const DateReader& date) {
    const std::string trimmed = Trim(text);
    const size_t blank = trimmed.find_first_of(" \t");
    const std::string_view whole(trimmed);
    const std::optional<double> day = date(whole.substr(0, blank));
    if (!day) return std::nullopt;
    if (blank == std::string_view::npos) return day;
    const std::optional<double> time = ParseTimeOfDay(Trim(whole.substr(blank + 1)));
    if (!time) return std::nullopt;
    return *day + *time;
}

const char* kCannotOpen = "Cannot open \"%s\". It may be open in another application.";

std::string CannotOpenText(const std::string& path) {
    const std::string format = kCannotOpen;
    const size_t at = format.find("%s");
    return format.substr(0, at) + path + format.substr(at + 2);
}

std::string ReadWholeFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) throw std::runtime_error(CannotOpenText(path));
    std::ifstream in(path, std::ios::binary);
    if (!SkipUtf8ByteOrderMark(in)) throw std::runtime_error(CannotOpenText(path));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error(CannotOpenText(path));
    return text;
}

// The text's lines without their ends ("\n", "\r\n" or a lone "\r"); a last
// line end adds no empty line.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

struct TColorRow {
    const char* name;
    int32_t color;
};

// The standard colours, then the names of the system's element colours with
// the values of a light desktop theme (the chart draws on a white page).
const std::vector<TNamedColor> kStandardColors = {
    {"Black", 0},          {"Maroon", 128},           {"Green", 32768},       {"Olive", 32896},
    {"Navy", 8388608},     {"Purple", 8388736},       {"Teal", 8421376},     {"Gray", 8421504},
    {"Silver", 12632256},  {"Red", 255},              {"Lime", 65280},       {"Yellow", 65535},
    {"Blue", 16711680},    {"Fuchsia", 16711935},     {"Aqua", 16776960},    {"White", 16777215},
    {"MoneyGreen", 12639424}, {"SkyBlue", 15780518}, {"Cream", 15793151},   {"MedGray", 10789024},
};

const TColorRow kSystemColors[] = {
    {"ScrollBar", 13158600},     {"Background", 0},          {"ActiveCaption", 13743257},
    {"InactiveCaption", 14405055}, {"Menu", 15790320},       {"Window", 16777215},
    {"WindowFrame", 6579300},    {"MenuText", 0},            {"WindowText", 0},
    {"CaptionText", 0},          {"ActiveBorder", 11842740}, {"InactiveBorder", 16578548},
    {"AppWorkSpace", 11250603},  {"Highlight", 14120960},    {"HighlightText", 16777215},
    {"BtnFace", 15790320},       {"BtnShadow", 10526880},    {"GrayText", 7171437},
    {"BtnText", 0},              {"InactiveCaptionText", 0}, {"BtnHighlight", 16777215},
    {"3DDkShadow", 6908265},     {"3DLight", 14935011},      {"InfoText", 0},
    {"InfoBk", 14811135},        {"HotLight", 13395456},     {"GradientActiveCaption", 15389375},
    {"GradientInactiveCaption", 15918295}, {"MenuHighlight", 16750899}, {"MenuBar", 15790320},
};

}  // namespace

bool TDateListFormat::IsFormatLine(std::string_view line) {
    const std::string trimmed = Trim(line);
    if (trimmed.empty()) return false;
    const char first = LowerAscii(trimmed.front());
    return first == 'd' || first == 'm' || first == 'y';
}

TDateListFormat::TDateListFormat(std::string_view pattern) : pattern_(Trim(pattern)) {
    separator_ = '/';
    for (char c : pattern_)
        if (!IsAsciiLetter(c)) {
            separator_ = c;
            break;
        }
}

std::optional<double> TDateListFormat::Parse(std::string_view text) const {
    return ParseDateAndTime(text, [this](std::string_view date) {
        return date.find(separator_) != std::string_view::npos ? ParseSeparatedDate(date, pattern_, separator_)
                                                                : ParseDigitOnlyDate(date, pattern_);
    });
}

std::optional<std::string> TDateListFormat::Write(double date_time, bool date_only) const {
    // The day the fixed format writes: with a time, the date-time rounded to its minute.
    const double kept = date_only ? date_time : std::round(civil::ClampSerial(date_time) * 1440) / 1440;
    const double day = std::floor(civil::ClampSerial(kept));
    const civil::Ymd d = civil::CivilFromDays(static_cast<int64_t>(day) - civil::kSerialEpochOffset);
    const bool separated = pattern_.find(separator_) != std::string::npos;
    std::string out;
    for (size_t i = 0; i < pattern_.size();) {
        const char kind = LowerAscii(pattern_[i]);
        size_t run = 1;
        while (i + run < pattern_.size() && LowerAscii(pattern_[i + run]) == kind) ++run;
        char text[16];
        if (kind == 'd' || kind == 'm') {
            const int value = kind == 'd' ? d.day : d.month;
            if (run > 2) return std::nullopt;
            std::snprintf(text, sizeof text, run == 2 ? "%02d" : "%d", value);
            out += text;
        } else if (kind == 'y') {
            // Two letters write two digits while the window places them
            // back in this year; a list of separators may carry all four.
            const bool two = run <= 2 && civil::YearOfTwoDigits(d.year % 100) == d.year;
            if (run == 3 || run > 4 || (run <= 2 && !two && !separated)) return std::nullopt;
            std::snprintf(text, sizeof text, two ? "%02d" : "%04d", two ? d.year % 100 : d.year);
            out += text;
        } else if (IsAsciiLetter(pattern_[i])) {
            return std::nullopt;  // a letter that is no part of a date
        } else {
            out.append(pattern_, i, run);
        }
        i += run;
    }
    if (!date_only) {
        const std::string fixed = FormatDateListDateTime(date_time, false);
        out += fixed.substr(fixed.find(' '));
    }
    // Only what reads back as the same date and time is written.
    const std::optional<double> back = Parse(out);
    const std::string expected = FormatDateListDateTime(date_time, date_only);
    if (!back || FormatDateListDateTime(*back, date_only) != expected) return std::nullopt;
    return out;
}

std::optional<TDateListFormat> DateListFormatOf(std::string_view first_line) {
    first_line = WithoutUtf8ByteOrderMark(first_line);
    if (!TDateListFormat::IsFormatLine(first_line)) return std::nullopt;
    return TDateListFormat(first_line);
}

std::optional<double> ParseDateListDateTime(std::string_view text) {
    return ParseDateAndTime(text, [](std::string_view date) {
        return ParseSeparatedDate(date, kDateListDateFormat, '/');
    });
}

std::string FormatDateListDateTime(double date_time, bool date_only) {
    // Rounded to the minute as a whole, so 23:59:59.9 becomes midnight of the
    // next day rather than midnight of the same one.
    constexpr int64_t kLastMinute = (civil::kLastSerialDay + 1) * 1440 - 1;
    const int64_t total = std::clamp<int64_t>(std::llround(civil::ClampSerial(date_time) * 1440),
                                              civil::kFirstSerialDay * 1440, kLastMinute);
    const int64_t day = date_only ? static_cast<int64_t>(std::floor(civil::ClampSerial(date_time)))
                                  : (total >= 0 ? total / 1440 : -((-total + 1439) / 1440));
    const int minutes = static_cast<int>(total - day * 1440);
    const civil::Ymd d = civil::CivilFromDays(day - civil::kSerialEpochOffset);
    char text[48];
    if (date_only)
        std::snprintf(text, sizeof text, "%d/%d/%04d", d.month, d.day, d.year);
    else
        std::snprintf(text, sizeof text, "%d/%d/%04d %d:%02d", d.month, d.day, d.year, minutes / 60, minutes % 60);
    return text;
}

const std::vector<TNamedColor>& DateListStandardColors() { return kStandardColors; }

std::optional<int32_t> DateListColorByName(std::string_view name) {
    const std::string trimmed = Trim(name);
    if (trimmed.empty()) return std::nullopt;
    for (const TNamedColor& c : kStandardColors)
        if (SameText(trimmed, c.name)) return c.color;
    for (const TColorRow& c : kSystemColors)
        if (SameText(trimmed, c.name)) return c.color;
    return std::nullopt;
}

std::string DateListColorName(int32_t color) {
    for (const TNamedColor& c : kStandardColors)
        if (c.color == color) return c.name;
    return {};
}

std::optional<TDateListEntry> ParseDateListLine(std::string_view line, const TDateListFormat* format,
                                                std::string* reason) {
    const FourFields fields = SplitFourFields(Trim(line));
    const std::optional<double> when = format ? format->Parse(fields.a) : ParseDateListDateTime(fields.a);
    if (!when) {
        if (reason) *reason = "the date \"" + fields.a + "\" cannot be read";
        return std::nullopt;
    }
    TDateListEntry entry;
    entry.DateTime = *when;
    entry.Label = fields.b;
    entry.Color = DateListColorByName(fields.c);
    // A thickness beyond reason would make the lines swallow the chart.
    const std::optional<int> thickness = SmallNumber(fields.d, 3);
    entry.Thickness = thickness ? std::clamp(*thickness, 1, kDateListMaxThickness) : 1;
    return entry;
}

TDateList ReadDateList(std::string_view text) {
    TDateList list;
    // Editors elsewhere may put a byte-order mark before the format line.
    text = WithoutUtf8ByteOrderMark(text);
    const std::vector<std::string> lines = SplitLines(text);
    const std::optional<TDateListFormat> format =
        lines.empty() ? std::nullopt : DateListFormatOf(Trim(lines.front()));
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string trimmed = Trim(lines[i]);
        if (trimmed.empty() || trimmed.front() == '\'') continue;
        if (i == 0 && format) continue;
        std::string reason;
        if (std::optional<TDateListEntry> entry = ParseDateListLine(trimmed, format ? &*format : nullptr, &reason))
            list.entries.push_back(std::move(*entry));
        else
            list.skipped.push_back({static_cast<int>(i + 1), reason});
    }
    return list;
}

TDateList ReadDateListFile(const std::string& path) { return ReadDateList(ReadWholeFile(path)); }

std::string FormatDateListEntry(const TDateListEntry& entry, bool date_only, const TDateListFormat* format) {
    std::string when = FormatDateListDateTime(entry.DateTime, date_only);
    if (format) {
        const std::optional<std::string> laid_out = format->Write(entry.DateTime, date_only);
        if (!laid_out)
            throw std::runtime_error("The date " + when + " cannot be written in the list's date format \"" +
                                     format->Pattern() + "\".");
        when = *laid_out;
    }
    return when + "," + entry.Label + "," + (entry.Color ? DateListColorName(*entry.Color) : std::string()) + "," +
           std::to_string(entry.Thickness);
}

std::vector<std::string> LoadDateListLines(const std::string& path) { return SplitLines(ReadWholeFile(path)); }

void SaveDateListLines(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + '\n';
    std::string why;
    if (!platform::ReplaceFileContents(path, text, &why))
        throw std::runtime_error("Cannot save \"" + path + "\": " + why + ".");
}
