// ini_access.cpp — see ini_access.h.
#include "core/ini_access.h"

#include "common/number_text.h"

#include "core/folders.h"
#include "core/log.h"
#include "core/text_utils.h"
#include "platform/file_lookup.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>

namespace {

// Gives the program's settings access as short-lived TIniFile objects: each free function builds
// one from the base folder and a file name, does its read or write and drops it. Single values are
// fetched as text by the platform profile functions and converted here, integers in IniTextToInt
// and floats in ReadIniFloat, with the caller's default standing in for missing or unusable text.
// Lists and fonts instead read their section once, pick the keys out with FindKey and are written
// back in one call. The one state kept between calls is the set of range warnings already logged.
constexpr size_t kMaxIniText = 2047;

// A line of a settings file that cannot be read is skipped; the user learns
// which one from the log.
const struct TProfileWarningsToLog {
    // Runs during static initialisation, so no start-up call is needed. The handler asks for Log()
    // when a warning arrives, not here, so a log set later by SetLog receives the later warnings.
    TProfileWarningsToLog() {
        platform::SetProfileWarningHandler([](std::string_view message) { Log().LogWarning(message); });
    }
} profile_warnings_to_log;

// A file of the base folder by its name; the path is resolved at each access.
TIniFile BaseFile(std::string_view file_name) { return TIniFile(GetBaseFolder() + std::string(file_name)); }

TIniFile MainIni() { return BaseFile(GetMainIniName()); }

// Scans in file order, so the first of several equal keys wins. The result points into `entries`
// and is valid only while that vector lives unchanged; nullptr means the key is absent. Ignoring
// case lets "fontsize" find the "fontSize" that SaveFontToIni writes.
const std::string* FindKey(const std::vector<platform::ProfileEntry>& entries, std::string_view key) {
    for (const auto& e : entries)
        if (platform::EqualsNoCase(e.first, key)) return &e.second;
    return nullptr;
}

}  // namespace

// Strips blanks, then a sign, then a hexadecimal prefix, and demands that the rest be digits to
// the very end. " -12 " gives -12, "-$10" gives -16, and "12px" or an empty text gives `def`.
int IniTextToInt(std::string_view text, int def) {
    std::string_view t = text;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    bool negative = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    int base = 10;
    // The size tests require at least one character after the prefix. A bare "$" or "0x" therefore
    // stays in base 10, where the parse fails or stops early and `def` is returned.
    if (t.size() > 1 && t.front() == '$') {
        base = 16;
        t.remove_prefix(1);
    } else if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    }
    // A second sign is refused here, so "--5" and "$-5" both give `def`.
    if (t.empty() || t.front() == '-' || t.front() == '+') return def;
    uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), magnitude, base);
    // Two failures end here: a number too large for 64 bits sets `ec`, and trailing characters
    // leave `end` short of the text's end.
    if (ec != std::errc() || end != t.data() + t.size()) return def;
    if (base == 16) {
        // Hexadecimal is a 32-bit pattern (colours such as $FF000000).
        if (magnitude > 0xFFFFFFFFull) return def;
        // $FF000000 is 4278190080 as unsigned and becomes -16777216 as int, with the same 32 bits.
        // The negation below is done on the unsigned value because it wraps there, where negating
        // the smallest int would overflow.
        const auto bits = static_cast<uint32_t>(magnitude);
        const auto value = static_cast<int32_t>(bits);
        return negative ? static_cast<int>(0u - bits) : value;
    }
    // The negative side reaches one further: 2147483648 is accepted after "-" and refused without
    // it. The smallest int is widened to 64 bits before it is negated, since its positive
    // counterpart does not fit in an int.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int>::min())
                                   : static_cast<int64_t>(std::numeric_limits<int>::max());
    if (magnitude > static_cast<uint64_t>(limit)) return def;
    return static_cast<int>(negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude));
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    auto v = platform::ReadProfileString(path_, section, key);
    // Only an absent value gives `def`; a value that comes back empty is returned as an empty
    // text. The length limit below applies to stored text, not to the default.
    if (!v) return std::string(def);
    if (v->size() > kMaxIniText) v->resize(kMaxIniText);
    return *v;
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    const auto v = platform::ReadProfileString(path_, section, key);
    return v ? IniTextToInt(*v, def) : def;
}

// The default goes through the same check as a stored value, so `def` should lie inside `range`;
// otherwise it is held and logged too. With a range of 1 to 100, a stored 500 returns 100. The
// file itself is not corrected, so later reads hold the value again.
int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def, TIntRange range) const {
    const int value = ReadInteger(section, key, def);
    if (range.Holds(value)) return value;
    const int held = range.Hold(value);
    // Lives for the whole run and is shared by all TIniFile objects. The value is part of the
    // entry, so a key changed from 500 to 600 is warned about once more, while repeated reads of
    // 500 stay quiet.
    static std::set<std::string> told;
    const std::string where = path_ + " [" + std::string(section) + "] " + std::string(key);
    if (told.insert(where + "=" + std::to_string(value)).second)
        Log().LogWarning(where + "=" + std::to_string(value) + " is outside " + std::to_string(range.lo) + " to " +
                         std::to_string(range.hi) + ", what its dialog allows; " + std::to_string(held) +
                         " is used.");
    return held;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    // The default travels as 1 or 0, so a text that is no integer, such as "true", gives `def`
    // rather than false.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    // Looks only for the presence of a value and does not parse it, so a key whose text the typed
    // reads would replace by their default still exists here.
    return platform::ReadProfileString(path_, section, key).has_value();
}

std::vector<platform::ProfileEntry> TIniFile::ReadSection(std::string_view section) const {
    return platform::ReadProfileSection(path_, section);
}

bool TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) const {
    return platform::WriteProfileString(path_, section, key, value);
}

bool TIniFile::WritePrivateString(std::string_view section, std::string_view key, std::string_view value) const {
    // Value and access mode go down in one call; writing first and restricting the file afterwards
    // would leave a moment in which others could read the value.
    return platform::WriteProfileStrings(path_, section, {{std::string(key), std::string(value)}},
                                         platform::TFileAccess::kOwnerOnly);
}

bool TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) const {
    return WriteString(section, key, std::to_string(value));
}

bool TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) const {
    return WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::EraseSection(std::string_view section) const { return platform::EraseProfileSection(path_, section); }

bool TIniFile::DeleteKey(std::string_view section, std::string_view key) const {
    return platform::DeleteProfileKey(path_, section, key);
}

bool ReadIniBool(std::string_view file_name, std::string_view section, std::string_view key, bool def) {
    return BaseFile(file_name).ReadBool(section, key, def);
}
int ReadIniInteger(std::string_view file_name, std::string_view section, std::string_view key, int def) {
    return BaseFile(file_name).ReadInteger(section, key, def);
}
std::string ReadIniString(std::string_view file_name, std::string_view section, std::string_view key,
                          std::string_view def) {
    return BaseFile(file_name).ReadString(section, key, def);
}
bool WriteIniBool(std::string_view file_name, std::string_view section, std::string_view key, bool value) {
    return BaseFile(file_name).WriteBool(section, key, value);
}
bool WriteIniInteger(std::string_view file_name, std::string_view section, std::string_view key, int value) {
    return BaseFile(file_name).WriteInteger(section, key, value);
}
bool WriteIniString(std::string_view file_name, std::string_view section, std::string_view key,
                    std::string_view value) {
    return BaseFile(file_name).WriteString(section, key, value);
}

double ReadIniFloat(const TIniFile& ini, std::string_view section, std::string_view key, double def) {
    // ReadString needs some text as its default, so "X" serves as the mark for a missing key. A
    // stored "X" is thereby read as missing too.
    const std::string text = ini.ReadString(section, key, "X");
    if (text == "X") return def;
    try {
        const double v = StrToFloatAnySep(text);
        // A parsed infinity or NaN is replaced as well, so the result is finite whenever `def` is.
        return std::isfinite(v) ? v : def;
    } catch (const EConvertError&) {
        return def;  // a garbled value reads as missing
    }
}

// Infinity and NaN are stored as 0, because ReadIniFloat would not accept them back. Three
// decimals also bound the precision: 1.23456 is stored as 1.235, so a value may differ slightly
// after a write and a read.
std::string FormatIniFloat(double value) {
    if (!std::isfinite(value)) value = 0;
    return numtext::Fixed(value, 3);
}

bool WriteIniFloat(const TIniFile& ini, std::string_view section, std::string_view key, double value) {
    return ini.WriteString(section, key, FormatIniFloat(value));
}

std::string GetDeskIniName() { return "QvDesk.Ini"; }

double ReadDeskFloat(std::string_view section, std::string_view key, double def) {
    return ReadIniFloat(BaseFile(GetDeskIniName()), section, key, def);
}
bool WriteDeskFloat(std::string_view section, std::string_view key, double value) {
    return WriteIniFloat(BaseFile(GetDeskIniName()), section, key, value);
}

std::string GetMainIniName() { return "QV.INI"; }

bool ReadMainIniBool(std::string_view section, std::string_view key, bool def) {
    return MainIni().ReadBool(section, key, def);
}
int ReadMainIniInteger(std::string_view section, std::string_view key, int def) {
    return MainIni().ReadInteger(section, key, def);
}
int ReadMainIniInteger(std::string_view section, std::string_view key, int def, TIntRange range) {
    return MainIni().ReadInteger(section, key, def, range);
}
bool WriteMainIniBool(std::string_view section, std::string_view key, bool value) {
    return MainIni().WriteBool(section, key, value);
}
bool WriteMainIniInteger(std::string_view section, std::string_view key, int value) {
    return MainIni().WriteInteger(section, key, value);
}

TIniList ReadIniList(std::string_view section) {
    // The whole section in one access; the items are then taken from it.
    const auto entries = MainIni().ReadSection(section);
    TIniList list;
    const std::string* sorted = FindKey(entries, "Sorted");
    list.sorted = sorted && IniTextToInt(*sorted, 0) != 0;
    const std::string* last = FindKey(entries, "last item");
    // A missing or garbled "last item" becomes -1 and the loop does not run, giving an empty list.
    // It is the last index, not the count: 2 means the keys "0", "1" and "2".
    const int n = last ? IniTextToInt(*last, -1) : -1;
    for (int i = 0; i <= n && i >= 0; ++i) {
        const std::string* item = FindKey(entries, std::to_string(i));
        // Stopping at the first gap also bounds the work: a far too large "last item" costs no
        // more than the items really there. With keys 0, 1 and 3 the list has two items.
        if (!item) break;
        // ReadSection does not go through ReadString, so the length limit is applied again here.
        list.items.push_back(item->size() > kMaxIniText ? item->substr(0, kMaxIniText) : *item);
    }
    return list;
}

// The stored items go behind those the caller already has, and duplicates are not removed.
bool AppendIniList(std::string_view section, std::vector<std::string>& items) {
    TIniList stored = ReadIniList(section);
    items.insert(items.end(), stored.items.begin(), stored.items.end());
    return stored.sorted;
}

namespace {
std::vector<platform::ProfileEntry> NumberedItems(const std::vector<std::string>& items) {
    std::vector<platform::ProfileEntry> entries;
    for (size_t i = 0; i < items.size(); ++i) entries.emplace_back(std::to_string(i), items[i]);
    // The size is made signed before 1 is taken off, so an empty list writes -1, which ReadIniList
    // reads back as empty; an unsigned 0 would wrap round.
    entries.emplace_back("last item", std::to_string(static_cast<long long>(items.size()) - 1));
    return entries;
}
}  // namespace

bool WriteIniList(std::string_view section, const std::vector<std::string>& items, bool sorted) {
    auto entries = NumberedItems(items);
    entries.emplace_back("Sorted", sorted ? "1" : "0");
    // Replacing the section drops the higher numbers of a longer list stored before, and any other
    // key in it.
    return platform::ReplaceProfileSection(MainIni().FileName(), section, entries);
}

// The old entry goes before the new one is put in front, so the new spelling wins: adding "b" to
// "a", "B" stores "b", "a". If several entries matched, the list shrinks; leftover higher numbers
// stay in the file but lie beyond "last item" and are not read.
bool AddToIniList(std::string_view section, std::string_view item) {
    std::vector<std::string> items = ReadIniList(section).items;
    std::erase_if(items, [&](const std::string& s) { return platform::EqualsNoCase(s, item); });
    items.insert(items.begin(), std::string(item));
    return platform::WriteProfileStrings(MainIni().FileName(), section, NumberedItems(items));
}

std::string ReadIniPath(std::string_view key) {
    // Separators are converted on reading only; WriteIniPath stores the folder exactly as given.
    return platform::NativeSeparators(MainIni().ReadString("paths", key, ""));
}

bool WriteIniPath(std::string_view key, std::string_view folder) { return MainIni().WriteString("paths", key, folder); }

void LoadFontFromIni(TFontSettings& font, std::string_view section) {
    const auto entries = MainIni().ReadSection(section);
    auto text = [&](std::string_view key) { return FindKey(entries, key); };
    const std::string* name = text("fontName");
    // A missing name or size resets the font to these fixed values, whatever `font` held on entry.
    // Only the colour falls back to the caller's, for a garbled text as well as a missing one.
    font.name = name ? *name : "Tahoma";
    const std::string* size = text("fontsize");
    font.size = size ? IniTextToInt(*size, 7) : 7;
    if (const std::string* color = text("fontColor")) font.color = IniTextToInt(*color, font.color);
    auto flag = [&](std::string_view key) {
        const std::string* value = text(key);
        return value && IniTextToInt(*value, 0) != 0;
    };
    font.italic = flag("italic");
    font.bold = flag("bold");
    font.underline = flag("underline");
    font.strike_out = flag("strikeOut");
}

bool SaveFontToIni(const TFontSettings& font, std::string_view section) {
    const std::vector<platform::ProfileEntry> entries{
        {"fontName", font.name},
        {"fontSize", std::to_string(font.size)},
        {"fontColor", std::to_string(font.color)},
        {"italic", font.italic ? "1" : "0"},
        {"bold", font.bold ? "1" : "0"},
        {"underline", font.underline ? "1" : "0"},
        {"strikeOut", font.strike_out ? "1" : "0"},
    };
    return platform::WriteProfileStrings(MainIni().FileName(), section, entries);
}
