// ratio_rows.h — the rows of a ratio or count panel as texts, and how they are
// kept in one section of QvDesk.Ini. The panel's windows hold the row state;
// this unit reads and writes it, so the row format is tested without them.
//
// Row n (1-based) keeps "R"n = "1" or "0", ",", the first field's text and
// "x" + text for each further field ("1,0.618", "1,1x2"), then "Width"n (1 or
// 3, only on panels with a width toggle) and "Color"n (a decimal Windows
// colour, only on panels with a colour choice). The tools' settings store
// reads the same keys when a tool draws.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TQvDeskIni;

// What the rows of one panel are made of.
struct TRatioRowsShape {
    int edit_count = 1;      // value fields per row
    bool has_width = false;  // a thin/thick toggle per row
    bool has_color = false;  // a colour choice per row
    int default_width = 1;   // width of a row whose width key is missing
    int32_t default_color = 0;
    // Whole-number counts: the rows are read as the count sets read them
    // (TQvDeskIni::ReadCountRow), defaults and damaged rows alike.
    bool counts = false;
};

// One row as the panel shows it: the texts of its fields as typed.
struct TRatioRowState {
    bool checked = false;
    std::vector<std::string> values;  // edit_count texts
    int width = 1;                    // 1 or 3
    int32_t color = 0;
};

// A number in the general format: at most 15 significant digits, no trailing
// zeros, "." as separator ("0.618", "17.5", "1").
std::string GeneralFloatText(double value);
// A number text ("." or "," as separator) shown in the general format;
// throws EConvertError when it is not a number.
std::string NormalisedNumberText(std::string_view text);

// Widths are 1 or 3: 3 stays thick, anything else is the thin line.
inline int RowWidthOf(int width) { return width == 3 ? 3 : 1; }

// Reads one "R"n text into `row`. The text before the first "," checks the
// row when it is exactly "1"; the rest is split at "x" for each field in
// turn, the last field taking the remainder (a remainder without an "x" goes
// to every remaining field). Throws EConvertError, the row untouched, when a
// part is not a number, and for a text of two characters or fewer ("1,"),
// which holds no value for a tool to draw either.
void ParseRatioEntry(std::string_view text, int edit_count, TRatioRowState& row);
// The "R"n text of a row.
std::string FormatRatioPanelEntry(const TRatioRowState& row);

// Fills `rows` from the section (nothing for an empty section name). A row
// text that is not a number gives the row the panel's default ("0,0": not
// checked, 0 in every field) and a log warning naming file, section and key,
// so a hand-edited file never stops a dialog from opening. A count panel's
// rows are the count set's own reading of them: a missing or damaged row is
// the section's default count, the one the tool draws. Gives, for each row,
// whether its stored text was missing or damaged: a panel that knows its
// tool's own reading of the rows shows that reading for such a row, so the
// dialog never shows one value (or none) and the tool draws another.
std::vector<bool> LoadRatioRowsFromIni(const TQvDeskIni& ini, const std::string& section,
                                       const TRatioRowsShape& shape, std::vector<TRatioRowState>& rows);
// Writes every row (nothing for an empty section name).
void SaveRatioRowsToIni(const TQvDeskIni& ini, const std::string& section, const TRatioRowsShape& shape,
                        const std::vector<TRatioRowState>& rows);
