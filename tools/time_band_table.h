// time_band_table.h — the table of markets behind the time bands: for each
// market (column 0) a date text (column 1) and four groups of four whole
// numbers of bars, for a bull market's high and low and a bear market's
// high and low (columns 2 to 17). Kept as sets/timeband.txt, one comma-
// separated line per row with no title line; in memory row 0 holds the
// column titles, as every string table does.
#pragma once
#include "tools/string_table.h"

#include <cstdint>
#include <string>

inline constexpr int kTimeBandCols = 18;

// First columns of the four groups; 0 when no group is chosen.
enum TTimeBandGroup : int { kTimeBandNoGroup = 0, kBullHigh = 2, kBullLow = 6, kBearHigh = 10, kBearLow = 14 };

// An empty table of the 18 columns with its title row.
TStringTable NewTimeBandTable();
// The path of the table file in the sets folder.
std::string TimeBandFilePath();
// Replaces the table with the file's rows. Throws std::runtime_error
// ("Cannot open file ...") when the file cannot be read; the table keeps
// what it held then.
void LoadTimeBandTable(TStringTable& table, const std::string& path);
// Writes the rows below the title row; a file of that name is replaced
// only once the new one is written. Throws std::runtime_error on failure.
void SaveTimeBandTable(const TStringTable& table, const std::string& path);
// Deletes, from the last row up, every row whose cells are all blank or "0".
// Gives where row `row` is afterwards; when it went itself, the row that took
// its place, else the last row (0 when none is left).
int RemoveEmptyTimeBandRows(TStringTable& table, int row = 0);

// What a row gives the time-study pane for a group.
struct TTimeBandValues {
    int32_t top_left = 0, top_right = 0, bottom_left = 0, bottom_right = 0;
    std::string name;
};
// The four cells of the group from `first_col` on, each trimmed and read
// as a whole number (0 when it is none), and the market's name trimmed.
TTimeBandValues TimeBandValuesOf(const TStringTable& table, int row, int first_col);

// Inserts an empty row before `row` (1 .. row count; the row count appends).
void InsertTimeBandRow(TStringTable& table, int row);

// Writes a starting table of a few markets as timeband.txt in the sets
// folder when none is there (one there is kept as it is); true when written.
// Throws std::runtime_error when it cannot be written.
bool WriteDemoTimeBands(const std::string& sets_folder);
