// ascii_layout.h — the layout file that describes an ASCII price file for
// the market-data library's text reader (data type "TXT"): which column holds
// which field, the lines to skip, the delimiter, the date, time and price
// formats and the data files' extension. The file is 14 lines "key = value",
// each key padded to 9 characters and every line ended by CR LF; the key
// names and the written format names are the library's own (text_layout.h),
// so what is written here is what the reader looks for.
//
// One layout file serves one data file ("<name>.inf" beside it) or a whole
// folder ("txtinfo.inf"); the base folder keeps a copy of the last one saved
// ("txtinfo.dat") as the program-wide default. The ASCII dialog remembers its
// controls in QV.INI [Portfolio] under the ASCII* keys.
//
// Everything here holds the texts the dialog shows: format names as a user
// sees them ("MM/DD/CCYY", "HH:MM", "1/32"), numbers as the text of their
// entry fields. Reading is tolerant: a line it cannot use is passed over and
// leaves the value it had.
#pragma once
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class TQVIniFile;

// A name a user picks and the code the layout file stores for it.
struct TAsciiNamedCode {
    std::string_view name;
    std::string_view code;
};

inline constexpr std::array<TAsciiNamedCode, 3> kAsciiDelimiters = {{
    {"Spaces", "_"},
    {"Comma", ","},
    {"Semicolon", ";"},
}};

template <size_t N>
constexpr std::array<std::string_view, N> AsciiNamesOf(const std::array<TAsciiNamedCode, N>& table) {
    std::array<std::string_view, N> names{};
    for (size_t i = 0; i < N; ++i) names[i] = table[i].name;
    return names;
}
inline constexpr auto kAsciiDelimiterNames = AsciiNamesOf(kAsciiDelimiters);

// In list order; written with every "/" as "_".
inline constexpr std::array<std::string_view, 12> kAsciiDateFormats = {
    "YYMMDD",   "CCYYMMDD",   "MMDDYY",   "MMDDCCYY",   "DDMMYY",   "DDMMCCYY",
    "YY/MM/DD", "CCYY/MM/DD", "MM/DD/YY", "MM/DD/CCYY", "DD/MM/YY", "DD/MM/CCYY",
};

// In list order; written with every ":" as "_".
inline constexpr std::array<std::string_view, 4> kAsciiTimeFormats = {"HHMM", "HH:MM", "HH:MM:SS", "HHMMSS"};

inline constexpr std::array<TAsciiNamedCode, 15> kAsciiPriceFormats = {{
    {"0.0000", "4"},  {"0.000", "3"},  {"0.00", "2"},    {"0.0", "1"},     {"0", "0"},
    {"1/2", "-1"},    {"1/4", "-2"},   {"1/8", "-3"},    {"1/16", "-4"},   {"1/32", "-5"},
    {"1/64", "-6"},   {"1/128", "-7"}, {"1/256", "-8"},  {"hundreds", "100"}, {"thousands", "1000"},
}};
inline constexpr auto kAsciiPriceFormatNames = AsciiNamesOf(kAsciiPriceFormats);

// The columns in the order of the dialog and of the layout file.
inline constexpr int kAsciiColumnCount = 8;
inline constexpr std::array<std::string_view, kAsciiColumnCount> kAsciiColumnCaptions = {
    "Date", "Time", "Open", "High", "Low", "Close", "Volume", "Open Int",
};

inline constexpr std::string_view kAsciiGroupLayoutName = "txtinfo";
inline constexpr std::string_view kAsciiLayoutExtension = ".inf";
inline constexpr std::string_view kAsciiGroupLayoutFile = "txtinfo.inf";
inline constexpr std::string_view kAsciiDefaultLayoutFile = "txtinfo.dat";

// Entry fields' widths: lines to skip and column numbers.
inline constexpr int kAsciiSkipDigits = 3;
inline constexpr int kAsciiColumnDigits = 2;

struct TAsciiLayout {
    std::string delimiter = "Comma";      // a name of kAsciiDelimiters; empty: none chosen
    std::string skip = "0";
    std::array<std::string, kAsciiColumnCount> columns{"0", "0", "0", "0", "0", "0", "0", "0"};
    std::string date_format = "YYMMDD";  // a name of kAsciiDateFormats; empty: none chosen
    std::string time_format = "HHMM";    // a name of kAsciiTimeFormats; empty: none chosen
    std::string extension = "txt";        // without dot, as typed
    std::string price_format = "0.0000";  // a name of kAsciiPriceFormats; empty: none chosen

    bool operator==(const TAsciiLayout&) const = default;
};

// The dialog's remembered state: the layout and whether it is for a single file.
struct TAsciiSettings {
    bool single_file = false;
    TAsciiLayout layout;
};

// Table lookups without regard to case. Unknown delimiter names give "_",
// unknown price formats "4"; read back, an unknown character gives "Spaces"
// and an unknown code "0.0000".
std::string_view AsciiDelimiterCode(std::string_view name);
std::string_view AsciiDelimiterName(std::string_view code);
std::string_view AsciiPriceFormatCode(std::string_view name);
std::string_view AsciiPriceFormatName(std::string_view code);

// The entry of a list equal to `text` without regard to case, or nothing.
std::optional<size_t> AsciiListIndex(std::span<const std::string_view> list, std::string_view text);

// True for 1 to `digits` decimal digits: what a number entry field holds.
bool IsAsciiNumberText(std::string_view text, int digits);

// The 14 lines of the layout file, each ended by CR LF. A date format that
// is not chosen is written as the first format when the date column is "0",
// else as an empty value; the time format likewise with the time column.
std::string AsciiLayoutText(const TAsciiLayout& layout);

// Reads the lines of a layout file over `layout`: every line is split at its
// first "=", key and value trimmed, keys matched without regard to case (the
// first line of a key counts). A value that cannot be read, a missing key and
// any other line leave the value as it was, except that an unknown delimiter
// reads as "Spaces" and an unknown price code as "0.0000".
void ReadAsciiLayoutText(std::string_view text, TAsciiLayout& layout);

// The layout file of a single data file ("<name without extension>.inf") or
// of the group ("txtinfo.inf"), in `folder`. `data_file` may carry a folder,
// which is not used; empty means the group file.
std::string AsciiLayoutTarget(const std::string& folder, std::string_view data_file);

// The first layout file that exists, found without regard to case: the
// single file's own (when `data_file` is not empty), the folder's group
// file, the parent folder's group file, the base folder's "txtinfo.dat".
std::optional<std::string> FindAsciiLayoutFile(const std::string& folder, std::string_view data_file,
                                               const std::string& base_folder);

// Reads a layout file over `layout`; false when it cannot be opened (the
// layout is then unchanged). Only the file's first 64 KiB are looked at.
bool ReadAsciiLayoutFile(const std::string& path, TAsciiLayout& layout);

// Writes the layout to `target` and the same text to the base folder's
// "txtinfo.dat". Each file is written beside its old one and renamed over
// it, so a failed write leaves what was there; a failure throws
// std::runtime_error "Cannot create file <path>".
void SaveAsciiLayout(const TAsciiLayout& layout, const std::string& target, const std::string& base_folder);

// QV.INI [Portfolio] ASCII* keys: read with their defaults (a number key that
// holds no number reads as "0"), and written as text.
TAsciiSettings ReadAsciiSettings(const TQVIniFile& ini);
void WriteAsciiSettings(const TQVIniFile& ini, const TAsciiSettings& settings);
