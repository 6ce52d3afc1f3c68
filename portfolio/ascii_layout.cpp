// ascii_layout.cpp — see ascii_layout.h.
#include "portfolio/ascii_layout.h"

#include "common/utf8_text.h"
#include "core/ini_access.h"
#include "core/qv_ini_file.h"
#include "core/text_utils.h"
#include "libs/marketdata/text_layout.h"
#include "platform/file_lookup.h"
#include "platform/file_replace.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace ascii_layout {

namespace fs = std::filesystem;

// The written form of a format name: "/" and ":" become "_".
constexpr char WrittenChar(char c) { return c == '/' || c == ':' ? '_' : c; }

// Runs at compile time: each offered name is turned into its written form and looked for, case
// included, among the reader's names. "HH:MM" passes when the reader lists "HH_MM"; a name added
// to the dialog's list alone stops the build.
template <size_t N>
constexpr bool AllKnownToReader(const std::array<std::string_view, N>& names,
                                const auto& reader_names) {
    for (std::string_view name : names) {
        bool found = false;
        for (std::string_view known : reader_names) {
            // Equal sizes are also what keeps known[i] within bounds below.
            if (known.size() != name.size()) continue;
            bool same = true;
            for (size_t i = 0; i < name.size(); ++i) same = same && WrittenChar(name[i]) == known[i];
            found = found || same;
        }
        if (!found) return false;
    }
    return true;
}

// Every format the dialog offers is one the reader knows by its written name.
static_assert(AllKnownToReader(kAsciiDateFormats, mkt::kDateFormatNames));
static_assert(AllKnownToReader(kAsciiTimeFormats, mkt::kTimeFormatNames));

// The key of each line, in the file's order.
constexpr std::array<mkt::LayoutKey, 14> kLineKeys = {
    mkt::kKeyDelimit, mkt::kKeySkip,  mkt::kKeyDate,  mkt::kKeyTime,   mkt::kKeyOpen,
    mkt::kKeyHigh,    mkt::kKeyLow,   mkt::kKeyClose, mkt::kKeyVolume, mkt::kKeyOpenInterest,
    mkt::kKeyDateFormat, mkt::kKeyTimeFormat, mkt::kKeyExt, mkt::kKeyPriceCode,
};
// The key is filled up with spaces to this width before "= ", so a two-letter key is followed by
// seven spaces.
constexpr size_t kKeyWidth = 9;
constexpr size_t kMaxLayoutFileBytes = 64 * 1024;

// The key's numeric value is the index, so the enumeration and the name table have to keep the
// same order.
std::string_view Key(mkt::LayoutKey key) { return mkt::kLayoutKeyNames[static_cast<size_t>(key)]; }

// Index of a column key in TAsciiLayout::columns, or -1.
int ColumnOf(mkt::LayoutKey key) {
    // Depends on the eight column keys having consecutive values, starting with the date and in
    // the order of TAsciiLayout::columns. Date gives 0 and open interest 7; a key outside that run
    // falls below 0 or above 7 and gives -1.
    const int at = static_cast<int>(key) - static_cast<int>(mkt::kKeyDate);
    return at >= 0 && at < kAsciiColumnCount ? at : -1;
}

std::string Written(std::string_view name) {
    std::string out(name);
    std::transform(out.begin(), out.end(), out.begin(), WrittenChar);
    return out;
}

// The format to write: the chosen one, or when none is chosen the list's
// first for a field that has no column and nothing for one that has.
std::string FormatValue(std::string_view chosen, std::string_view column, std::string_view first) {
    // With no date format chosen, a date column of "0" writes "YYMMDD", while column "1" writes an
    // empty value, which leaves the missing choice visible in the file.
    if (!chosen.empty()) return Written(chosen);
    return column == "0" ? Written(first) : std::string();
}

// A format name read back ("_" shown as `shown_as`), when it is one of the
// list; an empty value is no format chosen.
void ReadFormat(std::string_view value, char shown_as, std::span<const std::string_view> list, std::string& into) {
    if (value.empty()) {
        into.clear();
        return;
    }
    // "CCYY_MM_DD" becomes "CCYY/MM/DD" and is then looked up. The list's own spelling is stored,
    // and a name that is not listed leaves `into` as it was.
    if (const auto at = AsciiListIndex(list, ReplaceChar(value, '_', shown_as))) into = list[*at];
}

// The list's own spelling of `text`, or empty (nothing chosen) when it is not listed.
std::string ListedName(std::span<const std::string_view> list, std::string_view text) {
    const auto at = AsciiListIndex(list, text);
    return at ? std::string(list[*at]) : std::string();
}


// Writes `text` to `path` through a file beside it.
void WriteWhole(const fs::path& path, std::string_view text) {
    std::string why;
    if (!platform::ReplaceFileContents(path, text, &why))
        throw std::runtime_error("Cannot create file " + path.string() + ": " + why);
}

std::string NumberOr(std::string text, int digits) {
    // Text that is empty, holds anything but digits or is too long becomes "0"; with three digits
    // allowed, "12" stays and "1234" does not.
    return IsAsciiNumberText(text, digits) ? text : std::string("0");
}

struct SettingKey {
    const char* key;
    const char* def;
};
// The position in this table is the index into TAsciiLayout::columns for both reading and writing,
// so a changed order would swap fields in settings already saved.
constexpr std::array<SettingKey, kAsciiColumnCount> kColumnSettings = {{
    {"ASCIIDate", "0"}, {"ASCIITime", "0"}, {"ASCIIOpen", "0"}, {"ASCIIHigh", "0"},
    {"ASCIILow", "0"}, {"ASCIIClose", "0"}, {"ASCIIVolume", "0"}, {"ASCIIOpenInt", "0"},
}};

// The code of a name (without regard to case), or the name of a code.
template <size_t N>
std::string_view CodeOf(const std::array<TAsciiNamedCode, N>& table, std::string_view name, std::string_view other) {
    // The views returned point into the constant tables or at the caller's fallback literal, so
    // they stay valid after the call.
    for (const auto& entry : table)
        if (platform::EqualsNoCase(entry.name, name)) return entry.code;
    return other;
}
template <size_t N>
std::string_view NameOf(const std::array<TAsciiNamedCode, N>& table, std::string_view code, std::string_view other) {
    for (const auto& entry : table)
        if (entry.code == code) return entry.name;
    return other;
}

}  // namespace ascii_layout

std::string_view AsciiDelimiterCode(std::string_view name) {
    // An empty name, meaning none chosen, matches no entry and is written as "_", which reads back
    // as "Spaces". A layout without a delimiter therefore does not survive a round trip through
    // the file.
    return ascii_layout::CodeOf(kAsciiDelimiters, name, "_");
}
std::string_view AsciiDelimiterName(std::string_view code) {
    return ascii_layout::NameOf(kAsciiDelimiters, code, "Spaces");
}
std::string_view AsciiPriceFormatCode(std::string_view name) {
    // The fallback "4" is the code of "0.0000", the same entry AsciiPriceFormatName falls back to,
    // so both directions agree.
    return ascii_layout::CodeOf(kAsciiPriceFormats, name, "4");
}
std::string_view AsciiPriceFormatName(std::string_view code) {
    return ascii_layout::NameOf(kAsciiPriceFormats, code, "0.0000");
}

std::optional<size_t> AsciiListIndex(std::span<const std::string_view> list, std::string_view text) {
    for (size_t i = 0; i < list.size(); ++i)
        if (platform::EqualsNoCase(list[i], text)) return i;
    return std::nullopt;
}

bool IsAsciiNumberText(std::string_view text, int digits) {
    // The empty text has to be refused here, because all_of is true for an empty range. The digit
    // test leaves no room for signs, spaces or a decimal point.
    if (text.empty() || text.size() > static_cast<size_t>(digits)) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string AsciiLayoutText(const TAsciiLayout& layout) {
    using namespace ascii_layout;
    std::string text;
    for (const mkt::LayoutKey key : kLineKeys) {
        std::string value;
        if (const int column = ColumnOf(key); column >= 0) {
            value = layout.columns[static_cast<size_t>(column)];
        } else {
            switch (key) {
            case mkt::kKeyDelimit: value = AsciiDelimiterCode(layout.delimiter); break;
            case mkt::kKeySkip: value = layout.skip; break;
            case mkt::kKeyDateFormat:
                // Column 0 is the date and column 1 the time, which decides whether a missing
                // format gets the list's first name.
                value = FormatValue(layout.date_format, layout.columns[0], kAsciiDateFormats[0]);
                break;
            case mkt::kKeyTimeFormat:
                value = FormatValue(layout.time_format, layout.columns[1], kAsciiTimeFormats[0]);
                break;
            case mkt::kKeyExt: value = layout.extension; break;
            // Stands for the price code, the one key of kLineKeys left over. A key added there
            // without a case of its own would be written with the price code as its value.
            default: value = AsciiPriceFormatCode(layout.price_format); break;
            }
        }
        std::string line(Key(key));
        // The larger of the two sizes is taken because resize would otherwise cut a key longer
        // than the padding.
        line.resize(std::max(line.size(), kKeyWidth), ' ');
        text += line + "= " + value + "\r\n";
    }
    return text;
}

void ReadAsciiLayoutText(std::string_view text, TAsciiLayout& layout) {
    using namespace ascii_layout;
    std::array<bool, mkt::kLayoutKeyCount> seen{};
    while (!text.empty()) {
        const size_t end = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, end);
        // Cuts after a single character, so CR LF leaves an empty line between the two. That line
        // has no "=" and is skipped, and files with CR or LF alone read just as well. A last line
        // without an ending takes the rest of the text and ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string key = Trim(line.substr(0, equals));
        const std::string value = Trim(line.substr(equals + 1));
        int found = -1;
        for (const mkt::LayoutKey k : kLineKeys)
            if (platform::EqualsNoCase(key, Key(k))) found = k;
        if (found < 0 || seen[static_cast<size_t>(found)]) continue;
        // Marked before the value is judged, so an unusable first line still shuts out later ones:
        // "skip = abc" followed by "skip = 5" leaves the old number.
        seen[static_cast<size_t>(found)] = true;
        const auto k = static_cast<mkt::LayoutKey>(found);
        if (const int column = ColumnOf(k); column >= 0) {
            if (IsAsciiNumberText(value, kAsciiColumnDigits)) layout.columns[static_cast<size_t>(column)] = value;
            continue;
        }
        switch (k) {
        // Unlike the number and format cases, this lookup always yields a name, so the line
        // overwrites the delimiter whatever it holds.
        case mkt::kKeyDelimit: layout.delimiter = AsciiDelimiterName(value); break;
        case mkt::kKeySkip:
            if (IsAsciiNumberText(value, kAsciiSkipDigits)) layout.skip = value;
            break;
        case mkt::kKeyDateFormat: ReadFormat(value, '/', kAsciiDateFormats, layout.date_format); break;
        case mkt::kKeyTimeFormat: ReadFormat(value, ':', kAsciiTimeFormats, layout.time_format); break;
        case mkt::kKeyExt: layout.extension = value; break;
        default: layout.price_format = AsciiPriceFormatName(value); break;
        }
    }
}

std::string AsciiLayoutTarget(const std::string& folder, std::string_view data_file) {
    namespace fs = std::filesystem;
    std::string name(kAsciiGroupLayoutFile);
    // The stem drops the folder and the last extension alone: "/prices/A.B.txt" gives "A.B.inf".
    if (!data_file.empty()) name = fs::path(data_file).stem().string() + std::string(kAsciiLayoutExtension);
    return (fs::path(folder) / name).string();
}

std::optional<std::string> FindAsciiLayoutFile(const std::string& folder, std::string_view data_file,
                                               const std::string& base_folder) {
    namespace fs = std::filesystem;
    // The order of this list is the order of preference, from the file's own layout out to the
    // program-wide default.
    std::vector<fs::path> candidates;
    if (!data_file.empty()) candidates.emplace_back(AsciiLayoutTarget(folder, data_file));
    fs::path here = fs::path(folder).lexically_normal();
    // "/prices/day/" has an empty last part, and its parent_path is "/prices/day". Without this
    // step the parent lookup below would search the same folder again and never reach "/prices".
    if (!here.has_filename()) here = here.parent_path();  // a trailing "/"
    candidates.push_back(here / kAsciiGroupLayoutFile);
    candidates.push_back(here.parent_path() / kAsciiGroupLayoutFile);
    candidates.push_back(fs::path(base_folder) / kAsciiDefaultLayoutFile);
    for (const fs::path& candidate : candidates) {
        const auto found = platform::FindPathNoCase(candidate);
        std::error_code ec;
        // A folder that bears the name is passed over, and the error code form keeps a failed
        // check from throwing, so the search goes on with the next candidate.
        if (found && fs::is_regular_file(*found, ec)) return found->string();
    }
    return std::nullopt;
}

bool ReadAsciiLayoutFile(const std::string& path, TAsciiLayout& layout) {
    std::error_code ec;
    // On Linux a folder can be opened for reading and fails later, at the read, so it is turned
    // away up front.
    if (std::filesystem::is_directory(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!SkipUtf8ByteOrderMark(in)) return false;
    std::string text(ascii_layout::kMaxLayoutFileBytes, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets the end and fail flags, which is the normal case here;
    // bad() alone tells of a real read error. It is checked before parsing, so a false result
    // leaves the layout untouched.
    if (in.bad()) return false;
    // gcount is the number of bytes that really arrived; without the cut the rest of the buffer's
    // zero bytes would be parsed as text.
    text.resize(static_cast<size_t>(in.gcount()));
    ReadAsciiLayoutText(text, layout);
    return true;
}

void SaveAsciiLayout(const TAsciiLayout& layout, const std::string& target, const std::string& base_folder) {
    namespace fs = std::filesystem;
    const std::string text = AsciiLayoutText(layout);
    // The target goes first: if it cannot be written, the exception leaves the default copy as it
    // was. If the second write fails, the target has already been replaced.
    ascii_layout::WriteWhole(platform::ResolvePathNoCase(target), text);
    ascii_layout::WriteWhole(platform::ResolvePathNoCase(fs::path(base_folder) / kAsciiDefaultLayoutFile), text);
}

TAsciiSettings ReadAsciiSettings(const TQVIniFile& ini) {
    using namespace ascii_layout;
    const TIniFile file(ini.FileName());
    const auto read = [&](const char* key, const char* def) { return file.ReadString(ini.Section(), key, def); };
    TAsciiSettings settings;
    // Compared with case, and any other text counts as a group.
    settings.single_file = read("ASCIIFiles", "Group") == "Single";
    TAsciiLayout& l = settings.layout;
    l.skip = NumberOr(read("ASCIISkip", "0"), kAsciiSkipDigits);
    for (size_t i = 0; i < kColumnSettings.size(); ++i)
        l.columns[i] = NumberOr(read(kColumnSettings[i].key, kColumnSettings[i].def), kAsciiColumnDigits);
    // A name the lists do not hold leaves its list without a choice.
    l.delimiter = ListedName(kAsciiDelimiterNames, read("ASCIIDelimiter", "Comma"));
    l.extension = read("ASCIIExtension", "txt");
    // The default "0" is no listed date or time format, so a missing key leaves both without a
    // choice, not with the "YYMMDD" and "HHMM" a new TAsciiLayout starts with.
    l.date_format = ListedName(kAsciiDateFormats, read("ASCIIDateFormat", "0"));
    l.time_format = ListedName(kAsciiTimeFormats, read("ASCIITimeFormat", "0"));
    // Here the default "0" is a listed name, so a missing key does choose a format: "0", not the
    // "0.0000" of a new TAsciiLayout.
    l.price_format = ListedName(kAsciiPriceFormatNames, read("ASCIIPriceFormat", "0"));
    return settings;
}

void WriteAsciiSettings(const TQVIniFile& ini, const TAsciiSettings& settings) {
    using namespace ascii_layout;
    const TIniFile file(ini.FileName());
    const auto write = [&](const char* key, std::string_view value) { file.WriteString(ini.Section(), key, value); };
    const TAsciiLayout& l = settings.layout;
    // "Single" must keep this exact spelling, since ReadAsciiSettings compares it letter by
    // letter.
    write("ASCIIFiles", settings.single_file ? "Single" : "Group");
    write("ASCIISkip", l.skip);
    for (size_t i = 0; i < kColumnSettings.size(); ++i) write(kColumnSettings[i].key, l.columns[i]);
    write("ASCIIDelimiter", l.delimiter);
    write("ASCIIExtension", l.extension);
    write("ASCIIDateFormat", l.date_format);
    write("ASCIITimeFormat", l.time_format);
    write("ASCIIPriceFormat", l.price_format);
}
