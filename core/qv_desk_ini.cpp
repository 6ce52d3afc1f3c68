// qv_desk_ini.cpp — see qv_desk_ini.h.
#include "core/qv_desk_ini.h"

#include "common/number_text.h"

#include "core/counts_list.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/log.h"
#include "core/ratio_list.h"
#include "core/text_utils.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

// The N-th built-in ratio, row 1 onward.
constexpr float kBuiltInRatios[] = {0.382f, 0.5f, 0.618f, 1, 1.618f, 2, 2.618f, 3, 4.236f};
// Derived from the array, so a ratio added there also widens the range DefaultRatioText accepts.
constexpr int kBuiltInCount = static_cast<int>(sizeof kBuiltInRatios / sizeof kBuiltInRatios[0]);

// n counts from 1 and must not be lower, since both lookups use n - 1. A list of two or more
// entries replaces the built-in ratios entirely: with five entries, row 6 gives "0,0.000", not the
// sixth built-in ratio. With no list, row 1 gives "0,0.382".
std::string DefaultRatioText(const std::vector<std::string>& defaults, int n) {
    if (defaults.size() > 1) {
        if (static_cast<size_t>(n) <= defaults.size()) return defaults[static_cast<size_t>(n) - 1];
    } else if (n <= kBuiltInCount) {
        return FormatRatioEntry(false, kBuiltInRatios[n - 1]);
    }
    return FormatRatioEntry(false, 0);
}

// Each read or write goes through a TIniFile of its own, so loading one ratio row makes three of
// them.
TIniFile Open(const std::string& path) { return TIniFile(path); }

// Turns a false result from a write into an exception, so a save that fails cannot pass unnoticed
// by the caller.
void Check(bool written, const std::string& path) {
    if (!written) throw std::runtime_error("Unable to write the settings file " + path);
}

}  // namespace

// Three decimals are all that is kept: an enabled 0.7864 is stored as "1,0.786" and reads back as
// 0.786.
std::string FormatRatioEntry(bool enabled, float ratio) {
    return std::string(enabled ? "1," : "0,") + numtext::Fixed(ratio, 3);
}

std::string FormatCountEntry(bool enabled, int32_t count) {
    return std::string(enabled ? "1," : "0,") + std::to_string(count);
}

void TellDamagedRow(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& text, const std::string& used) {
    // The file as it stands: its time and size of last writing.
    std::error_code ec;
    // The error_code overloads keep a missing or locked file from throwing here; they then return
    // fixed error values, which still serve as part of the identity below.
    const auto written = std::filesystem::last_write_time(path, ec);
    const auto size = std::filesystem::file_size(path, ec);
    // Identity of one report. Line breaks keep neighbouring parts from running together, and
    // upper-casing makes section and key match whatever case the caller spells them in. The
    // fallback `used` is not part of it.
    const std::string told = path + '\n' + std::to_string(written.time_since_epoch().count()) + '\n' +
                             std::to_string(size) + '\n' + UpperCase(section) + '\n' + UpperCase(key) + '\n' + text;
    static std::set<std::string> told_rows;
    // insert gives false in `second` when the same identity was stored before, so a repeat stays
    // silent for the rest of the run.
    if (!told_rows.insert(told).second) return;
    Log().LogWarning("Damaged row " + key + "=" + text + " in [" + section + "] of " + path + ": using " + used);
}

// The limit counts bytes, not characters. With 30 ASCII letters followed by a two-byte character
// and more text, index 31 is a continuation byte, so the cut moves back to 30 and drops that
// character whole.
std::string ShortText31(std::string_view text) {
    if (text.size() <= 31) return std::string(text);
    size_t end = 31;
    // Step back over UTF-8 continuation bytes so no character is cut in two.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}

// The two parts are joined as they are, so the base folder text has to end with its own separator.
TQvDeskIni::TQvDeskIni() : path_(GetBaseFolder() + GetDeskIniName()) {}

std::string TQvDeskIni::ReadString(const std::string& section, const std::string& key,
                                   const std::string& def) const {
    return Open(path_).ReadString(section, key, def);
}

int32_t TQvDeskIni::ReadInteger(const std::string& section, const std::string& key, int32_t def) const {
    return Open(path_).ReadInteger(section, key, def);
}

int32_t TQvDeskIni::ReadInteger(const std::string& section, const std::string& key, int32_t def,
                                TIntRange range) const {
    return Open(path_).ReadInteger(section, key, def, range);
}

bool TQvDeskIni::ReadBool(const std::string& section, const std::string& key, bool def) const {
    return Open(path_).ReadBool(section, key, def);
}

float TQvDeskIni::ReadFloat(const std::string& section, const std::string& key, float def) const {
    const double v = ReadIniFloat(Open(path_), section, key, def);
    // A value a single float cannot hold is as unusable as one that is not a number.
    constexpr double kMax = std::numeric_limits<float>::max();
    // NaN fails both comparisons and so gives `def`. The test must come before the cast, because
    // converting a double beyond float's range, such as 1e39, is undefined.
    return (v >= -kMax && v <= kMax) ? static_cast<float>(v) : def;
}

// The default passes through the same comparison, so a missing key reads as on exactly when `def`
// equals `on`.
bool TQvDeskIni::ReadSwitch(const std::string& section, const std::string& key, const std::string& def,
                            const std::string& on) const {
    return ReadString(section, key, def) == on;
}

bool TQvDeskIni::ReadYesNo(const std::string& section, const std::string& key) const {
    return ReadString(section, key, "No") == "Yes";
}

// The cut applies to `def` as well, so a long default is shortened too.
std::string TQvDeskIni::ReadShortText(const std::string& section, const std::string& key,
                                      const std::string& def) const {
    return ShortText31(ReadString(section, key, def));
}

void TQvDeskIni::WriteString(const std::string& section, const std::string& key, const std::string& value) const {
    Check(Open(path_).WriteString(section, key, value), path_);
}

void TQvDeskIni::WriteInteger(const std::string& section, const std::string& key, int32_t value) const {
    Check(Open(path_).WriteInteger(section, key, value), path_);
}

void TQvDeskIni::WriteBool(const std::string& section, const std::string& key, bool value) const {
    Check(Open(path_).WriteBool(section, key, value), path_);
}

void TQvDeskIni::WriteFloat(const std::string& section, const std::string& key, float value) const {
    Check(WriteIniFloat(Open(path_), section, key, value), path_);
}

// The spelling must match the exact comparison in ReadYesNo, or a stored yes would read back as
// false.
void TQvDeskIni::WriteYesNo(const std::string& section, const std::string& key, bool value) const {
    WriteString(section, key, value ? "Yes" : "No");
}

// Rows are added in order from 1, so row n sits at index n - 1, the position SaveRatioRows turns
// back into "R"n. With `rows` at 0 or below the list just ends up empty.
void TQvDeskIni::LoadRatioRows(TRatioList& list, const std::string& section, int rows,
                               const std::vector<std::string>& defaults, bool gann) const {
    list.Clear();
    for (int n = 1; n <= rows; ++n) {
        const std::string num = std::to_string(n);
        const std::string key = "R" + num;
        const int32_t color = ReadInteger(section, "Color" + num, 0);
        const int32_t width = ReadInteger(section, "Width" + num, 1);
        // Needed twice: as the text for a missing key, and as the replacement when the stored text
        // cannot be read.
        const std::string def = DefaultRatioText(defaults, n);
        const std::string text = ReadString(section, key, def);
        std::unique_ptr<TRatio> row = gann ? std::make_unique<TGannRatio>(key, color, width)
                                           : std::make_unique<TRatio>(key, color, width);
        try {
            row->ReadText(text);
        } catch (const EConvertError&) {
            // One bad row must not make the tool unusable: the row keeps its
            // place and key (the dialogs write rows back by position) with
            // its default value.
            TellDamagedRow(path_, section, key, text, def);
            // This second read is outside the try, so an EConvertError from it leaves the function
            // with the list partly filled. Entries passed in `defaults` must therefore be texts
            // that ReadText accepts.
            row->ReadText(def);
        }
        list.Add(std::move(row));
    }
}

// Never fails on a damaged text: it returns either the parsed entry or the section's default, so
// callers need no handling of their own.
TCountEntry TQvDeskIni::ReadCountRow(const std::string& section, int n) const {
    const std::vector<int32_t>& defaults = CountDefaultsOf(section);
    // The bounds test covers n below 1 and sections with fewer defaults than rows: with five
    // defaults, row 6 becomes a disabled 0, written "0,0".
    const TCountEntry def{false, n >= 1 && static_cast<size_t>(n) <= defaults.size()
                                     ? defaults[static_cast<size_t>(n) - 1] : 0};
    const std::string def_text = FormatCountEntry(def.enabled, def.count);
    const std::string key = "R" + std::to_string(n);
    const std::string text = ReadString(section, key, def_text);
    if (const std::optional<TCountEntry> entry = ReadCountEntry(text)) return *entry;
    // The row keeps its place (rows are written back by position) with the
    // count every reader of it takes, so a dialog never shows one count and
    // a tool draws another.
    TellDamagedRow(path_, section, key, text, def_text);
    return def;
}

// The set has kRows rows whatever the file holds, as missing and damaged rows are filled in by
// ReadCountRow.
void TQvDeskIni::LoadCountRows(TCountsList& list, const std::string& section) const {
    list.Clear();
    for (int n = 1; n <= TCountsList::kRows; ++n) {
        const std::string num = std::to_string(n);
        auto row = std::make_unique<TCount>("R" + num, ReadInteger(section, "Color" + num, 0),
                                            ReadInteger(section, "Width" + num, 1));
        const TCountEntry entry = ReadCountRow(section, n);
        row->Enabled = entry.enabled;
        row->Count = entry.count;
        list.Add(std::move(row));
    }
}

// Keys come from the position in the list, not from the row's own key, so reordering rows changes
// where they are stored. A failed write throws out of the loop with the earlier rows already
// written, and rows in the file beyond the list's count stay untouched.
void TQvDeskIni::SaveRatioRows(const TRatioList& list, const std::string& section) const {
    for (int i = 0; i < list.Count(); ++i) {
        const TRatio& row = list.Row(i);
        WriteString(section, "R" + std::to_string(i + 1), FormatRatioEntry(row.Enabled, row.Ratio));
    }
}

// An enabled count of 21 at index 0 is written as R1 with "1,21", the form ReadCountRow takes as
// its input. Colors and widths in the section are left as they were.
void TQvDeskIni::SaveCountRows(const TCountsList& list, const std::string& section) const {
    for (int i = 0; i < list.Count(); ++i) {
        const TCount& row = list.Row(i);
        WriteString(section, "R" + std::to_string(i + 1), FormatCountEntry(row.Enabled, row.Count));
    }
}
