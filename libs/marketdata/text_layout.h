// text_layout.h — the column layout of the line-oriented text files: which
// column holds which field, how dates and times are written, the delimiters,
// the lines before the data and the price format. The layout comes from the
// key lines of a layout file ("key = value") or from a data type's preset.
// The library keeps one open reader at a time, so one process-wide layout
// serves every text reader (TextLayout()).
//
// Dates are day numbers (days since 30 December 1899); times are fractions
// of a day. Every conversion takes any text and never reads past it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace mkt {

// Keys in their fixed order; the order is the key's index.
enum LayoutKey : int {
    kKeyExt = 0, kKeyDelimit, kKeySkip, kKeyDate, kKeyTime, kKeyOpen, kKeyHigh, kKeyLow, kKeyClose,
    kKeyVolume, kKeyOpenInterest, kKeyPriceCode, kKeyDateFormat, kKeyTimeFormat, kKeyMinutes,
    kKeyFormatCode, kKeyTicks, kLayoutKeyCount
};

// The eight column keys, bound to the field slots in this order.
inline constexpr int kFieldCount = 8;
inline constexpr int kFirstColumnKey = kKeyDate;

// The key of each LayoutKey as a layout file spells it (matched without
// regard to case). The program that writes layout files uses these too.
inline constexpr std::array<std::string_view, kLayoutKeyCount> kLayoutKeyNames = {
    "ext", "delimit", "skip", "dt", "ti", "op", "hi", "lo", "cl", "vol", "oi",
    "cf", "dtformat", "tiformat", "min", "FormatCode", "ticks",
};

inline constexpr int32_t kPriceCodeNotGiven = -99;
inline constexpr int kDateFormatCount = 14;  // 0 is "N/A"
inline constexpr int kTimeFormatCount = 5;

// Date and time format names as layout files write them: every "/" and ":"
// of the name as shown to a user is written "_". The index is the format's
// number (FindDateFormat, DateTextToDay).
inline constexpr std::array<std::string_view, kDateFormatCount> kDateFormatNames = {
    "N/A", "YY_MM_DD", "CCYY_MM_DD", "MM_DD_YY", "MM_DD_CCYY", "DD_MM_YY", "DD_MM_CCYY",
    "YYMMDD", "CCYYMMDD", "MMDDYY", "MMDDCCYY", "DDMMYY", "DDMMCCYY", "YYYMMDD",
};
inline constexpr std::array<std::string_view, kTimeFormatCount> kTimeFormatNames = {
    "N/A", "HH_MM_SS", "HH_MM", "HHMMSS", "HHMM",
};
// The most columns a layout may name; a line of 254 characters has fewer.
inline constexpr int32_t kMaxColumn = 256;

enum class KeyLineResult { NotKeyLine, Rejected, Applied };

struct Layout {
    std::string ext;        // up to 6 characters
    std::string delimiters; // up to 16 characters, "_" already turned into blanks
    int32_t skip = 0;
    std::array<int32_t, kFieldCount> columns{};  // date, time, open, high, low, close, volume, oi
    int32_t price_code = kPriceCodeNotGiven;     // "cf" and "FormatCode"
    int32_t date_format = -1;
    int32_t time_format = -1;
    int32_t minutes = 0;
    int32_t ticks = 0;
    int32_t column_count = 0;

    void Reset();
    // Sets the eight columns of a preset, and the column count to the largest.
    void SetColumns(const std::array<int32_t, kFieldCount>& preset);
    // Applies one line "key = value"; see KeyLineResult. `limit` cuts the
    // key and the value (83 characters in layout files, 39 in header lines).
    KeyLineResult ApplyKeyLine(std::string_view line, size_t limit = 83);
    bool HasField(int field) const noexcept { return columns[static_cast<size_t>(field)] != 0; }
};

Layout& TextLayout();

// Index of a format name (without regard to case), or -1 when not in the table.
int32_t FindDateFormat(std::string_view name) noexcept;
int32_t FindTimeFormat(std::string_view name) noexcept;

// What DateTextToDay gives for digits that name no day (30 February, month
// 13): a day no bar can have, outside the calendar.
inline constexpr int32_t kNoSuchDay = INT32_MIN;

// The day number of a date written in format `format` (1 to 13); 0 for an
// empty or unreadable text (a heading) or a format outside the table, and
// kNoSuchDay for an impossible date. `text` is the column's token; a
// right-padded token is found as the format expects. Two-digit years are
// read in the window 1930 to 2029.
int32_t DateTextToDay(std::string_view token, int32_t format) noexcept;

// The time of day of a time written in format `format` (1 to 4) as a fraction
// of a day, a tenth of a second added; 0 for a format outside the table or a
// text without digits, NaN for digits that name no time of day (25:61).
double TimeTextToFraction(std::string_view token, int32_t format) noexcept;

// The price-format code that suits the largest price, unless one was asked for.
int32_t PriceCodeFor(int32_t requested, double largest) noexcept;

}  // namespace mkt
