// matrix_cycle_editor.h — what the market editor of the matrix cycles does
// with files: the market and template folders listed, one cycle file read
// into its grid column and a column written back as the lines of a cycle
// file (the point number, the offset and, for cycles with a band, the
// offset minus and plus the band's width). The grid itself is the window's.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

inline constexpr int kMatrixEditorRows = 21;
// Band widths in days of the editor's columns 1 to 4.
inline constexpr std::array<int, 5> kMatrixBandWidths{0, 0, 14, 30, 90};

// A grid column: the text of rows 1 to 21 (index 0 unused).
using TMatrixColumn = std::array<std::string, kMatrixEditorRows + 1>;

// The folders one level below the markets folder, sorted; empty when none.
std::vector<std::string> ListMatrixMarkets();
// The files of the templates folder, sorted; empty when none.
std::vector<std::string> ListMatrixTemplates();
// Why a market name typed in the editor cannot be saved under, as the
// sentence the user is told; empty when it can. A market is a folder of
// the markets folder, so its name stays inside it.
std::string MatrixMarketNameProblem(const std::string& name);
// The folder of a market (plain names only; empty for any other name).
std::string MatrixMarketFolder(const std::string& name);
// The path of cycle n's file of the market (empty for a refused name).
std::string MatrixCycleFilePath(const std::string& name, int n);

// Cycle n's file of the market read into a column: a line's second field
// goes to the row its first field numbers (1 to 21); lines numbered 0 or
// not at all are left out. A missing or unreadable file gives an empty column.
TMatrixColumn LoadMatrixColumn(const std::string& market, int n);
// The lines of a column, up to the first cell that is not a whole number:
// "row,d" with width 0, else "row,d,d-w,d+w".
std::vector<std::string> MatrixColumnLines(const TMatrixColumn& column, int width);
// What the user is told about where the lines of column n ("MC-n") end and
// why, when it is anything but the blank after the last point: a cell that
// is no whole number, or a blank followed by cells that hold text, which are
// then not saved. Empty when the list runs to its last point.
std::string MatrixColumnEnd(const TMatrixColumn& column, int n);
// Writes the lines as cycle n's file of the market, making its folder; the
// file is replaced whole or left as it was. False (and why, in `error`) when
// the name is refused (MatrixMarketNameProblem) or the file cannot be written.
bool SaveMatrixColumn(const std::string& market, int n, const std::vector<std::string>& lines,
                      std::string* error = nullptr);
