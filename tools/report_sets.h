// report_sets.h — the ratio and count sets the projection reports score
// with: the ten set kinds, their files in the sets folder (delimited text,
// see string_table.h), the last-used files and report type kept in QV.INI
// [Sets], and the copy of the CT2 set that the Time2 tools read from
// QvDesk.Ini [CT2Ratios].
//
// A set file is a table: row 0 holds the column titles, every later row one
// ratio or count; column 0 is a label nobody reads, column 1 the ratio or
// count, column 2 the distribution code (0..4), columns 3 on one weight (0..3)
// per projection kind. The titles of a TCR or BLR file's weight columns are
// the row kinds the report shows.
#pragma once
#include "tools/string_table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The kind numbers are stored in QV.INI and used by the report.
enum class TSetKind : int { kTCR = 0, kCD, kTD, kBLR, kBLC, kBLT, kCT2, kCT3, kCTC, kCTT };
inline constexpr int kSetKindCount = 10;

// What column 1 of a kind holds.
enum class TSetValue { kRatio, kCalendarDays, kBars };

struct TSetKindInfo {
    const char* tab;             // "TCR"
    const char* extension;       // ".TCR", ".ct2": compared without regard to case
    const char* lower_extension; // ".tcr": the form the report's lists and groups use
    TSetValue value;
    int first_weight_col;        // 3
    int last_weight_col;         // 11 for TCR
    int new_rows;                // data rows of a new editor grid
    const char* ini_key;         // "LastTRCFile"
    const char* default_file;    // "default.tcr"
    int grid_cols() const { return last_weight_col + 1; }
    bool is_ratio() const { return value == TSetValue::kRatio; }
};
// Throws std::out_of_range for a number outside 0..9.
const TSetKindInfo& SetKindInfo(TSetKind kind);
const TSetKindInfo& SetKindInfo(int kind);

// The weight-column titles of a TCR file, columns 3 to 11.
inline constexpr const char* kTcrKindTitles[] = {"TR.1", "TR.3", "TR.5", "ATP1", "ATP2", "C:C", "C", "C:DC", "DC:C"};

// The set groups of the report window; a group is one file per kind named
// after the group ("End Of Wave 3.tcr").
inline constexpr const char* kSetGroups[] = {"Default",         "End Of Wave 1", "End Of Wave 2", "End Of Wave 3",
                                             "End Of Wave 4",   "End Of Wave 5", "End Of Wave C"};
// Sets folder + group + the kind's lower-case extension; an existing file of
// that name in another case is the one named ("Default" is "default.tcr").
std::string SetGroupPath(const std::string& group, TSetKind kind);

// An empty set of the kind as a new editor grid holds it: its columns, its
// new data rows, the row numbers in column 0 and the titles ("Ratio" or
// "Count", "Dist", then the weight columns: a TCR set's row kinds, "TCR",
// "ATP2" and "ATP1" for a BLR set, the pivot numbers "P7".."P1" or
// "P12".."P1" for the count sets, "Weight" for the custom kinds).
TStringTable NewSetTable(TSetKind kind);

// ---- QV.INI [Sets]: every call opens, reads or writes, and closes ----
// The kind's last-used file as a full path; the default (a bare name) is
// taken in the sets folder.
std::string GetLastSetFile(TSetKind kind);
// [Sets] LastSet = kind and the kind's key = path.
void SaveLastSetFile(TSetKind kind, const std::string& path);
// [Sets] LastSet, default 0; a stored number outside 0..9 reads as 0.
TSetKind GetLastSetKind();
void SetLastSetKind(TSetKind kind);
// [Sets] LastReport, default 0; written as the type's low seven bits.
uint8_t GetLastReportType();
void SaveLastReportType(int type);
// 0 "DTP", 1 "FTB", 2 "CTP", anything else empty.
std::string GetReportTypeCode(int type);

// ---- files of the sets folder ----
// The file names (without folder) in the sets folder whose extension is the
// kind's, without regard to case, sorted without regard to case.
std::vector<std::string> ListSetFiles(TSetKind kind);
// The name a set is shown by: the file name without folder and without the
// kind's extension; any other dot belongs to the name, as in every file name
// the user gives ("v1.5.TCR" is "v1.5").
std::string SetNameOf(const std::string& path, TSetKind kind);
// "default" in any case: the protected sets of every kind.
bool IsDefaultSetName(const std::string& name);
// Whether `name` can name a file of the sets folder: not empty, no folder
// separator ("/" or "\"), not "." or "..", no control characters.
bool IsPlainSetName(const std::string& name);

// ---- reading a set for a report ----
// Loads a set file into a table. Throws std::runtime_error "Cannot open file "
// + path when it cannot be opened.
TStringTable LoadSetTable(const std::string& path);

// One data row of a set that the report may use.
struct TReportSetRow {
    int row = 0;              // row number in the file (1 = first data row)
    std::string value_text;   // column 1 as typed, trimmed
    double ratio = 0;         // ratio kinds: column 1 read with "." or ","
    int count = 0;            // count kinds: column 1 as an integer
    int distribution = 0;     // column 2, 1..4
    std::vector<std::string> cells;  // the whole line, for Weight
    // The weight of column `col` (3 on). Throws EConvertError "Cell does not
    // contain integer value" when that cell is not an integer (empty included).
    int Weight(int col) const;
};

// A set read for a report: the titles of row 0 and the rows whose column 1 is
// not empty and not 0 and whose distribution is not 0 (rows with distribution
// 0 are never used). Throws "Cannot open file " + path when the file cannot be
// opened, and EConvertError "Cell does not contain integer value" when a used
// row's count or distribution is not an integer; a ratio that is not a number
// throws EConvertError with the cell's text.
struct TReportSet {
    TSetKind kind = TSetKind::kTCR;
    std::string path;
    std::vector<std::string> titles;  // row 0
    std::vector<TReportSetRow> rows;
    // Title of column `col`, empty beyond the file's columns.
    const std::string& Title(int col) const;
};
TReportSet ReadReportSet(const std::string& path, TSetKind kind);

// ---- QvDesk.Ini [CT2Ratios] ----
// "UseInternal" equal to "TRUE" in any case (default "False").
bool ReadCT2UseInternal();
// The mirror of a CT2 grid: R1..Rn (n = data rows) as "1" when the row's
// ratio is above 0, else "0", then "," and the ratio cell as typed (at most
// 63 characters in all); "UseInternal" "True"/"False", "UseLongLines"
// "False", "ShowLabels" "True". Keys of rows beyond the grid stay as they were.
void WriteCT2Mirror(const TStringTable& grid, bool use_internal);

// ---- checking a grid before it is saved ----
// The first cell that breaks the kind's rules, row by row from row 1, left to
// right from column 1: column 1 a number of at least 0 (ratio kinds, "." or
// ",") or an integer of at least 0 (count kinds); column 2 an integer 0..4;
// every further column an integer 0..3. Empty cells fail. None when valid.
struct TCellPos {
    int col = 0;
    int row = 0;
    bool operator==(const TCellPos&) const = default;
};
std::optional<TCellPos> FindInvalidSetCell(const TStringTable& grid, TSetKind kind);
// The message shown when a grid fails the check.
inline constexpr const char* kInvalidSetMessage =
    "Distributions must be between 0 and 4.\n\rWeights must be between 0 and 3.\n\rGrid not saved.";
