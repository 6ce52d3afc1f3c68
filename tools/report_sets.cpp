// report_sets.cpp — set kinds, [Sets], set files for reports, the CT2 copy
// and the check of an edited grid.
#include "tools/report_sets.h"

#include "common/utf8_text.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/qv_desk_ini.h"
#include "core/text_utils.h"
#include "platform/file_lookup.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>

namespace {

constexpr const char* kSetsSection = "Sets";
constexpr const char* kCT2Section = "CT2Ratios";

// clang-format off
const TSetKindInfo kKinds[kSetKindCount] = {
    {"TCR", ".TCR", ".tcr", TSetValue::kRatio,        3, 11, 18, "LastTRCFile", "default.tcr"},
    {"CD",  ".CD",  ".cd",  TSetValue::kCalendarDays, 3,  9, 30, "LastCDFile",  "default.cd"},
    {"TD",  ".TD",  ".td",  TSetValue::kBars,         3,  9, 30, "LastTDFile",  "default.td"},
    {"BLR", ".BLR", ".blr", TSetValue::kRatio,        3,  5, 18, "LastBLRFile", "default.blr"},
    {"BLC", ".BLC", ".blc", TSetValue::kCalendarDays, 3, 14, 30, "LastBLCFile", "default.blc"},
    {"BLT", ".BLT", ".blt", TSetValue::kBars,         3, 14, 30, "LastBLTFile", "default.blt"},
    {"CT2", ".ct2", ".ct2", TSetValue::kRatio,        3,  3, 18, "LastCT2File", "default.ct2"},
    {"CT3", ".ct3", ".ct3", TSetValue::kRatio,        3,  3, 18, "LastCT3File", "default.ct3"},
    {"CTC", ".ctc", ".ctc", TSetValue::kCalendarDays, 3,  3, 30, "LastCTCFile", "default.ctc"},
    {"CTT", ".ctt", ".ctt", TSetValue::kBars,         3,  3, 30, "LastCTTFile", "default.ctt"},
};
// clang-format on

std::string MainIni() { return GetMainIniName(); }

}  // namespace

// The TSetKind overload casts and comes through here as well, so an enum value made from a bad
// number throws instead of reading past kKinds. The value is the index, so the table rows must
// stay in the order of TSetKind.
const TSetKindInfo& SetKindInfo(int kind) {
    if (kind < 0 || kind >= kSetKindCount) throw std::out_of_range("set kind " + std::to_string(kind));
    return kKinds[kind];
}
const TSetKindInfo& SetKindInfo(TSetKind kind) { return SetKindInfo(static_cast<int>(kind)); }

std::string SetGroupPath(const std::string& group, TSetKind kind) {
    // The "Default" group is the default sets: found without regard to case.
    return platform::ResolvePathNoCase(GetSetsFolder() + group + SetKindInfo(kind).lower_extension).string();
}

TStringTable NewSetTable(TSetKind kind) {
    const TSetKindInfo& info = SetKindInfo(kind);
    TStringTable t(info.new_rows + 1, info.grid_cols());
    t.SetCell(1, 0, info.is_ratio() ? "Ratio" : "Count");
    t.SetCell(2, 0, "Dist");
    // Both ends count: TCR runs from column 3 to 11, so 9 weights, exactly the length of
    // kTcrKindTitles. Widening the TCR columns needs more titles there, or the lookup below runs
    // off the array.
    const int weights = info.last_weight_col - info.first_weight_col + 1;
    for (int i = 0; i < weights; ++i) {
        const int col = info.first_weight_col + i;
        std::string title;
        switch (kind) {
        case TSetKind::kTCR: title = kTcrKindTitles[i]; break;
        // The blitz columns: every pivot pair, then pivots 5 to 4 and 3 to 2
        // laid off from pivot 1, which the TCR columns call ATP2 and ATP1.
        case TSetKind::kBLR: title = i == 0 ? "TCR" : i == 1 ? "ATP2" : "ATP1"; break;
        // The pivots count down from left to right: CD has 7 weights, so i = 0 gives P7 and i = 6
        // gives P1; BLC has 12 and starts at P12.
        case TSetKind::kCD:
        case TSetKind::kTD:
        case TSetKind::kBLC:
        case TSetKind::kBLT: title = "P" + std::to_string(weights - i); break;
        default: title = "Weight"; break;
        }
        t.SetCell(col, 0, title);
    }
    for (int r = 1; r < t.RowCount(); ++r) t.SetCell(0, r, std::to_string(r));
    return t;
}

// A stored value with a slash is returned as a path; a bare name is put in the sets folder.
// NativeSeparators runs first because the test below looks for '/' alone.
std::string GetLastSetFile(TSetKind kind) {
    const TSetKindInfo& info = SetKindInfo(kind);
    const std::string stored =
        platform::NativeSeparators(ReadIniString(MainIni(), kSetsSection, info.ini_key, info.default_file));
    // Without this case an empty value would pass as a bare name and give the folder itself.
    if (stored.empty()) return GetSetsFolder() + info.default_file;
    if (stored.find('/') == std::string::npos) return GetSetsFolder() + stored;
    return stored;
}

void SaveLastSetFile(TSetKind kind, const std::string& path) {
    SetLastSetKind(kind);
    WriteIniString(MainIni(), kSetsSection, SetKindInfo(kind).ini_key, path);
}

TSetKind GetLastSetKind() {
    const int kind = ReadIniInteger(MainIni(), kSetsSection, "LastSet", 0);
    // Checked before the cast, so a stored 10 or -1 becomes kTCR and the result can go to
    // SetKindInfo without an exception.
    return kind >= 0 && kind < kSetKindCount ? static_cast<TSetKind>(kind) : TSetKind::kTCR;
}

void SetLastSetKind(TSetKind kind) { WriteIniInteger(MainIni(), kSetsSection, "LastSet", static_cast<int>(kind)); }

uint8_t GetLastReportType() {
    return static_cast<uint8_t>(ReadIniInteger(MainIni(), kSetsSection, "LastReport", 0) & 0xFF);
}

// The mask keeps the stored number in 0 to 127: 130 is written as 2, and -1 as 127.
void SaveLastReportType(int type) { WriteIniInteger(MainIni(), kSetsSection, "LastReport", type & 0x7F); }

std::string GetReportTypeCode(int type) {
    switch (type) {
    case 0: return "DTP";
    case 1: return "FTB";
    case 2: return "CTP";
    default: return {};
    }
}

std::vector<std::string> ListSetFiles(TSetKind kind) {
    const auto folder = platform::FindPathNoCase(GetSetsFolder());
    if (!folder) return {};
    return FilesWithExtension(*folder, SetKindInfo(kind).extension);
}

std::string SetNameOf(const std::string& path, TSetKind kind) {
    return NameWithoutOwnExtension(path, SetKindInfo(kind).extension);
}

bool IsDefaultSetName(const std::string& name) { return UpperCase(name) == "DEFAULT"; }

// Two dots in a row are refused anywhere in the name, so "a..b" fails while "v1.5" passes.
bool IsPlainSetName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find("..") != std::string::npos) return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // The cast matters where char is signed: the bytes of a non-ASCII UTF-8 letter would be
        // negative there and count as control characters.
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

TStringTable LoadSetTable(const std::string& path) {
    TStringTable table;
    const std::filesystem::path found = platform::ResolvePathNoCase(path);
    try {
        table.LoadFromDelimitedFile(found.string());
    } catch (const std::runtime_error&) {
        throw std::runtime_error("Cannot open file " + path);
    }
    return table;
}

// A column beyond the line counts as an empty cell, so a short row throws when the report asks for
// that weight, not when the set is read.
int TReportSetRow::Weight(int col) const {
    return TStringTable::TextToInt(col >= 0 && col < static_cast<int>(cells.size()) ? cells[col] : std::string());
}

const std::string& TReportSet::Title(int col) const {
    static const std::string none;
    return col >= 0 && col < static_cast<int>(titles.size()) ? titles[col] : none;
}

// Each skip ends the work on that row, so the order of the checks decides what can throw: count 0
// with distribution "x" is dropped quietly, while count 5 with "x" throws. Skipped rows leave
// gaps, so the field row, not the index in rows, gives the place in the file.
TReportSet ReadReportSet(const std::string& path, TSetKind kind) {
    const TSetKindInfo& info = SetKindInfo(kind);
    const TStringTable table = LoadSetTable(path);
    TReportSet set;
    set.kind = kind;
    set.path = path;
    set.titles = table.Row(0);
    for (int r = 1; r < table.RowCount(); ++r) {
        TReportSetRow row;
        row.row = r;
        row.value_text = Trim(table.Cell(1, r));
        if (row.value_text.empty()) continue;
        if (info.is_ratio()) {
            row.ratio = StrToFloatAnySep(row.value_text);
            if (row.ratio == 0) continue;
        } else {
            row.count = table.CellInt(1, r);
            if (row.count == 0) continue;
        }
        row.distribution = table.CellInt(2, r);
        if (row.distribution == 0) continue;
        row.cells = table.Row(r);
        set.rows.push_back(std::move(row));
    }
    return set;
}

bool ReadCT2UseInternal() {
    return UpperCase(TQvDeskIni().ReadString(kCT2Section, "UseInternal", "False")) == "TRUE";
}

void WriteCT2Mirror(const TStringTable& grid, bool use_internal) {
    const TQvDeskIni ini;
    for (int r = 1; r < grid.RowCount(); ++r) {
        const std::string& text = grid.Cell(1, r);
        // Text that is no number leaves ratio at 0, so the row is still mirrored, with flag 0:
        // "abc" becomes "0,abc", while "1.618" becomes "1,1.618".
        double ratio = 0;
        try {
            ratio = StrToFloatAnySep(text);
        } catch (const EConvertError&) {
        }
        // The limit covers flag, comma and text together, which leaves 61 for the text. Cutting
        // after joining keeps the flag whole.
        const std::string value = Utf8Prefix(std::string(ratio > 0 ? "1" : "0") + "," + text, 63);
        ini.WriteString(kCT2Section, "R" + std::to_string(r), value);
    }
    ini.WriteString(kCT2Section, "UseInternal", use_internal ? "True" : "False");
    ini.WriteString(kCT2Section, "UseLongLines", "False");
    ini.WriteString(kCT2Section, "ShowLabels", "True");
}

// Text that is no number is reported as a position, not as an exception. A grid fresh from
// NewSetTable fails at column 1, row 1, as its value cells are still blank.
std::optional<TCellPos> FindInvalidSetCell(const TStringTable& grid, TSetKind kind) {
    const TSetKindInfo& info = SetKindInfo(kind);
    auto int_in = [&](int col, int row, int lo, int hi) {
        const std::optional<int> v = TStringTable::IntOfText(grid.Cell(col, row));
        return v && *v >= lo && *v <= hi;
    };
    for (int r = 1; r < grid.RowCount(); ++r) {
        for (int c = 1; c < grid.ColCount(); ++c) {
            bool ok;
            if (c == 1 && info.is_ratio()) {
                try {
                    ok = StrToFloatAnySep(grid.Cell(c, r)) >= 0;
                } catch (const EConvertError&) {
                    ok = false;
                }
            } else if (c == 1) {
                // A count has no upper limit here. Zero passes too, and ReadReportSet skips such a
                // row, so a 0 keeps a row in the file but out of the report.
                ok = int_in(c, r, 0, std::numeric_limits<int>::max());
            } else if (c == 2) {
                ok = int_in(c, r, 0, 4);
            } else {
                ok = int_in(c, r, 0, 3);
            }
            if (!ok) return TCellPos{c, r};
        }
    }
    return std::nullopt;
}
