// text_layout.cpp — see text_layout.h.
#include "libs/marketdata/text_layout.h"

#include "common/civil_date.h"
#include "libs/marketdata/vendor_numbers.h"

#include <algorithm>
#include <limits>

namespace mkt {

namespace {

// Indexed as kDateFormatNames.
struct DateFormat {
    bool separated;
    int length;
    int century_at;  // -1: the format has no century
    int year_at;
    int year_digits;
    int month_at;
    int day_at;
    int order[3];    // which of the three separated numbers is the year, the month, the day
};

constexpr DateFormat kDateFormats[kDateFormatCount] = {
    {false, 0, -1, 0, 0, 0, 0, {0, 1, 2}},  // N/A
    {true, 8, -1, 0, 2, 3, 6, {0, 1, 2}},  // YY_MM_DD
    {true, 10, 0, 2, 2, 5, 8, {0, 1, 2}},  // CCYY_MM_DD
    {true, 8, -1, 6, 2, 0, 3, {2, 0, 1}},  // MM_DD_YY
    {true, 10, 6, 8, 2, 0, 3, {2, 0, 1}},  // MM_DD_CCYY
    {true, 8, -1, 6, 2, 3, 0, {2, 1, 0}},  // DD_MM_YY
    {true, 10, 6, 8, 2, 3, 0, {2, 1, 0}},  // DD_MM_CCYY
    {false, 6, -1, 0, 2, 2, 4, {0, 1, 2}},  // YYMMDD
    {false, 8, 0, 2, 2, 4, 6, {0, 1, 2}},  // CCYYMMDD
    {false, 6, -1, 4, 2, 0, 2, {2, 0, 1}},  // MMDDYY
    {false, 8, 4, 6, 2, 0, 2, {2, 0, 1}},  // MMDDCCYY
    {false, 6, -1, 4, 2, 2, 0, {2, 1, 0}},  // DDMMYY
    {false, 8, 4, 6, 2, 2, 0, {2, 1, 0}},  // DDMMCCYY
    {false, 7, -1, 0, 3, 3, 5, {0, 1, 2}},  // YYYMMDD
};

// Indexed as kTimeFormatNames.
struct TimeFormat {
    bool separated;
    bool seconds;
};

constexpr TimeFormat kTimeFormats[kTimeFormatCount] = {
    {false, false},  // N/A
    {true, true},    // HH_MM_SS
    {true, false},   // HH_MM
    {false, true},   // HHMMSS
    {false, false},  // HHMM
};

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// A run of digits after optional blanks; false when there is no digit.
bool ReadInt(std::string_view text, size_t& at, int64_t& value) noexcept {
    while (at < text.size() && text[at] == ' ') ++at;
    value = 0;
    const size_t start = at;
    for (; at < text.size() && IsDigit(text[at]); ++at) value = std::min<int64_t>(value * 10 + (text[at] - '0'), 1000000000);
    return at > start;
}

// Digits at a fixed place, a blank counting as 0; stops at anything else or the text's end.
int64_t FixedDigits(std::string_view text, size_t at, int width) noexcept {
    int64_t value = 0;
    for (int i = 0; i < width && at + static_cast<size_t>(i) < text.size(); ++i) {
        const char c = text[at + static_cast<size_t>(i)];
        if (c == ' ') value *= 10;
        else if (IsDigit(c)) value = value * 10 + (c - '0');
        else break;
    }
    return value;
}

// The text of one field: up to this many characters are looked at.
constexpr size_t kMaxFieldText = 96;

}  // namespace

Layout& TextLayout() {
    static Layout layout;
    return layout;
}

void Layout::Reset() { *this = Layout{}; }

void Layout::SetColumns(const std::array<int32_t, kFieldCount>& preset) {
    columns = preset;
    column_count = *std::max_element(columns.begin(), columns.end());
}

KeyLineResult Layout::ApplyKeyLine(std::string_view line, size_t limit) {
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return KeyLineResult::NotKeyLine;
    size_t at = 0;
    while (at < line.size() && line[at] == ' ') ++at;
    size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '=') ++end;
    const std::string_view key = line.substr(at, std::min(end - at, limit));
    at = equals + 1;
    while (at < line.size() && line[at] == ' ') ++at;
    end = at;
    while (end < line.size() && line[end] != ' ') ++end;
    const std::string_view value = line.substr(at, std::min(end - at, limit));

    int index = -1;
    for (int i = 0; i < kLayoutKeyCount; ++i)
        if (EqualNoCase(key, kLayoutKeyNames[static_cast<size_t>(i)])) index = i;
    if (index < 0) return KeyLineResult::Applied;  // keys of other programs are passed over

    switch (index) {
    case kKeyExt:
        ext = std::string(value.substr(0, 6));
        break;
    case kKeyDelimit:
        delimiters = std::string(value.substr(0, 16));
        std::replace(delimiters.begin(), delimiters.end(), '_', ' ');
        break;
    case kKeySkip:
        skip = std::max(0, LeadingInt(value));
        break;
    case kKeyPriceCode:
    case kKeyFormatCode:
        // A value without digits gives no code, not the code 0.
        price_code = ReadLeadingInt(value).value_or(kPriceCodeNotGiven);
        break;
    case kKeyDateFormat: {
        const int32_t found = FindDateFormat(value);
        if (found < 0) return KeyLineResult::Rejected;
        date_format = found;
        break;
    }
    case kKeyTimeFormat: {
        const int32_t found = FindTimeFormat(value);
        if (found < 0) return KeyLineResult::Rejected;
        time_format = found;
        break;
    }
    case kKeyMinutes:
        minutes = LeadingInt(value);
        break;
    case kKeyTicks:
        ticks = LeadingInt(value);
        break;
    default: {  // a column
        const int32_t column = std::clamp(LeadingInt(value), 0, kMaxColumn);
        columns[static_cast<size_t>(index - kFirstColumnKey)] = column;
        column_count = std::max(column_count, column);
        break;
    }
    }
    return KeyLineResult::Applied;
}

int32_t FindDateFormat(std::string_view name) noexcept {
    if (EqualNoCase(name, "N_A")) return 0;  // the layout files write "_" for "/"
    for (int i = 0; i < kDateFormatCount; ++i)
        if (EqualNoCase(name, kDateFormatNames[static_cast<size_t>(i)])) return i;
    return -1;
}

int32_t FindTimeFormat(std::string_view name) noexcept {
    if (EqualNoCase(name, "N_A")) return 0;  // the layout files write "_" for "/"
    for (int i = 0; i < kTimeFormatCount; ++i)
        if (EqualNoCase(name, kTimeFormatNames[static_cast<size_t>(i)])) return i;
    return -1;
}

int32_t DateTextToDay(std::string_view token, int32_t format) noexcept {
    if (!token.empty() && token.front() == '"') token.remove_prefix(1);
    if (token.empty() || format < 1 || format >= kDateFormatCount) return 0;
    token = token.substr(0, kMaxFieldText);
    const DateFormat& f = kDateFormats[format];
    // The field's text is a blank and the token; the blank goes when the text
    // is longer than the format, so a token one digit short reads as if
    // padded with a leading zero.
    char buffer[kMaxFieldText + 1];
    buffer[0] = ' ';
    std::copy(token.begin(), token.end(), buffer + 1);
    const std::string_view whole(buffer, token.size() + 1);
    const size_t length = static_cast<size_t>(f.length);
    size_t offset = whole.size() > length ? 1 : 0;

    int64_t year = 0, month = 0, day = 0;
    if (f.separated) {
        int64_t parts[3];
        size_t at = offset;
        for (int i = 0; i < 3; ++i) {
            if (i > 0) ++at;  // one separator of any kind
            if (!ReadInt(whole, at, parts[i])) return 0;
        }
        year = parts[f.order[0]];
        month = parts[f.order[1]];
        day = parts[f.order[2]];
    } else {
        // A right-padded field moves right: its digits start one place earlier.
        if (offset == 1 && whole[offset + length - 1] == ' ' && whole[0] == ' ') offset = 0;
        const std::string_view text = whole.substr(offset);
        month = FixedDigits(text, static_cast<size_t>(f.month_at), 2);
        day = FixedDigits(text, static_cast<size_t>(f.day_at), 2);
        year = FixedDigits(text, static_cast<size_t>(f.year_at), f.year_digits);
        if (f.century_at >= 0) year += FixedDigits(text, static_cast<size_t>(f.century_at), 2) * 100;
    }
    if (year == 0 && month == 0 && day == 0) return 0;
    if (f.century_at < 0 && year < 100) year = civil::YearOfTwoDigits(year);
    // Digits that name no day (30 February, month 13) are a damaged field, never a heading.
    const int32_t serial = DayNumber(year, month, day);
    return serial != 0 ? serial : kNoSuchDay;
}

double TimeTextToFraction(std::string_view token, int32_t format) noexcept {
    if (format < 1 || format >= kTimeFormatCount) return 0.0;
    if (!token.empty() && token.front() == '"') token.remove_prefix(1);
    token = token.substr(0, kMaxFieldText);
    const TimeFormat& f = kTimeFormats[format];
    int64_t hours = 0, minutes = 0, seconds = 0;
    size_t at = 0;
    if (f.separated) {
        if (!ReadInt(token, at, hours)) return 0.0;
        ++at;
        if (!ReadInt(token, at, minutes)) return 0.0;
        if (f.seconds) {
            ++at;
            if (!ReadInt(token, at, seconds)) return 0.0;
        }
    } else {
        int64_t n = 0;
        if (!ReadInt(token, at, n)) return 0.0;
        int64_t hhmm = n;
        if (f.seconds) {
            hhmm = n / 100;
            seconds = n % 100;
        }
        hours = hhmm / 100;
        minutes = hhmm % 100;
    }
    // Digits that name no time of day are a damaged field: a time of 0 would
    // make the bar one of midnight.
    if (!IsTimeOfDay(hours, minutes, seconds)) return std::numeric_limits<double>::quiet_NaN();
    const int64_t units = (hours == 0 && minutes == 0 && seconds == 0) ? 0 : TwoSecondUnits(hours, minutes, seconds);
    return UnitsToDayFraction(units);
}

int32_t PriceCodeFor(int32_t requested, double largest) noexcept {
    return requested < 0 ? requested : AutoPriceCode(largest);
}

}  // namespace mkt
