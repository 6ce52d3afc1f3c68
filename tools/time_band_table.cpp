// time_band_table.cpp — the time bands' table of markets and its file.
#include "tools/time_band_table.h"

#include "core/folders.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <stdexcept>

namespace {

// From the third column on, each title stands over a pair of number columns and the second of the
// pair stays blank. The same four titles repeat for the second half of the table.
const char* const kTimeBandTitles[kTimeBandCols] = {
    "Market", "Date", "L  to  H", "", "H  to  H", "", "H  to  L", "", "L  to  L", "",
    "L  to  H", "", "H  to  H", "", "H  to  L", "", "L  to  L", ""};

std::string TimeBandTrim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    // Without this return a blank text would pass npos to substr, which throws. Past it, a last
    // non-blank character is sure to exist.
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

int32_t TimeBandNumber(const std::string& cell) {
    try {
        return TStringTable::TextToInt(TimeBandTrim(cell));
    } catch (const std::exception&) {
        // Text that is no number counts as 0, so a blank cell and a typed 0 look the same to the
        // caller.
        return 0;
    }
}

}  // namespace

TStringTable NewTimeBandTable() {
    TStringTable table(1, kTimeBandCols, 0);
    for (int c = 0; c < kTimeBandCols; ++c) table.SetCell(c, 0, kTimeBandTitles[c]);
    return table;
}

std::string TimeBandFilePath() { return GetSetsFolder() + "timeband.txt"; }

void LoadTimeBandTable(TStringTable& table, const std::string& path) {
    TStringTable file;
    // The file is read into tables of its own and moved over only at the end, so an exception on
    // the way leaves the caller's table untouched.
    file.LoadFromDelimitedFile(path);
    TStringTable loaded = NewTimeBandTable();
    // An empty file reads as one empty line: no market.
    for (int r = 0; r < file.RowCount(); ++r) {
        std::vector<std::string> cells = file.Row(r);
        // Short lines are padded with empty cells and long ones cut, so each row has all 18
        // columns.
        cells.resize(kTimeBandCols);
        loaded.AddRow(std::move(cells));
    }
    table = std::move(loaded);
}

void SaveTimeBandTable(const TStringTable& table, const std::string& path) {
    // Row 0 holds titles and is not written, hence r - 1 below. A table with titles alone still
    // writes one blank row.
    TStringTable file(std::max(1, table.RowCount() - 1), kTimeBandCols, 0);
    for (int r = 1; r < table.RowCount(); ++r)
        for (int c = 0; c < kTimeBandCols; ++c) file.SetCell(c, r - 1, table.Cell(c, r));
    file.SaveToDelimitedFile(path, ',');
}

int RemoveEmptyTimeBandRows(TStringTable& table, int row) {
    // Going upwards, a deletion shifts only rows already looked at. Stopping at 1 keeps the
    // titles.
    for (int r = table.RowCount() - 1; r >= 1; --r) {
        bool empty = true;
        for (const std::string& cell : table.Row(r)) {
            const std::string t = TimeBandTrim(cell);
            if (!t.empty() && t != "0") {
                empty = false;
                break;
            }
        }
        if (!empty) continue;
        table.DeleteRow(r);
        // Only a deletion above the tracked row moves it. With rows 2 and 3 of 4 empty and row =
        // 3, deleting 3 leaves the number on the old row 4, and deleting 2 then makes it 2.
        if (r < row) --row;
    }
    return std::min(row, table.RowCount() - 1);
}

TTimeBandValues TimeBandValuesOf(const TStringTable& table, int row, int first_col) {
    TTimeBandValues v;
    // The title row and rows past the end give zeros and an empty name.
    if (row < 1 || row >= table.RowCount()) return v;
    v.top_left = TimeBandNumber(table.Cell(first_col, row));
    v.top_right = TimeBandNumber(table.Cell(first_col + 1, row));
    v.bottom_left = TimeBandNumber(table.Cell(first_col + 2, row));
    v.bottom_right = TimeBandNumber(table.Cell(first_col + 3, row));
    v.name = TimeBandTrim(table.Cell(0, row));
    return v;
}

void InsertTimeBandRow(TStringTable& table, int row) {
    // The lower bound of 1 keeps the titles on top.
    row = std::clamp(row, 1, table.RowCount());
    table.AddRow();
    // Copying starts at the new last row, so each row is read before it is overwritten; from the
    // top down, one row would be repeated to the end.
    for (int r = table.RowCount() - 1; r > row; --r)
        for (int c = 0; c < table.ColCount(); ++c) table.SetCell(c, r, table.Cell(c, r - 1));
    for (int c = 0; c < table.ColCount(); ++c) table.SetCell(c, row, "");
}

bool WriteDemoTimeBands(const std::string& sets_folder) {
    const std::filesystem::path path = std::filesystem::path(sets_folder) / "timeband.txt";
    std::error_code ec;
    // A file already there may hold the user's edits, so it is left alone.
    if (std::filesystem::exists(path, ec)) return false;
    // A failure here is not checked, because the save below throws when it cannot write.
    std::filesystem::create_directories(sets_folder, ec);
    // Bars from a low to the next high and so on, a starting point the user edits.
    const char* const rows[][kTimeBandCols] = {
        {"Demo Alpha", "01/02/2024", "13", "21", "34", "55", "8", "13", "21", "34", "8", "13", "21", "34", "13", "21",
         "34", "55"},
        {"Demo Beta", "01/02/2024", "8", "13", "21", "34", "5", "8", "13", "21", "5", "8", "13", "21", "8", "13", "21",
         "34"},
        {"Weekly markets", "", "5", "8", "13", "21", "3", "5", "8", "13", "3", "5", "8", "13", "5", "8", "13", "21"},
    };
    TStringTable table = NewTimeBandTable();
    for (const auto& row : rows) table.AddRow(std::vector<std::string>(std::begin(row), std::end(row)));
    SaveTimeBandTable(table, path.string());
    return true;
}
