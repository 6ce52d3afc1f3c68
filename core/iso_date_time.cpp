// iso_date_time.cpp — see iso_date_time.h.
#include "core/iso_date_time.h"

#include "common/civil_date.h"

#include <cmath>
#include <cstdio>

// Converts a date-time between a serial number, whose whole part is the day and whose fraction is
// the time of day, and a fixed-width text. Formatting clamps the serial, rounds it to a second and
// then splits the day into a calendar date. Parsing walks the text with one shared index that the
// two helpers advance, and checks ranges before it builds the serial.
std::string FormatIsoDateTime(double date_time) {
    const double serial = civil::ClampSerial(date_time);
    // Rounded to the second on the day's own time of day, so 23:59:59.7
    // moves to the next day whole on either side of day 0.
    int64_t day = civil::SerialDay(serial);
    // The fraction counts forward from midnight even for negative serials, hence the absolute
    // value: -1.25 gives 21600 seconds, 06:00.
    long seconds = std::lround(std::fabs(serial - std::trunc(serial)) * 86400.0);
    if (seconds >= 86400) {
        if (day < civil::kLastSerialDay) {
            ++day;
            seconds = 0;
        } else {
            // The last day has no next day to move to, so it stays at 23:59:59.
            seconds = 86399;
        }
    }
    const civil::Ymd ymd = civil::CivilFromDays(day - civil::kSerialEpochOffset);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02ld:%02ld:%02ld", ymd.year, ymd.month, ymd.day, seconds / 3600,
                  seconds / 60 % 60, seconds % 60);
    return buf;
}

namespace {

// Takes exactly `digits` digits, so "2024-3-05" fails at the month. The index moves only on
// success, but `value` may be changed by a failed call.
bool ReadNumber(std::string_view text, std::size_t& i, std::size_t digits, int& value) {
    if (i + digits > text.size()) return false;
    value = 0;
    for (std::size_t k = 0; k < digits; ++k) {
        const char c = text[i + k];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    i += digits;
    return true;
}

bool Expect(std::string_view text, std::size_t& i, char c) {
    if (i >= text.size() || text[i] != c) return false;
    ++i;
    return true;
}

}  // namespace

// `date_time` is written only on success; after false it still holds the caller's value.
bool ParseIsoDateTime(std::string_view text, double& date_time) {
    std::size_t i = 0;
    int y = 0, m = 0, d = 0, hh = 0, nn = 0, ss = 0;
    if (!ReadNumber(text, i, 4, y) || !Expect(text, i, '-') || !ReadNumber(text, i, 2, m) || !Expect(text, i, '-') ||
        !ReadNumber(text, i, 2, d))
        return false;
    if (!civil::IsValidDate(y, m, d)) return false;
    if (i < text.size()) {
        if (!Expect(text, i, ' ') || !ReadNumber(text, i, 2, hh) || !Expect(text, i, ':') || !ReadNumber(text, i, 2, nn))
            return false;
        if (i < text.size() && (!Expect(text, i, ':') || !ReadNumber(text, i, 2, ss))) return false;
        // Text left over after the seconds is refused, as in "2024-03-05 14:30:00Z".
        if (i != text.size() || hh > 23 || nn > 59 || ss > 59) return false;
    }
    date_time = civil::SerialDateTime(civil::SerialFromYmd(y, m, d), civil::SerialTime(hh, nn, ss));
    return true;
}
