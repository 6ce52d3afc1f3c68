// string_table.h — a table of text cells with a fixed first row (titles) and
// optionally a fixed first column (row labels), the model behind the report
// grids, the set editor's grids and their printing. Rows and columns are
// 0-based and row 0 is the title row. Sorting moves whole rows below the fixed
// row and never touches the fixed ones.
//
// Its delimited-text form is the layout of the report set files: one line per
// row, the cells of every column from 0 on joined by the separator, a cell
// holding the separator (or beginning with a double quote) written inside
// double quotes with each quote inside doubled, an empty cell written as
// nothing. Reading finds the separator itself (see DetectSeparator) and takes
// a quoted cell up to the quote that closes it, reading a doubled quote as
// one; files written before quotes were doubled read as they always did
// where they can, and their quoted cells that hold a quote read whole.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a column's texts compare when the table is sorted by it.
enum class TSortStyle { kText, kNumber, kDate };

// Turns a cell's text into a date (days since 30 December 1899) for sorting
// by date; none when the text is not one. The format belongs to the caller,
// so no global date format is switched for a sort.
using TDateTextParser = std::function<std::optional<double>(std::string_view)>;

// The lines of a text, split at line feeds with a carriage return before one
// dropped; a last line feed starts no further line.
std::vector<std::string_view> SplitTextLines(std::string_view text);

class TStringTable {
public:
    // `rows` x `cols` empty cells; `fixed_cols` is 0 or 1.
    explicit TStringTable(int rows = 1, int cols = 1, int fixed_cols = 1);

    int RowCount() const { return static_cast<int>(cells_.size()); }
    int ColCount() const { return cols_; }
    int FixedRows() const { return 1; }
    int FixedCols() const { return fixed_cols_; }
    void SetFixedCols(int fixed_cols);

    // Grows with empty cells or cuts; never fewer than one row or column.
    void SetRowCount(int rows);
    void SetColCount(int cols);

    // Empty text outside the table.
    const std::string& Cell(int col, int row) const;
    // Grows the table when the cell lies outside it.
    void SetCell(int col, int row, std::string text);
    const std::vector<std::string>& Row(int row) const;

    // Appends a row (cut or padded to the column count); returns its index.
    int AddRow(std::vector<std::string> cells = {});
    // Removes a row below the fixed row; rows outside the table are ignored.
    void DeleteRow(int row);
    // Empties every cell and keeps `rows` rows (the title row included).
    void Clear(int rows = 1);
    // Keeps row 0 and drops the rest.
    void ClearRows() { SetRowCount(1); }

    // The cell as an integer: decimal digits with an optional sign and
    // surrounding blanks. Throws EConvertError "Cell does not contain integer
    // value" for anything else, an empty cell included.
    int CellInt(int col, int row) const;
    // The same rule for any text.
    static int TextToInt(std::string_view text);
    // The same rule without the error: no value for a text that is not an
    // integer. A check over every cell of a large table then costs no
    // exception per cell.
    static std::optional<int> IntOfText(std::string_view text);

    // Sorts the rows below the fixed row by one column; rows that compare
    // equal keep their order. Texts compare without regard to case; numbers
    // ("." or ",") and dates sort before texts that are not numbers or dates.
    void SortByColumn(int col, TSortStyle style, bool ascending = true, const TDateTextParser& parse_date = {});

    // ---- delimited text ----
    // The separator of a file's first two lines: the one of ',', ';', '#',
    // '\t' and '|' that occurs as often in both lines and more often than any
    // other of them; the first in that order wins a tie; ',' when none.
    static char DetectSeparator(std::string_view first_line, std::string_view second_line);
    std::string ToDelimitedText(char separator = ',') const;
    // Replaces the whole table: as many rows as the text has lines (a last
    // line without a line break counts, an empty text gives one empty row),
    // as many columns as its widest line. "\r\n" and "\n" both end a line.
    // A text whose rows times columns pass kMaxCells throws std::length_error
    // and leaves the table as it was: a few bytes of separators and line
    // breaks must not make a table that fills the memory.
    static constexpr size_t kMaxCells = 4'000'000;
    void FromDelimitedText(std::string_view text);
    // Throws std::runtime_error "Cannot Create file " + path when the file
    // cannot be written (a file of that name keeps what it held).
    void SaveToDelimitedFile(const std::string& path, char separator = ',') const;
    // Throws std::runtime_error "Cannot open file " + path when the file
    // cannot be opened or holds too many cells; the table is then unchanged.
    void LoadFromDelimitedFile(const std::string& path);

private:
    std::vector<std::vector<std::string>> cells_;
    int cols_ = 1;
    int fixed_cols_ = 1;
};
