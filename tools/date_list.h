// date_list.h — date lists: small text files of dated entries that the
// date-file tool draws as vertical lines with labels, and that "Date Count
// Editor" writes. One entry a line, four fields cut at commas or tabs:
//   date [time], label, colour name, thickness
// Blank lines and lines starting with "'" are comments. An optional first
// line such as "yyyymmdd" or "dd/mm/yyyy" says how the dates of the file are
// laid out; without it dates use the one fixed date-and-time format below,
// which the writer and the editor use too, so a written list always reads
// back the same whatever the machine's locale.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Dates are serial date-times (days since 30 December 1899, the time of day
// as the fraction). Colours are 0x00BBGGRR integers.
struct TDateListEntry {
    double DateTime = 0;
    std::string Label;
    std::optional<int32_t> Color;  // none: the tool's own line colour
    int Thickness = 1;
    bool operator==(const TDateListEntry&) const = default;
};

// Thickness is read as a whole number, 1 when missing or not a number, and
// held to 1..kDateListMaxThickness; the editor offers 1 to 5.
inline constexpr int kDateListMaxThickness = 20;
// The tool shows at most this many characters of a label.
inline constexpr int kDateListLabelShown = 24;

// A line that is neither comment nor entry; `line` counts from 1.
struct TDateListSkip {
    int line = 0;
    std::string reason;
};

struct TDateList {
    std::vector<TDateListEntry> entries;
    std::vector<TDateListSkip> skipped;
};

// The fixed format of dates and times without a format line: month/day/year
// ("3/15/2004"), then optionally a blank and the time on the 24-hour clock
// ("14:30", seconds allowed; a trailing "AM"/"PM" is understood on reading).
inline constexpr const char* kDateListDateFormat = "M/d/yyyy";

// The layout a format line gives. Kept as an object of its own so that a
// file's format never changes how anything else reads dates.
class TDateListFormat {
public:
    // A format line starts with "D", "M" or "Y" in either case.
    static bool IsFormatLine(std::string_view line);
    explicit TDateListFormat(std::string_view pattern);
    const std::string& Pattern() const { return pattern_; }
    char Separator() const { return separator_; }
    // A date (and optional time after a blank) laid out by the pattern: read
    // field by field when the text holds the separator, else a run of digits
    // exactly as long as the pattern. None when it cannot be read.
    std::optional<double> Parse(std::string_view text) const;
    // The date laid out by the pattern, then unless `date_only` a blank and
    // the time as the fixed format writes it; none when the pattern cannot
    // hold it so that it reads back the same (a year outside the two-digit
    // window under "yymmdd", a pattern of letters that are no date).
    std::optional<std::string> Write(double date_time, bool date_only) const;

private:
    std::string pattern_;
    char separator_ = '/';
};

// The format a list's first line gives (a byte-order mark before it
// allowed); none when that line is no format line.
std::optional<TDateListFormat> DateListFormatOf(std::string_view first_line);

// A date and optional time in the fixed format; none when it cannot be read.
std::optional<double> ParseDateListDateTime(std::string_view text);
// The fixed format: the date, then unless `date_only` a blank and the time.
std::string FormatDateListDateTime(double date_time, bool date_only);

// A colour by its standard name without a prefix ("Red", "MoneyGreen"; case
// does not matter), the system colour names too. None when unknown or empty.
std::optional<int32_t> DateListColorByName(std::string_view name);
// The standard name of a colour ("Red"), or empty when it has none.
std::string DateListColorName(int32_t color);
// The twenty standard colours with their names, in the editor's order.
struct TNamedColor {
    const char* name;
    int32_t color;
};
const std::vector<TNamedColor>& DateListStandardColors();

// One line split into its four fields and read; `format` is the file's
// format line when it has one. None when the date cannot be read (the reason
// goes to `reason` when given).
std::optional<TDateListEntry> ParseDateListLine(std::string_view line, const TDateListFormat* format = nullptr,
                                                std::string* reason = nullptr);

// Reads a whole list. Never throws: lines that cannot be read are skipped
// and reported.
TDateList ReadDateList(std::string_view text);
// Reads a list from a file; throws std::runtime_error "Cannot open ..." when
// the file cannot be read.
TDateList ReadDateListFile(const std::string& path);

// One entry as the editor writes it: date [time], label, colour name,
// thickness. A colour without a standard name is written as an empty field.
// The date is laid out as the list's `format` says when it has a format
// line, so the list reads it back the same; a date that format cannot hold
// throws std::runtime_error with the text the user sees.
std::string FormatDateListEntry(const TDateListEntry& entry, bool date_only,
                                const TDateListFormat* format = nullptr);

// Text lines of a list file as the editor keeps them (line ends dropped) and
// writes them back (each ended by a line feed) through a file beside the
// target, so a failed write leaves the old file whole. Both throw
// std::runtime_error with the text the user sees.
std::vector<std::string> LoadDateListLines(const std::string& path);
void SaveDateListLines(const std::string& path, const std::vector<std::string>& lines);
